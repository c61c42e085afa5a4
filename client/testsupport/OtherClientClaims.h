#pragma once

#include <QString>

#include <functional>
#include <string>
#include <thread>

class TestMainDb;

// Another client on the test's database, at work while the test saves: its
// own engine claims `count` numbers of a serial (name, prefix, width), each
// in a unit of work of its own that stores the row `insertSql(i, number)`
// writes. Starts at once, on a thread of its own.
class KzOtherClientClaims
{
public:
    struct Serial
    {
        QString name;
        QString prefix;
        int width = 0;
    };
    using InsertSql = std::function<QString(int i, const QString &number)>;

    KzOtherClientClaims(const TestMainDb &db, Serial serial, int count, InsertSql insertSql);

    // Waits for the other client; true when it stored every row. The thread
    // is also joined when the test leaves early: one left running would end
    // the whole test program.
    bool join();
    // What made the other client fail.
    const std::string &error() const { return m_error; }

private:
    std::string m_error;
    bool m_failed = false;
    std::jthread m_thread;
};
