#include <gtest/gtest.h>

#include "EngineTestDb.h"
#include "common/engine/KzTransactionGuard.h"
#include "common/engine/TKzDataBase.h"
#include "common/types/KzError.h"

// The scoped transaction on both databases, and on any begin/commit/rollback.
class TransactionGuardTest : public EngineKindTest
{
protected:
    void SetUp() override
    {
        EngineKindTest::SetUp();
        if (IsSkipped())
            return;
        store = std::make_unique<EngineTestDb>(GetParam(), EngineTestDb::Empty);
        db = std::make_unique<TKzDataBase>(kzDialectOf(GetParam()));
        db->ConnectDB(store->connStr());
        db->exec(QStringLiteral("create table T (v integer)"));
    }
    void insert(int v) { db->exec(QStringLiteral("insert into T (v) values (%1)").arg(v)); }
    qint64 rows() { return db->query(QStringLiteral("select count(*) from T")).rows.first().at(0).toLongLong(); }

    std::unique_ptr<EngineTestDb> store;
    std::unique_ptr<TKzDataBase> db;
};

TEST_P(TransactionGuardTest, LeavingTheScopeWithoutCommitUndoesTheWork)
{
    try {
        KzTransactionGuard work(*db);
        insert(1);
        throw KzError(QStringLiteral("boom"));
    } catch (const KzError &) {
    }
    EXPECT_EQ(db->transactionDepth(), 0);
    EXPECT_EQ(rows(), 0);
    {
        KzTransactionGuard work(*db);
        insert(2); // an early return: no commit
    }
    EXPECT_EQ(rows(), 0);
}

TEST_P(TransactionGuardTest, CommitKeepsTheWorkAndEndsTheGuard)
{
    {
        KzTransactionGuard work(*db);
        insert(1);
        work.commit();
        EXPECT_FALSE(work.isActive());
    }
    EXPECT_EQ(db->transactionDepth(), 0);
    EXPECT_EQ(rows(), 1);
}

// An inner guard is a savepoint: its rollback leaves the outer work alone.
TEST_P(TransactionGuardTest, AnInnerGuardUndoesOnlyItsOwnLevel)
{
    KzTransactionGuard outer(*db);
    insert(1);
    try {
        KzTransactionGuard inner(*db);
        insert(2);
        db->exec(QStringLiteral("insert into NoSuchTable values (1)"));
        inner.commit();
    } catch (const KzError &) {
    }
    EXPECT_EQ(db->transactionDepth(), 1);
    insert(3);
    outer.commit();
    EXPECT_EQ(db->query(QStringLiteral("select sum(v) from T")).rows.first().at(0).toLongLong(), 4);
}

// When a failure below already rolled everything back, a commit must not
// report success for work that is gone.
TEST_P(TransactionGuardTest, CommitAfterTheLevelWasRolledBackBelowFails)
{
    KzTransactionGuard outer(*db);
    insert(1);
    db->RollbackAll();
    EXPECT_THROW(outer.commit(), KzError);
    EXPECT_EQ(rows(), 0);
    // A later transaction of the same connection is not disturbed.
    KzTransactionGuard next(*db);
    insert(5);
    next.commit();
    EXPECT_EQ(rows(), 1);
}

// A batch inside a transaction may travel in one round trip; it must still
// run every statement in order with its own values, answer the last one's
// count, and on a failure raise the database's error with nothing of the
// batch kept once its level is undone.
TEST_P(TransactionGuardTest, ABatchInsideATransactionRunsWholeOrRaisesItsFailure)
{
    {
        KzTransactionGuard work(*db);
        QString batch = QStringLiteral("insert into T (v) values (#1); insert into T (v) values (#2);"
                                       "update T set v = v * 10 where v > #3");
        batch.replace(u'#', GetParam() == TKzDBType::ADO ? u'$' : u'?');
        const qint64 affected = db->exec(batch, {1, 2, 0});
        EXPECT_EQ(affected, 2);
        work.commit();
    }
    EXPECT_EQ(db->query(QStringLiteral("select sum(v) from T")).rows.first().at(0).toLongLong(), 30);

    KzTransactionGuard outer(*db);
    insert(5);
    try {
        KzTransactionGuard inner(*db);
        db->exec(QStringLiteral("insert into T (v) values (7); insert into NoSuchTable values (1); "
                                "insert into T (v) values (9)"));
        inner.commit();
        ADD_FAILURE() << "the failing batch reported success";
    } catch (const KzError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("nosuchtable"), Qt::CaseInsensitive))
            << e.message().toStdString();
    }
    EXPECT_EQ(db->transactionDepth(), 1);
    insert(100);
    outer.commit();
    EXPECT_EQ(db->query(QStringLiteral("select sum(v) from T")).rows.first().at(0).toLongLong(), 135);
}

// Outside a transaction every statement of a batch commits on its own: the
// one before a failure stays.
TEST_P(TransactionGuardTest, ABatchOutsideATransactionKeepsWhatRanBeforeAFailure)
{
    EXPECT_THROW(db->exec(QStringLiteral("insert into T (v) values (1); insert into NoSuchTable values (1)")), KzError);
    EXPECT_EQ(rows(), 1);
}

KZ_ENGINE_KINDS(TransactionGuardTest);

// The same rule for any other begin/commit/rollback triple (a road's unit of
// work).
TEST(TransactionGuardActionsTest, RollsBackUnlessCommittedAndOnAFailedCommit)
{
    QStringList calls;
    auto begin = [&] { calls << QStringLiteral("begin"); };
    auto commit = [&] { calls << QStringLiteral("commit"); };
    auto rollback = [&] { calls << QStringLiteral("rollback"); };
    {
        KzTransactionGuard work(begin, commit, rollback);
    }
    EXPECT_EQ(calls, QStringList({"begin", "rollback"}));
    calls.clear();
    {
        KzTransactionGuard work(begin, commit, rollback);
        work.commit();
    }
    EXPECT_EQ(calls, QStringList({"begin", "commit"}));
    calls.clear();
    {
        KzTransactionGuard work(
            begin, [] { throw KzError(QStringLiteral("lost")); }, rollback);
        EXPECT_THROW(work.commit(), KzError);
    }
    EXPECT_EQ(calls, QStringList({"begin", "rollback"}));
    calls.clear();
    {
        // A rollback that fails in the destructor is logged, never thrown.
        KzTransactionGuard work(begin, commit, [] { throw KzError(QStringLiteral("gone")); });
    }
    EXPECT_EQ(calls, QStringList({"begin"}));
}
