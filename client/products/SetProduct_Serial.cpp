/*
 * Collects serial names with counts for one product in a dataset held by the form. Callers load it
 * with SetProduct_Serial() and read it back as text or as a unit total, while the user adds to it
 * through AddSerial() or the batch dialog, which writes into the same dataset. Product_ID,
 * StorageID and Select_ProductType must be set before the user works with the form, because the
 * stock check and the batch dialog depend on them. The form queries stock but stores nothing
 * there; OK only marks the list as accepted.
 */
#include "client/products/SetProduct_Serial.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzSerialText.h"
#include "client/core/KzUiText.h"
#include "client/core/KzWhereParams.h"
#include "client/kit/KzPreparedDialog.h"
#include "client/products/SetProduct_SerialBatch.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzFormUtils.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzLayouting.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

const QString kName = QStringLiteral("Product_Serial_Name");
const QString kSetProductSerialNum = QStringLiteral("Product_Serial_Num");

} // namespace

void kzOpenEmptySerialList(KzDataSet &list)
{
    // A name no serial carries: the rows are none, the columns those of a
    // serial row with the product of its stock row.
    const QString none = kzQuotedLiteral(NewGUIDText());
    // The two & names take finished literals, so the GUID is passed already quoted. The same value
    // serves for the name and the warehouse.
    list.setData(DM_DataAccessForm->GetData(QStringLiteral("ProductManagerDMForm_GetProduct_SerialList"), {}, {},
                                            QStringLiteral("&Product_Serial_Name,&Product_Storage_ID"), {none, none}));
}

int kzSerialListUnits(const KzDataSet &list)
{
    if (!list.Active())
        return 0;
    // Rows are read by index and not through the cursor, so counting works on a const list and
    // does not move the row shown in a grid.
    const int num = list.fieldIndex(kSetProductSerialNum);
    int sum = 0;
    // Counts of 2 and 1 give 3; an open list without rows gives 0, the same as a closed one.
    for (int row = 0; row < list.RecordCount(); ++row)
        sum += list.valueAt(row, num).toInt();
    return sum;
}

TSetProduct_SerialForm::TSetProduct_SerialForm(QWidget *AOwner) : TSetForm(AOwner)
{
    setObjectName(QStringLiteral("SetProduct_SerialForm"));
    Product_SerialSource = new KzDataSource(&Product_SerialDataSet, this);

    Label_Name = new QLabel(this);
    Edit_Name = new TKzEdit(this);
    Edit_Name->setObjectName(QStringLiteral("Edit_Name"));
    Edit_Name->setMinimumWidth(200);
    Label_Name->setBuddy(Edit_Name);
    Label_Num = new QLabel(this);
    Edit_Num = new TKzEdit(this);
    Edit_Num->setObjectName(QStringLiteral("Edit_Num"));
    // Whole units only; nine digits keep the count inside an integer.
    Edit_Num->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), Edit_Num));
    // The pattern also accepts an empty text, which is why AddSerial() tests for one. The largest
    // entry it allows, 999999999, is below the 32-bit limit of 2147483647.
    Edit_Num->setText(QStringLiteral("1"));
    Edit_Num->setMaximumWidth(80);
    Label_Num->setBuddy(Edit_Num);
    Button_Add = new QPushButton(this);
    Button_Add->setObjectName(QStringLiteral("Button_Add"));
    // Qt makes push buttons in a dialog auto-default, so Enter could press one of them. It is
    // switched off on all four buttons because Enter is used here for adding serials.
    Button_Add->setAutoDefault(false);

    KzGrid1 = new TKzGrid(this);
    KzGrid1->setObjectName(QStringLiteral("KzGrid1"));
    KzGrid1->addColumn(kName).width = 220;
    KzGrid1->addColumn(kSetProductSerialNum).width = 80;
    // The grid only displays the list; names and counts enter it through AddSerial(),
    // SetProduct_Serial() and the batch dialog.
    KzGrid1->setAllReadOnly(true);
    KzGrid1->setNavigatorVisible(false);
    KzGrid1->setCellSelect(false);
    KzGrid1->setDataSource(Product_SerialSource);
    KzGrid1->setMinimumSize(340, 220);

    Button_Batch = new QPushButton(this);
    Button_Batch->setObjectName(QStringLiteral("Button_Batch"));
    Button_Batch->setAutoDefault(false);
    KzButton1 = new QPushButton(this);
    KzButton1->setObjectName(QStringLiteral("KzButton1"));
    KzButton1->setAutoDefault(false);
    KzButton2 = new QPushButton(this);
    KzButton2->setObjectName(QStringLiteral("KzButton2"));
    KzButton2->setAutoDefault(false);

    using namespace KzLayouting;
    Column{
        Grid{Field(Label_Name, Edit_Name), Field(Label_Num, Edit_Num), Button_Add},
        KzGrid1,
        Row{Button_Batch, Stretch{}, KzButton1, KzButton2},
    }
        .fixedSize()
        .attachTo(this);

    kzConnectCommand(Button_Add, &QPushButton::clicked, this, [this] { AddSerial(); });
    // Enter in the name box adds the serial; it must not close the dialog.
    kzEnterPresses(Edit_Name, Button_Add);
    kzEnterPresses(Edit_Num, Button_Add);
    kzConnectCommand(Button_Batch, &QPushButton::clicked, this, [this] { BatchSerial(); });
    // There is no accept() here because DoAction() closes the dialog itself.
    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] { DoAction(); });
    connect(KzButton2, &QPushButton::clicked, this, &QDialog::reject);

    // Opens the list with its columns at once, so that serials can be added even if no text is
    // loaded first. This goes through DM_DataAccessForm, which must therefore exist before the
    // form is constructed.
    openEmptyList();
    InitUI();
}

void TSetProduct_SerialForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("SetProduct_SerialForm_Caption")));
    Label_Name->setText(kzUiText(QStringLiteral("SetProduct_SerialForm_Label_Name")));
    Label_Num->setText(kzUiText(QStringLiteral("SetProduct_SerialForm_Label_Num")));
    Button_Add->setText(kzUiText(QStringLiteral("SetProduct_SerialForm_Button_Add")));
    Button_Batch->setText(kzUiText(QStringLiteral("SetProduct_SerialForm_Button_Batch")));
    KzButton1->setText(kzUiText(QStringLiteral("SetProduct_SerialForm_OK")));
    KzButton2->setText(kzUiText(QStringLiteral("SetProduct_SerialForm_Cancel")));
    // Columns are addressed by Column_ followed by the field name, here
    // Column_Product_Serial_Name.
    KzGrid1->setColumnCaption(QStringLiteral("Column_") + kName,
                              kzUiText(QStringLiteral("ProductManagerForm_Product_Serial_Name")));
    KzGrid1->setColumnCaption(QStringLiteral("Column_") + kSetProductSerialNum,
                              kzUiText(QStringLiteral("SetProduct_SerialForm_Product_Serial_Num")));
}

// The batch button is decided when the form is shown and not in the constructor, since callers set
// Select_ProductType on the finished object.
void TSetProduct_SerialForm::FormShow(QObject *Sender)
{
    TSetForm::FormShow(Sender);
    // Goods coming in from a supplier carry new serials: nothing to tick.
    Button_Batch->setVisible(Select_ProductType != SPTStock);
    Edit_Name->setFocus();
}

void TSetProduct_SerialForm::openEmptyList()
{
    kzOpenEmptySerialList(Product_SerialDataSet);
}

// Replaces the list with the serials in the text. For "A;2,B;1,A;3" it appends A with 2 and B with
// 1, then finds A again and raises it to 5. A text without named items leaves the list empty.
// Product_ID must be set beforehand, as each new row copies it.
void TSetProduct_SerialForm::SetProduct_Serial(const QString &Value)
{
    const QList<KzSerialItem> items = kzSerialItems(Value); // a bad count raises before the list changes
    openEmptyList();
    for (const KzSerialItem &item : items) {
        // A trailing "," leaves an item without a name: no serial.
        if (item.name.isEmpty())
            continue;
        // One row per name: a name written twice adds up.
        if (Product_SerialDataSet.Locate(kName, item.name)) {
            Product_SerialDataSet.Edit();
            Product_SerialDataSet.FieldByName(kSetProductSerialNum)
                .setAsInteger(Product_SerialDataSet.FieldByName(kSetProductSerialNum).AsInteger() + item.count);
        } else {
            Product_SerialDataSet.Append();
            Product_SerialDataSet.FieldByName(QStringLiteral("Product_Serial_ID")).setAsString(NewGUIDText());
            Product_SerialDataSet.FieldByName(QStringLiteral("Product_ID")).setAsString(Product_ID);
            Product_SerialDataSet.FieldByName(kName).setAsString(item.name);
            Product_SerialDataSet.FieldByName(kSetProductSerialNum).setAsInteger(item.count);
        }
        Product_SerialDataSet.Post();
    }
    // Returns to the top, since the loop leaves the cursor on the row it wrote last.
    Product_SerialDataSet.First();
}

QString TSetProduct_SerialForm::GetProduct_Serial() const
{
    const KzDataSet &list = Product_SerialDataSet;
    // A closed list yields an empty text, just as an open one without rows does.
    if (!list.Active())
        return QString();
    const int name = list.fieldIndex(kName);
    const int num = list.fieldIndex(kSetProductSerialNum);
    QStringList items;
    for (int row = 0; row < list.RecordCount(); ++row)
        items.append(list.valueAt(row, name).toString() + u';' + QString::number(list.valueAt(row, num).toInt()));
    return items.join(u',');
}

int TSetProduct_SerialForm::GetProductNumber() const
{
    return kzSerialListUnits(Product_SerialDataSet);
}

int TSetProduct_SerialForm::storedCount(const QString &name) const
{
    // The query filters by name and warehouse only, so rows of other products with the same serial
    // name can come back. The Locate() below picks out the one for this form's product.
    const KzDataPacket rows =
        DM_DataAccessForm->GetData(QStringLiteral("ProductManagerDMForm_GetProduct_SerialList"), {}, {},
                                   QStringLiteral("&Product_Serial_Name,&Product_Storage_ID"),
                                   {kzQuotedSerialName(name), kzQuotedLiteral(StorageID)});
    KzDataSet found;
    found.setData(rows);
    if (!found.Locate(QStringLiteral("Product_ID"), Product_ID))
        return -1;
    return found.FieldByName(kSetProductSerialNum).AsInteger();
}

// All checks come before the first change, so an error or a declined question leaves the list and
// both boxes as they were.
void TSetProduct_SerialForm::AddSerial()
{
    const QString name = Edit_Name->text();
    if (name.isEmpty())
        throw KzError(kzUiText(QStringLiteral("ProductManagerForm_Product_Serial_NameIsEmpty")));
    if (Edit_Num->text().isEmpty())
        throw KzError(kzUiText(QStringLiteral("SetProduct_SerialForm_NumError")));
    // These two characters separate items and counts in the serial text. A name such as "A,B"
    // would turn into two items when GetProduct_Serial() writes it out.
    if (name.contains(u',') || name.contains(u';'))
        throw KzError(kzUiText(QStringLiteral("SetProduct_SerialForm_Charactererror")));
    const int count = Edit_Num->text().toInt();

    if (IsOutgoing(Select_ProductType)) {
        // A result of -1 means the warehouse has no such serial for this product, and that is
        // refused outright. Holding too few only asks: with 5 in stock and 7 typed, any answer but
        // Yes returns without adding.
        const int stored = storedCount(name);
        if (stored < 0)
            throw KzError(kzUiText(QStringLiteral("SetProduct_SerialForm_NofFound")));
        if (stored < count
            && QueryMessage(kzUiText(QStringLiteral("SetProduct_SerialForm_NumTooBig"))) != KzClientMessages::Yes)
            return;
    }

    KzDataSet &list = Product_SerialDataSet;
    // A serial already listed keeps its single row and gains the new count: 2 listed and 3 typed
    // make 5.
    if (list.Locate(kName, name)) {
        list.Edit();
        list.FieldByName(kSetProductSerialNum).setAsInteger(list.FieldByName(kSetProductSerialNum).AsInteger() + count);
    } else {
        list.Append();
        list.FieldByName(QStringLiteral("Product_Serial_ID")).setAsString(NewGUIDText());
        list.FieldByName(QStringLiteral("Product_Num_ID")).setAsString(Product_Num_ID);
        list.FieldByName(QStringLiteral("Product_ID")).setAsString(Product_ID);
        list.FieldByName(kName).setAsString(name);
        list.FieldByName(kSetProductSerialNum).setAsInteger(count);
    }
    list.Post();

    // Only the name is cleared. The count stays for the next serial, and the focus goes back so
    // that names can be entered one after another.
    Edit_Name->clear();
    Edit_Name->setFocus();
}

void TSetProduct_SerialForm::BatchSerial()
{
    // SetProductID() must come last: it queries with Storage_ID and reads SerialList to show what
    // is already taken. The dialog gets a pointer to this form's own dataset, so its OK changes
    // the list here directly.
    kzRunPreparedDialog<TSetProduct_SerialBatchForm>(this, [this](TSetProduct_SerialBatchForm &batch) {
        batch.IsUsed = IsOutgoing(Select_ProductType);
        batch.SerialList = &Product_SerialDataSet;
        batch.Storage_ID = StorageID;
        batch.SetProductID(Product_ID);
    });
}

// The list stays in the form after closing, where GetProduct_Serial() and GetProductNumber() can
// still read it.
void TSetProduct_SerialForm::DoAction()
{
    TSetForm::DoAction();
    Successed = true;
    accept();
}
