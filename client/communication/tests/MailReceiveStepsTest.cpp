// The steps of one receive, taken one at a time on the test's thread against
// a real Dovecot and a store of the test's own (no database): what each step
// asks of the store and leaves on the server.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSet>
#include <QTemporaryDir>

#include <stdexcept>

#include "Dovecot.h"
#include "client/communication/MailReceive.h"
#include "common/types/KzError.h"

namespace {

QByteArray stepMail(const QString &subject, qsizetype bodyBytes = 10)
{
    return "From: sender@example.com\r\nTo: bob@example.com\r\nSubject: " + subject.toUtf8()
        + "\r\nDate: Tue, 3 Mar 2026 10:20:30 +0800\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n"
        + QByteArray(bodyBytes, 'x') + "\r\n";
}

// A store of the test: it holds the ids it is told, refuses the mails of the
// subjects it is told, or fails to filter; it keeps what it was given.
class StubStore : public QObject, public IKzMailReceiveStore
{
public:
    QObject *mailStoreObject() override { return this; }
    QStringList FilterNewMail(const QString &Mail_Config_ID, const QStringList &uids,
                              QHash<QString, qint64> *storedHere) override
    {
        askedFor = Mail_Config_ID;
        if (filterFailure)
            filterFailure();
        QStringList fresh;
        for (const QString &uid : uids)
            if (!held.contains(uid))
                fresh << uid;
            else if (storedHere)
                storedHere->insert(uid, held.value(uid));
        return fresh;
    }
    QStringList MailsReceived(QList<TMail_Info> &mails, QHash<QString, QVariantMap> &) override
    {
        QStringList errors;
        for (const TMail_Info &mail : mails) {
            const bool refused = refusedSubjects.contains(mail.Mail_Info_Subject);
            errors << (refused ? QStringLiteral("refused by the store") : QString());
            if (!refused)
                stored << mail;
        }
        ++batches;
        return errors;
    }
    void ReceiveComplete(const QString &, int count, bool, const QStringList &failures) override
    {
        completedCount = count;
        completedFailures = failures;
    }

    QHash<QString, qint64> held; // unique id -> the size of the stored copy
    QStringList refusedSubjects;
    std::function<void()> filterFailure;
    QString askedFor;
    QList<TMail_Info> stored;
    int batches = 0;
    int completedCount = -2;
    QStringList completedFailures;
};

class MailReceiveSteps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!KzDovecot::available())
            GTEST_SKIP() << "dovecot is not installed";
        server = std::make_unique<KzDovecot>(
            QStringList{QStringLiteral("bob"), QStringLiteral("ann"), QStringLiteral("cat"), QStringLiteral("dan")});
        ASSERT_TRUE(server->running()) << server->log().toStdString();
    }
    // A receive of the user's mailbox, which keeps no mail on the server.
    std::unique_ptr<KzMailReceive> receive(const QString &user = QStringLiteral("bob"))
    {
        KzMailReceiveAccount account;
        account.Mail_Config_ID = QStringLiteral("ACC");
        account.config.POPServer = QStringLiteral("127.0.0.1");
        account.config.POPPort = server->plainPort;
        account.config.Account = user;
        account.config.Password = KzDovecot::password(user);
        account.config.POPDelete = false;
        account.tempFolder = temp.path();
        account.sizeLimit = 1 << 20;
        account.timeoutMs = 15000;
        return std::make_unique<KzMailReceive>(store.get(), account);
    }
    QStringList storedSubjects() const
    {
        QStringList subjects;
        for (const TMail_Info &mail : store->stored)
            subjects << mail.Mail_Info_Subject;
        subjects.sort();
        return subjects;
    }

    std::unique_ptr<KzDovecot> server;
    QTemporaryDir temp;
    std::unique_ptr<StubStore> store = std::make_unique<StubStore>();
};

} // namespace

// Connect, list, filter (the store holds one mail already: it is deleted,
// not fetched), resume (its deletion goes out), fetch each new mail into the
// batch, store the batch (its mails' deletions wait for the next command),
// quit (which carries every deletion out), report.
TEST_F(MailReceiveSteps, EachStepDoesItsPartAndTheServerIsEmptiedOnlyOfWhatTheStoreHolds)
{
    server->deliverAll(
        QStringLiteral("bob"),
        {stepMail(QStringLiteral("一")), stepMail(QStringLiteral("二")), stepMail(QStringLiteral("三"))});
    auto pass = receive();
    ASSERT_TRUE(pass->openFolder());
    EXPECT_EQ(pass->count(), -1);
    ASSERT_TRUE(pass->connect()) << pass->failures().join('\n').toStdString();
    EXPECT_EQ(pass->count(), 0);
    ASSERT_TRUE(pass->list());
    ASSERT_EQ(pass->listed().size(), 3);

    const QString heldBefore = pass->listed().constFirst();
    store->held = {{heldBefore, qint64(1) << 30}};
    pass->filter();
    EXPECT_EQ(store->askedFor, QStringLiteral("ACC"));
    EXPECT_EQ(pass->newUids(), pass->listed().mid(1));
    EXPECT_EQ(pass->toDelete(), QStringList{heldBefore});

    ASSERT_TRUE(pass->resume());
    EXPECT_TRUE(pass->toDelete().isEmpty()) << "the held mail's deletion went out";
    for (int i = 0; i < pass->newUids().size(); ++i)
        ASSERT_TRUE(pass->fetch(i));
    EXPECT_EQ(pass->batchSize(), 2);
    EXPECT_FALSE(pass->batchDue());
    EXPECT_EQ(store->batches, 0) << "nothing is stored before its step";

    ASSERT_TRUE(pass->storeBatch());
    EXPECT_EQ(store->batches, 1);
    EXPECT_EQ(pass->batchSize(), 0);
    EXPECT_EQ(pass->count(), 2);
    EXPECT_EQ(storedSubjects(), (QStringList{QStringLiteral("三"), QStringLiteral("二")}));
    for (const TMail_Info &mail : store->stored) {
        EXPECT_TRUE(mail.Mail_Info_ID.endsWith(QStringLiteral("@ACC"))) << mail.Mail_Info_ID.toStdString();
        EXPECT_EQ(mail.Mail_Info_Source, stepMail(mail.Mail_Info_Subject)) << "kept as it was read";
    }
    EXPECT_EQ(pass->toDelete(), pass->newUids());
    EXPECT_EQ(server->stored(QStringLiteral("bob")), 3) << "nothing deleted before QUIT";

    pass->quit();
    EXPECT_EQ(server->stored(QStringLiteral("bob")), 0);
    pass->report();
    QCoreApplication::processEvents();
    EXPECT_EQ(store->completedCount, 2);
    EXPECT_EQ(store->completedFailures, QStringList());
}

// What becomes of one new mail: stored and deleted, refused by the store or
// too large (named in the failures, left on the server).
TEST_F(MailReceiveSteps, AMailIsDeletedOnTheServerOnlyWhenTheStoreHoldsIt)
{
    const struct
    {
        const char *name;
        QByteArray raw;
        QStringList refused;
        int count;
        const char *failure; // in the one failure named, or none
        int leftOnServer;
        const char *user;
    } cases[] = {
        {"stored", stepMail(QStringLiteral("好")), {}, 1, nullptr, 0, "ann"},
        {"refused by the store",
         stepMail(QStringLiteral("拒")),
         {QStringLiteral("拒")},
         0,
         "refused by the store",
         1,
         "cat"},
        {"above the size limit", stepMail(QStringLiteral("大"), 2 << 20), {}, 0, "未收取，留在服务器上", 1, "dan"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString user = QString::fromLatin1(c.user);
        server->deliver(user, c.raw);
        store = std::make_unique<StubStore>();
        store->refusedSubjects = c.refused;
        auto pass = receive(user);
        ASSERT_TRUE(pass->openFolder() && pass->connect() && pass->list());
        pass->filter();
        ASSERT_EQ(pass->newUids().size(), 1);
        ASSERT_TRUE(pass->resume());
        ASSERT_TRUE(pass->fetch(0));
        ASSERT_TRUE(pass->storeBatch());
        EXPECT_EQ(pass->count(), c.count);
        if (c.failure) {
            ASSERT_EQ(pass->failures().size(), 1);
            EXPECT_TRUE(pass->failures().constFirst().contains(QString::fromUtf8(c.failure)))
                << pass->failures().constFirst().toStdString();
        } else {
            EXPECT_EQ(pass->failures(), QStringList());
        }
        pass->quit();
        EXPECT_EQ(server->stored(user), c.leftOnServer);
    }
}

// A mail an earlier pass stored (a session cut before its QUIT deleted it
// on no server) is taken off the server now only when the store holds a
// copy as long as the mail the server lists: an index row without a mail,
// or a copy cut short, leaves it there.
TEST_F(MailReceiveSteps, AMailStoredBeforeIsDeletedOnlyWhenItsCopyIsWhole)
{
    const QByteArray raw = stepMail(QStringLiteral("旧"));
    const struct
    {
        const char *name;
        qint64 copy;
        int leftOnServer;
        const char *user;
    } cases[] = {
        {"a whole copy", raw.size(), 0, "bob"},
        {"a copy cut short", raw.size() - 1, 1, "ann"},
        {"no copy kept", -1, 1, "cat"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString user = QString::fromLatin1(c.user);
        server->deliver(user, raw);
        store = std::make_unique<StubStore>();
        auto pass = receive(user);
        ASSERT_TRUE(pass->openFolder() && pass->connect() && pass->list());
        ASSERT_EQ(pass->listed().size(), 1);
        store->held = {{pass->listed().constFirst(), c.copy}};
        pass->filter();
        EXPECT_EQ(pass->newUids(), QStringList()) << "a held mail is not fetched again";
        ASSERT_TRUE(pass->resume());
        pass->quit();
        EXPECT_EQ(server->stored(user), c.leftOnServer);
    }
}

// A store that is going away (the main thread waits for the pass's end) is
// given no batch; the pass ends without deleting anything.
TEST_F(MailReceiveSteps, AStoreGoingAwayGetsNoBatchAndNothingIsDeleted)
{
    server->deliverAll(QStringLiteral("bob"), {stepMail(QStringLiteral("一")), stepMail(QStringLiteral("二"))});
    auto pass = receive();
    ASSERT_TRUE(pass->openFolder() && pass->connect() && pass->list());
    pass->filter();
    ASSERT_TRUE(pass->resume());
    ASSERT_TRUE(pass->fetch(0));
    pass->shutDown();
    EXPECT_FALSE(pass->storeBatch());
    EXPECT_EQ(store->batches, 0);
    EXPECT_FALSE(pass->fetch(1)) << "a cancelled fetch ends the pass";
    pass->quit();
    EXPECT_EQ(server->stored(QStringLiteral("bob")), 2);
}

// A store that fails to say which mails are new ends the pass with its
// message, whatever it raises: nothing is fetched or deleted, and the pass
// still ends (the thread never waits for ever).
TEST_F(MailReceiveSteps, AStoreThatFailsToFilterEndsThePassWithItsMessage)
{
    server->deliver(QStringLiteral("bob"), stepMail(QStringLiteral("一")));
    const struct
    {
        const char *name;
        std::function<void()> failure;
        QString shown;
    } cases[] = {
        {"KzError", [] { throw KzError(QStringLiteral("邮件索引读取失败")); }, QStringLiteral("邮件索引读取失败")},
        {"another exception", [] { throw std::runtime_error("out of memory"); }, QStringLiteral("out of memory")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        store = std::make_unique<StubStore>();
        store->filterFailure = c.failure;
        auto pass = receive();
        pass->run();
        QCoreApplication::processEvents();
        EXPECT_EQ(pass->newUids(), QStringList());
        EXPECT_EQ(store->completedCount, 0) << "connected, nothing stored";
        EXPECT_EQ(store->completedFailures, QStringList{c.shown});
        EXPECT_EQ(server->stored(QStringLiteral("bob")), 1);
    }
}
