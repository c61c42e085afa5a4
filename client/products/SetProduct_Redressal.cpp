#include "client/products/SetProduct_Redressal.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <memory>

#include "client/core/DM_Client.h"
#include "client/core/DM_ClientStock.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzLinePrices.h"
#include "client/core/KzUiText.h"
#include "client/core/KzUnitOfWork.h"
#include "client/faces/KzProductsServices.h"
#include "client/kit/KzDocumentLines.h"
#include "client/kit/KzPreparedDialog.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzPrintMenu.h"
#include "client/widgets/SetGridForm.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

const QString kID = QStringLiteral("Product_Redressal_ID");
const QString kLineID = QStringLiteral("Product_Redressal_Detail_ID");
const QString kSerialKind = QStringLiteral("RedressalNO");
const QString kLogName = QStringLiteral("Product_Redressal");

QString key(const QString &item)
{
    return QStringLiteral("SetProduct_Redressal_") + item;
}

QStringList numbered(const char *prefix, int count)
{
    QStringList fields;
    for (int i = 1; i <= count; ++i)
        fields << QString::fromLatin1(prefix) + QString::number(i);
    return fields;
}

QStringList productTextFields()
{
    return numbered("Product_TextCustom", 6) + numbered("Product_Select", 3);
}

// What a line chosen in the product picker takes.
QStringList pickedLineFields()
{
    return QStringList{QStringLiteral("Product_ID"),        QStringLiteral("Product_SerialNO"),
                       QStringLiteral("Product_Name"),      QStringLiteral("Product_Type_Name"),
                       QStringLiteral("Product_Spec"),      QStringLiteral("Product_Unit"),
                       QStringLiteral("Product_Price"),     QStringLiteral("Product_Agio"),
                       QStringLiteral("Product_Num"),       QStringLiteral("Product_Total"),
                       QStringLiteral("Product_Cost"),      QStringLiteral("Product_CostTotal"),
                       QStringLiteral("Product_Serial"),    QStringLiteral("Product_UseSerial"),
                       QStringLiteral("Product_IsStorage"), QStringLiteral("Product_Memo")}
    + productTextFields();
}

template <class W>
W *named(W *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

} // namespace

TSetProduct_RedressalForm::TSetProduct_RedressalForm(QWidget *AOwner)
    : KzFieldForm(AOwner), m_storagePicker(DM_ClientForm->StockServices())
{
    setObjectName(QStringLiteral("SetProduct_RedressalForm"));
    setButtonKeys(key(QStringLiteral("Button_OK")), key(QStringLiteral("Button_Cancel")));
    MainDataSource = DataSource1;
    MainDataSource->setObjectName(QStringLiteral("MainDataSource"));
    Detail_DataSource = new KzDataSource(&Detail_DataSet, this);
    Detail_DataSource->setObjectName(QStringLiteral("Detail_DataSource"));
    Button_OK = named(KzButton1, QStringLiteral("Button_OK"));
    Button_Cancel = named(KzButton2, QStringLiteral("Button_Cancel"));

    Edit_NO = named(new TKzDBEdit, QStringLiteral("Edit_NO"));
    Edit_Date = named(new TKzDBDateEdit, QStringLiteral("Edit_Date"));
    Edit_Maker = named(new TKzDBEdit, QStringLiteral("Edit_Maker"));
    Edit_Maker->setReadOnly(true);
    Edit_From = named(new TKzComboBox, QStringLiteral("Edit_From"));
    Edit_To = named(new TKzComboBox, QStringLiteral("Edit_To"));
    Edit_User = named(new TKzComboBox, QStringLiteral("Edit_User"));
    Edit_Memo = named(new TKzDBMemo, QStringLiteral("Edit_Memo"));

    QWidget *page = addPage(QStringLiteral("TabBase"));
    QGridLayout *grid = gridOf(page);
    const auto f = [](const char *name) { return QString::fromLatin1(name); };
    addField(grid, 0, 0, f("Product_Redressal_NO"), Edit_NO, key(f("Edit_NO")));
    addField(grid, 0, 2, f("Product_Redressal_Date"), Edit_Date, key(f("Edit_Date")));
    addField(grid, 0, 4, f("Product_Redressal_Maker"), Edit_Maker, key(f("Edit_Maker")));
    addField(grid, 1, 0, f("Product_Redressal_From"), Edit_From, key(f("Edit_From")));
    addField(grid, 1, 2, f("Product_Redressal_To"), Edit_To, key(f("Edit_To")));
    addField(grid, 1, 4, f("Product_Redressal_User"), Edit_User, key(f("Edit_User")));
    QLabel *memo = addField(grid, 2, 0, f("Product_Redressal_Memo"), Edit_Memo, key(f("Edit_Memo")), 0, 5);
    grid->setAlignment(memo, Qt::AlignTop | Qt::AlignRight);
    Edit_Memo->setFixedHeight(54);
    for (int column : {1, 3, 5})
        grid->setColumnStretch(column, 1);

    KzGrid1 = named(new TKzGrid(page), QStringLiteral("KzGrid1"));
    KzGrid1->setDataSource(Detail_DataSource);
    KzGrid1->setMultiSelect(true);
    KzGrid1->setNavigatorVisible(false);
    const QStringList readOnlyColumns = QStringList{QStringLiteral("Product_SerialNO"),  QStringLiteral("Product_Name"),
                                                    QStringLiteral("Product_Type_Name"), QStringLiteral("Product_Spec"),
                                                    QStringLiteral("Product_Unit"),      QStringLiteral("Product_Num")}
        + productTextFields() + QStringList{QStringLiteral("Product_Serial")};
    for (const QString &field : readOnlyColumns)
        KzGrid1->addColumn(field).readOnly = true;
    KzGrid1->addColumn(QStringLiteral("Product_Memo"));
    for (int i = 0; i < KzGrid1->columnCount(); ++i)
        KzGrid1->columnChanged(KzGrid1->columnAt(i).name);
    KzGrid1->setMinimumHeight(220);

    dxBarPopupMenu1 = named(new QMenu(this), QStringLiteral("dxBarPopupMenu1"));
    NewProduct = named(dxBarPopupMenu1->addAction(QString()), QStringLiteral("NewProduct"));
    EditProduct = named(dxBarPopupMenu1->addAction(QString()), QStringLiteral("EditProduct"));
    DeleteProduct = named(dxBarPopupMenu1->addAction(QString()), QStringLiteral("DeleteProduct"));
    dxBarPopupMenu1->addSeparator();
    SetGrid = named(dxBarPopupMenu1->addAction(QString()), QStringLiteral("SetGrid"));
    KzGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(KzGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (KzGrid1->contextMenuPolicy() == Qt::CustomContextMenu)
            dxBarPopupMenu1->popup(KzGrid1->mapToGlobal(pos));
    });
    // The line commands stand above the grid too, where a user finds them.
    auto *lineBar = new QHBoxLayout;
    for (QAction *action : {NewProduct, EditProduct, DeleteProduct}) {
        auto *button = new QToolButton(page);
        button->setObjectName(QStringLiteral("Button_") + action->objectName());
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        lineBar->addWidget(button);
    }
    lineBar->addStretch();
    grid->addLayout(lineBar, 3, 0, 1, 6);
    grid->addWidget(KzGrid1, 4, 0, 1, 6);
    grid->setRowStretch(4, 1);

    Button_Print = named(new QPushButton(this), QStringLiteral("Button_Print"));
    dxBarPopupMenu2 = named(new QMenu(this), QStringLiteral("dxBarPopupMenu2"));
    Button_Print->setMenu(dxBarPopupMenu2);
    buttonRow()->insertWidget(0, Button_Print);
    Button_OK->setDefault(true);

    bindFields();
    for (QWidget *box : {static_cast<QWidget *>(Edit_From), static_cast<QWidget *>(Edit_To),
                         static_cast<QWidget *>(Edit_User), static_cast<QWidget *>(Edit_Date)})
        box->setMinimumWidth(150);

    kzConnectCommand(NewProduct, &QAction::triggered, this, [this] { NewProductClick(); });
    kzConnectCommand(EditProduct, &QAction::triggered, this, [this] { EditProductClick(); });
    kzConnectCommand(DeleteProduct, &QAction::triggered, this, [this] { DeleteProductClick(); });
    kzConnectCommand(SetGrid, &QAction::triggered, this, [this] { SetGridClick(); });
    kzConnectCommand(KzGrid1, &TKzGrid::doubleClicked, this, [this] { EditProductClick(); });
    kzRunCommand([this] { InitUI(); });
}

QString TSetProduct_RedressalForm::headerText(const QString &field) const
{
    KzDataSet *ds = header();
    return ds && ds->Active() ? kzFieldText(*ds, field) : QString();
}

bool TSetProduct_RedressalForm::reviewed() const
{
    KzDataSet *ds = header();
    return ds && ds->Active() && ds->FieldByName(QStringLiteral("Product_Redressal_Review")).AsBoolean();
}

// ------------------------------------------------------------------ preparing

void TSetProduct_RedressalForm::InitUI()
{
    KzFieldForm::InitUI();
    setWindowTitle(kzUiText(key(QStringLiteral("Caption"))));
    PageControl1->setTabText(0, kzUiText(key(QStringLiteral("TabBase"))));
    for (QAction *action : {NewProduct, EditProduct, DeleteProduct, SetGrid})
        action->setText(kzUiText(key(action->objectName())));
    Button_Print->setText(kzUiText(key(QStringLiteral("Button_Print"))));
    for (int i = 0; i < KzGrid1->columnCount(); ++i) {
        KzGridColumn &column = KzGrid1->columnAt(i);
        // The transfer's quantity and serials take the editor's captions,
        // the product's columns the product window's.
        const bool own =
            column.fieldName == QLatin1String("Product_Num") || column.fieldName == QLatin1String("Product_Serial");
        column.caption =
            kzUiText(own ? key(column.fieldName) : QStringLiteral("ProductManagerForm_") + column.fieldName);
        KzGrid1->columnChanged(column.name);
    }
    if (!DM_ClientForm || Edit_From->count() > 0)
        return;
    // The lists are filled before the row is attached, so that the bound
    // boxes show its names.
    m_storagePicker.FillMuti_Storage(Edit_From);
    QStringList storages;
    DM_ClientForm->StockServices().FillMuti_Storage(storages);
    Edit_To->addItems(storages);
    Edit_User->addItems(DM_ClientForm->UserNames());
    kzFillPrintMenu(*dxBarPopupMenu2, KzPrintDocument::Redressal, [this] {
        return KzPrintSource{header(), &Detail_DataSet, KzGrid1};
    });
}

void TSetProduct_RedressalForm::InitData()
{
    KzFieldForm::InitData();
    m_storagePicker.GetStorageIDByName(Edit_From);
    Detail_DataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("Product_RedressalManagerDM_GetDetail"), {kID},
                                                      {headerText(kID).isEmpty() ? NewGUIDText() : headerText(kID)}));
    Detail_DataSet.First();
    lockStorages();
}

void TSetProduct_RedressalForm::FormShow(QObject *Sender)
{
    KzFieldForm::FormShow(Sender);
    InitData();
    if (!Edit_NO->isReadOnly())
        Edit_NO->setReadOnly(DM_ClientForm->SystemOptions()->AutoCreateRedressal_SerialNO);
    if (reviewed()) {
        for (QLineEdit *line : {static_cast<QLineEdit *>(Edit_NO), static_cast<QLineEdit *>(Edit_Maker)})
            line->setReadOnly(true);
        Edit_Memo->setReadOnly(true);
        for (QWidget *box : {static_cast<QWidget *>(Edit_Date), static_cast<QWidget *>(Edit_From),
                             static_cast<QWidget *>(Edit_To), static_cast<QWidget *>(Edit_User)})
            box->setEnabled(false);
        KzGrid1->setContextMenuPolicy(Qt::NoContextMenu);
        KzGrid1->setAllReadOnly(true);
        for (QAction *action : {NewProduct, EditProduct, DeleteProduct})
            action->setEnabled(false);
    }
}

void TSetProduct_RedressalForm::StoreUI()
{
    KzFieldForm::StoreUI();
    if (DM_ClientForm)
        DM_ClientForm->SaveGridUI({KzGrid1});
}

void TSetProduct_RedressalForm::RestoreUI()
{
    KzFieldForm::RestoreUI();
    if (DM_ClientForm)
        DM_ClientForm->LoadGridUI({KzGrid1});
}

void TSetProduct_RedressalForm::lockStorages()
{
    const bool free = !reviewed() && !kzHasRows(Detail_DataSet);
    Edit_From->setEnabled(free);
    Edit_To->setEnabled(free);
}

// ------------------------------------------------------------------ lines

void TSetProduct_RedressalForm::appendLine(const KzDataSet &source)
{
    Detail_DataSet.Append();
    Detail_DataSet.FieldByName(kLineID).setAsString(NewGUIDText());
    Detail_DataSet.FieldByName(kID).setAsString(headerText(kID));
    for (const QString &field : pickedLineFields()) {
        const KzField *from = source.FindField(field);
        KzField *to = Detail_DataSet.FindField(field);
        if (from && to)
            to->setValue(from->Value());
    }
    Detail_DataSet.Post();
}

void TSetProduct_RedressalForm::NewProductClick()
{
    if (!NewProduct->isEnabled() || !Detail_DataSet.Active())
        return;
    if (Edit_From->currentText().isEmpty() || Edit_To->currentText().isEmpty()) {
        KzClientMessages::showInformation(kzUiText(key(QStringLiteral("StorageNameIsEmpty"))));
        return;
    }
    if (Edit_From->currentText() == Edit_To->currentText()) {
        KzClientMessages::showInformation(kzUiText(key(QStringLiteral("StorageNameIsSame"))));
        return;
    }
    KzProductPickRequest request;
    request.Kind = SPTSale;
    request.DefaultStorageID = kzStorageKey(Edit_From);
    request.UsedStorage = true;
    KzDataSet picked;
    KzProductsFace::get().SelectProducts(request, picked);
    if (picked.Active()) {
        for (picked.First(); !picked.Eof(); picked.Next())
            appendLine(picked);
    }
    lockStorages();
}

void TSetProduct_RedressalForm::EditProductClick()
{
    if (!EditProduct->isEnabled() || !kzHasRows(Detail_DataSet))
        return;
    if (kzEditing(Detail_DataSet))
        Detail_DataSet.Post();
    KzProductLineRequest request;
    request.Kind = SPTSale;
    request.NewLine = false;
    request.Product_ID = kzFieldText(Detail_DataSet, QStringLiteral("Product_ID"));
    request.Product_Price = Detail_DataSet.FieldByName(QStringLiteral("Product_Price")).AsCurrency();
    request.Product_Agio = Detail_DataSet.FieldByName(QStringLiteral("Product_Agio")).AsCurrency();
    request.QuantityText = kzFieldText(Detail_DataSet, QStringLiteral("Product_Num"));
    request.Total = Detail_DataSet.FieldByName(QStringLiteral("Product_Total")).AsCurrency();
    request.Product_Serial = kzFieldText(Detail_DataSet, QStringLiteral("Product_Serial"));
    request.Product_Storage_ID = kzStorageKey(Edit_From);
    const KzProductLineResult result = KzProductsFace::get().EditProductLine(request);
    if (!result.Succeed)
        return;
    Detail_DataSet.Edit();
    // The line always takes the product's descriptive texts and memo from
    // the dialog's product row.
    const QStringList taken = QStringList{QStringLiteral("Product_ID"),        QStringLiteral("Product_SerialNO"),
                                          QStringLiteral("Product_Name"),      QStringLiteral("Product_Type_Name"),
                                          QStringLiteral("Product_Spec"),      QStringLiteral("Product_Unit"),
                                          QStringLiteral("Product_UseSerial"), QStringLiteral("Product_IsStorage"),
                                          QStringLiteral("Product_Memo")}
        + productTextFields();
    for (const QString &field : taken) {
        if (KzField *to = Detail_DataSet.FindField(field); to && result.Product.contains(field))
            to->setValue(result.Product.value(field));
    }
    Detail_DataSet.FieldByName(QStringLiteral("Product_Price"))
        .setAsCurrency(kzMoneyOfValue(result.Product.value(QStringLiteral("Product_Price"))));
    Detail_DataSet.FieldByName(QStringLiteral("Product_Agio")).setAsCurrency(result.Product_Agio);
    const KzMoney quantity = kzReadQuantity(result.QuantityText).value_or(KzMoney());
    Detail_DataSet.FieldByName(QStringLiteral("Product_Num")).setAsCurrency(quantity);
    Detail_DataSet.FieldByName(QStringLiteral("Product_Total")).setAsCurrency(result.Total);
    const KzMoney cost = kzMoneyOfValue(result.Product.value(QStringLiteral("Product_Cost")));
    Detail_DataSet.FieldByName(QStringLiteral("Product_Cost")).setAsCurrency(cost);
    Detail_DataSet.FieldByName(QStringLiteral("Product_CostTotal")).setAsCurrency((quantity * cost).rounded());
    Detail_DataSet.FieldByName(QStringLiteral("Product_Serial")).setAsString(result.Product_Serial);
    Detail_DataSet.Post();
    lockStorages();
}

void TSetProduct_RedressalForm::DeleteProductClick()
{
    if (!DeleteProduct->isEnabled() || !kzHasRows(Detail_DataSet))
        return;
    ProductBatchDelete(DM_ClientForm->StockServices(), *KzGrid1);
    lockStorages();
}

void TSetProduct_RedressalForm::SetGridClick()
{
    SetGridUI(KzGrid1);
}

// ------------------------------------------------------------------ saving

void TSetProduct_RedressalForm::DoAction()
{
    KzDataSet *ds = header();
    if (!ds || !ds->Active() || reviewed())
        return;
    if (kzEditing(Detail_DataSet))
        Detail_DataSet.Post();
    if (!kzHasRows(Detail_DataSet))
        throw KzError(kzUiText(key(QStringLiteral("ProductEmpty"))));
    checkTextLengths();
    Save();
}

void TSetProduct_RedressalForm::Save()
{
    KzDataSet &ds = *header();
    const bool inserting = ds.State() == KzDataSetState::Insert;
    const QVariant typedNumber = ds.FieldByName(QStringLiteral("Product_Redressal_NO")).Value();
    // A new transfer always takes the next number, whatever the box holds;
    // an edited one keeps its number unless it is empty.
    const bool claim = inserting || typedNumber.toString().trimmed().isEmpty();
    try {
        KzUnitOfWork work(*DM_DataAccessForm);
        // Another user may have reviewed the transfer since it was listed: a
        // later unreview would then move quantities that never moved.
        DM_ClientForm->StockServices().CheckOrderReviewState(QStringLiteral("Product_Redressal_Review"),
                                                             QStringLiteral("Product_Redressal"), kID, headerText(kID));
        if (!kzEditing(ds))
            ds.Edit();
        if (claim)
            ds.FieldByName(QStringLiteral("Product_Redressal_NO"))
                .setAsString(DM_ClientForm->ClaimSerialNO(kSerialKind));
        DM_DataAccessForm->UpdateData(QStringLiteral("Product_Redressal,Product_Redressal_Detail"),
                                      QStringLiteral("Product_Redressal_ID,Product_Redressal_Detail_ID"),
                                      {&ds, &Detail_DataSet}, kLogName);
        work.commit();
    } catch (...) {
        // A number taken for this save only goes with it.
        if (claim && ds.Active() && kzEditing(ds))
            ds.FieldByName(QStringLiteral("Product_Redressal_NO")).setValue(typedNumber);
        throw;
    }
}

// ------------------------------------------------------------------ closing

void TSetProduct_RedressalForm::CancelAction()
{
    KzDataSet *ds = header();
    if (ds && ds->Active() && (kzEditing(*ds) || ds->ChangeCount() > 0)) {
        DataSource1->setDataSet(nullptr);
        kzDiscardChanges(*ds);
    }
    if (Detail_DataSet.Active())
        kzDiscardChanges(Detail_DataSet);
}

void kzShowProduct_RedressalEditor(KzDataSet &MainDataSet)
{
    if (!MainDataSet.Active())
        return;
    const auto free = [](TSetProduct_RedressalForm *form) { kzFreeForm(form); };
    const std::unique_ptr<TSetProduct_RedressalForm, decltype(free)> form(CreateForm<TSetProduct_RedressalForm>(),
                                                                          free);
    const QString id = kzFieldText(MainDataSet, kID);
    form->MainDataSource->setDataSet(&MainDataSet);
    form->exec();
    form->MainDataSource->setDataSet(nullptr);
    if (MainDataSet.State() == KzDataSetState::Browse)
        MainDataSet.Locate(kID, id);
}
