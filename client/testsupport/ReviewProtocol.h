#pragma once

// The review protocol every document kind shares (the review base,
// client/core/KzDocumentReviewBase.h), tested once over the kinds: the
// lines follow the current document after the timer; the locks are taken in
// one order (the document's row, all its products in one statement, the
// party's row where written, the account); the paths that must not save
// leave the database as it was (refusals of the stored flag, of the serial
// numbers and failures at the head row or the journal, on review and
// unreview); a review needs the review right and a unit of its own; the
// stored state is checked alone and inside a caller's unit; a document
// deleted meanwhile is refused and leaves the list; the stock question is
// asked outside any unit, once more for a shortage that arose meanwhile,
// and a second one fails; another party's document of the same number keeps
// its review and its account. The money and stock results of each kind are
// its own suite's. Each module lists its own kinds as rows, each row making
// a driver over the module's fixture, and runs the rows with
// KZ_REVIEW_PROTOCOL_SUITE, so no module sees another's headers. Header
// only: the module tests link the modules, the test support does not.

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "ClientTestSupport.h"
#include "ReviewDocumentTest.h"
#include "StockTestSupport.h"
#include "client/core/DM_Connection.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDocumentReview.h"
#include "client/core/KzUnitOfWork.h"
#include "common/dataset/KzDataSet.h"
#include "common/engine/TKzDataBase.h"
#include "common/engine/TKzRemoteObject.h"

// What the protocol checks need of one kind, over the module's own fixture.
// A driver derives from that fixture and answers through its helpers.
class KzReviewDocumentDriver
{
public:
    virtual ~KzReviewDocumentDriver() = default;

    // Logs in on `road` and stores the kind's standing rows (the fixture's
    // SetUp); false when the test cannot go on (skipped or failed).
    virtual bool start(TestRoad road) = 0;
    // The fixture's TearDown.
    virtual void stop() = 0;

    // An unreviewed document `id` numbered `number` of the kind's first
    // party (its second when `otherParty`), with its standard lines unless
    // `withLines` is false.
    virtual void addDocument(const QString &id, const QString &number, bool otherParty, bool withLines) = 0;
    // How many lines addDocument gives a document.
    virtual int linesPerDocument() const = 0;
    // The party addDocument uses (empty for a kind without a party).
    virtual QString party(bool otherParty) const = 0;

    // The module's list, loaded once and standing on `id` when given.
    virtual KzDataSet &list(const QString &id = QString()) = 0;
    virtual KzDataSet &lines() = 0;
    // The module's list and lines before any search.
    virtual KzDataSet &unsearchedList() = 0;
    virtual KzDataSet &unsearchedLines() = 0;
    // Loads the lines of the current document now, as the timer would.
    virtual void loadLines() = 0;
    virtual QTimer *linesTimer() = 0;

    // Review and unreview of the list's current document.
    virtual KzReviewOutcome review() = 0;
    virtual void unReview() = 0;
    // The stored flag of `id` as the module checks it for other modules
    // (its face or its static checks): refused when reviewed (or, with
    // refuseReviewed false, when not reviewed) or gone.
    virtual void checkStored(const QString &id, bool refuseReviewed) = 0;
    // A kind that asks the stock question answers it with `yes`, running
    // `onAsk` first; the products it was asked about.
    virtual void answerStockQuestion(bool, std::function<void(const QString &productName)>) {}
    virtual QStringList askedProducts() { return {}; }
    // A kind that writes its party's row (a customer's points) makes the
    // review of `id` write it; false when the kind writes none.
    virtual bool writePartyRow(const QString &) { return false; }

    // Every figure a review or unreview of the kind touches.
    virtual QStringList state() = 0;
    virtual TestMainDb &database() = 0;
    // The message of the error `action` raises; empty when none.
    virtual QString errorOf(const std::function<void()> &action) = 0;
    virtual void failOn(const QString &table, const QString &operation) = 0;
    virtual void dropFailure(const QString &table, const QString &operation) = 0;
    // Logs the client in again under `group`, whose review class holds
    // `bits`, with the data scope the kind's documents need; the module is
    // made anew afterwards.
    virtual void limitReviewRight(const QString &group, const QString &rightClass, int bits) = 0;
    virtual QString userName() = 0;
};

// One document kind of the protocol suite.
struct KzReviewProtocolKind
{
    const char *title = "";
    // The head table and its fields.
    const char *table = nullptr;
    const char *idField = nullptr;
    const char *reviewField = nullptr;
    const char *reviewUserField = nullptr;
    // A column the list computes beside the stored head (null: none).
    const char *listedColumn = nullptr;
    // The lines show the product's own number (Product_SerialNO).
    bool linesShowProductNumber = true;
    // How long the list waits before it loads the current document's lines.
    int linesDelayMs = 200;
    // The right class of the review.
    const char *rightClass = nullptr;
    // The bits of that class that allow the review.
    int reviewBits = 16;
    // The kind's messages (UTF-8): stored document gone, already reviewed,
    // not reviewed at unreview.
    const char *notExisted = "";
    const char *reviewed = "";
    const char *notReviewed = "";
    // A review that takes goods out asks the stock question first.
    bool asksStock = false;
    // The serial check: each number in stock in the warehouse too (false:
    // the counts only); run before the stored flag's check.
    bool serialsInStock = true;
    bool serialsBeforeState = false;
    std::function<std::unique_ptr<KzReviewDocumentDriver>()> make = {};
};

struct KzReviewProtocolParam
{
    const KzReviewProtocolKind *kind = nullptr;
    TestRoad road = TestRoad::LocalSqlite;
};

// Every kind of `kinds` on both local roads.
inline std::vector<KzReviewProtocolParam> kzReviewProtocolParams(const std::vector<KzReviewProtocolKind> &kinds)
{
    std::vector<KzReviewProtocolParam> params;
    for (const KzReviewProtocolKind &kind : kinds) {
        for (TestRoad road : {TestRoad::LocalSqlite, TestRoad::LocalPostgres})
            params.push_back({&kind, road});
    }
    return params;
}

// Names the kind and its road in a failure.
inline void PrintTo(const KzReviewProtocolParam &param, std::ostream *os)
{
    *os << param.kind->title << (param.road == TestRoad::LocalSqlite ? " on SQLite" : " on PostgreSQL");
}

inline std::string kzReviewProtocolName(const ::testing::TestParamInfo<KzReviewProtocolParam> &info)
{
    return std::string(info.param.kind->title) + "_" + testRoadName({info.param.road, info.index});
}

namespace kzReviewProtocol {

inline QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

// The listed row's field of `id`, or "<not listed>".
inline QString listedField(const KzReviewProtocolKind &kind, KzDataSet &list, const QString &id, const char *field)
{
    if (!list.Active() || !list.Locate(utf8(kind.idField), id))
        return QStringLiteral("<not listed>");
    return list.FieldByName(utf8(field)).AsString();
}

inline QString storedReview(const KzReviewProtocolKind &kind, KzReviewDocumentDriver &d, const QString &id)
{
    TestMainDb &db = d.database();
    return db
        .value(QStringLiteral("select %1 from %2 where %3=%4")
                   .arg(utf8(kind.reviewField), utf8(kind.table), utf8(kind.idField), db.p(1)),
               {id})
        .toString();
}

inline bool isReviewed(const KzReviewProtocolKind &kind, KzReviewDocumentDriver &d, const QString &id)
{
    const QString flag = storedReview(kind, d, id).toLower();
    return flag == QLatin1String("1") || flag == QLatin1String("true");
}

inline KzMoney balanceOf(KzReviewDocumentDriver &d, const QString &party)
{
    const KzDataPacket rows = queryDb(d.database(),
                                      QStringLiteral("select Sale_Prior_Gathering_Money from Sale_Prior_Gathering "
                                                     "where Sale_Prior_Gathering_Company_ID = '%1'")
                                          .arg(party));
    return rows.rows.isEmpty() ? KzMoney() : moneyAt(rows, 0, 0);
}

// Sees every statement the client's in-process engine runs while it lives.
class KzStatementTrace
{
public:
    KzStatementTrace()
    {
        database().setTrace([this](const QString &sql) { statements << sql.simplified(); });
    }
    ~KzStatementTrace() { database().setTrace({}); }
    KzStatementTrace(const KzStatementTrace &) = delete;
    KzStatementTrace &operator=(const KzStatementTrace &) = delete;

    QStringList statements;

private:
    static TKzDataBase &database() { return DM_DataAccessForm->ConnectionForm()->LocalServer->database(); }
};

// The lock a statement takes, by its text on either database ("document",
// "products", "party", "account"), or "serials" for the look-up of the
// lines' serial numbers in stock, which must run under the locks; empty for
// any other statement.
inline QString lockOf(const KzReviewProtocolKind &kind, const QString &sql)
{
    static const QRegularExpression row(QStringLiteral("^select (\\w+) from (\\w+) where \\1\\s*="),
                                        QRegularExpression::CaseInsensitiveOption);
    if (sql.startsWith(QLatin1String("select Product_ID from Product where Product_ID in ("), Qt::CaseInsensitive))
        return QStringLiteral("products");
    if (sql.startsWith(QLatin1String("select Product_Serial_Name from (select Product_Serial.Product_Serial_Name"),
                       Qt::CaseInsensitive))
        return QStringLiteral("serials");
    if (sql.startsWith(QLatin1String("insert into SerialLock"), Qt::CaseInsensitive))
        return QStringLiteral("account");
    const QRegularExpressionMatch m = row.match(sql);
    if (!m.hasMatch())
        return QString();
    if (m.captured(2).compare(utf8(kind.table), Qt::CaseInsensitive) == 0)
        return QStringLiteral("document");
    if (m.captured(2).compare(QLatin1String("Customers"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("party");
    return QStringLiteral("other row ") + m.captured(2);
}

// The locks of `action` in the order first taken, and how many statements
// locked products.
struct KzTakenLocks
{
    QStringList order;
    int productStatements = 0;
    // The serial numbers were looked up with the products locked.
    bool serialsUnderProductLock = false;
};

inline KzTakenLocks locksOf(const KzReviewProtocolKind &kind, const std::function<void()> &action)
{
    KzStatementTrace trace;
    action();
    KzTakenLocks taken;
    for (const QString &sql : std::as_const(trace.statements)) {
        const QString lock = lockOf(kind, sql);
        if (lock.isEmpty())
            continue;
        if (lock == QLatin1String("serials")) {
            taken.serialsUnderProductLock = taken.serialsUnderProductLock || taken.productStatements > 0;
            continue;
        }
        if (lock == QLatin1String("products"))
            ++taken.productStatements;
        if (!taken.order.contains(lock))
            taken.order << lock;
    }
    return taken;
}

// Sets the serial text of the document's line of PB.
inline void setSerialOfPB(const KzReviewProtocolKind &kind, KzReviewDocumentDriver &d, const QString &id,
                          const QString &serial)
{
    TestMainDb &db = d.database();
    db.exec(QStringLiteral("update %1_Detail set Product_Serial = %2 where %3 = %4 and Product_ID = 'PB'")
                .arg(utf8(kind.table), db.p(1), utf8(kind.idField), db.p(2)),
            {serial, id});
}

// Before any search the list and the lines have their columns and no rows.
// The lines shown are those of the row current when the timer fires, not of
// every row passed on the way there, each with its product's own fields.
inline void linesFollowTheCurrentDocumentAfterTheTimer(const KzReviewProtocolKind &kind, KzReviewDocumentDriver &d)
{
    EXPECT_EQ(d.unsearchedList().RecordCount(), 0);
    if (kind.listedColumn) {
        EXPECT_TRUE(d.unsearchedList().FindField(utf8(kind.listedColumn)));
    }
    EXPECT_TRUE(d.unsearchedLines().FindField(QStringLiteral("Product_IsStorage")));

    d.addDocument(QStringLiteral("D1"), QStringLiteral("N-1"), false, true);
    d.addDocument(QStringLiteral("D2"), QStringLiteral("N-2"), false, false);
    KzDataSet &list = d.list(QStringLiteral("D1"));
    d.loadLines();
    EXPECT_EQ(d.lines().RecordCount(), d.linesPerDocument());
    EXPECT_TRUE(d.lines().FindField(QStringLiteral("Product_IsStorage")));
    // Every kind's first line is of PA ("甲"), whose number the lines join.
    if (kind.linesShowProductNumber) {
        d.lines().First();
        EXPECT_EQ(d.lines().FieldByName(QStringLiteral("Product_SerialNO")).AsString(), QStringLiteral("NO-甲"));
    }
    list.Locate(utf8(kind.idField), QStringLiteral("D2"));
    ASSERT_TRUE(d.linesTimer()->isActive());
    EXPECT_EQ(d.linesTimer()->interval(), kind.linesDelayMs);
    list.Locate(utf8(kind.idField), QStringLiteral("D1"));
    list.Locate(utf8(kind.idField), QStringLiteral("D2"));
    for (int i = 0; i < 250 && d.linesTimer()->isActive(); ++i)
        QTest::qWait(20);
    EXPECT_FALSE(d.linesTimer()->isActive());
    EXPECT_EQ(d.lines().RecordCount(), 0);
}

// A review or unreview that is refused or fails leaves every figure as it
// was and the list showing what is stored, with nothing pending in it.
inline void theAbortPathsLeaveTheDatabaseAsItWas(const KzReviewProtocolKind &kind, KzReviewDocumentDriver &d)
{
    struct Case
    {
        const char *name;
        bool unreview;
        std::function<void()> arrange;
        QString error; // "*": any
        const char *listedReview;
        std::function<void()> cleanUp = [] {};
    };
    const QString table = utf8(kind.table);
    const QString journal = QStringLiteral("Product_ChangeStorage");
    const QList<Case> cases = {
        {"reviewed meanwhile", false,
         [&] { d.database().exec(QStringLiteral("update %1 set %2 = 1").arg(table, utf8(kind.reviewField))); },
         utf8(kind.reviewed), "True"},
        // Reviewed, then unreviewed by another user: the list still shows
        // it reviewed.
        {"unreviewed meanwhile", true,
         [&] {
             d.review();
             d.database().exec(QStringLiteral("update %1 set %2 = 0").arg(table, utf8(kind.reviewField)));
         },
         utf8(kind.notReviewed), "False"},
        {"review failing at its head row", false, [&] { d.failOn(table, QStringLiteral("update")); },
         QStringLiteral("*"), "False", [&] { d.dropFailure(table, QStringLiteral("update")); }},
        {"unreview failing at its head row", true,
         [&] {
             d.review();
             d.failOn(table, QStringLiteral("update"));
         },
         QStringLiteral("*"), "True", [&] { d.dropFailure(table, QStringLiteral("update")); }},
        // The journal is written in every kind's unit, before or after the
        // head row as the kind's cost rule needs.
        {"review failing at its journal", false, [&] { d.failOn(journal, QStringLiteral("insert")); },
         QStringLiteral("*"), "False", [&] { d.dropFailure(journal, QStringLiteral("insert")); }},
        {"unreview failing at its journal", true,
         [&] {
             d.review();
             d.failOn(journal, QStringLiteral("insert"));
         },
         QStringLiteral("*"), "True", [&] { d.dropFailure(journal, QStringLiteral("insert")); }},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QStringLiteral("D%1").arg(++n);
        d.addDocument(id, QStringLiteral("N-%1").arg(n), false, true);
        KzDataSet &list = d.list(id);
        c.arrange();
        const QStringList baseline = d.state();
        const QString error = d.errorOf([&] { c.unreview ? d.unReview() : void(d.review()); });
        if (c.error == QLatin1String("*"))
            EXPECT_FALSE(error.isEmpty());
        else
            EXPECT_EQ(error, c.error);
        EXPECT_EQ(d.state(), baseline);
        EXPECT_EQ(listedField(kind, list, id, kind.reviewField), QString::fromLatin1(c.listedReview));
        EXPECT_EQ(list.ChangeCount(), 0);
        // The lines shown are the stored ones, nothing pending in them.
        EXPECT_EQ(d.lines().RecordCount(), d.linesPerDocument());
        EXPECT_EQ(d.lines().ChangeCount(), 0);
        c.cleanUp();
        // The next case stands on a document of its own, every other one
        // reviewed out of its way.
        d.database().exec(QStringLiteral("update %1 set %2 = 1").arg(table, utf8(kind.reviewField)));
    }
}

// A review inside a caller's unit is refused; a group without the review
// bits is refused both ways; with them alone the review goes through and
// names the reviewer.
inline void aReviewNeedsTheReviewRightAndAUnitOfItsOwn(const KzReviewProtocolKind &kind, KzReviewDocumentDriver &d)
{
    d.addDocument(QStringLiteral("D1"), QStringLiteral("N-1"), false, true);
    const QStringList before = d.state();
    {
        d.list(QStringLiteral("D1"));
        KzUnitOfWork work(*DM_DataAccessForm);
        EXPECT_EQ(d.errorOf([&] { d.review(); }), QStringLiteral("审核不能在其他事务中进行！"));
    }
    EXPECT_EQ(d.state(), before);

    const int withoutReview = 31 & ~kind.reviewBits;
    d.limitReviewRight(QStringLiteral("0A0A0A0A-0000-0000-0000-0000000000RP"), utf8(kind.rightClass), withoutReview);
    KzDataSet &list = d.list(QStringLiteral("D1"));
    ASSERT_NE(listedField(kind, list, QStringLiteral("D1"), kind.idField), QStringLiteral("<not listed>"));
    EXPECT_EQ(d.errorOf([&] { d.review(); }), QStringLiteral("你没有使用该功能的权限！"));
    EXPECT_EQ(d.errorOf([&] { d.unReview(); }), QStringLiteral("你没有使用该功能的权限！"));
    EXPECT_EQ(d.state(), before);

    // The review bits alone are enough; with every bit the unreview goes
    // through too.
    d.limitReviewRight(QStringLiteral("0A0A0A0A-0000-0000-0000-0000000000RP"), utf8(kind.rightClass), kind.reviewBits);
    KzDataSet &again = d.list(QStringLiteral("D1"));
    EXPECT_EQ(d.errorOf([&] { d.review(); }), QString());
    EXPECT_TRUE(isReviewed(kind, d, QStringLiteral("D1")));
    EXPECT_EQ(listedField(kind, again, QStringLiteral("D1"), kind.reviewUserField), d.userName());
    d.limitReviewRight(QStringLiteral("0A0A0A0A-0000-0000-0000-0000000000RP"), utf8(kind.rightClass),
                       withoutReview | kind.reviewBits);
    d.list(QStringLiteral("D1"));
    EXPECT_EQ(d.errorOf([&] { d.unReview(); }), QString());
    EXPECT_FALSE(isReviewed(kind, d, QStringLiteral("D1")));
}

// A document another user deleted since it was listed is refused and
// leaves the list; nothing is stored for it.
inline void aDocumentDeletedMeanwhileIsRefusedAndLeavesTheList(const KzReviewProtocolKind &kind,
                                                               KzReviewDocumentDriver &d)
{
    d.addDocument(QStringLiteral("D1"), QStringLiteral("N-1"), false, true);
    KzDataSet &list = d.list(QStringLiteral("D1"));
    d.database().exec(QStringLiteral("delete from %1").arg(utf8(kind.table)));
    const QStringList before = d.state();
    EXPECT_EQ(d.errorOf([&] { d.review(); }), utf8(kind.notExisted));
    EXPECT_EQ(listedField(kind, list, QStringLiteral("D1"), kind.idField), QStringLiteral("<not listed>"));
    EXPECT_EQ(d.lines().RecordCount(), 0);
    EXPECT_EQ(d.state(), before);
}

// Under its unit a review and an unreview take their locks in one order:
// the document's row, then every product in one statement, then the party's
// row where the kind writes it, then the party's account; nothing is
// locked before the document's row or after the account but rows already
// held. The serial numbers are looked up in stock under the product locks,
// so that no other unit changes them between the check and the writes.
inline void theLocksAreTakenInOneOrder(const KzReviewProtocolKind &kind, KzReviewDocumentDriver &d)
{
    const bool posts = !d.party(false).isEmpty();
    struct Case
    {
        const char *name;
        bool party;
    };
    for (const Case &c : {Case{"the party's row not written", false}, Case{"the party's row written", true}}) {
        SCOPED_TRACE(c.name);
        const QString id = c.party ? QStringLiteral("D2") : QStringLiteral("D1");
        d.addDocument(id, QStringLiteral("N-") + id, false, true);
        if (c.party && !d.writePartyRow(id))
            continue;
        QStringList expected{QStringLiteral("document"), QStringLiteral("products")};
        if (c.party)
            expected << QStringLiteral("party");
        if (posts)
            expected << QStringLiteral("account");
        for (bool review : {true, false}) {
            SCOPED_TRACE(review ? "review" : "unreview");
            d.list(id);
            const KzTakenLocks taken = locksOf(kind, [&] { review ? void(d.review()) : d.unReview(); });
            if (review && kind.serialsInStock) {
                EXPECT_TRUE(taken.serialsUnderProductLock);
            }
            EXPECT_EQ(taken.order, expected);
            EXPECT_EQ(taken.productStatements, 1);
            EXPECT_EQ(isReviewed(kind, d, id), review);
        }
    }
}

// Every state the stored flag can be in, checked as other modules check
// it: alone, and inside their unit (where the row stays locked).
inline void theStoredStateIsCheckedAloneAndInsideACallersUnit(const KzReviewProtocolKind &kind,
                                                              KzReviewDocumentDriver &d)
{
    d.addDocument(QStringLiteral("D1"), QStringLiteral("N-1"), false, true);
    EXPECT_EQ(d.errorOf([&] { d.checkStored(QStringLiteral("D1"), true); }), QString());
    EXPECT_EQ(d.errorOf([&] { d.checkStored(QStringLiteral("D1"), false); }), utf8(kind.notReviewed));
    EXPECT_EQ(d.errorOf([&] { d.checkStored(QStringLiteral("D-GONE"), true); }), utf8(kind.notExisted));
    d.database().exec(QStringLiteral("update %1 set %2 = 1").arg(utf8(kind.table), utf8(kind.reviewField)));
    {
        KzUnitOfWork work(*DM_DataAccessForm);
        EXPECT_EQ(d.errorOf([&] { d.checkStored(QStringLiteral("D1"), true); }), utf8(kind.reviewed));
    }
    EXPECT_EQ(d.errorOf([&] { d.checkStored(QStringLiteral("D1"), false); }), QString());
}

// The serial numbers of the lines are checked under the locks, before or
// after the stored flag as the kind says: a refusal saves nothing and the
// list shows the stored row.
inline void aSerialRefusalLeavesTheDatabaseAsItWas(const KzReviewProtocolKind &kind, KzReviewDocumentDriver &d)
{
    const QString count = QStringLiteral("PB  数量与录入的序列号数量不一致，请检查！");
    const QString missing = QStringLiteral("序列号   SX   在库存中找不到！");
    struct Case
    {
        const char *name;
        const char *serial;
        bool reviewedMeanwhile;
        QString error;
        const char *listedReview;
    };
    QList<Case> cases = {
        {"a count that does not match", "S1,S2", false, count, "False"},
        // The kind's order of the checks decides which refusal is heard.
        {"a bad count, reviewed meanwhile", "S1,S2", true, kind.serialsBeforeState ? count : utf8(kind.reviewed),
         "True"},
    };
    if (kind.serialsInStock) {
        cases << Case{"a number not in stock", "SX", false, missing, "False"}
              << Case{"a number not in stock, reviewed meanwhile", "SX", true,
                      kind.serialsBeforeState ? missing : utf8(kind.reviewed), "True"};
    }
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QStringLiteral("D%1").arg(++n);
        d.addDocument(id, QStringLiteral("N-%1").arg(n), false, true);
        setSerialOfPB(kind, d, id, QString::fromLatin1(c.serial));
        KzDataSet &list = d.list(id);
        if (c.reviewedMeanwhile)
            d.database().exec(QStringLiteral("update %1 set %2 = 1").arg(utf8(kind.table), utf8(kind.reviewField)));
        const QStringList baseline = d.state();
        EXPECT_EQ(d.errorOf([&] { d.review(); }), c.error);
        EXPECT_EQ(d.state(), baseline);
        EXPECT_EQ(listedField(kind, list, id, kind.reviewField), QString::fromLatin1(c.listedReview));
        EXPECT_EQ(list.ChangeCount(), 0);
        EXPECT_EQ(d.lines().RecordCount(), d.linesPerDocument());
        d.database().exec(QStringLiteral("update %1 set %2 = 1").arg(utf8(kind.table), utf8(kind.reviewField)));
    }
}

// The stock question of a kind that takes goods out: asked outside any
// unit, per line left short; No saves nothing; a shortage that arose while
// the user was asked is asked about once more and then reviewed; a second
// such shortage fails and saves nothing of the review.
inline void theStockQuestionIsAskedOutsideAnyUnit(const KzReviewProtocolKind &kind, KzReviewDocumentDriver &d)
{
    if (!kind.asksStock)
        GTEST_SKIP() << "the kind asks no stock question";
    TestMainDb &db = d.database();
    const auto stockOf = [&](const char *row) {
        return moneyAt(queryDb(db,
                               QStringLiteral("select Product_Num_Amount from Product_Num "
                                              "where Product_Num_ID = '%1'")
                                   .arg(QLatin1String(row))),
                       0, 0);
    };
    const auto quantityOf = [&](const QString &id, const char *product) {
        return moneyAt(queryDb(db,
                               QStringLiteral("select sum(Product_Num) from %1_Detail where %2 = '%3' "
                                              "and Product_ID = '%4'")
                                   .arg(utf8(kind.table), utf8(kind.idField), id, QLatin1String(product))),
                       0, 0);
    };
    bool askedInsideAUnit = false;
    const auto recordUnit = [&] { askedInsideAUnit = askedInsideAUnit || DM_DataAccessForm->InWork(); };
    // Each case: PA short from the start (1 in stock), PB and PC full.
    const auto start = [&](const QString &id) -> KzDataSet & {
        KzReviewStock::setStock(db, "N-A", "1");
        KzReviewStock::setStock(db, "N-B", "3");
        KzReviewStock::setStock(db, "N-C", "10");
        d.addDocument(id, QStringLiteral("N-") + id, false, true);
        return d.list(id);
    };
    {
        SCOPED_TRACE("No");
        KzDataSet &list = start(QStringLiteral("D1"));
        d.answerStockQuestion(false, [&](const QString &) { recordUnit(); });
        const QStringList baseline = d.state();
        KzReviewOutcome outcome = KzReviewOutcome::Done;
        EXPECT_EQ(d.errorOf([&] { outcome = d.review(); }), QString());
        EXPECT_EQ(outcome, KzReviewOutcome::Declined);
        EXPECT_EQ(d.askedProducts(), QStringList{QStringLiteral("PA")});
        EXPECT_EQ(d.state(), baseline);
        EXPECT_EQ(listedField(kind, list, QStringLiteral("D1"), kind.reviewField), QStringLiteral("False"));
        EXPECT_EQ(list.ChangeCount(), 0);
        db.exec(QStringLiteral("update %1 set %2 = 1").arg(utf8(kind.table), utf8(kind.reviewField)));
    }
    {
        SCOPED_TRACE("a shortage arising while the user was asked");
        start(QStringLiteral("D2"));
        d.answerStockQuestion(true, [&](const QString &name) {
            recordUnit();
            if (name == QLatin1String("PA"))
                KzReviewStock::setStock(db, "N-B", "0");
        });
        const KzMoney pa = quantityOf(QStringLiteral("D2"), "PA");
        EXPECT_EQ(d.errorOf([&] { d.review(); }), QString());
        EXPECT_EQ(d.askedProducts(), (QStringList{QStringLiteral("PA"), QStringLiteral("PB")}));
        EXPECT_TRUE(isReviewed(kind, d, QStringLiteral("D2")));
        EXPECT_EQ(stockOf("N-A"), money("1") - pa);
        EXPECT_EQ(stockOf("N-B"), money("-1"));
        db.exec(QStringLiteral("update %1 set %2 = 1").arg(utf8(kind.table), utf8(kind.reviewField)));
    }
    {
        SCOPED_TRACE("a second shortage arising meanwhile");
        KzDataSet &list = start(QStringLiteral("D3"));
        // Asked about PA, meanwhile PB runs short; asked about PB, PC too.
        // What the other user saved stays; the review adds nothing.
        QStringList baseline;
        db.exec(QStringLiteral("insert into %1_Detail (%1_Detail_ID, %2, Product_ID, Product_Name, Product_Num, "
                               "Product_Price) values ('D3-L3', 'D3', 'PC', 'PC', 1, 0)")
                    .arg(utf8(kind.table), utf8(kind.idField)));
        d.answerStockQuestion(true, [&](const QString &name) {
            recordUnit();
            if (name == QLatin1String("PA"))
                KzReviewStock::setStock(db, "N-B", "0");
            if (name == QLatin1String("PB"))
                KzReviewStock::setStock(db, "N-C", "0");
            baseline = d.state();
        });
        EXPECT_EQ(d.errorOf([&] { d.review(); }), QStringLiteral("数据已被其他用户修改，请刷新后重试！"));
        EXPECT_EQ(d.askedProducts(), (QStringList{QStringLiteral("PA"), QStringLiteral("PB")}));
        EXPECT_EQ(d.state(), baseline);
        EXPECT_EQ(listedField(kind, list, QStringLiteral("D3"), kind.reviewField), QStringLiteral("False"));
        EXPECT_EQ(list.ChangeCount(), 0);
    }
    EXPECT_FALSE(askedInsideAUnit);
}

// Another party's document of the same number stays reviewed with its
// account as it stood when this one is reviewed and unreviewed.
inline void aSameNumberedDocumentOfAnotherPartyKeepsItsReviewAndAccount(const KzReviewProtocolKind &kind,
                                                                        KzReviewDocumentDriver &d)
{
    if (d.party(false).isEmpty())
        GTEST_SKIP() << "the kind has no party";
    d.addDocument(QStringLiteral("D1"), QStringLiteral("N-1"), false, true);
    d.addDocument(QStringLiteral("D2"), QStringLiteral("N-1"), true, true);
    const KzMoney firstBefore = balanceOf(d, d.party(false));
    d.list(QStringLiteral("D2"));
    d.review();
    const KzMoney other = balanceOf(d, d.party(true));
    d.list(QStringLiteral("D1"));
    d.review();
    EXPECT_EQ(balanceOf(d, d.party(true)), other);
    d.list(QStringLiteral("D1"));
    d.unReview();
    EXPECT_FALSE(isReviewed(kind, d, QStringLiteral("D1")));
    EXPECT_TRUE(isReviewed(kind, d, QStringLiteral("D2")));
    EXPECT_EQ(balanceOf(d, d.party(false)), firstBefore);
    EXPECT_EQ(balanceOf(d, d.party(true)), other);
}

} // namespace kzReviewProtocol

// The suite's fixture: the row's driver started on the row's road.
class KzReviewProtocolTest : public ::testing::TestWithParam<KzReviewProtocolParam>
{
protected:
    void SetUp() override
    {
        driver = GetParam().kind->make();
        started = driver->start(GetParam().road);
    }
    void TearDown() override
    {
        if (driver)
            driver->stop();
        driver.reset();
    }
    // Runs `check` on the kind when its driver started.
    void run(void (*check)(const KzReviewProtocolKind &, KzReviewDocumentDriver &))
    {
        if (!started)
            return;
        check(*GetParam().kind, *driver);
    }

    std::unique_ptr<KzReviewDocumentDriver> driver;
    bool started = false;
};

// Defines the suite `Suite` over the kinds `kindsExpr` (a std::vector of
// KzReviewProtocolKind living as long as the program) in the module's test
// program.
#define KZ_REVIEW_PROTOCOL_SUITE(Suite, kindsExpr)                                                                     \
    class Suite : public KzReviewProtocolTest                                                                          \
    {                                                                                                                  \
    };                                                                                                                 \
    TEST_P(Suite, TheLinesFollowTheCurrentDocumentAfterTheTimer)                                                       \
    {                                                                                                                  \
        run(&kzReviewProtocol::linesFollowTheCurrentDocumentAfterTheTimer);                                            \
    }                                                                                                                  \
    TEST_P(Suite, TheLocksAreTakenInOneOrder)                                                                          \
    {                                                                                                                  \
        run(&kzReviewProtocol::theLocksAreTakenInOneOrder);                                                            \
    }                                                                                                                  \
    TEST_P(Suite, TheAbortPathsLeaveTheDatabaseAsItWas)                                                                \
    {                                                                                                                  \
        run(&kzReviewProtocol::theAbortPathsLeaveTheDatabaseAsItWas);                                                  \
    }                                                                                                                  \
    TEST_P(Suite, ASerialRefusalLeavesTheDatabaseAsItWas)                                                              \
    {                                                                                                                  \
        run(&kzReviewProtocol::aSerialRefusalLeavesTheDatabaseAsItWas);                                                \
    }                                                                                                                  \
    TEST_P(Suite, TheStoredStateIsCheckedAloneAndInsideACallersUnit)                                                   \
    {                                                                                                                  \
        run(&kzReviewProtocol::theStoredStateIsCheckedAloneAndInsideACallersUnit);                                     \
    }                                                                                                                  \
    TEST_P(Suite, TheStockQuestionIsAskedOutsideAnyUnit)                                                               \
    {                                                                                                                  \
        run(&kzReviewProtocol::theStockQuestionIsAskedOutsideAnyUnit);                                                 \
    }                                                                                                                  \
    TEST_P(Suite, AReviewNeedsTheReviewRightAndAUnitOfItsOwn)                                                          \
    {                                                                                                                  \
        run(&kzReviewProtocol::aReviewNeedsTheReviewRightAndAUnitOfItsOwn);                                            \
    }                                                                                                                  \
    TEST_P(Suite, ADocumentDeletedMeanwhileIsRefusedAndLeavesTheList)                                                  \
    {                                                                                                                  \
        run(&kzReviewProtocol::aDocumentDeletedMeanwhileIsRefusedAndLeavesTheList);                                    \
    }                                                                                                                  \
    TEST_P(Suite, ASameNumberedDocumentOfAnotherPartyKeepsItsReviewAndAccount)                                         \
    {                                                                                                                  \
        run(&kzReviewProtocol::aSameNumberedDocumentOfAnotherPartyKeepsItsReviewAndAccount);                           \
    }                                                                                                                  \
    INSTANTIATE_TEST_SUITE_P(Kinds, Suite, ::testing::ValuesIn(kzReviewProtocolParams(kindsExpr)), kzReviewProtocolName)
