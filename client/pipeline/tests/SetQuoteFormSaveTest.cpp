// The quotation editor's save on both databases: the five checks in their
// order, the party the box names deciding, numbering claimed in the save's
// unit (typed numbers held, two clients at once), a quotation reviewed
// meanwhile refused.
#include <atomic>
#include <string>
#include <thread>

#include "OtherClientClaims.h"
#include "SetQuoteFormFixture.h"
#include "client/core/KzLocalRoad.h"
#include "client/core/KzSerialClaim.h"
#include "client/core/KzUiText.h"
#include "client/pipeline/SetQuoteSaving.h"
#include "common/engine/TKzRemoteObject.h"

namespace {

// Calls kzSaveQuote directly, without opening the editor window. The inherited list holds the
// quotation heads and lines holds the rows of the current one; newQuote fills both, a case changes
// what it wants to test, and save passes the pair on.
class SetQuoteFormSaveTest : public SetQuoteFormFixture
{
protected:
    void SetUp() override
    {
        SetQuoteFormFixture::SetUp();
        if (!client)
            return;
        // Loads the id "none", so the list is open and has its columns but starts without rows.
        loadList();
    }
    // A new quotation row with one line of `total`, filled as a valid one
    // unless the case spoils it.
    QString newQuote(int type, const QString &party, const QString &title = QStringLiteral("报价"))
    {
        // appendNew leaves the row appended but not posted, so the values below still go into that
        // same row.
        const QString id = appendNew(type, party);
        list.FieldByName(QStringLiteral("Quote_Title")).setAsString(title);
        list.FieldByName(QStringLiteral("Quote_ValidDate")).setValue(day(30));
        // The head's money equals the total of the one line below, so neither the missing-money
        // nor the missing-lines case is met by accident.
        list.FieldByName(QStringLiteral("Quote_Money")).setAsCurrency(money("12.5"));
        // Nothing is stored under the fresh id, so this replaces the previous quotation's lines
        // with an empty set that has the right columns.
        lines.setData(DM_DataAccessForm->GetData(QStringLiteral("QuoteManager_GetDetailByQuoteID"),
                                                 {QStringLiteral("Quote_ID")}, {id}));
        lines.Append();
        lines.FieldByName(QStringLiteral("Quote_Detail_ID")).setAsString(NewGUIDText());
        lines.FieldByName(QStringLiteral("Quote_ID")).setAsString(id);
        lines.FieldByName(QStringLiteral("Product_ID")).setAsString(QStringLiteral("P1"));
        lines.FieldByName(QStringLiteral("Product_Name")).setAsString(QStringLiteral("商品P1"));
        lines.FieldByName(QStringLiteral("Product_Total")).setAsCurrency(money("12.5"));
        lines.Post();
        return id;
    }
    // Returns the error text of the save; the tests take an empty string to mean that the
    // quotation was saved.
    QString save(const QString &partyText, bool isNew = true, const QString &storage = QStringLiteral("W1"))
    {
        KzQuoteSave s;
        s.Quote = &list;
        s.Lines = &lines;
        // The kind is read from the row itself, so it follows the type given to newQuote: 0
        // customer, 1 supplier, 2 channel.
        s.Kind = TQuoteEditType(kzFieldValue(list, QStringLiteral("Quote_Type")).toInt());
        s.IsNew = isNew;
        // The box's text travels apart from the row's Quote_CustID, which lets a case make the two
        // disagree.
        s.PartyText = partyText;
        s.StorageID = storage;
        s.StorageName = QStringLiteral("仓库一");
        s.Logname = QStringLiteral("quote");
        return errorOf([&] { kzSaveQuote(s); });
    }
    qint64 quotes() { return count(QStringLiteral("select count(*) from Quote")); }

    // Must belong to the list's current row when save is called; a test that moves to another
    // quotation reloads it first.
    KzDataSet lines;
};

// Each check in its order: the first failing one names the fault and
// nothing is stored; the party the box names is the one saved.
TEST_P(SetQuoteFormSaveTest, TheFiveChecksRunInOrderAndTheNamedPartyIsSaved)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // One message covers a party out of scope, an unknown name, a party of another kind and a name
    // with a quote in it.
    const QString noParty = kzUiText(QStringLiteral("SetQuoteForm_CustomerIsEmpty"));
    const struct
    {
        const char *what;
        int type;
        QString pickedParty;
        QString partyText;
        // Runs on the finished valid quotation, so a case breaks just the one thing it names. It
        // gets the head first and the lines second.
        std::function<void(KzDataSet &, KzDataSet &)> spoil;
        QString error;   // empty: saved
        QString savedAs; // the saved Quote_CustID
    } cases[] = {
        {"a customer outside the user's scope", 0, QStringLiteral("C1"), QStringLiteral("客户C3"), {}, noParty, {}},
        {"a name no party has, an earlier choice kept in the id",
         0,
         QStringLiteral("C1"),
         QStringLiteral("客户X"),
         {},
         noParty,
         {}},
        {"a customer's name on a supplier's quotation",
         1,
         QStringLiteral("PA"),
         QStringLiteral("客户C1"),
         {},
         noParty,
         {}},
        {"a name holding a quote", 0, QStringLiteral("C1"), QStringLiteral("客户C1' or '1'='1"), {}, noParty, {}},
        {"no date",
         0,
         QStringLiteral("C1"),
         QStringLiteral("客户C1"),
         [](KzDataSet &q, KzDataSet &) { q.FieldByName(QStringLiteral("Quote_Date")).Clear(); },
         kzUiText(QStringLiteral("SetQuoteForm_QuoteDateIsEmpty")),
         {}},
        {"no lines",
         0,
         QStringLiteral("C1"),
         QStringLiteral("客户C1"),
         [](KzDataSet &, KzDataSet &l) { l.Delete(); },
         kzUiText(QStringLiteral("SetQuoteForm_QuoteMoneyIsEmpty")),
         {}},
        {"no money",
         0,
         QStringLiteral("C1"),
         QStringLiteral("客户C1"),
         [](KzDataSet &q, KzDataSet &) { q.FieldByName(QStringLiteral("Quote_Money")).Clear(); },
         kzUiText(QStringLiteral("SetQuoteForm_QuoteMoneyIsEmpty")),
         {}},
        {"no title",
         0,
         QStringLiteral("C1"),
         QStringLiteral("客户C1"),
         [](KzDataSet &q, KzDataSet &) {
             // A title of a single blank counts as no title, just as an empty one would.
             q.FieldByName(QStringLiteral("Quote_Title")).setAsString(QStringLiteral(" "));
         },
         kzUiText(QStringLiteral("SetQuoteForm_QuoteTitleIsEmpty")),
         {}},
        {"no valid-until date",
         0,
         QStringLiteral("C1"),
         QStringLiteral("客户C1"),
         [](KzDataSet &q, KzDataSet &) { q.FieldByName(QStringLiteral("Quote_ValidDate")).Clear(); },
         kzUiText(QStringLiteral("SetQuoteForm_QuoteValidDateIsEmpty")),
         {}},
        {"a customer typed over the picked one",
         0,
         QStringLiteral("C1"),
         QStringLiteral("客户C2"),
         {},
         {},
         QStringLiteral("C2")},
        {"a supplier by name", 1, QString(), QStringLiteral("供应商甲"), {}, {}, QStringLiteral("PA")},
        {"a channel by name", 2, QString(), QStringLiteral("渠道甲"), {}, {}, QStringLiteral("HA")},
    };
    // Running total of stored quotations: it goes up by one for a case that saves and must stay
    // put for a case that is refused.
    qint64 saved = quotes();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString id = newQuote(c.type, c.pickedParty);
        // The cases that only vary the party leave spoil empty, and calling an empty std::function
        // would throw.
        if (c.spoil)
            c.spoil(list, lines);
        EXPECT_EQ(save(c.partyText), c.error);
        if (c.error.isEmpty()) {
            ++saved;
            // The name in the box wins over the id in the row: C1 was picked, 客户C2 is typed, and
            // C2 is stored. The supplier and channel cases start with no id at all and get theirs
            // from the name.
            EXPECT_EQ(stored(QStringLiteral("select Quote_CustID from Quote where Quote_ID='%1'").arg(id)).toString(),
                      c.savedAs);
            EXPECT_EQ(count(QStringLiteral("select count(*) from Quote_Detail where Quote_ID='%1'").arg(id)), 1);
            // newQuote never sets a warehouse on the row, so W1 can only have come from the
            // StorageID handed to the save.
            EXPECT_EQ(
                stored(QStringLiteral("select Product_Storage_ID from Quote where Quote_ID='%1'").arg(id)).toString(),
                QStringLiteral("W1"));
        } else {
            // The refused row is still pending in the list; it is dropped so that the next case
            // starts without it.
            kzDiscardChanges(list);
        }
        EXPECT_EQ(quotes(), saved);
    }
}

// Numbering: automatic numbers replace what was shown; with the option off a
// typed number is held and an empty box gets the next number; a number in
// use is refused; an edit keeps its own number.
TEST_P(SetQuoteFormSaveTest, NumbersAreClaimedInTheSave)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // BJ0007 is the highest number stored, which makes BJ0008 the next automatic one, and it also
    // serves as the number already in use.
    storeQuote(QStringLiteral("Q7"), QStringLiteral("BJ0007"), QStringLiteral("C1"), 0, false);
    const QString taken = kzUiText(QStringLiteral("QuoteEditForm_SerialNOExists"));
    // The cases build on each other, so their order matters. The first takes BJ0008; A-100 lies
    // outside the BJ series and does not advance it; the empty box then gets BJ0009 although the
    // option is off.
    const struct
    {
        const char *what;
        bool automatic;
        QString typed;
        QString error;
        QString saved;
    } cases[] = {
        {"automatic, the shown number replaced", true, QStringLiteral("BJ0001"), {}, QStringLiteral("BJ0008")},
        {"typed and held", false, QStringLiteral("A-100"), {}, QStringLiteral("A-100")},
        {"nothing typed", false, QString(), {}, QStringLiteral("BJ0009")},
        {"a number another quotation has", false, QStringLiteral("BJ0007"), taken, {}},
        {"a typed number holding a quote", false, QStringLiteral("A'1"), {}, QStringLiteral("A'1")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Set anew for each case, before the quotation is made and saved, because the option
        // decides whether the typed number counts.
        client->SystemOptions()->AutoCreateQuote_SerialNO = c.automatic;
        const QString id = newQuote(0, QStringLiteral("C1"));
        list.FieldByName(QStringLiteral("Quote_SerialNO")).setAsString(c.typed);
        EXPECT_EQ(save(QStringLiteral("客户C1")), c.error);
        if (c.error.isEmpty()) {
            EXPECT_EQ(stored(QStringLiteral("select Quote_SerialNO from Quote where Quote_ID='%1'").arg(id)).toString(),
                      c.saved);
        } else {
            // The row shows again what was typed.
            EXPECT_EQ(kzFieldText(list, QStringLiteral("Quote_SerialNO")), c.typed);
            // Without this the refused row, still carrying BJ0007, would remain pending when the
            // next case appends its own.
            kzDiscardChanges(list);
        }
    }
    // An edit keeps its number; changing it to one in use is refused.
    client->SystemOptions()->AutoCreateQuote_SerialNO = true;
    // The list still holds the quotations saved above and stands on the last one. A failed search
    // has to stop the test here, or the edits below would hit another quotation.
    ASSERT_TRUE(list.Locate(QStringLiteral("Quote_SerialNO"), QStringLiteral("A-100")));
    // lines still belongs to the last case, so the lines of A-100 are fetched before it is saved
    // again.
    lines.setData(DM_DataAccessForm->GetData(QStringLiteral("QuoteManager_GetDetailByQuoteID"),
                                             {QStringLiteral("Quote_ID")},
                                             {kzFieldText(list, QStringLiteral("Quote_ID"))}));
    list.Edit();
    list.FieldByName(QStringLiteral("Quote_Memo")).setAsString(QStringLiteral("改"));
    // Automatic numbering is on again, yet with IsNew false the save must not replace A-100 by the
    // next BJ number.
    EXPECT_EQ(save(QStringLiteral("客户C1"), false), QString());
    EXPECT_EQ(count(QStringLiteral("select count(*) from Quote where Quote_SerialNO='A-100'")), 1);
    list.Edit();
    list.FieldByName(QStringLiteral("Quote_SerialNO")).setAsString(QStringLiteral("BJ0007"));
    // The check for a number in use applies to an edit as well, and with automatic numbering on.
    EXPECT_EQ(save(QStringLiteral("客户C1"), false), taken);
}

// An edit of a quotation reviewed since it was listed is refused and nothing
// of it changes.
TEST_P(SetQuoteFormSaveTest, AQuotationReviewedMeanwhileIsNotChanged)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    storeQuote(QStringLiteral("Q7"), QStringLiteral("BJ0007"), QStringLiteral("C1"), 0, false,
               {{QStringLiteral("P1"), money("1"), money("5")}});
    // Loaded before the review below, so the list keeps showing the quotation as not reviewed.
    loadList(QStringLiteral("Q7"));
    lines.setData(DM_DataAccessForm->GetData(QStringLiteral("QuoteManager_GetDetailByQuoteID"),
                                             {QStringLiteral("Quote_ID")}, {QStringLiteral("Q7")}));
    // Plays the other user's review straight in the database. The loaded row knows nothing of it,
    // so the save can only refuse by looking at the stored state.
    db().exec(QStringLiteral("update Quote set Quote_Review = 1 where Quote_ID = 'Q7'"));
    list.Edit();
    list.FieldByName(QStringLiteral("Quote_Title")).setAsString(QStringLiteral("改了"));
    EXPECT_EQ(save(QStringLiteral("客户C1"), false), kzUiText(QStringLiteral("DM_ClientForm_CheckOrderStateError")));
    // 旧报价 is the title storeQuote gave it; finding it unchanged shows that the refused edit left
    // no trace in the head.
    EXPECT_EQ(stored(QStringLiteral("select Quote_Title from Quote where Quote_ID='Q7'")).toString(),
              QStringLiteral("旧报价"));
}

// Two clients saving new quotations at once never store one number twice.
TEST_P(SetQuoteFormSaveTest, TwoClientsClaimingAtOnceNeverShareANumber)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    constexpr int kEach = 8;
    // The other client claims from the same series as the editor: name QuoteNO, prefix BJ and 4
    // digits, matching the options set in the fixture. With a different series the two would not
    // compete.
    KzOtherClientClaims other(*folder.db, {QStringLiteral("QuoteNO"), QStringLiteral("BJ"), 4}, kEach,
                              [](int i, const QString &no) {
                                  // Stores each claimed number in a quotation of its own, keyed
                                  // OTHER-0 to OTHER-7, so that the counts below see both clients'
                                  // numbers.
                                  return QStringLiteral("insert into Quote (Quote_ID, Quote_Title, Quote_SerialNO) "
                                                        "values ('OTHER-%1', '别的报价', '%2')")
                                      .arg(i)
                                      .arg(no);
                              });
    for (int i = 0; i < kEach; ++i) {
        newQuote(0, QStringLiteral("C1"));
        // This client goes through the whole save, and none of its eight may fail because the
        // other is claiming too.
        EXPECT_EQ(save(QStringLiteral("客户C1")), QString());
    }
    // The other client has to be finished before anything is counted, and the counts mean nothing
    // if it failed.
    ASSERT_TRUE(other.join()) << other.error();
    EXPECT_EQ(quotes(), 2 * kEach);
    // Eight from each side make 16 rows and must make 16 different numbers. A shared number would
    // lower this count, and so would a missing one, since count(distinct) skips nulls.
    EXPECT_EQ(count(QStringLiteral("select count(distinct Quote_SerialNO) from Quote")), 2 * kEach);
}

// Every test above runs once for each road the macro lists.
INSTANTIATE_TEST_SUITE_P(Roads, SetQuoteFormSaveTest, QUOTE_EDIT_ROADS);

} // namespace
