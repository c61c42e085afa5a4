#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

#include "ClientTestSupport.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"

// A right group like the system group (every bit on every class) but not a
// system group, with the given bits on some classes; the client logs in
// under it again, so its rights are read anew. Calling it again for the same
// group first gives every class all bits back.
void kzLoginLimitedGroup(const TestMainDb &db, TDM_ClientForm &client, const QString &group,
                         const QList<QPair<QString, int>> &bits = {});

// The module tests' client: logged in as the built-in system user (system
// group) on the road the test is instantiated for.
class KzModuleClientTest : public ::testing::TestWithParam<TestRoad>
{
protected:
    // The road of this test: its parameter, or (a fixture driven by a suite
    // over document kinds, see ReviewProtocol.h) the road that suite gives.
    virtual TestRoad testRoad() const { return GetParam(); }

    // An invalid `now` leaves the server clock real. False when the test was
    // skipped (no PostgreSQL cluster) or failed to log in (a fatal failure);
    // SetUp then returns at once and the test's body does not run.
    bool logInAsSystemUser(const QDateTime &now = QDateTime());

    // Makes every `operation` (insert, update or delete) on `table` fail in
    // the database itself, so that a save's failure path can be shown.
    void failOn(const QString &table, const QString &operation);
    // Takes the failure of failOn away again.
    void dropFailure(const QString &table, const QString &operation);
    // The message of the error the action raises; empty when it raises none.
    static QString errorOf(const std::function<void()> &action);

    TestMainDb &db() { return *folder.db; }

    // What a suite adds to its module fixture's set-up (its rows, its data
    // module); a fixture calls it last, once its own set-up succeeded, so a
    // skipped or failed set-up never reaches it.
    virtual void prepareSuite() {}

    MessageRecorder messages;
    ClientFolder folder;
    std::unique_ptr<TDM_DataAccessForm> access;
    std::unique_ptr<TDM_ClientForm> client;
};
