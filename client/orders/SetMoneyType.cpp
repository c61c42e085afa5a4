/*
 * Edits the currency table in the grid itself and turns it into option text and back. FormShow()
 * decodes MoneyTypeXMLData into ClientDataSet1, or starts with an empty table when the text is
 * blank, and FormClose() encodes it again through storeTable(). One read-only flag on the whole
 * data set protects the base currency: lockBaseCurrency() sets it anew as the current row changes,
 * and focusing the new-item row clears it.
 */
#include "client/orders/SetMoneyType.h"

#include <QPushButton>

#include "client/core/KzDataSource.h"
#include "client/core/KzMoneyTypes.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzLayouting.h"
#include "common/dataset/KzField.h"

namespace {

// Compared with MoneyTypeName_EN as an exact, case-sensitive match.
const QString kBaseCurrency = QStringLiteral("RMB");

} // namespace

TSetMoneyTypeForm::TSetMoneyTypeForm(QWidget *AOwner) : TSetForm(AOwner)
{
    setObjectName(QStringLiteral("SetMoneyTypeForm"));
    DataSource1 = new KzDataSource(this);
    KzGrid1 = new TKzGrid(this);
    KzGrid1->setObjectName(QStringLiteral("KzGrid1"));
    KzGrid1->addColumn(QStringLiteral("MoneyTypeName_CN")).width = 120;
    KzGrid1->addColumn(QStringLiteral("MoneyTypeName_EN")).width = 80;
    KzGrid1->addColumn(QStringLiteral("MoneyTypeName_Sign")).width = 80;
    KzGridColumn &rate = KzGrid1->addColumn(QStringLiteral("MoneyType_Rate"));
    // The rate column is part of the grid but hidden. Its format has six decimals, so a rate of
    // 6.5 would read 6.500000.
    rate.visible = false;
    rate.displayFormat = QStringLiteral("0.000000");
    KzGrid1->addColumn(QStringLiteral("MoneyType_Used"), QString(), KzGridEditor::Check).width = 60;
    for (const char *name : {"Column_MoneyTypeName_CN", "Column_MoneyTypeName_EN", "Column_MoneyTypeName_Sign",
                             "Column_MoneyType_Rate", "Column_MoneyType_Used"})
        KzGrid1->columnChanged(QString::fromLatin1(name));
    KzGrid1->setNewItemRowVisible(true);
    KzGrid1->setMinimumSize(420, 260);

    KzButton1 = new QPushButton(this);
    KzButton1->setObjectName(QStringLiteral("KzButton1"));
    KzButton1->setDefault(true);

    using namespace KzLayouting;
    Column{stretch(KzGrid1, 1), Row{Stretch{}, KzButton1}}.attachTo(this);

    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] { KzButton1Click(); });
    // The flag belongs to the data set and not to a row, so it has to be worked out again on each
    // change of the current row; otherwise the lock of one row would carry over to the next.
    connect(DataSource1, &KzDataSource::currentChanged, this, [this] { lockBaseCurrency(); });
    // The row for a new currency is no row of the base currency: adding stays
    // possible whichever row was current before.
    connect(KzGrid1, &TKzGrid::newItemRowFocused, this, [this](bool onNewItemRow) {
        if (onNewItemRow)
            ClientDataSet1.setReadOnly(false);
    });

    // Comes after the columns and connections are made, since InitUI() sets captions on those
    // columns.
    InitUI();
    InitData();
}

void TSetMoneyTypeForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("SystemOptionsForm_MoneyTypeConfig")));
    KzButton1->setText(kzUiText(QStringLiteral("SystemOptionsForm_MoneyTypeConfig_OK")));
    KzGrid1->setColumnCaption(QStringLiteral("Column_MoneyTypeName_CN"),
                              kzUiText(QStringLiteral("SystemOptionsForm_MoneyTypeName_CN")));
    KzGrid1->setColumnCaption(QStringLiteral("Column_MoneyTypeName_EN"),
                              kzUiText(QStringLiteral("SystemOptionsForm_MoneyTypeName_EN")));
    KzGrid1->setColumnCaption(QStringLiteral("Column_MoneyTypeName_Sign"),
                              kzUiText(QStringLiteral("SystemOptionsForm_MoneyTypeName_Sign")));
    KzGrid1->setColumnCaption(QStringLiteral("Column_MoneyType_Rate"),
                              kzUiText(QStringLiteral("SystemOptionsForm_MoneyType_Rate")));
    KzGrid1->setColumnCaption(QStringLiteral("Column_MoneyType_Used"),
                              kzUiText(QStringLiteral("SystemOptionsForm_MoneyType_Used")));
}

void TSetMoneyTypeForm::InitData()
{
    TSetForm::InitData();
    // Detached during the rebuild so that neither the grid nor the lock reacts to a table that is
    // still being made.
    DataSource1->setDataSet(nullptr);
    KzMoneyTypes::createDataSet(ClientDataSet1);
    DataSource1->setDataSet(&ClientDataSet1);
    KzGrid1->setDataSource(DataSource1);
}

void TSetMoneyTypeForm::FormShow(QObject *Sender)
{
    TSetForm::FormShow(Sender);
    kzRunCommand([this] {
        DataSource1->setDataSet(nullptr);
        // Text of blanks alone counts as no stored table: the columns are created without rows and
        // nothing is decoded.
        if (MoneyTypeXMLData.trimmed().isEmpty())
            KzMoneyTypes::createDataSet(ClientDataSet1);
        else
            KzMoneyTypes::decode(MoneyTypeXMLData, ClientDataSet1);
        DataSource1->setDataSet(&ClientDataSet1);
        // The currencies in use first; the stored order stays as it was.
        KzGrid1->setSorting({{QStringLiteral("Column_MoneyType_Used"), true}});
        ClientDataSet1.First();
        // Called directly so that the row the dialog opens on has the right lock, whether or not
        // the move to the first row was reported as a change.
        lockBaseCurrency();
    });
}

void TSetMoneyTypeForm::lockBaseCurrency()
{
    // Without a row there is no currency to compare, and the flag stays as it was.
    if (!ClientDataSet1.Active() || ClientDataSet1.IsEmpty())
        return;
    const KzField *code = ClientDataSet1.FindField(QStringLiteral("MoneyTypeName_EN"));
    // Locks on three conditions together: the code field exists, the data set is in Browse state
    // and the code equals the base currency. A row being inserted or edited is thus not locked
    // halfway, even when its code reads "RMB" at that moment; back in Browse state, the next call
    // locks it.
    ClientDataSet1.setReadOnly(code && ClientDataSet1.State() == KzDataSetState::Browse
                               && code->AsString() == kBaseCurrency);
}

void TSetMoneyTypeForm::storeTable()
{
    // With no open table, MoneyTypeXMLData keeps the text it came in with.
    if (!ClientDataSet1.Active())
        return;
    // Posts a row still being edited, so that a value typed just before closing is in the encoded
    // text.
    ClientDataSet1.CheckBrowseMode();
    ClientDataSet1.MergeChangeLog();
    MoneyTypeXMLData = KzMoneyTypes::encode(ClientDataSet1);
}

void TSetMoneyTypeForm::KzButton1Click()
{
    // The close stores the table.
    accept();
}

void TSetMoneyTypeForm::FormClose(QObject *Sender, TCloseAction &Action)
{
    // The base class goes first, then the table is stored, still before exec() returns to the
    // caller.
    TSetForm::FormClose(Sender, Action);
    // However the dialog closes, the caller gets the table with every
    // change made.
    kzRunCommand([this] { storeTable(); });
}
