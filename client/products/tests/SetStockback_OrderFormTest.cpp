// The purchase-return editor opened for real as the products face opens it, over
// a return list, on a local SQLite file and on the throwaway PostgreSQL: what
// it has of its own beside the purchase-order editor (numbering, texts and
// the checks of OK, the refund question, the read-only return) and that it
// saves a return with its lines.
#include <gtest/gtest.h>

#include <QToolButton>

#include "PurchaseEditorFixture.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzStoragePicker.h"
#include "client/widgets/tests/KzWidgetGrab.h"

namespace {

using Line = QueuedLinesProducts::Line;
const QString kStockback = QStringLiteral("Stockback");

// The tests drive the editor through openEditor, which wraps its modal call, then check the stored
// rows, the list and the recorded messages once the dialog has closed.
class SetStockback_OrderFormTest : public PurchaseEditorFixture
{
protected:
    // Arms a watcher first, because the editor call does not return while the dialog is up, then
    // runs act on the dialog as it shows. The result is what the editor reports as saved; the
    // dialog is only reachable inside act, so anything needed later must be copied out there.
    bool openEditor(TStockback_OrderType type, const std::function<void(TSetStockback_OrderForm *)> &act)
    {
        KzStockback_OrderEditorRequest request;
        request.OrderDataSet = &list;
        request.Type = type;
        bool shown = false;
        auto watch = whenModalShows<TSetStockback_OrderForm>([&](TSetStockback_OrderForm *dialog) {
            shown = true;
            act(dialog);
            // An act that leaves the dialog open would keep the modal call from returning, so
            // KzButton2 closes it here. A successful OK has already hidden the dialog and skips
            // this.
            if (dialog->isVisible())
                dialog->KzButton2->click();
        });
        const bool saved = kzShowStockback_OrderEditor(request);
        // Without this, an editor that never appeared would leave the expectations inside act
        // unrun and unnoticed.
        EXPECT_TRUE(shown);
        return saved;
    }
    QVariant storedReturn(const QString &id, const char *column)
    {
        return stored(kStockback, id, QString::fromLatin1(column));
    }
};

TEST_P(SetStockback_OrderFormTest, ANewReturnIsSavedWithItsLinesUnderTheNextNumber)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // The stored return holds TH0041, so the new one must be offered TH0042.
    storeDocument(kStockback, QStringLiteral("OLD"), QStringLiteral("TH0041"), QStringLiteral("S1"));
    const QString id = appendNew(kStockback);
    QString shown;
    const bool saved = openEditor(SOTNew, [&](TSetStockback_OrderForm *dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("SetStockback_OrderForm"));
        EXPECT_EQ(dialog->KzButton1->objectName(), QStringLiteral("KzButton1"));
        // Read before OK, so it is the number offered on opening; the stored one is compared with
        // the same text below.
        shown = dialog->Edit_SerialNO->text();
        EXPECT_EQ(dialog->Edit_SerialNO->objectName(), QStringLiteral("Edit_Stockback_SerialNO"));
        addLines(products, dialog, {{QStringLiteral("P1"), money("3"), money("7")}});
        EXPECT_EQ(products.picks.value(0).Kind, SPTStockback);
        // The parameter goes into the picture's name so that the runs do not overwrite each other.
        kzGrabWidget(dialog, QStringLiteral("SetStockback_OrderForm-new-") + QString::number(int(GetParam())));
        dialog->KzButton1->click();
        EXPECT_FALSE(dialog->isVisible());
    });
    EXPECT_TRUE(saved);
    EXPECT_EQ(shown, QStringLiteral("TH0042"));
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'|').toStdString();
    EXPECT_EQ(storedReturn(id, "Stockback_SerialNO").toString(), QStringLiteral("TH0042"));
    EXPECT_EQ(storedReturn(id, "Provide_ID").toString(), QStringLiteral("S1"));
    EXPECT_EQ(storedReturn(id, "Product_Storage_ID").toString(), QStringLiteral("W1"));
    EXPECT_EQ(storedReturn(id, "Stockback_Maker").toString(), QStringLiteral("admin"));
    // The line was entered with 3 and 7, so the return's total must be stored as 3 x 7 = 21.
    EXPECT_EQ(
        moneyAt(queryDb(db(),
                        QStringLiteral("select Stockback_Money from Stockback where Stockback_ID=%1").arg(db().p(1)),
                        {id}),
                0, 0),
        money("21"));
    EXPECT_EQ(storedCount(QStringLiteral("Stockback_Detail"), QStringLiteral("Stockback_ID"), id), 1);
    // After a save the list must hold no pending change for the new return.
    EXPECT_EQ(list.ChangeCount(), 0);
}

TEST_P(SetStockback_OrderFormTest, OKChecksTheEntriesWithTheReturnsTextsAndAsksBeforeARefundAboveTheAmount)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    struct Case
    {
        const char *label;
        // Damages one entry of an otherwise complete return, so that only the check under test can
        // refuse it.
        std::function<void(KzDataSet &)> spoil;
        QString message;
    };
    // The reference return type matters: a plain auto would deduce a copy, and the spoilers would
    // not change the data set's own field.
    const auto field = [](KzDataSet &ds, const char *name) -> KzField & {
        return ds.FieldByName(QString::fromLatin1(name));
    };
    const QList<Case> cases = {
        {"a name no supplier has",
         [&](KzDataSet &ds) { field(ds, "Provide_Name").setAsString(QStringLiteral("无此供应商")); },
         kzUiText(QStringLiteral("SetStockback_OrderForm_ProvideIsEmpty"))},
        {"no date", [&](KzDataSet &ds) { field(ds, "Stockback_Date").Clear(); },
         kzUiText(QStringLiteral("SetStockback_OrderForm_StockbackDateIsEmpty"))},
        {"no refunded amount", [&](KzDataSet &ds) { field(ds, "Stockback_PayMoney").Clear(); },
         kzUiText(QStringLiteral("SetStockback_OrderForm_Stockback_Order_PayMoneyIsEmpty"))},
    };
    for (const Case &c : cases) {
        messages.errors.clear();
        list.Close();
        const QString id = appendNew(kStockback);
        openEditor(SOTNew, [&](TSetStockback_OrderForm *dialog) {
            // No line yet.
            dialog->KzButton1->click();
            // Kept apart and cleared, so the errors left after the dialog closes come from the
            // second OK alone.
            const QStringList withoutLines = messages.errors;
            messages.errors.clear();
            addLines(products, dialog, {{QStringLiteral("P1"), money("1"), money("5")}});
            c.spoil(*dialog->Stockback_OrderDataSource->DataSet());
            dialog->KzButton1->click();
            EXPECT_TRUE(dialog->isVisible()) << c.label;
            EXPECT_EQ(withoutLines,
                      QStringList{kzUiText(QStringLiteral("SetStockback_OrderForm_Stockback_Order_MoneyIsEmpty"))});
        });
        EXPECT_EQ(messages.errors, QStringList{c.message}) << c.label;
        // A refused OK must leave no row behind, even after the dialog is closed by KzButton2.
        EXPECT_EQ(storedCount(kStockback, QStringLiteral("Stockback_ID"), id), 0) << c.label;
    }

    // A refund above the return's amount is asked about; No saves nothing.
    messages.errors.clear();
    messages.answer = KzClientMessages::No;
    list.Close();
    const QString id = appendNew(kStockback);
    openEditor(SOTNew, [&](TSetStockback_OrderForm *dialog) {
        // One line of 1 at 5 makes the amount 5, so the refund of 6 set next is just above it.
        addLines(products, dialog, {{QStringLiteral("P1"), money("1"), money("5")}});
        dialog->Stockback_OrderDataSource->DataSet()
            ->FieldByName(QStringLiteral("Stockback_PayMoney"))
            .setAsCurrency(money("6"));
        dialog->KzButton1->click();
        EXPECT_TRUE(dialog->isVisible());
    });
    // The questions are not cleared in this test, so the single entry also shows that the refusals
    // above raised errors without asking.
    EXPECT_EQ(messages.questions,
              QStringList{kzUiText(QStringLiteral("SetStockback_OrderForm_Stockback_Order_NumError"))});
    EXPECT_TRUE(messages.errors.isEmpty());
    EXPECT_EQ(storedCount(kStockback, QStringLiteral("Stockback_ID"), id), 0);
    // Giving up the new return also has to take its appended row out of the list.
    EXPECT_FALSE(list.Locate(QStringLiteral("Stockback_ID"), id));
}

TEST_P(SetStockback_OrderFormTest, AReviewedReturnOpensReadOnlyAndOKIsRefused)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    storeDocument(kStockback, QStringLiteral("R1"), QStringLiteral("TH0007"), QStringLiteral("S1"), true,
                  {{QStringLiteral("P1"), money("1"), money("8")}});
    loadList(kStockback);
    // The editor works on the list's current row, so the test stops here if the reviewed return is
    // not the one it stands on.
    ASSERT_TRUE(list.Locate(QStringLiteral("Stockback_ID"), QStringLiteral("R1")));
    // Editing is requested, yet the dialog must switch itself to read-only because the return is
    // reviewed.
    openEditor(SOTEdit, [&](TSetStockback_OrderForm *dialog) {
        EXPECT_EQ(dialog->Stockback_OrderType, SOTReadOnly);
        EXPECT_EQ(dialog->windowTitle(), kzUiText(QStringLiteral("StockbackManagerForm_ViewStockback")));
        EXPECT_EQ(kzStorageKey(dialog->Edit_StorageName), QStringLiteral("W2"));
        EXPECT_FALSE(dialog->AddProduct->isEnabled());
        EXPECT_FALSE(dialog->SpeedButton2->isEnabled());
        kzGrabWidget(dialog, QStringLiteral("SetStockback_OrderForm-readonly-") + QString::number(int(GetParam())));
        // A disabled Qt button ignores click(), so the error expected below also shows that OK
        // stays enabled and refuses by itself.
        dialog->KzButton1->click();
        EXPECT_TRUE(dialog->isVisible());
    });
    EXPECT_EQ(messages.errors, QStringList{kzUiText(QStringLiteral("DM_ClientForm_CheckOrderStateError"))});
}

INSTANTIATE_TEST_SUITE_P(Roads, SetStockback_OrderFormTest, PURCHASE_EDIT_ROADS);

} // namespace
