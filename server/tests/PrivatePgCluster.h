#pragma once

#include "common/testsupport/TestDatabases.h"

#include <QString>

// A PostgreSQL cluster of one test's own, made with the binaries of the shared
// test cluster, for tests that restart or stop the database under a running
// server (the shared cluster serves other test programs at the same time).
// initdb into a temporary folder, a free loopback port, stopped and removed
// at the end. Throws std::runtime_error when a step fails.
class PrivatePgCluster
{
public:
    PrivatePgCluster();
    ~PrivatePgCluster();
    PrivatePgCluster(const PrivatePgCluster &) = delete;
    PrivatePgCluster &operator=(const PrivatePgCluster &) = delete;

    // How to reach it, in the shape of the shared cluster's settings.
    const TestPgServer &server() const { return m_server; }
    // A fast restart: every connection is ended, new ones are accepted again
    // once this returns.
    void restart();

private:
    void pgCtl(const QStringList &arguments);

    QString m_root;
    QString m_data;
    TestPgServer m_server;
};
