/*
 * Lets the user tick serials that a warehouse holds of one product and takes them over into the
 * caller's list. SetProductID() loads the stock rows into the form's own dataset, the grid edits
 * ticks and counts there, and DoAction() copies the ticked rows to SerialList. The caller must set
 * Storage_ID and SerialList before calling SetProductID(), and the list must outlive the dialog.
 * Until OK the caller's list is only read, so Cancel leaves it unchanged.
 */
#include "client/products/SetProduct_SerialBatch.h"
#include "client/kit/KzGridCommands.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/products/ProductCommandNames.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzLayouting.h"
#include "common/dataset/KzField.h"

namespace {

const QString kUsed = QStringLiteral("Product_Serial_Used");
const QString kSetProductSerialBatchName = QStringLiteral("Product_Serial_Name");
const QString kSetProductSerialBatchNum = QStringLiteral("Product_Serial_Num");
const QString kUsedNum = QStringLiteral("UsedNum");

} // namespace

TSetProduct_SerialBatchForm::TSetProduct_SerialBatchForm(QWidget *AOwner) : TSetForm(AOwner)
{
    setObjectName(QStringLiteral("SetProduct_SerialBatchForm"));
    BatchSerialSource = new KzDataSource(&BatchSerialDataSet, this);

    KzGrid1 = new TKzGrid(this);
    KzGrid1->setObjectName(QStringLiteral("KzGrid1"));
    KzGrid1->addColumn(kUsed, QString(), KzGridEditor::Check).width = 50;
    KzGrid1->addColumn(kSetProductSerialBatchName).width = 200;
    KzGrid1->addColumn(kSetProductSerialBatchNum).width = 80;
    KzGrid1->addColumn(kUsedNum, QString(), KzGridEditor::Digits).width = 80;
    // The name and the held count come from stock and are locked; the tick and the count to take
    // remain open to the user.
    KzGrid1->setColumnReadOnly(QStringLiteral("Column_") + kSetProductSerialBatchName, true);
    KzGrid1->setColumnReadOnly(QStringLiteral("Column_") + kSetProductSerialBatchNum, true);
    KzGrid1->setNavigatorVisible(false);
    KzGrid1->setDataSource(BatchSerialSource);
    KzGrid1->setMinimumSize(440, 260);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    m_commands.create<TSetProduct_SerialBatchForm>(
        this,
        {
            {.name = KzProductCommand::Menu_SelectAll, .run = [this] { TickAll(true); }},
            {.name = KzProductCommand::Menu_UnSelectAll, .run = [this] { TickAll(false); }},
        });
    // The actions can be looked up only after create() has made them, and InitUI() needs both
    // pointers to set their texts.
    Menu_SelectAll = m_commands.find(QLatin1String(KzProductCommand::Menu_SelectAll));
    Menu_UnSelectAll = m_commands.find(QLatin1String(KzProductCommand::Menu_UnSelectAll));
    PopupMenu1->addActions(m_commands.actions());
    kzAttachGridMenu(KzGrid1, PopupMenu1);

    KzButton1 = new QPushButton(this);
    KzButton1->setObjectName(QStringLiteral("KzButton1"));
    KzButton2 = new QPushButton(this);
    KzButton2->setObjectName(QStringLiteral("KzButton2"));
    using namespace KzLayouting;
    Column{KzGrid1, Row{Stretch{}, KzButton1, KzButton2}}.fixedSize().attachTo(this);
    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] { DoAction(); });
    connect(KzButton2, &QPushButton::clicked, this, &QDialog::reject);

    InitUI();
}

void TSetProduct_SerialBatchForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("SetProduct_SerialBatchForm_Caption")));
    KzGrid1->setColumnCaption(QStringLiteral("Column_") + kUsed,
                              kzUiText(QStringLiteral("SetProduct_SerialBatchForm_Product_Serial_Used")));
    KzGrid1->setColumnCaption(QStringLiteral("Column_") + kSetProductSerialBatchName,
                              kzUiText(QStringLiteral("ProductManagerForm_Product_Serial_Name")));
    KzGrid1->setColumnCaption(QStringLiteral("Column_") + kSetProductSerialBatchNum,
                              kzUiText(QStringLiteral("SetProduct_SerialBatchForm_Product_Serial_Num")));
    KzGrid1->setColumnCaption(QStringLiteral("Column_") + kUsedNum,
                              kzUiText(QStringLiteral("SetProduct_SerialBatchForm_UsedNum")));
    Menu_SelectAll->setText(kzUiText(QStringLiteral("SetProduct_SerialBatchForm_SelectAll")));
    Menu_UnSelectAll->setText(kzUiText(QStringLiteral("SetProduct_SerialBatchForm_UnSelectAll")));
    KzButton1->setText(kzUiText(QStringLiteral("SetProduct_SerialBatchForm_OK")));
    KzButton2->setText(kzUiText(QStringLiteral("SetProduct_SerialBatchForm_Cancel")));
}

// Loads the serials of the product in Storage_ID and presets the count to take. It runs the query
// anew on each call, so counts typed before are replaced.
void TSetProduct_SerialBatchForm::SetProductID(const QString &Product_ID)
{
    KzDataSet &rows = BatchSerialDataSet;
    rows.setData(DM_DataAccessForm->GetData(QStringLiteral("ProductManagerDMForm_GetBatchProduct_Serial"),
                                            {QStringLiteral("Product_ID"), QStringLiteral("Product_Storage_ID")},
                                            {Product_ID, Storage_ID}));
    // Nothing is taken until the user says how many; what the caller's list
    // holds already shows as taken.
    rows.DisableControls();
    for (rows.First(); !rows.Eof(); rows.Next()) {
        rows.Edit();
        rows.FieldByName(kUsedNum).setAsInteger(0);
        rows.Post();
    }
    // With A and B in stock and A listed with 2, A shows 2 and B stays at 0. A listed serial that
    // the warehouse rows lack is passed over here and remains in the caller's list. Without an
    // open list, every count stays at 0.
    if (SerialList && SerialList->Active()) {
        const int name = SerialList->fieldIndex(kSetProductSerialBatchName);
        const int num = SerialList->fieldIndex(kSetProductSerialBatchNum);
        for (int row = 0; row < SerialList->RecordCount(); ++row) {
            if (!rows.Locate(kSetProductSerialBatchName, SerialList->valueAt(row, name)))
                continue;
            rows.Edit();
            rows.FieldByName(kUsedNum).setAsInteger(SerialList->valueAt(row, num).toInt());
            rows.Post();
        }
    }
    // Folds the preset counts into the loaded data, so that they do not stand as pending changes.
    rows.MergeChangeLog();
    rows.First();
    // Ends the DisableControls() stretch, which keeps the grid from following every cursor step of
    // the loops.
    rows.EnableControls();
}

// Sets or clears the tick on each row and leaves the counts to take as they are. The user's row is
// restored at the end.
void TSetProduct_SerialBatchForm::TickAll(bool ticked)
{
    KzDataSet &rows = BatchSerialDataSet;
    if (!rows.Active())
        return;
    // Settles an edit still open in the grid before the row number is noted and the loop moves the
    // cursor.
    rows.CheckBrowseMode();
    const int current = rows.RecNo();
    rows.DisableControls();
    for (rows.First(); !rows.Eof(); rows.Next()) {
        rows.Edit();
        rows.FieldByName(kUsed).setAsBoolean(ticked);
        rows.Post();
    }
    // Without a current row, as in an empty list, there is no position to go back to.
    if (current > 0)
        rows.setRecNo(current);
    rows.EnableControls();
}

void TSetProduct_SerialBatchForm::DoAction()
{
    TSetForm::DoAction();
    KzDataSet &rows = BatchSerialDataSet;
    if (rows.Active() && SerialList) {
        // Settles the cell the user was last in, so that its tick or count is part of what gets
        // copied.
        rows.CheckBrowseMode();
        for (rows.First(); !rows.Eof(); rows.Next()) {
            // An unticked row is skipped whole, so whatever the caller's list holds for that
            // serial stays as it is.
            if (!rows.FieldByName(kUsed).AsBoolean())
                continue;
            // With 5 held and 7 wanted the user is asked. Any answer but Yes skips just this
            // serial, and the loop goes on with the next one.
            const int usedNum = rows.FieldByName(kUsedNum).AsInteger();
            if (rows.FieldByName(kSetProductSerialBatchNum).AsInteger() < usedNum
                && QueryMessage(kzUiText(QStringLiteral("SetProduct_SerialForm_NumTooBig"))) != KzClientMessages::Yes)
                continue;
            // Replaces the count the list held: the tick list shows it as taken.
            if (SerialList->Locate(kSetProductSerialBatchName, rows.FieldByName(kSetProductSerialBatchName).Value())) {
                SerialList->Edit();
            } else {
                // A new row copies its ID, product and name from the stock row, so it carries the
                // stored Product_Serial_ID and not a new GUID as in AddSerial().
                SerialList->Append();
                for (const char *field : {"Product_Serial_ID", "Product_ID", "Product_Serial_Name"})
                    SerialList->FieldByName(QString::fromLatin1(field))
                        .setValue(rows.FieldByName(QString::fromLatin1(field)).Value());
            }
            // The count is set and not added, unlike in AddSerial(): a serial listed with 2 and
            // given 4 here ends at 4, not 6. Adding would count the preset 2 twice.
            SerialList->FieldByName(kSetProductSerialBatchNum).setAsInteger(usedNum);
            SerialList->Post();
        }
    }
    // The dialog closes as accepted even when single serials were declined or nothing was ticked.
    accept();
}
