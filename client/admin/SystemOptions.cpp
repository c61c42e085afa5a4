/*
 * Edits the program's options, kept as lookup rows under the field name "SystemOptions": one row
 * per key, its text in Entry and a second value in U_Entry. Static tables describe the switches,
 * the numbered kinds and the strategies, and the constructor builds the widgets from them.
 * InitData fills the widgets from a copy of the rows, and save writes them back into that copy by
 * key before it goes to the database. OK runs checkEntries, then save, and closes only when both
 * pass. The points and currency settings travel as texts through dialogs of their own and are
 * stored with OK.
 */
#include "client/admin/SystemOptions.h"
#include "client/widgets/KzFormUtils.h"

#include <QDialog>
#include <QRegularExpressionValidator>
#include <QSet>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzMoneyTypes.h"
#include "client/core/KzRights.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/core/KzUnitOfWork.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzLayouting.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

const QLatin1String kSystemOptionsLog("InsertLog_Systemoptions");
const QLatin1String kFieldName("SystemOptions");
// Asked for by the save and again by the clearing of the points, each at the moment it acts.
const QLatin1String kRightClass("rcSystemOptions");

// Customer and Other are tabs; Bottom is no tab but the line of the OK button, below the pages.
enum class Page { Customer, Other, Bottom };

// A switch: its key, its page and what the box shows when the key has no row:
// the value the options reader puts in force then, so that the box never
// shows ticked what is off (and saving it untouched switches nothing on).
struct SwitchRow
{
    // Also the object name of the box, the end of its caption key and the FieldValue of its row.
    const char *key;
    Page page;
    bool dialogDefault;
};

// In the order of the save; the automatic-number switches (off without a
// row) are saved after UseMoneyType and live in the serial rows.
const SwitchRow kSwitchesBefore[] = {
    {"CanCopy", Page::Other, true},
    {"FindLikeCustomer", Page::Customer, false},
    {"CanGridEdit", Page::Other, false},
    {"CanReceiveAffiche", Page::Other, false},
    {"CanBatchDeleteCustomerInfo", Page::Customer, false},
    {"UseIntegral", Page::Other, false},
    {"UseMoneyType", Page::Other, false},
};
// A table of its own because the save writes the automatic-number switches between the two. Boxes
// are created in the order of both tables, first this file's "before" rows, then these.
const SwitchRow kSwitchesAfter[] = {
    {"Country_City_Touch", Page::Other, false},
    {"Field_Order", Page::Other, false},
    {"CanModifyRegDate", Page::Customer, false},
    {"ActiveInScheduler", Page::Other, false},
    {"SystemLog", Page::Other, false},
    // The login dialog lists the users when the row is missing.
    {"ShowUser", Page::Bottom, true},
    {"AutoRec", Page::Other, false},
    {"RecSaveto", Page::Other, false},
};

// A numbered kind: keys, edit names, caption keys and the right that shows
// its row (bit 8 ReadOnly, 16 System; 0 always shown).
struct SerialDef
{
    // The row of valueKey holds the prefix in Entry and the length in U_Entry; switchKey names a
    // second row that holds only "yes" or "no".
    const char *valueKey;
    const char *switchKey;
    const char *prefixEdit;
    const char *lengthEdit;
    // Caption keys are listed apart from the edit names because they can differ: the edit
    // "ChannelNOPrefix" has the caption key "ChannelPrefix".
    const char *prefixLabel;
    const char *lengthLabel;
    const char *switchCaption;
    const char *rightClass;
    int rightBit;
};

// InitUI pairs this table with SerialRows by index, so the rows must be built in this order and
// without gaps.
const SerialDef kSerials[] = {
    {"CustomerNO", "AutoCreateCust_SerialNO", "CustomerNOPrefix", "CustomerNOLength", "CustomerNOPrefix",
     "CustomerNOLength", "AutoCreateCust_SerialNO", "", 0},
    {"ContractNO", "AutoCreateContract_SerialNO", "ContractNOPrefix", "ContractNOLength", "ContractNOPrefix",
     "ContractNOLength", "AutoCreateContract_SerialNO", "rcContract", 8},
    {"Sale_OrderNO", "AutoCreateSales_SerialNO", "Sale_OrderNOPrefix", "Sale_OrderNOLength", "Sale_OrderNOPrefix",
     "Sale_OrderNOLength", "AutoCreateSales_SerialNO", "rcSalesManager", 16},
    {"QuoteNO", "AutoCreateQuote_SerialNO", "QuoteNOPrefix", "QuoteNOLength", "QuoteNOPrefix", "QuoteNOLength",
     "AutoCreateQuote_SerialNO", "rcQuote", 16},
    {"StockNO", "AutoCreateStock_SerialNO", "StockNOPrefix", "StockNOLength", "StockNOPrefix", "StockNOLength",
     "AutoCreateStock_SerialNO", "rcStock", 16},
    {"ProductNO", "AutoCreateProduct_SerialNO", "ProductPrefix", "ProductLength", "ProductPrefix", "ProductLength",
     "AutoCreateProduct_SerialNO", "rcGoods", 16},
    {"ProvideNO", "AutoCreateProvide_SerialNO", "ProvideNOPrefix", "ProvideNOLength", "ProvideNOPrefix",
     "ProvideNOLength", "AutoCreateProvide_SerialNO", "rcProvide", 8},
    {"ChannelNO", "AutoCreateChannel_SerialNO", "ChannelNOPrefix", "ChannelNOLength", "ChannelPrefix",
     "ChannelNOPrefix", "AutoCreateChannel_SerialNO", "rcChannel", 8},
    {"Saleback_OrderNO", "AutoCreateSaleback_SerialNO", "Saleback_OrderNOPrefix", "Saleback_OrderNOLength",
     "Saleback_OrderNOPrefix", "Saleback_OrderNOLength", "AutoCreateSaleback_SerialNO", "rcSaleback", 16},
    {"StockbackNO", "AutoCreateStockback_SerialNO", "StockbackNOPrefix", "StockbackNOLength", "StockbackNOPrefix",
     "StockbackNOLength", "AutoCreateStockback_SerialNO", "rcStockback", 16},
    // The transfer row has no length label or check-box text of its own.
    {"RedressalNO", "AutoCreateRedressal_SerialNO", "RedressalNOPrefix", "RedressalNOLength", "RedressalNOPrefix",
     "StockbackNOLength", "AutoCreateStockback_SerialNO", "rcRedressalManager", 16},
};

// InitUI pairs these entries with StrategyRows by index as well; save looks them up by key,
// because its order is another one.
struct StrategyDef
{
    const char *key;
    const char *area; // Edit_<area>, Radio_<area>, "<area>Text1/2"
};
// In the order of the page; the save writes Active, Sale, SalesForecast.
const StrategyDef kStrategies[] = {
    {"ActiveStrategyEnabled", "Active"},
    {"SalesForecastStrategyEnabled", "SalesForecast"},
    {"SaleStrategyEnabled", "Sale"},
};

QString caption(const char *key)
{
    return kzUiText(QStringLiteral("SystemOptionsForm_") + QLatin1String(key));
}

// Bit 0 passes even without a client module; every other bit then counts as not held. Of the rest
// only 16 is told apart, and any other value, such as 8, asks for the edit right.
bool holds(const QString &rightClass, int bit)
{
    if (bit == 0)
        return true;
    if (!DM_ClientForm)
        return false;
    return bit == 16 ? DM_ClientForm->HasRight(rightClass, rtSystem, roReadOnly)
                     : DM_ClientForm->HasRight(rightClass, rtEdit, roReadOnly);
}

// Blanks around the number are accepted, so " 12 " gives 12, while an empty text or "1a" fails. On
// failure the value is set to 0. The sign is not judged here; callers that need a positive number
// test that themselves.
bool isInteger(const QString &text, int *value)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    if (value)
        *value = number;
    return ok;
}

// The switch boxes a page of the window shows, in the order of the save.
QList<TKzCheckBox *> switchesOn(const TSystemOptionsForm &form, Page page)
{
    // Boxes are looked up by key in the form, so makeSwitches must have run before a page asks for
    // them.
    QList<TKzCheckBox *> boxes;
    const auto pick = [&](const SwitchRow &def) {
        if (def.page == page)
            boxes << form.SwitchBox(QLatin1String(def.key));
    };
    for (const SwitchRow &def : kSwitchesBefore)
        pick(def);
    for (const SwitchRow &def : kSwitchesAfter)
        pick(def);
    return boxes;
}

} // namespace

TSystemOptionsForm::TSystemOptionsForm(QWidget *AOwner) : TSetForm(AOwner)
{
    setObjectName(QStringLiteral("SystemOptionsForm"));
    ClientDataSet1.setName(QStringLiteral("ClientDataSet1"));

    PageControl = kzNamed(new TKzPageControl, QStringLiteral("PageControl"));
    Tab_Serial = kzNamed(new QWidget, QStringLiteral("Tab_Serial"));
    Tab_Customer = kzNamed(new QWidget, QStringLiteral("Tab_Customer"));
    Tab_Other = kzNamed(new QWidget, QStringLiteral("Tab_Other"));
    PageControl->addTab(Tab_Serial, QString());
    PageControl->addTab(Tab_Customer, QString());
    PageControl->addTab(Tab_Other, QString());

    // First of all, because the customer and other pages and the bottom line place boxes that are
    // created here.
    makeSwitches();
    buildSerialPage();
    buildCustomerPage(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    buildOtherPage();
    layOutWindow();
    // Needs the buttons of the other page and the switch boxes. It comes before InitData, so ticks
    // set while loading already steer the buttons.
    connectCommands();

    // InitUI gives the radio groups their items, and InitData can choose one only after that.
    InitUI();
    InitData();
    PageControl->setCurrentIndex(0);
}

void TSystemOptionsForm::makeSwitches()
{
    const auto make = [this](const SwitchRow &def) {
        auto *box = kzNamed(new TKzCheckBox, QLatin1String(def.key));
        m_switches << box;
        // Kept in a member because no tab shows this box; layOutWindow places it beside the OK
        // button.
        if (def.page == Page::Bottom)
            ShowUser = box;
    };
    for (const SwitchRow &def : kSwitchesBefore)
        make(def);
    for (const SwitchRow &def : kSwitchesAfter)
        make(def);
}

// A row for each numbered kind: prefix label, prefix, length label, length,
// automatic.
void TSystemOptionsForm::buildSerialPage()
{
    using namespace KzLayouting;
    Grid serial{};
    for (const SerialDef &def : kSerials) {
        SerialRow row;
        row.valueKey = QLatin1String(def.valueKey);
        row.switchKey = QLatin1String(def.switchKey);
        row.prefixLabel = kzNamed(new TKzLabel, QStringLiteral("Label_") + QLatin1String(def.prefixEdit));
        row.prefix = kzNamed(new TKzEdit, QLatin1String(def.prefixEdit));
        row.lengthLabel = kzNamed(new TKzLabel, QStringLiteral("Label_") + QLatin1String(def.lengthEdit));
        row.length = kzNamed(new TKzEdit, QLatin1String(def.lengthEdit));
        row.length->setMaximumWidth(60);
        row.automatic = kzNamed(new TKzCheckBox, row.switchKey);
        serial.addItem(row.prefixLabel)
            .addItem(row.prefix)
            .addItem(row.lengthLabel)
            .addItem(row.length)
            .addItem(row.automatic)
            .addItem(br);
        SerialRows << row;
    }
    // The eleven kinds fill rows 0 to 10. The stretch goes to the empty row 11 and keeps them
    // together at the top.
    serial.columnStretch(1, 1).rowStretch(int(SerialRows.size()), 1).attachTo(Tab_Serial);
}

// The customer strategies (a row each), the picker size, the customer
// switches (a row each, across the page).
void TSystemOptionsForm::buildCustomerPage(QValidator *digits)
{
    using namespace KzLayouting;
    Grid customer{};
    for (const StrategyDef &def : kStrategies) {
        const QString area = QLatin1String(def.area);
        StrategyRow row;
        row.key = QLatin1String(def.key);
        row.text1 = kzNamed(new TKzLabel, QStringLiteral("Label_") + area + QStringLiteral("Text1"));
        row.days = kzNamed(new TKzEdit, QStringLiteral("Edit_") + area);
        // One validator, owned by the form, serves all the digit boxes. Its pattern also accepts
        // an empty text and 0, so checkEntries has to test the values again.
        row.days->setValidator(digits);
        row.days->setMaximumWidth(60);
        row.text2 = kzNamed(new TKzLabel, QStringLiteral("Label_") + area + QStringLiteral("Text2"));
        row.state = kzNamed(new TKzRadioGroup, QStringLiteral("Radio_") + area);
        customer.addItem(row.text1).addItem(row.days).addItem(row.text2).addItem(row.state).addItem(br);
        StrategyRows << row;
    }
    Label_SelectNum = kzNamed(new TKzLabel, QStringLiteral("Label_SelectNum"));
    Edit_SelectNum = kzNamed(new TKzEdit, QStringLiteral("Edit_SelectNum"));
    Edit_SelectNum->setValidator(digits);
    Edit_SelectNum->setMaximumWidth(60);
    customer.addItem(Label_SelectNum).addItem(Edit_SelectNum).addItem(br);
    // Counts the rows used so far: three strategies and the picker size make 4. The three customer
    // switches raise it to 7, the first empty row, which takes the stretch.
    int rows = int(StrategyRows.size()) + 1;
    for (TKzCheckBox *box : switchesOn(*this, Page::Customer)) {
        customer.addItem(span(box, 4)).addItem(br);
        ++rows;
    }
    customer.columnStretch(2, 1).rowStretch(rows, 1).attachTo(Tab_Customer);
}

// The other switches two a row, then the decimals and the points and
// currency buttons across the page.
void TSystemOptionsForm::buildOtherPage()
{
    using namespace KzLayouting;
    Grid other{};
    const QList<TKzCheckBox *> boxes = switchesOn(*this, Page::Other);
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        other.addItem(boxes[i]);
        // Breaks after every second box and after the last one. An odd count ends in a row with
        // one box, and an even count does not get two breaks.
        if (i % 2 == 1 || i == boxes.size() - 1)
            other.addItem(br);
    }
    Label_CurrencyDecimals = kzNamed(new TKzLabel, QStringLiteral("Label_CurrencyDecimals"));
    Combobox_CurrencyDecimals = kzNamed(new TKzComboBox, QStringLiteral("Combobox_CurrencyDecimals"));
    for (int decimals = 0; decimals <= 5; ++decimals)
        Combobox_CurrencyDecimals->addItem(QString::number(decimals));
    IntegralConfig = kzNamed(new TKzButton, QStringLiteral("IntegralConfig"));
    IntegralClear = kzNamed(new TKzButton, QStringLiteral("IntegralClear"));
    MoneyTypeConfig = kzNamed(new TKzButton, QStringLiteral("MoneyTypeConfig"));
    // Eleven boxes take rows 0 to 5, the decimals row 6 and the buttons row 7. The stretch index
    // is (11 + 1) / 2 + 2 = 8, the first row below them.
    other.addItem(span(Row{Label_CurrencyDecimals, Combobox_CurrencyDecimals, Stretch{1}}, 2))
        .addItem(br)
        .addItem(span(Row{IntegralConfig, IntegralClear, MoneyTypeConfig, Stretch{1}}, 2))
        .rowStretch(int(boxes.size() + 1) / 2 + 2, 1)
        .attachTo(Tab_Other);
}

void TSystemOptionsForm::layOutWindow()
{
    using namespace KzLayouting;
    kzMakeOkCancel(nullptr, KzButton1, KzButton2);
    Column{PageControl, Row{ShowUser, Stretch{1}, KzButton1, KzButton2}}.attachTo(this);
}

void TSystemOptionsForm::connectCommands()
{
    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] { KzButton1Click(); });
    connect(KzButton2, &QPushButton::clicked, this, [this] { KzButton2Click(); });
    kzConnectCommand(IntegralConfig, &QPushButton::clicked, this, [this] { IntegralConfigClick(); });
    kzConnectCommand(MoneyTypeConfig, &QPushButton::clicked, this, [this] { MoneyTypeConfigClick(); });
    kzConnectCommand(IntegralClear, &QPushButton::clicked, this, [this] { IntegralClearClick(); });
    // The buttons follow the tick at once, before anything is saved, so the points can be set up
    // in the same visit that switches them on.
    connect(SwitchBox(QStringLiteral("UseIntegral")), &QCheckBox::toggled, this, [this](bool on) {
        IntegralConfig->setEnabled(on);
        IntegralClear->setEnabled(on);
    });
    connect(SwitchBox(QStringLiteral("UseMoneyType")), &QCheckBox::toggled, MoneyTypeConfig, &QWidget::setEnabled);
}

// Searches the plain switches first and then the automatic-number boxes, so one call covers both
// kinds. An unknown key gives null, and callers in this file use the result unchecked: a key they
// name must stay in the tables.
TKzCheckBox *TSystemOptionsForm::SwitchBox(const QString &key) const
{
    for (TKzCheckBox *box : m_switches)
        if (box->objectName() == key)
            return box;
    for (const SerialRow &row : SerialRows)
        if (row.switchKey == key)
            return row.automatic;
    return nullptr;
}

// The pointer leads into SerialRows itself and holds only while that list is not changed; an
// unknown key gives null.
const TSystemOptionsForm::SerialRow *TSystemOptionsForm::Serial(const QString &valueKey) const
{
    for (const SerialRow &row : SerialRows)
        if (row.valueKey == valueKey)
            return &row;
    return nullptr;
}

const TSystemOptionsForm::StrategyRow *TSystemOptionsForm::Strategy(const QString &key) const
{
    for (const StrategyRow &row : StrategyRows)
        if (row.key == key)
            return &row;
    return nullptr;
}

void TSystemOptionsForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(caption("Caption"));
    PageControl->setTabText(0, caption("Tab_Serial"));
    PageControl->setTabText(1, caption("Tab_Customer"));
    PageControl->setTabText(2, caption("Tab_Other"));
    for (TKzCheckBox *box : m_switches)
        box->setText(kzUiText(QStringLiteral("SystemOptionsForm_") + box->objectName()));
    for (int i = 0; i < SerialRows.size(); ++i) {
        // The table entry and the widgets belong together only by their position.
        const SerialDef &def = kSerials[i];
        SerialRow &row = SerialRows[i];
        row.prefixLabel->setText(caption(def.prefixLabel));
        row.lengthLabel->setText(caption(def.lengthLabel));
        row.automatic->setText(caption(def.switchCaption));
        const bool shown = holds(QLatin1String(def.rightClass), def.rightBit);
        for (QWidget *widget : {static_cast<QWidget *>(row.prefixLabel), static_cast<QWidget *>(row.prefix),
                                static_cast<QWidget *>(row.lengthLabel), static_cast<QWidget *>(row.length),
                                static_cast<QWidget *>(row.automatic)})
            widget->setVisible(shown);
    }
    const QStringList states{caption("StateOn"), caption("StateOff")};
    for (int i = 0; i < StrategyRows.size(); ++i) {
        StrategyRow &row = StrategyRows[i];
        const QString area = QLatin1String(kStrategies[i].area);
        row.text1->setText(kzUiText(QStringLiteral("SystemOptionsForm_") + area + QStringLiteral("Text1")));
        row.text2->setText(kzUiText(QStringLiteral("SystemOptionsForm_") + area + QStringLiteral("Text2")));
        // The choice is read before the items are replaced and set again afterwards, so that
        // renewing the texts does not lose it.
        const int chosen = row.state->ItemIndex();
        row.state->setTitle(caption("State"));
        row.state->setItems(states);
        row.state->setItemIndex(chosen);
    }
    Label_SelectNum->setText(caption("SelectNum"));
    Label_CurrencyDecimals->setText(caption("CurrencyDecimals"));
    IntegralConfig->setText(caption("IntegralConfig"));
    IntegralClear->setText(caption("IntegralClear"));
    MoneyTypeConfig->setText(caption("MoneyTypeConfig"));
    KzButton1->setText(caption("OK"));
    KzButton2->setText(caption("Cancel"));

    // Rows hidden by rights still load, are checked and saved as loaded.
    const bool sales = holds(QStringLiteral("rcSalesManager"), 16);
    SwitchBox(QStringLiteral("UseIntegral"))->setVisible(sales);
    IntegralConfig->setVisible(sales);
    IntegralClear->setVisible(sales);
    const StrategyRow *sale = Strategy(QStringLiteral("SaleStrategyEnabled"));
    for (QWidget *widget : {static_cast<QWidget *>(sale->text1), static_cast<QWidget *>(sale->days),
                            static_cast<QWidget *>(sale->text2), static_cast<QWidget *>(sale->state)})
        widget->setVisible(sales);
    SwitchBox(QStringLiteral("CanReceiveAffiche"))->setVisible(holds(QStringLiteral("rcAffiche"), 8));
}

// Searches the rows of the data packet, so the cursor of ClientDataSet1 stays where it is. The
// flag tells a missing row from an empty value; a missing column also counts as not found. It is
// written unconditionally, so the pointer must not be null.
QString TSystemOptionsForm::rowText(const QString &key, const QString &field, bool *found) const
{
    const KzDataPacket rows = ClientDataSet1.data();
    const int k = rows.fieldIndex(QStringLiteral("FieldValue"));
    const int f = rows.fieldIndex(field);
    *found = false;
    if (k < 0 || f < 0)
        return QString();
    for (const KzRow &row : rows.rows)
        if (row.value(k).toString() == key) {
            *found = true;
            return row.value(f).toString();
        }
    return QString();
}

void TSystemOptionsForm::InitData()
{
    TSetForm::InitData();
    DM_ClientForm->GetLookupdata(QString(kFieldName));
    // The dialog works on its own copy. Closing it without saving leaves the client's option rows
    // as they were.
    ClientDataSet1.CopyFrom(DM_ClientForm->LookupDataSet, false);

    // The decimals in force at this client, not the stored row.
    const TSystemOptions *inForce = DM_ClientForm->SystemOptions();
    // The list offers 0 to 5. For any other number findText gives -1 and the box stays empty, a
    // case that save handles.
    Combobox_CurrencyDecimals->setCurrentIndex(
        Combobox_CurrencyDecimals->findText(QString::number(inForce ? inForce->CurrencyDecimals : 2)));

    bool found = false;
    const auto loadSwitch = [&](const QString &key, bool dialogDefault) {
        const QString entry = rowText(key, QStringLiteral("Entry"), &found);
        // The default applies only when the row is missing. A stored row ticks the box with "yes"
        // alone: "CanCopy" without a row is ticked, with "no" or an empty entry it is not.
        SwitchBox(key)->setChecked(found ? entry == QLatin1String("yes") : dialogDefault);
    };
    for (const SwitchRow &def : kSwitchesBefore)
        loadSwitch(QLatin1String(def.key), def.dialogDefault);
    for (const SwitchRow &def : kSwitchesAfter)
        loadSwitch(QLatin1String(def.key), def.dialogDefault);
    for (const SerialRow &row : SerialRows) {
        loadSwitch(row.switchKey, false);
        const QString prefix = rowText(row.valueKey, QStringLiteral("Entry"), &found);
        // Both calls look for the same key, so the flag left by the second one holds for the
        // prefix too. Without a row the prefix is empty and the length 8.
        const QString length = rowText(row.valueKey, QStringLiteral("U_Entry"), &found);
        row.prefix->setText(found ? prefix : QString());
        row.length->setText(found ? length : QStringLiteral("8"));
    }
    // A box that keeps its state sends no toggled signal. The buttons are therefore set by hand as
    // well, or they would stay enabled beside a switch that was off from the start.
    const bool integral = SwitchBox(QStringLiteral("UseIntegral"))->isChecked();
    IntegralConfig->setEnabled(integral);
    IntegralClear->setEnabled(integral);
    MoneyTypeConfig->setEnabled(SwitchBox(QStringLiteral("UseMoneyType"))->isChecked());

    IntegralConfigStr = rowText(QStringLiteral("IntegralConfig"), QStringLiteral("Entry"), &found);
    // Without a row the text is empty, which save takes as "no currency table yet".
    MoneyTypeConfigStr = rowText(QStringLiteral("MoneyTypeConfig"), QStringLiteral("Entry"), &found);
    const QString selectNum = rowText(QStringLiteral("SelectNum"), QStringLiteral("U_Entry"), &found);
    Edit_SelectNum->setText(found ? selectNum : QStringLiteral("20"));
    for (const StrategyRow &row : StrategyRows) {
        const QString entry = rowText(row.key, QStringLiteral("Entry"), &found);
        const QString days = rowText(row.key, QStringLiteral("U_Entry"), &found);
        // Item 0 is on and item 1 is off, in the order in which InitUI lists the states. A missing
        // row counts as off with 0 days.
        row.state->setItemIndex(found && entry == QLatin1String("yes") ? 0 : 1);
        row.days->setText(found ? days : QStringLiteral("0"));
    }
}

void TSystemOptionsForm::FormCreate(QObject *Sender)
{
    TSetForm::FormCreate(Sender);
    SetSystemLogByOpen(kSystemOptionsLog);
}

void TSystemOptionsForm::FormDestroy(QObject *Sender)
{
    // The closing is logged before the base class's part runs.
    kzRunCommand([this] { SetSystemLogByClose(kSystemOptionsLog); });
    TSetForm::FormDestroy(Sender);
}

// Shows the page first, so that the entry to correct is visible when it gets the focus, and then
// throws. It never returns normally, so callers need no return of their own.
void TSystemOptionsForm::refuseAt(QWidget *page, TKzEdit *edit)
{
    PageControl->setCurrentWidget(page);
    edit->setFocus();
    edit->selectAll();
    throw KzError(caption("LengthError"));
}

void TSystemOptionsForm::checkEntries()
{
    // Prefixes compare trimmed and without regard to case; two empty ones
    // are a repetition too.
    QSet<QString> seen;
    for (const SerialRow &row : SerialRows) {
        // "SO-" and " so-" become the same text here and are refused as a repetition. Rows hidden
        // by rights take part in the comparison too.
        const QString prefix = row.prefix->text().trimmed().toLower();
        if (seen.contains(prefix))
            throw KzError(caption("PrefixRepetition"));
        seen.insert(prefix);
    }
    for (const SerialRow &row : SerialRows)
        if (!isInteger(row.length->text(), nullptr))
            refuseAt(Tab_Serial, row.length);
    int value = 0;
    // The digit validator lets an empty box, 0 and numbers too large for an int through; this test
    // refuses all three.
    for (const StrategyRow &row : StrategyRows)
        if (!isInteger(row.days->text(), &value) || value <= 0)
            refuseAt(Tab_Customer, row.days);
    if (!isInteger(Edit_SelectNum->text(), &value) || value <= 0)
        refuseAt(Tab_Customer, Edit_SelectNum);
}

// Leaves the data set open on the row of the key, either in edit or as a new row, and the caller
// fills in the values and posts. A new row gets its own ID, the common field name and the key, by
// which later searches find it.
void TSystemOptionsForm::editRow(const QString &key)
{
    if (ClientDataSet1.Locate(QStringLiteral("FieldValue"), key)) {
        ClientDataSet1.Edit();
        return;
    }
    ClientDataSet1.Append();
    ClientDataSet1.FieldByName(QStringLiteral("Lookup_ID")).setValue(NewGUIDText());
    ClientDataSet1.FieldByName(QStringLiteral("FieldName")).setValue(QString(kFieldName));
    ClientDataSet1.FieldByName(QStringLiteral("FieldValue")).setValue(key);
}

void TSystemOptionsForm::save()
{
    // The save is the administrator's, whatever opened the dialog.
    if (!DM_ClientForm->HasRight(QString(kRightClass), rtSystem, roReadOnly))
        throw KzError(kzUiText(QStringLiteral("MainForm_NotRight")));
    // Writes and posts one option row. An invalid entry means "leave Entry alone", and U_Entry is
    // touched only on request, so a switch cannot overwrite a second value that its row may hold.
    const auto write = [this](const QString &key, const QVariant &entry, const QVariant &uEntry, bool withUEntry) {
        editRow(key);
        if (entry.isValid())
            ClientDataSet1.FieldByName(QStringLiteral("Entry")).setValue(entry);
        if (withUEntry)
            ClientDataSet1.FieldByName(QStringLiteral("U_Entry")).setValue(uEntry);
        ClientDataSet1.Post();
    };
    const auto writeSwitch = [&](const QString &key) {
        write(key, SwitchBox(key)->isChecked() ? QStringLiteral("yes") : QStringLiteral("no"), QVariant(), false);
    };
    for (const SwitchRow &def : kSwitchesBefore)
        writeSwitch(QLatin1String(def.key));
    for (const SerialRow &row : SerialRows)
        writeSwitch(row.switchKey);
    for (const SwitchRow &def : kSwitchesAfter)
        writeSwitch(QLatin1String(def.key));
    // These rows share the key of the kind, not of its switch, and carry both values, trimmed.
    for (const SerialRow &row : SerialRows)
        write(row.valueKey, row.prefix->text().trimmed(), row.length->text().trimmed(), true);
    // Several currencies need a readable currency table, else the next login
    // refuses the options: none yet is an empty table, a damaged one is
    // refused here with the table's own message.
    if (SwitchBox(QStringLiteral("UseMoneyType"))->isChecked()) {
        KzDataSet currencies;
        if (MoneyTypeConfigStr.isEmpty()) {
            KzMoneyTypes::createDataSet(currencies);
            // Keeping the new text in the member lets the write below store it, and lets a second
            // OK start from it.
            MoneyTypeConfigStr = KzMoneyTypes::encode(currencies);
        } else {
            // The decoded table is not used any further; the call is made only to have an
            // unreadable text refused before anything is sent.
            KzMoneyTypes::decode(MoneyTypeConfigStr, currencies);
        }
    }
    // Both texts are written even when their switches are off, so switching off does not lose the
    // settings.
    write(QStringLiteral("IntegralConfig"), IntegralConfigStr, QVariant(), false);
    write(QStringLiteral("MoneyTypeConfig"), MoneyTypeConfigStr, QVariant(), false);
    // With no item chosen (decimals in force outside the list) the value in
    // force is written, never an empty text that the next login refuses.
    const TSystemOptions *inForce = DM_ClientForm->SystemOptions();
    const QString decimals = Combobox_CurrencyDecimals->currentIndex() >= 0
        ? Combobox_CurrencyDecimals->currentText()
        : QString::number(inForce ? inForce->CurrencyDecimals : 2);
    write(QStringLiteral("CurrencyDecimals"), decimals, QVariant(), false);
    // This option keeps its number in U_Entry; the invalid first value leaves Entry as it is.
    write(QStringLiteral("SelectNum"), QVariant(), Edit_SelectNum->text().trimmed(), true);
    for (const char *key : {"ActiveStrategyEnabled", "SaleStrategyEnabled", "SalesForecastStrategyEnabled"}) {
        const StrategyRow *row = Strategy(QLatin1String(key));
        write(row->key, row->state->ItemIndex() == 0 ? QStringLiteral("yes") : QStringLiteral("no"),
              row->days->text().trimmed(), true);
    }
    // Without changes no unit of work is opened. The caller still reports success and closes the
    // dialog.
    if (ClientDataSet1.ChangeCount() == 0)
        return;
    // An exception before the commit leaves save at once, so the client's option rows below are
    // not replaced by values that were not stored.
    KzUnitOfWork work(*DM_DataAccessForm);
    DM_DataAccessForm->UpdateData(QStringLiteral("lookup"), QStringLiteral("lookup_id"), {&ClientDataSet1},
                                  QString(kFieldName));
    work.commit();
    // Only what the database holds reaches the client's option rows.
    DM_ClientForm->LookupDataSet.CopyFrom(ClientDataSet1, false);
}

void TSystemOptionsForm::KzButton1Click()
{
    // All checks come before the first write into the data set. An exception from either call
    // skips the message and accept, so the dialog stays open with what was typed.
    checkEntries();
    save();
    KzClientMessages::showInformation(caption("SaveSuccess"));
    accept();
}

void TSystemOptionsForm::KzButton2Click()
{
    reject();
}

namespace {

// Runs the orders module's dialog of the class with the text in `property`
// and gives back what the dialog holds there when it closes.
QString runTextDialog(const QString &className, const char *property, const QString &text)
{
    // Starts as the text given in, so the caller gets that back unchanged when the dialog is no
    // QDialog or has no such property.
    QString result = text;
    KzMainWindowServices::RunDialog(className, [&](QWidget *dialog) {
        dialog->setProperty(property, text);
        // The property is read in the finished signal, while the dialog still exists. That signal
        // follows accept and reject alike, so after a cancel the result is whatever the property
        // holds then. The handler writes to a local variable by reference and therefore relies on
        // RunDialog returning only after the dialog has closed.
        if (auto *modal = qobject_cast<QDialog *>(dialog))
            QObject::connect(modal, &QDialog::finished, modal, [&result, modal, property] {
                const QVariant value = modal->property(property);
                if (value.isValid())
                    result = value.toString();
            });
    });
    return result;
}

} // namespace

void TSystemOptionsForm::IntegralConfigClick()
{
    // The new text is only held in the member; it reaches the option rows when OK saves, and
    // cancelling this window drops it.
    IntegralConfigStr = runTextDialog(QStringLiteral("TSetIntegralForm"), "IntegralXMLData", IntegralConfigStr);
}

void TSystemOptionsForm::MoneyTypeConfigClick()
{
    MoneyTypeConfigStr = runTextDialog(QStringLiteral("TSetMoneyTypeForm"), "MoneyTypeXMLData", MoneyTypeConfigStr);
}

void TSystemOptionsForm::IntegralClearClick()
{
    // Unlike the settings, the clearing runs at once after the question and does not wait for OK;
    // cancelling the dialog later does not bring the points back.
    if (QueryMessage(caption("IntegralClearQuestion")) != KzClientMessages::Yes)
        return;
    if (!DM_ClientForm->HasRight(QString(kRightClass), rtSystem, roReadOnly))
        throw KzError(kzUiText(QStringLiteral("MainForm_NotRight")));
    DM_DataAccessForm->ExecSQL(QStringLiteral("SystemOptions_IntegralClear"), {}, {}, QString());
    KzClientMessages::showInformation(caption("IntegralClearSuccess"));
}
