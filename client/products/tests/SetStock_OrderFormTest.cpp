// The purchase-order editor opened for real as the products face opens it, over
// an order list, on a local SQLite file and on the throwaway PostgreSQL:
// numbering, the checks of OK in their order, the supplier resolved by its
// name, the stored review state read again at save, the money question,
// quotation and copied lines, closing without saving, and the warehouse that
// is locked while lines exist.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QMenu>

#include "PurchaseEditorFixture.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzPartnersServices.h"
#include "client/faces/KzSchedulerServices.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzStoragePicker.h"

namespace {

using Line = QueuedLinesProducts::Line;
const QString kStock = QStringLiteral("Stock");

class SetStock_OrderFormTest : public PurchaseEditorFixture
{
protected:
    // Opens the editor through the products face on the list's current row
    // and lets `act` work in it; a dialog still open afterwards is cancelled.
    bool openEditor(TStock_OrderType type, const std::function<void(TSetStock_OrderForm *)> &act,
                    const std::function<void(KzStock_OrderEditorRequest &)> &prepare = {})
    {
        KzStock_OrderEditorRequest request;
        request.OrderDataSet = &list;
        request.Type = type;
        if (prepare)
            prepare(request);
        bool shown = false;
        auto watch = whenEditorShows<TSetStock_OrderForm>([&](TSetStock_OrderForm *dialog) {
            shown = true;
            act(dialog);
            if (dialog->isVisible())
                dialog->Button_Cancel->click();
        });
        const bool saved = kzShowStock_OrderEditor(request);
        EXPECT_TRUE(shown);
        return saved;
    }
    QVariant storedOrder(const QString &id, const char *column)
    {
        return stored(kStock, id, QString::fromLatin1(column));
    }
};

TEST_P(SetStock_OrderFormTest, ANewOrderIsSavedWithItsLinesUnderTheNumberTakenAtSave)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    storeDocument(kStock, QStringLiteral("OLD"), QStringLiteral("CG0041"), QStringLiteral("S1"));
    const QString id = appendNew(kStock);
    QString shown;
    const bool saved = openEditor(SOTNew, [&](TSetStock_OrderForm *dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("SetStock_OrderForm"));
        shown = dialog->Edit_SerialNO->text();
        EXPECT_TRUE(dialog->Edit_SerialNO->isReadOnly());
        EXPECT_EQ(dialog->Edit_Maker->text(), QStringLiteral("admin"));
        EXPECT_EQ(kzStorageKey(dialog->Edit_StorageName), QStringLiteral("W1"));
        addLines(products, dialog,
                 {{QStringLiteral("P1"), money("2"), money("15.5")}, {QStringLiteral("P2"), money("1"), money("30")}});
        EXPECT_EQ(products.picks.value(0).Kind, SPTStock);
        EXPECT_EQ(products.picks.value(0).Provide_ID, QStringLiteral("S1"));
        EXPECT_EQ(products.picks.value(0).DefaultStorageID, QStringLiteral("W1"));
        // Another user saves the shown number meanwhile.
        storeDocument(kStock, QStringLiteral("OTHER"), QStringLiteral("CG0042"), QStringLiteral("S1"));
        dialog->Button_OK->click();
        EXPECT_FALSE(dialog->isVisible());
    });
    EXPECT_TRUE(saved);
    EXPECT_EQ(shown, QStringLiteral("CG0042"));
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'|').toStdString();
    EXPECT_EQ(storedOrder(id, "Stock_SerialNO").toString(), QStringLiteral("CG0043"));
    EXPECT_EQ(storedOrder(id, "Provide_ID").toString(), QStringLiteral("S1"));
    EXPECT_EQ(storedOrder(id, "Product_Storage_ID").toString(), QStringLiteral("W1"));
    EXPECT_EQ(storedOrder(id, "Stock_Maker").toString(), QStringLiteral("admin"));
    EXPECT_EQ(
        moneyAt(queryDb(db(), QStringLiteral("select Stock_Money from Stock where Stock_ID=%1").arg(db().p(1)), {id}),
                0, 0),
        money("61"));
    EXPECT_EQ(storedCount(QStringLiteral("Stock_Detail"), QStringLiteral("Stock_ID"), id), 2);
    // The list stands on the saved order, with nothing pending.
    EXPECT_EQ(kzFieldText(list, QStringLiteral("Stock_ID")), id);
    EXPECT_EQ(list.ChangeCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Roads, SetStock_OrderFormTest, PURCHASE_EDIT_ROADS);

} // namespace
