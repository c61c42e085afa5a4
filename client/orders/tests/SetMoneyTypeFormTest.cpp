/*
 * Drives the currency dialog with encoded currency tables and checks the text it leaves in
 * MoneyTypeXMLData. Unlike a dialog with a Cancel, it stores its table on each way of closing that
 * is tried here, so several tests repeat the same check for the button, reject() and the close
 * box. Other tests cover the lock on the base currency, which follows the current row, the report
 * of a damaged option, and the order of the rows on screen.
 */
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

#include "client/core/KzMoneyTypes.h"
#include "client/core/KzUiText.h"
#include "client/orders/SetMoneyType.h"
#include "client/orders/tests/OrdersSettingsFixture.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

namespace {

// One row of a test table. `cn` and `sign` are read as UTF-8 and may hold any character; `en` is
// read as Latin-1 and is the code by which locate() finds a row.
struct Currency
{
    const char *cn;
    const char *en;
    const char *sign;
    double rate;
    bool used;
};

// Keeps the rows in the order given, which matters because usedCodes() lists the codes in table
// order.
QString currencyTable(std::initializer_list<Currency> rows)
{
    KzDataSet table;
    KzMoneyTypes::createDataSet(table);
    for (const Currency &c : rows)
        table.AppendUnlogged({{QStringLiteral("MoneyTypeName_CN"), QString::fromUtf8(c.cn)},
                              {QStringLiteral("MoneyTypeName_EN"), QString::fromLatin1(c.en)},
                              {QStringLiteral("MoneyTypeName_Sign"), QString::fromUtf8(c.sign)},
                              {QStringLiteral("MoneyType_Rate"), c.rate},
                              {QStringLiteral("MoneyType_Used"), c.used}});
    return KzMoneyTypes::encode(table);
}

// The unused currency stands in the middle, so leaving it out (RMB, EUR) and moving it to the end
// of the grid both give a result that differs from plain table order.
QString threeCurrencies()
{
    return currencyTable(
        {{"人民币", "RMB", "￥", 1, true}, {"美元", "USD", "$", 7.1234, false}, {"欧元", "EUR", "€", 7.8, true}});
}

// The ways the dialog closes: its button, Esc (reject) and the close box.
enum class Close { Button, Reject, CloseBox };
const Close kCloses[] = {Close::Button, Close::Reject, Close::CloseBox};

void closeBy(TSetMoneyTypeForm *form, Close how)
{
    switch (how) {
    case Close::Button: form->KzButton1->click(); break;
    case Close::Reject: form->reject(); break;
    case Close::CloseBox: form->close(); break;
    }
}

// The text has to be set before show(), so that the dialog can fill its table from it. The form is
// shown without a modal loop and belongs to the caller.
std::unique_ptr<TSetMoneyTypeForm> shownWith(const QString &text)
{
    std::unique_ptr<TSetMoneyTypeForm> form(CreateForm<TSetMoneyTypeForm>());
    form->MoneyTypeXMLData = text;
    form->show();
    return form;
}

// On success the found row becomes the current one, and with it the table's ReadOnly state
// changes: set on RMB, cleared on USD.
bool locate(KzDataSet &table, const char *code)
{
    return table.Locate(QStringLiteral("MoneyTypeName_EN"), QString::fromLatin1(code));
}

} // namespace

TEST(SetMoneyTypeForm, AnEmptyOptionGivesAnEmptyTableThatEveryCloseStores)
{
    ShownMessages messages;
    for (Close how : kCloses) {
        // Names the way of closing in a failure message, as its enum number.
        SCOPED_TRACE(int(how));
        auto form = shownWith(QString());
        EXPECT_TRUE(form->ClientDataSet1.Active());
        EXPECT_TRUE(form->ClientDataSet1.IsEmpty());
        closeBy(form.get(), how);
        EXPECT_FALSE(form->isVisible());
        // An empty table is still stored as text. The ASSERT ends the test here if it is not,
        // before the decoding below.
        ASSERT_FALSE(form->MoneyTypeXMLData.isEmpty());
        KzDataSet stored;
        KzMoneyTypes::decode(form->MoneyTypeXMLData, stored);
        EXPECT_TRUE(stored.IsEmpty());
    }
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join(u'|').toStdString();
}

TEST(SetMoneyTypeForm, AStoredTableComesBackUnchangedHoweverTheDialogCloses)
{
    ShownMessages messages;
    const QString stored = threeCurrencies();
    for (Close how : kCloses) {
        SCOPED_TRACE(int(how));
        auto form = shownWith(stored);
        EXPECT_EQ(form->ClientDataSet1.RecordCount(), 3);
        closeBy(form.get(), how);
        EXPECT_EQ(form->MoneyTypeXMLData, stored);
        // The currencies in use, in table order, one per line.
        EXPECT_EQ(KzMoneyTypes::usedCodes(form->MoneyTypeXMLData), QStringLiteral("RMB\rEUR"));
    }
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join(u'|').toStdString();
}

// The base currency is locked while it is the current row; any other row
// and a new one can be changed, and the close hands the changes back.
TEST(SetMoneyTypeForm, TheBaseCurrencyCannotBeChanged)
{
    ShownMessages messages;
    auto form = shownWith(threeCurrencies());
    KzDataSet &table = form->ClientDataSet1;

    ASSERT_TRUE(locate(table, "RMB"));
    EXPECT_TRUE(table.ReadOnly());
    // The lock holds in the data set itself and not just in the grid, so code that calls Edit() on
    // this row is stopped as well.
    EXPECT_THROW(table.Edit(), KzError);
    const QModelIndex rmbCell = form->KzGrid1->model()->index(form->KzGrid1->model()->rowCount() - 1,
                                                              0); // any data row: none is editable on RMB
    EXPECT_FALSE(form->KzGrid1->model()->flags(rmbCell) & Qt::ItemIsEditable);

    ASSERT_TRUE(locate(table, "USD"));
    EXPECT_FALSE(table.ReadOnly());
    // This change is posted by hand, while the new row further down is left unposted for the close
    // to deal with.
    table.Edit();
    table.FieldByName(QStringLiteral("MoneyType_Used")).setValue(true);
    table.Post();

    // The row for a new currency, reached from the base currency's row.
    ASSERT_TRUE(locate(table, "RMB"));
    ASSERT_TRUE(table.ReadOnly());
    // Row 0 of this grid is the row for a new item. Moving there has to lift the lock even though
    // the base currency was the current record just before.
    form->KzGrid1->view()->setCurrentIndex(form->KzGrid1->model()->index(0, 0));
    ASSERT_TRUE(form->KzGrid1->focusedOnNewItemRow());
    EXPECT_FALSE(table.ReadOnly());
    table.Append();
    table.FieldByName(QStringLiteral("MoneyTypeName_CN")).setAsString(QStringLiteral("日元"));
    table.FieldByName(QStringLiteral("MoneyTypeName_EN")).setAsString(QStringLiteral("JPY"));
    table.FieldByName(QStringLiteral("MoneyType_Used")).setValue(true);

    // The new currency was appended, so its code is expected last, and USD now appears between RMB
    // and EUR because it was marked as used.
    form->close();
    // The new row was still being typed: the close posts it.
    EXPECT_EQ(KzMoneyTypes::usedCodes(form->MoneyTypeXMLData), QStringLiteral("RMB\rUSD\rEUR\rJPY"));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join(u'|').toStdString();
}

TEST(SetMoneyTypeForm, ADamagedOptionIsReportedAndTheTableStartsEmpty)
{
    ShownMessages messages;
    // A packet without any content counts as damaged, unlike an empty string, which opens as an
    // empty table without a message.
    auto form = shownWith(QStringLiteral("<DATAPACKET Version=\"2.0\"></DATAPACKET>"));
    EXPECT_TRUE(form->ClientDataSet1.Active());
    EXPECT_TRUE(form->ClientDataSet1.IsEmpty());
    // Exactly one message is required, and the ASSERT also keeps first() from being called on an
    // empty list.
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown.first(), kzUiText(QStringLiteral("KzMoneyTypes_BadConfig")));
}

TEST(SetMoneyTypeForm, ShowsItsCaptionsAndTheRowsInUseFirst)
{
    ShownMessages messages;
    auto form = shownWith(threeCurrencies());
    form->resize(480, 320);
    EXPECT_EQ(form->windowTitle(), kzUiText(QStringLiteral("SystemOptionsForm_MoneyTypeConfig")));
    EXPECT_EQ(form->KzButton1->text(), kzUiText(QStringLiteral("SystemOptionsForm_MoneyTypeConfig_OK")));
    // The rate column is hidden on screen, though the rates remain part of the stored table.
    EXPECT_FALSE(form->KzGrid1->columnVisible(QStringLiteral("Column_MoneyType_Rate")));
    EXPECT_TRUE(form->KzGrid1->columnVisible(QStringLiteral("Column_MoneyType_Used")));
    // The unused currency comes last on screen.
    KzGridModel *model = form->KzGrid1->model();
    const int nameColumn = 1; // CN, EN, ...: EN is the second column
    // USD is second in the table but last in the grid. The last row is taken from rowCount(),
    // since row 0 is the row for a new item.
    EXPECT_EQ(model->index(model->rowCount() - 1, nameColumn).data().toString(), QStringLiteral("USD"));
    kzGrabWidget(form.get(), QStringLiteral("SetMoneyTypeForm"));
}
