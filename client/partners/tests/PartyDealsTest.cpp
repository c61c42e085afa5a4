// The quotes and contracts of both party kinds, one table of the kinds: a new
// one carries the party and its kind into the pipeline module's editor, a
// cancelled editor leaves nothing pending, and the jumps and the quote's
// deletion name the party's kind and log.
#include "FaceRecorders.h"
#include "PartnersFixture.h"

#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/partners/ChannelManagerDM.h"

namespace {

// What differs between the two kinds. The tests hold the data module through its base class and
// take from here whatever depends on the kind, so a further kind needs a row in kCases and no new
// test code.
struct DealCase
{
    const char *name;
    const char *table;
    const char *keyField;
    const char *nameField;
    TPartyManagerDMForm *(*module)();
    // Loads the quote and the contract tab for the party.
    void (*loadDeals)(const QString &id);
    int quoteType;
    TQuoteEditType quoteEditType;
    // The two quote logs are independent: suppliers have an empty edit log and channels an empty
    // delete log, and the tests expect the empty text as it stands.
    const char *quoteEditLog;
    const char *quoteDeleteLog;
    int searchSource;
    TContractType contractType;
    int contractSType;
    const char *contractLog;
};

// The values follow the field order of DealCase. The lambdas capture nothing, which is what lets
// them convert to the plain function pointers.
const DealCase kCases[] = {
    {"Provide", "Provide", "Provide_ID", "Provide_Name",
     []() -> TPartyManagerDMForm * { return TProvideManagerDMForm::Instance(); },
     [](const QString &id) {
         TProvideManagerDMForm::Instance()->LoadTab(ptsQuote, id);
         TProvideManagerDMForm::Instance()->LoadTab(ptsContract, id);
     },
     1, qetProvide, "", "provide_quote", 1, crtProvide, 1, "provide_contract"},
    {"Channel", "Channel", "Channel_ID", "Channel_Name",
     []() -> TPartyManagerDMForm * { return TChannelManagerDMForm::Instance(); },
     [](const QString &id) {
         TChannelManagerDMForm::Instance()->LoadTab(ctsQuote, id);
         TChannelManagerDMForm::Instance()->LoadTab(ctsContract, id);
     },
     2, qetChannel, "channel_quote", "", 2, crtChannel, 2, "channel_contract"},
};

const QString PartyId = QStringLiteral("PTY-1");
const QString PartyName = QStringLiteral("华东电子");

class PartyDealsTest : public PartnersFixture
{
protected:
    // Called at the end of the fixture's SetUp, once the login has succeeded. The handlers replace
    // the main window: clicks are only recorded, and a command counts as shown when shownCommands
    // holds its tag.
    void prepareSuite() override
    {
        KzMainWindowServices::setCommandClick([this](int tag) { clicked << tag; });
        KzMainWindowServices::setCommandShown([this](int tag) { return shownCommands.contains(tag); });
    }
    void TearDown() override
    {
        // The handlers are static state and capture this test object, so they must be emptied
        // before it is destroyed.
        KzMainWindowServices::setCommandClick({});
        KzMainWindowServices::setCommandShown({});
        PartnersFixture::TearDown();
    }

    // The party of the kind, listed and current.
    TPartyManagerDMForm *partyOf(const DealCase &kind)
    {
        kzInsertRow(db(), QString::fromLatin1(kind.table),
                    {{QString::fromLatin1(kind.keyField), PartyId},
                     {QStringLiteral("User_ID"), me()},
                     {QString::fromLatin1(kind.nameField), PartyName}});
        TPartyManagerDMForm *dm = kind.module();
        dm->GetPartyList(KzPartyListKind::MyQuery, {}, {});
        // Locate also makes the party the current row. The check is an EXPECT because ASSERT
        // macros cannot be used in a function that returns a value.
        EXPECT_TRUE(dm->PartyDataSet.Locate(QString::fromLatin1(kind.keyField), PartyId)) << kind.name;
        return dm;
    }

    QList<int> clicked;
    QList<int> shownCommands;
};

TEST_P(PartyDealsTest, ANewQuoteOrContractCarriesThePartyAndItsKindAndACancelLeavesNothing)
{
    for (const DealCase &kind : kCases) {
        SCOPED_TRACE(kind.name);
        db().exec(QStringLiteral("delete from %1").arg(QString::fromLatin1(kind.table)));
        TPartyManagerDMForm *dm = partyOf(kind);
        // Made anew for each kind, so the counts and the last call below belong to this kind
        // alone.
        KzQuoteContractRecording pipeline;
        QVariantMap seen;
        // Runs while the editor would be open. The values must be copied here, since the cancel
        // removes the new row before NewQuote or NewContract returns. The quote and contract rows
        // have different columns, hence the FindField test on each name.
        pipeline.recorder.presenter = [&](const QString &dialog) {
            KzDataSet &rows = dialog == QStringLiteral("TSetQuoteForm") ? dm->QuoteDataSet : dm->ContractDataSet;
            for (const char *field : {"Quote_Type", "Quote_CustID", "Quote_Customer", "Quote_Review", "Contract_SType",
                                      "Cust_ID", "Contract_Cust_Name", "Contract_Reviewed"})
                if (rows.FindField(QString::fromLatin1(field)))
                    seen.insert(QString::fromLatin1(field), kzFieldValue(rows, QString::fromLatin1(field)));
        };

        dm->NewQuote();
        ASSERT_EQ(pipeline.recorder.quoteRequests.size(), 1);
        EXPECT_EQ(pipeline.recorder.quoteRequests.first().QuoteType, QTNew);
        EXPECT_EQ(pipeline.recorder.quoteRequests.first().QuoteEditType, kind.quoteEditType);
        EXPECT_EQ(pipeline.recorder.quoteRequests.first().Logname, QString::fromLatin1(kind.quoteEditLog));
        EXPECT_EQ(seen.value(QStringLiteral("Quote_Type")).toInt(), kind.quoteType);
        EXPECT_EQ(seen.value(QStringLiteral("Quote_CustID")).toString(), PartyId);
        EXPECT_EQ(seen.value(QStringLiteral("Quote_Customer")).toString(), PartyName);
        EXPECT_FALSE(seen.value(QStringLiteral("Quote_Review")).toBool());

        dm->NewContract();
        EXPECT_EQ(pipeline.recorder.calls.last(),
                  QStringLiteral("ShowContractEditor %1 %2 %3")
                      .arg(int(kind.contractType))
                      .arg(int(cetNew))
                      .arg(QString::fromLatin1(kind.contractLog)));
        EXPECT_EQ(seen.value(QStringLiteral("Contract_SType")).toInt(), kind.contractSType);
        EXPECT_EQ(seen.value(QStringLiteral("Cust_ID")).toString(), PartyId);
        EXPECT_EQ(seen.value(QStringLiteral("Contract_Cust_Name")).toString(), PartyName);

        // An empty row count alone would not do: a pending change could still reach the database
        // with a later save, so the change count must be zero too.
        for (KzDataSet *rows : {&dm->QuoteDataSet, &dm->ContractDataSet}) {
            EXPECT_EQ(rows->RecordCount(), 0);
            EXPECT_EQ(rows->ChangeCount(), 0);
        }
        EXPECT_EQ(count(QStringLiteral("select count(*) from Quote")), 0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from Contract")), 0);
    }
}

TEST_P(PartyDealsTest, TheJumpsAndTheQuotesDeletionNameThePartysKind)
{
    for (const DealCase &kind : kCases) {
        SCOPED_TRACE(kind.name);
        db().exec(QStringLiteral("delete from %1").arg(QString::fromLatin1(kind.table)));
        // Both kinds insert the same quote and contract keys into these shared tables, so the
        // previous kind's rows have to go first.
        db().exec(QStringLiteral("delete from Quote"));
        db().exec(QStringLiteral("delete from Contract"));
        kzInsertRow(db(), QStringLiteral("Quote"),
                    {{QStringLiteral("Quote_ID"), QStringLiteral("Q-1")},
                     {QStringLiteral("Quote_CustID"), PartyId},
                     {QStringLiteral("Quote_SerialNO"), QStringLiteral("BJ-1")},
                     {QStringLiteral("Quote_Review"), 0}});
        kzInsertRow(db(), QStringLiteral("Contract"),
                    {{QStringLiteral("Contract_ID"), QStringLiteral("CO-1")},
                     {QStringLiteral("Cust_ID"), PartyId},
                     {QStringLiteral("Contract_SerialNO"), QStringLiteral("HT-1")},
                     {QStringLiteral("Contract_Reviewed"), 0}});
        TPartyManagerDMForm *dm = partyOf(kind);
        KzQuoteContractRecording pipeline;
        // Fills the data sets of the same module instance that dm points to; the jumps and the
        // deletion then work on the single row loaded in each.
        kind.loadDeals(PartyId);
        ASSERT_EQ(dm->QuoteDataSet.RecordCount(), 1);
        ASSERT_EQ(dm->ContractDataSet.RecordCount(), 1);

        // Without the windows' commands the jumps open nothing.
        clicked.clear();
        // After the first kind this still holds both commands, which would let the jumps through.
        shownCommands.clear();
        dm->ToQuote();
        dm->ToContract();
        EXPECT_TRUE(clicked.isEmpty());
        EXPECT_TRUE(pipeline.recorder.calls.isEmpty());

        shownCommands = {KzMainWindowServices::QuoteWindowCommand, KzMainWindowServices::ContractWindowCommand};
        dm->ToQuote();
        dm->ToContract();
        EXPECT_EQ(clicked,
                  (QList<int>{KzMainWindowServices::QuoteWindowCommand, KzMainWindowServices::ContractWindowCommand}));
        // Only the quote search carries the party's kind: a supplier gives "SearchQuotes 1 BJ-1",
        // a channel "SearchQuotes 2 BJ-1".
        EXPECT_EQ(pipeline.recorder.calls,
                  (QStringList{QStringLiteral("SearchQuotes %1 BJ-1").arg(kind.searchSource),
                               QStringLiteral("SearchContracts HT-1")}));

        KzCustomersFace::standIn().calls.clear();
        dm->DeleteQuote();
        // For a channel the log is empty, so the expected text ends in the space after the name.
        EXPECT_EQ(KzCustomersFace::standIn().calls,
                  QStringList{QStringLiteral("DeleteQuoteByID %1").arg(QString::fromLatin1(kind.quoteDeleteLog))});
    }
}

// Runs each test once on SQLite and once on PostgreSQL, with both kinds in each run.
KZ_PARTNERS_ROADS(PartyDealsTest);

} // namespace
