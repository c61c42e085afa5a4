#pragma once

// The review protocol every document kind shares (client/core/KzDocumentReview),
// tested once over the kinds: the lines follow the current document after
// the timer; the paths that must not save leave the database as it was; a
// review needs the review right and a unit of its own; a document deleted
// meanwhile is refused and leaves the list; another party's document of the
// same number keeps its review and its account. Each module lists its own
// kinds as rows, each row making a driver over the module's fixture, and
// runs the rows with KZ_REVIEW_PROTOCOL_SUITE, so no module sees another's
// headers. Header only: the module tests link the modules, the test support
// does not.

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
#include "StockTestSupport.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzUnitOfWork.h"
#include "common/dataset/KzDataSet.h"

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
    virtual void review() = 0;
    virtual void unReview() = 0;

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
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QStringLiteral("D%1").arg(++n);
        d.addDocument(id, QStringLiteral("N-%1").arg(n), false, true);
        KzDataSet &list = d.list(id);
        c.arrange();
        const QStringList baseline = d.state();
        const QString error = d.errorOf([&] { c.unreview ? d.unReview() : d.review(); });
        if (c.error == QLatin1String("*"))
            EXPECT_FALSE(error.isEmpty());
        else
            EXPECT_EQ(error, c.error);
        EXPECT_EQ(d.state(), baseline);
        EXPECT_EQ(listedField(kind, list, id, kind.reviewField), QString::fromLatin1(c.listedReview));
        EXPECT_EQ(list.ChangeCount(), 0);
        c.cleanUp();
        // The next case stands on a document of its own, every other one
        // reviewed out of its way.
        d.database().exec(QStringLiteral("update %1 set %2 = 1").arg(table, utf8(kind.reviewField)));
    }
}

// A review inside a caller's unit is refused; a group without the review
// bits is refused both ways; with them the review goes through and names
// the reviewer.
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

    d.limitReviewRight(QStringLiteral("0A0A0A0A-0000-0000-0000-0000000000RP"), utf8(kind.rightClass),
                       withoutReview | kind.reviewBits);
    KzDataSet &again = d.list(QStringLiteral("D1"));
    EXPECT_EQ(d.errorOf([&] { d.review(); }), QString());
    EXPECT_TRUE(isReviewed(kind, d, QStringLiteral("D1")));
    EXPECT_EQ(listedField(kind, again, QStringLiteral("D1"), kind.reviewUserField), d.userName());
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
    EXPECT_EQ(d.state(), before);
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
    TEST_P(Suite, TheAbortPathsLeaveTheDatabaseAsItWas)                                                                \
    {                                                                                                                  \
        run(&kzReviewProtocol::theAbortPathsLeaveTheDatabaseAsItWas);                                                  \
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
