/*
 * Lets the user choose who has a right on one storage, with all users in the left grid and those
 * already allowed in the right one. The move buttons change only the dataset passed to
 * setTargetDataSet: adding goes through allow(), removing deletes rows there. Nothing reaches the
 * database until DoAction sends the collected changes in one update, and CancelAction drops them
 * instead. Product_Storage_ID and the target dataset must be set before the first add.
 */
#include "client/products/StorageRightEdit.h"

#include <QLabel>
#include <QPushButton>

#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzFormUtils.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzLayouting.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/util/KzUtils.h"

namespace {

const QString kRightID = QStringLiteral("Product_Storage_Right_ID");
const QString kStorageRightStorageID = QStringLiteral("Product_Storage_ID");
const QString kUserID = QStringLiteral("User_ID");
const QString kUserName = QStringLiteral("User_Name");
const QString kDepartmentName = QStringLiteral("DepartmentName");

// Both grids are display only: the columns are read-only and there is no row for new items, so
// rights change through the buttons alone. A column is addressed later as "Column_" plus its field
// name, for example DepartmentName as Column_DepartmentName; InitUI relies on the same names.
TKzGrid *userGrid(QWidget *parent, const QString &name)
{
    auto *grid = new TKzGrid(parent);
    grid->setObjectName(name);
    grid->setNavigatorVisible(false);
    grid->setNewItemRowVisible(false);
    grid->setCellSelect(false);
    grid->setMultiSelect(true);
    grid->addColumn(kDepartmentName).readOnly = true;
    grid->addColumn(kUserName).readOnly = true;
    grid->setColumnWidth(QStringLiteral("Column_DepartmentName"), 110);
    grid->setColumnWidth(QStringLiteral("Column_User_Name"), 120);
    grid->setMinimumSize(260, 320);
    return grid;
}

QPushButton *moveButton(QWidget *parent, const QString &name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFixedWidth(48);
    return button;
}

} // namespace

TStorageRightEditForm::TStorageRightEditForm(QWidget *AOwner) : TSetForm(AOwner)
{
    setObjectName(QStringLiteral("StorageRightEditForm"));
    SourceDataSource = new KzDataSource(&SourceDataSet, this);
    // Starts without a dataset, so target() gives null and the move buttons change nothing until
    // setTargetDataSet is called.
    TargetDataSource = new KzDataSource(this);
    Label1 = new TKzLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Label2 = new TKzLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    SourceGrid = userGrid(this, QStringLiteral("SourceGrid"));
    TargetGrid = userGrid(this, QStringLiteral("TargetGrid"));
    Button_Add = moveButton(this, QStringLiteral("Button_Add"), QStringLiteral(">"));
    Button_AddAll = moveButton(this, QStringLiteral("Button_AddAll"), QStringLiteral(">>"));
    Button_Remove = moveButton(this, QStringLiteral("Button_Remove"), QStringLiteral("<"));
    Button_RemoveAll = moveButton(this, QStringLiteral("Button_RemoveAll"), QStringLiteral("<<"));
    kzMakeOkCancel(this, KzButton1, KzButton2);

    using namespace KzLayouting;
    // The stretches at both ends keep the four buttons centred beside the grids. In the grid
    // below, the lone Stretch between the labels fills the cell above this column.
    const Column moves{Stretch{}, Button_Add, Button_AddAll, Button_Remove, Button_RemoveAll, Stretch{}};
    Column{
        stretch(Grid{Label1, Stretch{}, Label2, br, SourceGrid, moves, TargetGrid}, 1),
        Row{Stretch{}, KzButton1, KzButton2},
    }
        .fixedSize()
        .attachTo(this);

    kzConnectCommand(Button_Add, &QPushButton::clicked, this, [this] { AddSelected(); });
    kzConnectCommand(Button_AddAll, &QPushButton::clicked, this, [this] { AddAll(); });
    kzConnectCommand(Button_Remove, &QPushButton::clicked, this, [this] { RemoveSelected(); });
    kzConnectCommand(Button_RemoveAll, &QPushButton::clicked, this, [this] { RemoveAll(); });
    // The save comes before accept(): if DoAction throws, accept() is not reached and the dialog
    // stays open with the changes still in the dataset.
    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] {
        DoAction();
        accept();
    });
    connect(KzButton2, &QPushButton::clicked, this, &QDialog::reject);

    // Both calls need what was made above: InitUI writes to the labels, grids and buttons.
    InitUI();
    InitData();
    SourceGrid->setDataSource(SourceDataSource);
}

// The dialog edits the caller's dataset directly, so it has to stay alive as long as the dialog
// uses it.
void TStorageRightEditForm::setTargetDataSet(KzDataSet *dataSet)
{
    TargetDataSource->setDataSet(dataSet);
    TargetGrid->setDataSource(TargetDataSource);
}

// The one gate to the rights: a dataset that is missing or closed counts as null, and the methods
// that add, remove, save or cancel then leave it alone.
KzDataSet *TStorageRightEditForm::target() const
{
    KzDataSet *ds = TargetDataSource->DataSet();
    return ds && ds->Active() ? ds : nullptr;
}

void TStorageRightEditForm::InitData()
{
    TSetForm::InitData();
    // Runs from the constructor, so DM_DataAccessForm must exist before the dialog is made.
    SourceDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("RightDM_UserList"), {}, {}));
}

void TStorageRightEditForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("StorageRightEditForm_Caption")));
    Label1->setText(kzUiText(QStringLiteral("StorageRightEditForm_Label1")));
    Label2->setText(kzUiText(QStringLiteral("StorageRightEditForm_Label2")));
    for (TKzGrid *grid : {SourceGrid, TargetGrid}) {
        grid->setColumnCaption(QStringLiteral("Column_DepartmentName"),
                               kzUiText(QStringLiteral("StorageRightEditForm_DepartmentName")));
        grid->setColumnCaption(QStringLiteral("Column_User_Name"),
                               kzUiText(QStringLiteral("StorageRightEditForm_User_Name")));
    }
    KzButton1->setText(kzUiText(QStringLiteral("StorageRightEditForm_KzButton1")));
    KzButton2->setText(kzUiText(QStringLiteral("StorageRightEditForm_KzButton2")));
}

// Gives the user in one source row the right, unless the target already has it. With five users
// listed and two of them already allowed, AddAll calls this five times and appends three rows.
void TStorageRightEditForm::allow(int sourceRow)
{
    KzDataSet *rights = target();
    if (!rights)
        return;
    const QString userID = SourceDataSet.valueAt(sourceRow, SourceDataSet.fieldIndex(kUserID)).toString();
    // The field list becomes "Product_Storage_ID;User_ID", and the values must stand in that same
    // order.
    if (rights->Locate(kStorageRightStorageID + u';' + kUserID, QVariantList{Product_Storage_ID, userID}))
        return;
    rights->Append();
    // The key is made here and not by the database, so RemoveSelected can find the row again
    // before it has been saved.
    rights->FieldByName(kRightID).setAsString(NewGUIDText());
    rights->FieldByName(kStorageRightStorageID).setAsString(Product_Storage_ID);
    rights->FieldByName(kUserID).setAsString(userID);
    // The two names are only for the grid; a target dataset without these fields still takes the
    // right.
    kzSetIfPresent(*rights, kUserName, SourceDataSet.valueAt(sourceRow, SourceDataSet.fieldIndex(kUserName)));
    kzSetIfPresent(*rights, kDepartmentName,
                   SourceDataSet.valueAt(sourceRow, SourceDataSet.fieldIndex(kDepartmentName)));
    rights->Post();
}

void TStorageRightEditForm::AddSelected()
{
    // Row numbers stay valid through the loop because allow() changes the target, never
    // SourceDataSet.
    for (int row : SourceGrid->selectedDataRows())
        allow(row);
}

void TStorageRightEditForm::AddAll()
{
    if (!SourceDataSet.Active())
        return;
    for (int row = 0; row < SourceDataSet.RecordCount(); ++row)
        allow(row);
}

void TStorageRightEditForm::RemoveSelected()
{
    KzDataSet *rights = target();
    if (!rights)
        return;
    // Keys first: every delete shifts the rows the selection named.
    const QVariantList ids = TargetGrid->selectedValues(kRightID);
    // An id that is no longer found is skipped; deleting without the test would remove whichever
    // row is current.
    for (const QVariant &id : ids) {
        if (rights->Locate(kRightID, id))
            rights->Delete();
    }
}

void TStorageRightEditForm::RemoveAll()
{
    KzDataSet *rights = target();
    if (!rights)
        return;
    // Each pass deletes the current row until none is left, and an empty dataset skips the loop.
    // Rows are not compared with Product_Storage_ID, so the dataset must hold this storage's
    // rights only.
    rights->First();
    while (!rights->IsEmpty())
        rights->Delete();
}

void TStorageRightEditForm::DoAction()
{
    TSetForm::DoAction();
    // Added and deleted rights go in the same call, matched by their own key.
    if (KzDataSet *rights = target())
        DM_DataAccessForm->UpdateData(QStringLiteral("Product_Storage_Right"), kRightID, {rights}, QString());
}

void TStorageRightEditForm::CancelAction()
{
    TSetForm::CancelAction();
    // An edit still open is tested apart from ChangeCount, so that a row begun but not yet posted
    // is dropped too.
    if (KzDataSet *rights = target(); rights && (kzEditing(*rights) || rights->ChangeCount() > 0))
        rights->CancelUpdates();
}
