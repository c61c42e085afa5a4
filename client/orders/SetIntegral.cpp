/*
 * Edits a small table of point levels in memory and turns it into option text and back. FormShow()
 * decodes IntegralXMLData into ClientDataSet1, the buttons change that data set, and
 * Button_OKClick() encodes it again. IntegralXMLData must therefore be set before the dialog is
 * shown. Until OK the changes live in the data set alone, so another way of closing leaves the
 * text untouched.
 */
#include "client/orders/SetIntegral.h"

#include <QPushButton>

#include "client/core/KzClientMessages.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzIntegralLevels.h"
#include "client/core/KzUiText.h"
#include "client/orders/Add_Integral.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzLayouting.h"
#include "common/dataset/KzField.h"
#include "common/util/KzUtils.h"

TSetIntegralForm::TSetIntegralForm(QWidget *AOwner) : TSetForm(AOwner)
{
    setObjectName(QStringLiteral("SetIntegralForm"));
    DataSource1 = new KzDataSource(this);
    KzGrid1 = new TKzGrid(this);
    KzGrid1->setObjectName(QStringLiteral("KzGrid1"));
    KzGrid1->setNavigatorVisible(false);
    KzGrid1->setNewItemRowVisible(false);
    KzGrid1->setCellSelect(false);
    // The grid names a column after its field with "Column_" in front: the field IntegralValue is
    // addressed as "Column_IntegralValue" in the captions and the sorting.
    KzGrid1->addColumn(QStringLiteral("IntegralValue")).width = 160;
    KzGrid1->addColumn(QStringLiteral("IsDefault"), QString(), KzGridEditor::Check).width = 70;
    KzGrid1->columnChanged(QStringLiteral("Column_IntegralValue"));
    KzGrid1->columnChanged(QStringLiteral("Column_IsDefault"));
    // Cells are not edited in place; values change through the level dialog that editLevel()
    // opens.
    KzGrid1->setAllReadOnly(true);
    KzGrid1->setMinimumSize(260, 240);

    Button_Add = new QPushButton(this);
    Button_Edit = new QPushButton(this);
    Button_Delete = new QPushButton(this);
    Button_OK = new QPushButton(this);
    Button_Add->setObjectName(QStringLiteral("Button_Add"));
    Button_Edit->setObjectName(QStringLiteral("Button_Edit"));
    Button_Delete->setObjectName(QStringLiteral("Button_Delete"));
    Button_OK->setObjectName(QStringLiteral("Button_OK"));
    Button_OK->setDefault(true);

    using namespace KzLayouting;
    Row{stretch(KzGrid1, 1), Column{Button_Add, Button_Edit, Button_Delete, Stretch{}, Button_OK}}.attachTo(this);

    kzConnectCommand(Button_Add, &QPushButton::clicked, this, [this] { Button_AddClick(); });
    kzConnectCommand(Button_Edit, &QPushButton::clicked, this, [this] { Button_EditClick(); });
    kzConnectCommand(Button_Delete, &QPushButton::clicked, this, [this] { Button_DeleteClick(); });
    kzConnectCommand(Button_OK, &QPushButton::clicked, this, [this] { Button_OKClick(); });

    // Runs after the widgets exist, because InitUI() sets texts on the buttons and the columns,
    // and InitData() binds the grid.
    InitUI();
    InitData();
}

void TSetIntegralForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("SystemOptionsForm_SetIntegralForm_Caption")));
    Button_Add->setText(kzUiText(QStringLiteral("SystemOptionsForm_SetIntegralForm_Add")));
    Button_Edit->setText(kzUiText(QStringLiteral("SystemOptionsForm_SetIntegralForm_Edit")));
    Button_Delete->setText(kzUiText(QStringLiteral("SystemOptionsForm_SetIntegralForm_Delete")));
    Button_OK->setText(kzUiText(QStringLiteral("SystemOptionsForm_SetIntegralForm_OK")));
    KzGrid1->setColumnCaption(QStringLiteral("Column_IntegralValue"),
                              kzUiText(QStringLiteral("SystemOptionsForm_SetIntegralForm_IntegralValue")));
    KzGrid1->setColumnCaption(QStringLiteral("Column_IsDefault"),
                              kzUiText(QStringLiteral("SystemOptionsForm_SetIntegralForm_IsDefault")));
}

void TSetIntegralForm::InitData()
{
    TSetForm::InitData();
    // The source is detached while the data set is rebuilt, so the grid does not follow a table
    // whose columns are just being made.
    DataSource1->setDataSet(nullptr);
    KzIntegralLevels::createDataSet(ClientDataSet1);
    DataSource1->setDataSet(&ClientDataSet1);
    KzGrid1->setDataSource(DataSource1);
}

void TSetIntegralForm::FormShow(QObject *Sender)
{
    TSetForm::FormShow(Sender);
    // Run as a command because decoding stored text can fail. The source is detached meanwhile and
    // attached again once the rows are complete.
    kzRunCommand([this] {
        DataSource1->setDataSet(nullptr);
        KzIntegralLevels::decode(IntegralXMLData, ClientDataSet1);
        DataSource1->setDataSet(&ClientDataSet1);
        KzGrid1->setSorting({{QStringLiteral("Column_IntegralValue"), true}});
        // Moves to the first row once the sorting is set, so that edit and delete have a defined
        // current row from the start.
        ClientDataSet1.First();
    });
}

void TSetIntegralForm::editLevel()
{
    // The dialog works on the current row through the shared data source, so the caller must have
    // placed the cursor or appended a row first.
    TAdd_IntegralForm *form = CreateForm<TAdd_IntegralForm>(this);
    form->setLevels(DataSource1);
    form->exec();
    // Deletion waits for the event loop, which lets events still pending for the dialog finish
    // first.
    form->deleteLater();
}

void TSetIntegralForm::Button_AddClick()
{
    // The limit is checked before the append, so a refused level leaves no half-made row: with
    // MaxLevels rows present the message appears and the table stays as it is.
    if (ClientDataSet1.RecordCount() >= KzIntegralLevels::MaxLevels) {
        KzClientMessages::showInformation(kzUiText(QStringLiteral("SystemOptionsForm_SetIntegralForm_Max")));
        return;
    }
    ClientDataSet1.Append();
    // The new row gets its own key and starting values, not default and 1.0, before the dialog
    // opens on it, so the dialog shows a filled row.
    ClientDataSet1.FieldByName(QStringLiteral("ID")).setAsString(NewGUIDText());
    ClientDataSet1.FieldByName(QStringLiteral("IsDefault")).setValue(false);
    ClientDataSet1.FieldByName(QStringLiteral("IntegralValue")).setValue(1.0);
    editLevel();
}

void TSetIntegralForm::Button_EditClick()
{
    if (ClientDataSet1.IsEmpty())
        return;
    editLevel();
}

void TSetIntegralForm::Button_DeleteClick()
{
    if (ClientDataSet1.IsEmpty())
        return;
    ClientDataSet1.Delete();
    // Makes the deletion part of the base data at once, so it is no longer kept as a pending
    // change.
    ClientDataSet1.MergeChangeLog();
}

void TSetIntegralForm::Button_OKClick()
{
    // The order matters: an edit still open is posted first, then the changes are merged, then the
    // table is encoded. accept() comes last, so the caller finds the new text as soon as exec()
    // returns.
    ClientDataSet1.CheckBrowseMode();
    ClientDataSet1.MergeChangeLog();
    IntegralXMLData = KzIntegralLevels::encode(ClientDataSet1);
    accept();
}
