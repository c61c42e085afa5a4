#include "client/partners/ProvideManagerDM.h"

#include "client/core/DM_Client.h"
#include "client/core/DM_ClientStock.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzTextLengths.h"
#include "client/core/KzUnitOfWork.h"
#include "client/faces/KzCustomersServices.h"
#include "client/partners/ProvideEdit.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

constexpr char RegistryName[] = "ProvideManagerDMForm";

KzColumnRow col(const char *field, const char *captionKey, int width = 0, KzGridEditor editor = KzGridEditor::Text)
{
    return {.field = QString::fromLatin1(field),
            .captionKey = QString::fromLatin1(captionKey),
            .editor = editor,
            .readOnly = true,
            .width = width};
}

KzColumnRow editable(KzColumnRow row)
{
    row.readOnly = false;
    return row;
}

// clang-format off
const QList<KzColumnRow> kContactColumns = {
    col("Contact_Name", "ContactForm_Contact_Name", 120), col("Contact_PhoneWork", "ContactForm_Contact_PhoneWork", 120),
    col("Contact_Mobile", "ContactForm_Contact_Mobile", 120)};
const QList<KzColumnRow> kActiveColumns = {
    col("Cust_Active_Name", "CustomerForm_Cust_Active_Name", 220),
    col("Cust_Active_Start", "CustomerForm_Cust_Active_Start", 140, KzGridEditor::Date),
    col("User_Name", "CustomerForm_Cust_Active_User_Name", 100)};
const QList<KzColumnRow> kContractColumns = {
    col("Contract_SerialNO", "ContractEditForm_Contract_SerialNO", 120),
    col("Contract_Name", "ContractEditForm_Contract_Name", 200),
    col("Contract_Money", "ContractEditForm_Contract_Money", 100, KzGridEditor::Money)};
const QList<KzColumnRow> kDocumentColumns = {
    col("Document_File_Name", "CustomerForm_Grid_Document_Name", 260),
    col("Document_ModifyTime", "CustomerForm_Grid_Document_Date", 140, KzGridEditor::Date)};
const QList<KzColumnRow> kExpenseColumns = {
    col("Expense_Date", "ExpenseManagerForm_Expense_Date", 120, KzGridEditor::Date),
    col("Expense_Money", "ExpenseManagerForm_Expense_Money", 100, KzGridEditor::Money)};
const QList<KzColumnRow> kQuoteColumns = {
    col("Quote_SerialNO", "QuoteManagerForm_Quote_SerialNO", 120),
    col("Quote_Date", "QuoteManagerForm_Quote_Date", 120, KzGridEditor::Date),
    col("Quote_Money", "QuoteManagerForm_Quote_Money", 100, KzGridEditor::Money)};
const QList<KzColumnRow> kStockColumns = {
    col("Stock_SerialNO", "StockManagerForm_Stock_SerialNO", 120),
    col("Stock_Date", "StockManagerForm_Stock_Date", 120, KzGridEditor::Date),
    col("Stock_Money", "StockManagerForm_Stock_Money", 100, KzGridEditor::Money),
    col("Stock_PayMoney", "StockManagerForm_Stock_PayMoney", 100, KzGridEditor::Money),
    col("Stock_Order_ArrearageMoney", "StockManagerForm_Stock_Order_ArrearageMoney", 100, KzGridEditor::Money)};
const QList<KzColumnRow> kStockbackColumns = {
    col("Stockback_SerialNO", "StockbackManagerForm_Stockback_SerialNO", 120),
    col("Stockback_Date", "StockbackManagerForm_Stockback_Date", 120, KzGridEditor::Date),
    col("Stockback_Money", "StockbackManagerForm_Stockback_Money", 100, KzGridEditor::Money),
    col("Stockback_PayMoney", "StockbackManagerForm_Stockback_PayMoney", 100, KzGridEditor::Money),
    col("Stockback_Order_ArrearageMoney", "StockbackManagerForm_Stockback_Order_ArrearageMoney", 100,
        KzGridEditor::Money)};
const QList<KzColumnRow> kShareColumns = {col("ShareUser_Name", "CustomerForm_ShareUser_Name", 160)};
const QList<KzColumnRow> kMoveColumns = {
    col("User_Name", "CustomerForm_MoveUser_Name", 100), col("Old_User_Name", "CustomerForm_MoveOld_User_Name", 100),
    col("New_User_Name", "CustomerForm_MoveNew_User_Name", 100)};
// clang-format on

} // namespace

const KzPartyNames &TProvideManagerDMForm::PartyNames()
{
    static const KzPartyNames names{
        .Table = QStringLiteral("Provide"),
        .KeyField = QStringLiteral("Provide_ID"),
        .FieldPrefix = QStringLiteral("Provide_"),
        .CaptionPrefix = QStringLiteral("ProvideManagerForm_"),
        .GroupInfoField = QStringLiteral("Provide_GroupInfo"),
        .MyGroupValue = QStringLiteral("ProvideMyGroup"),
        .MyQueryValue = QStringLiteral("ProvideMyQuery"),
        .SystemQueryValue = QStringLiteral("ProvideSystemQuery"),
        .OwnListQuery = QStringLiteral("ProvideManager_MyQuery"),
        .ScopeListQuery = QStringLiteral("ProvideManager_Main"),
        .SearchListQuery = QStringLiteral("ProvideManager_Search"),
        .LastTimeQuery = QStringLiteral("ProvideManagerDMForm_GetProvide_Lasttime"),
        .LockListQuery = QStringLiteral("ProvideManager_DeleteLockList"),
        .ReviewedQuery = QStringLiteral("ProvideManager_ReviewedDocumentCount"),
        .DeleteQuery = QStringLiteral("ProvideManager_DeleteProvide"),
        .DeleteQuestionKey = QStringLiteral("ProvideManagerForm_DeleteProvideQuery"),
        .ReviewedKey = QStringLiteral("ProvideManagerDM_ReviewedDocumentsNoDelete"),
        .LogName = QStringLiteral("provide"),
    };
    return names;
}

TProvideManagerDMForm::TProvideManagerDMForm(QObject *owner) : TPartyManagerDMForm(PartyNames(), owner)
{
    setObjectName(QString::fromLatin1(RegistryName));
    createCommands();
    EditDialog = [](TProvideManagerDMForm &dm) { kzShowProvideEditor(dm.ProvideDataSet); };
    ContactDataSet.BeforePost = [this](KzDataSet &ds) { ContactDataSetBeforePost(ds); };
    ContactDataSet.AfterPost = [this](KzDataSet &ds) { ContactDataSetAfterPost(ds); };
    for (KzDataSet *list : {&ActiveDataSet, &ActivedDataSet}) {
        list->AfterInsert = [this](KzDataSet &ds) { ActiveAfterInsert(ds); };
        list->BeforePost = [this](KzDataSet &ds) { ActiveBeforePost(ds); };
        list->AfterPost = [this](KzDataSet &ds) { ActiveAfterPost(ds); };
        list->AfterCancel = [this](KzDataSet &ds) { ActiveAfterCancel(ds); };
    }
}

TProvideManagerDMForm *TProvideManagerDMForm::Instance()
{
    TProvideManagerDMForm *dm = nullptr;
    DM_ClientForm->GetDataModule(QString::fromLatin1(RegistryName), dm);
    return dm;
}

QStringList TProvideManagerDMForm::GroupColumns() const
{
    QStringList columns = {QStringLiteral("Provide_Rate"),     QStringLiteral("Provide_Habit"),
                           QStringLiteral("Provide_Type"),     QStringLiteral("Provide_Source"),
                           QStringLiteral("Provide_Trade"),    QStringLiteral("Provide_Region"),
                           QStringLiteral("Provide_Credit"),   QStringLiteral("Provide_Country"),
                           QStringLiteral("Provide_Province"), QStringLiteral("Provide_City")};
    for (int i = 1; i <= 6; ++i)
        columns << QStringLiteral("Provide_Select%1").arg(i);
    return columns;
}

const QList<KzColumnRow> &TProvideManagerDMForm::listColumns()
{
    static const QList<KzColumnRow> columns = {
        col("Provide_SerialNO", "ProvideManagerForm_Provide_SerialNO", 110),
        col("Provide_Name", "ProvideManagerForm_Provide_Name", 220),
        // The list is browsed, not edited in place; the columns the batch
        // update may set are not read-only.
        editable(col("Provide_Rate", "ProvideManagerForm_Provide_Rate", 90)),
        editable(col("Provide_Region", "ProvideManagerForm_Provide_Region", 90)),
        editable(col("Provide_Address", "ProvideManagerForm_Provide_Address", 200)),
        editable(col("Provide_NextTime", "ProvideManagerForm_Provide_NextTime", 110, KzGridEditor::Date)),
        editable(col("Provide_LastTime", "ProvideManagerForm_Provide_LastTime", 110, KzGridEditor::Date)),
        col("User_Name", "ProvideManagerForm_User_Name", 90),
    };
    return columns;
}

const QList<TProvideManagerDMForm::TabRow> &TProvideManagerDMForm::tabRows()
{
    using DM = TProvideManagerDMForm;
    const QString provideId = QStringLiteral("Provide_ID");
    const QString custId = QStringLiteral("Cust_ID");
    // clang-format off
    static const QList<TabRow> rows = {
        {.name = QStringLiteral("TabDetailContact"), .type = ptsContact,
         .captionKey = QStringLiteral("ProvideManagerForm_TabDetail_Contact"), .source = &DM::ContactDataSource,
         .dataSet = &DM::ContactDataSet, .image = 1, .readRight = QStringLiteral("rcProvideContact"),
         .queries = {QStringLiteral("ProvideManager_Contact")}, .keyParam = custId, .columns = kContactColumns},
        {.name = QStringLiteral("TabDetailActive"), .type = ptsActive,
         .captionKey = QStringLiteral("ProvideManagerForm_TabDetail_Active"), .source = &DM::ActiveDataSource,
         .dataSet = &DM::ActiveDataSet, .image = 2, .readRight = QStringLiteral("rcProvide"),
         .queries = {QStringLiteral("ProvideManager_Active"), QStringLiteral("ProvideManager_Active_List")},
         .load = &DM::LoadActivities, .columns = kActiveColumns},
        {.name = QStringLiteral("TabDetailActived"), .type = ptsActived,
         .captionKey = QStringLiteral("ProvideManagerForm_TabDetail_Actived"), .source = &DM::ActivedDataSource,
         .dataSet = &DM::ActivedDataSet, .image = 3, .readRight = QStringLiteral("rcProvide"),
         .queries = {QStringLiteral("ProvideManager_Active"), QStringLiteral("ProvideManager_Active_List")},
         .load = &DM::LoadActivities, .columns = kActiveColumns},
        {.name = QStringLiteral("TabDetailContract"), .type = ptsContract,
         .captionKey = QStringLiteral("ProvideManagerForm_TabDetail_Contract"), .source = &DM::ContractDataSource,
         .dataSet = &DM::ContractDataSet, .image = 4, .readRight = QStringLiteral("rcProvideContract"),
         .allReadOnly = true, .queries = {QStringLiteral("ProvideManager_Contract")}, .keyParam = custId,
         .columns = kContractColumns},
        {.name = QStringLiteral("TabDetailDocument"), .type = ptsDocument,
         .captionKey = QStringLiteral("ProvideManagerForm_TabDetail_Document"), .source = &DM::DocumentDataSource,
         .dataSet = &DM::DocumentDataSet, .image = 5, .readRight = QStringLiteral("rcProvideDocument"),
         .allReadOnly = true,
         .queries = {QStringLiteral("ProvideManager_Document"), QStringLiteral("ProvideManager_Document_1")},
         .load = &DM::LoadDocuments, .columns = kDocumentColumns},
        {.name = QStringLiteral("TabDetailExpense"), .type = ptsExpense,
         .captionKey = QStringLiteral("ProvideManagerForm_TabDetail_Expense"), .source = &DM::ExpenseDataSource,
         .dataSet = &DM::ExpenseDataSet, .image = 6, .readRight = QStringLiteral("rcProvideExpense"), .allReadOnly = true,
         .queries = {QStringLiteral("ProvideManager_Expense")}, .keyParam = QStringLiteral("Expense.Cust_ID"),
         .columns = kExpenseColumns},
        {.name = QStringLiteral("TabDetailQuote"), .type = ptsQuote,
         .captionKey = QStringLiteral("ProvideManagerForm_TabDetail_Quote"), .source = &DM::QuoteDataSource,
         .dataSet = &DM::QuoteDataSet, .image = 7, .readRight = QStringLiteral("rcProvideQuote"), .allReadOnly = true,
         .queries = {QStringLiteral("ProvideManager_Quote")}, .keyParam = QStringLiteral("Quote_CustID"),
         .columns = kQuoteColumns},
        {.name = QStringLiteral("TabDetailStock"), .type = ptsStock,
         .captionKey = QStringLiteral("ProvideManagerForm_TabDetail_Stock"), .source = &DM::StockDataSource,
         .dataSet = &DM::StockDataSet, .image = 8, .readRight = QStringLiteral("rcProvideStock"), .allReadOnly = true,
         .queries = {QStringLiteral("ProvideManager_Stock")}, .keyParam = provideId, .columns = kStockColumns},
        {.name = QStringLiteral("TabDetailShare"), .type = ptsShare,
         .captionKey = QStringLiteral("ProvideManagerForm_TabDetail_Share"), .source = &DM::ShareDataSource,
         .dataSet = &DM::ShareDataSet, .image = 9, .readRight = QStringLiteral("rcProvide"), .allReadOnly = true,
         .queries = {QStringLiteral("ProvideManagerDM_GetShareList")},
         .keyParam = QStringLiteral("Provide_UserList.Provide_ID"), .columns = kShareColumns},
        {.name = QStringLiteral("TabDetailMove"), .type = ptsMove,
         .captionKey = QStringLiteral("ProvideManagerForm_TabDetail_Move"), .source = &DM::MoveDataSource,
         .dataSet = &DM::MoveDataSet, .image = 10, .readRight = QStringLiteral("rcProvide"), .allReadOnly = true,
         .queries = {QStringLiteral("ProvideManagerDM_GetMoveList")}, .keyParam = provideId,
         .columns = kMoveColumns},
        {.name = QStringLiteral("TabDetailStockback"), .type = ptsStockback,
         .captionKey = QStringLiteral("ProvideManagerForm_TabDetail_Stockback"), .source = &DM::StockbackDataSource,
         .dataSet = &DM::StockbackDataSet, .image = 11, .readRight = QStringLiteral("rcProvideStockback"),
         .allReadOnly = true, .queries = {QStringLiteral("ProvideManager_Stockback")}, .keyParam = provideId,
         .columns = kStockbackColumns},
    };
    // clang-format on
    return rows;
}

void TProvideManagerDMForm::LoadTab(TProvideTabSheetType type, const QString &Provide_ID)
{
    if (const TabRow *row = kzDetailTabRowOf(tabRows(), type))
        kzLoadDetailTab(*this, *row, Provide_ID);
}

void TProvideManagerDMForm::LoadActivities(TProvideTabSheetType type, const QStringList &queries, const QVariant &key)
{
    KzDataSet &rows = type == ptsActived ? ActivedDataSet : ActiveDataSet;
    rows.setData(DM_DataAccessForm->GetData(
        queries.at(0), {QStringLiteral("Cust_ID"), QStringLiteral("Cust_Active_Done")}, {key, type == ptsActived}));
    Active_ListDataSet.setData(DM_DataAccessForm->GetData(queries.at(1), {QStringLiteral("Cust_ID")}, {key}));
}

void TProvideManagerDMForm::LoadDocuments(TProvideTabSheetType, const QStringList &queries, const QVariant &key)
{
    const QString param = QStringLiteral("&Provide_ID");
    const QVariantList value{kzQuotedLiteral(key.toString())};
    DocumentDataSet.setData(DM_DataAccessForm->GetData(queries.at(0), {}, {}, param, value));
    // An own attachment keeps its own link key only: the contract link key
    // stays empty, so the tab's commands tell the two kinds apart.
    for (DocumentDataSet.First(); !DocumentDataSet.Eof(); DocumentDataSet.Next()) {
        DocumentDataSet.Edit();
        DocumentDataSet.FieldByName(QStringLiteral("Contract_DocumentList_ID")).setValue(QString());
        DocumentDataSet.Post();
    }
    if (!key.toString().trimmed().isEmpty()) {
        KzDataSet contracts;
        contracts.setData(DM_DataAccessForm->GetData(queries.at(1), {}, {}, param, value));
        for (contracts.First(); !contracts.Eof(); contracts.Next()) {
            DocumentDataSet.Append();
            for (int i = 0; i < contracts.FieldCount() && i < DocumentDataSet.FieldCount(); ++i)
                DocumentDataSet.Fields(i).setValue(contracts.Fields(i).Value());
            DocumentDataSet.Post();
        }
    }
    DocumentDataSet.MergeChangeLog();
    DocumentDataSet.First();
}

void TProvideManagerDMForm::UpdateProvide_LastTime(const QString &AProvide_ID)
{
    Instance()->UpdatePartyLastTime(AProvide_ID);
}

void TProvideManagerDMForm::NewProvide()
{
    const QString id = NewGUIDText();
    ProvideDataSet.Append();
    ProvideDataSet.FieldByName(QStringLiteral("Provide_ID")).setValue(id);
    ProvideDataSet.FieldByName(QStringLiteral("User_ID")).setValue(DM_ClientForm->User_ID());
    ProvideDataSet.FieldByName(QStringLiteral("User_Name")).setValue(DM_ClientForm->User_Name());
    ProvideDataSet.FieldByName(QStringLiteral("Provide_RegTime")).setValue(DM_ClientForm->GetDate());
    if (EditDialog)
        EditDialog(*this);
    if (kzEditing(ProvideDataSet))
        ProvideDataSet.Cancel();
}

void TProvideManagerDMForm::EditProvide()
{
    if (!kzHasRows(ProvideDataSet))
        return;
    ProvideDataSet.Edit();
    if (EditDialog)
        EditDialog(*this);
    if (kzEditing(ProvideDataSet))
        ProvideDataSet.Cancel();
}

void TProvideManagerDMForm::ShareProvide()
{
    if (!kzHasRows(ProvideDataSet))
        return;
    KzCustomersFace::get().ShowShareDialog(KzPartyKind::Provide, {CurrentPartyID()});
    StartDetailTimer();
}

void TProvideManagerDMForm::AssignProvide()
{
    if (!kzHasRows(ProvideDataSet))
        return;
    KzCustomersFace::get().ShowAssignDialog(KzPartyKind::Provide, CurrentPartyID());
}

// ---------------------------------------------------------------- contacts

void TProvideManagerDMForm::NewContact()
{
    if (!kzHasRows(ProvideDataSet))
        return;
    const QString provideId = CurrentPartyID();
    if (!ContactDataSet.Active())
        LoadTab(ptsContact, provideId);
    if (kzEditing(ContactDataSet))
        ContactDataSet.Cancel();
    ContactDataSet.Append();
    ContactDataSet.FieldByName(QStringLiteral("Contact_ID")).setValue(NewGUIDText());
    ContactDataSet.FieldByName(QStringLiteral("Cust_ID")).setValue(provideId);
    KzCustomersFace::get().ShowContactEditor(ContactDataSet, KzPartyKind::Provide,
                                             kzFieldText(ProvideDataSet, QStringLiteral("Provide_Name")), true);
    if (kzEditing(ContactDataSet))
        ContactDataSet.Cancel();
}

void TProvideManagerDMForm::EditContact()
{
    if (!kzHasRows(ContactDataSet))
        return;
    ContactDataSet.Edit();
    KzCustomersFace::get().ShowContactEditor(ContactDataSet, KzPartyKind::Provide,
                                             kzFieldText(ProvideDataSet, QStringLiteral("Provide_Name")), false);
    if (kzEditing(ContactDataSet))
        ContactDataSet.Cancel();
}

void TProvideManagerDMForm::DeleteContact()
{
    if (!kzHasRows(ContactDataSet))
        return;
    if (QueryMessage(kzUiText(QStringLiteral("ProvideManagerForm_DeleteContactQuery"))) != KzClientMessages::Yes)
        return;
    ContactDataSet.Delete();
    ContactDataSetAfterPost(ContactDataSet);
}

void TProvideManagerDMForm::ContactDataSetBeforePost(KzDataSet &DataSet)
{
    KzField &nameField = DataSet.FieldByName(QStringLiteral("Contact_Name"));
    const QString name = nameField.AsString().trimmed();
    if (name != nameField.AsString())
        nameField.setValue(name);
    if (name.isEmpty())
        throw KzError(kzUiText(QStringLiteral("ProvideManagerForm_EmptyContactName")));
    kzCheckTextLengths(DataSet);
    const KzDataPacket others = DM_DataAccessForm->GetData(
        QStringLiteral("CustomerManagerDM_ContactExisted"),
        {QStringLiteral("Contact_Name"), QStringLiteral("Cust_ID"), QStringLiteral("Contact_ID<>")},
        {name, kzFieldText(DataSet, QStringLiteral("Cust_ID")), kzFieldText(DataSet, QStringLiteral("Contact_ID"))});
    if (!others.rows.isEmpty())
        throw KzError(kzUiText(QStringLiteral("ProvideManagerForm_ContactIsExisted")));
}

void TProvideManagerDMForm::ContactDataSetAfterPost(KzDataSet &DataSet)
{
    try {
        DM_DataAccessForm->UpdateData(QStringLiteral("Contact"), QStringLiteral("Contact_ID"), {&DataSet},
                                      QStringLiteral("provide_contact"));
    } catch (...) {
        // What the database refused does not stay in the list as if stored.
        DataSet.CancelUpdates();
        throw;
    }
}

// -------------------------------------------------------------- activities

void TProvideManagerDMForm::NewActive()
{
    if (!kzHasRows(ProvideDataSet))
        return;
    const QString provideId = CurrentPartyID();
    if (!ActiveDataSet.Active())
        LoadTab(ptsActive, provideId);
    if (kzEditing(ActiveDataSet))
        ActiveDataSet.Cancel();
    ActiveDataSet.Append();
    KzCustomersFace::get().ShowActivityEditor(ActiveDataSet, provideId, 0);
    if (kzEditing(ActiveDataSet))
        ActiveDataSet.Cancel();
}

void TProvideManagerDMForm::editActivity(KzDataSet &list)
{
    if (!kzHasRows(list) || !kzHasRows(ProvideDataSet))
        return;
    list.Edit();
    KzCustomersFace::get().ShowActivityEditor(list, CurrentPartyID(), 0);
    if (kzEditing(list))
        list.Cancel();
}

void TProvideManagerDMForm::ActiveAfterInsert(KzDataSet &DataSet)
{
    const QString provideId = CurrentPartyID();
    const QDateTime now = DM_ClientForm->GetDateTime();
    const QString activeId = NewGUIDText();
    const auto set = [&DataSet](const char *field, const QVariant &value) {
        if (KzField *f = DataSet.FindField(QString::fromLatin1(field)))
            f->setValue(value);
    };
    set("Cust_ID", provideId);
    set("Provide_Name", kzFieldText(ProvideDataSet, QStringLiteral("Provide_Name")));
    set("Cust_Active_ID", activeId);
    set("Cust_Active_Edit", true);
    set("User_ID", DM_ClientForm->User_ID());
    set("User_Name", DM_ClientForm->User_Name());
    set("Cust_Active_Start", now);
    set("Cust_Active_End", now.addSecs(1800));
    set("Cust_Active_Done", false);
    set("IsScheduler", false);
    if (!Active_ListDataSet.Active())
        Active_ListDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("ProvideManager_Active_List"),
                                                              {QStringLiteral("Cust_ID")}, {provideId}));
    Active_ListDataSet.Append();
    Active_ListDataSet.FieldByName(QStringLiteral("Cust_Active_List_ID")).setValue(NewGUIDText());
    Active_ListDataSet.FieldByName(QStringLiteral("Cust_Active_ID")).setValue(activeId);
    Active_ListDataSet.FieldByName(QStringLiteral("Cust_ID")).setValue(provideId);
    Active_ListDataSet.FieldByName(QStringLiteral("Active_Type")).setValue(0);
    Active_ListDataSet.Post();
    m_newActivityOf = provideId;
}

void TProvideManagerDMForm::ActiveBeforePost(KzDataSet &DataSet)
{
    if (kzFieldText(DataSet, QStringLiteral("Cust_Active_Name")).trimmed().isEmpty())
        throw KzError(kzUiText(QStringLiteral("Cust_ActiveEdit_EmptyTitle")));
    const QVariant start = DataSet.FieldByName(QStringLiteral("Cust_Active_Start")).Value();
    const QVariant end = DataSet.FieldByName(QStringLiteral("Cust_Active_End")).Value();
    if (!start.isNull() && !end.isNull() && start.toDateTime() > end.toDateTime())
        throw KzError(kzUiText(QStringLiteral("Cust_ActiveEdit_DateTimeError")));
    kzCheckTextLengths(DataSet);
}

void TProvideManagerDMForm::ActiveAfterPost(KzDataSet &DataSet)
{
    const QString provideId = std::exchange(m_newActivityOf, QString());
    try {
        // The activity, its link and the supplier's last contact are stored
        // together or not at all.
        KzUnitOfWork work(*DM_DataAccessForm);
        DM_DataAccessForm->UpdateData(QStringLiteral("Cust_Active,Cust_Active_List"),
                                      QStringLiteral("Cust_Active_ID,Cust_Active_List_ID"),
                                      {&DataSet, &Active_ListDataSet}, QStringLiteral("provide_active"));
        if (!provideId.isEmpty())
            UpdatePartyLastTime(provideId);
        work.commit();
    } catch (...) {
        DataSet.CancelUpdates();
        if (Active_ListDataSet.Active())
            Active_ListDataSet.CancelUpdates();
        throw;
    }
    if (!provideId.isEmpty())
        ProvideDataSet.RewriteByKey(QStringLiteral("Provide_ID"), provideId,
                                    {{QStringLiteral("Provide_LastTime"), DM_ClientForm->GetDate()}});
}

void TProvideManagerDMForm::ActiveAfterCancel(KzDataSet &)
{
    // A cancelled new activity leaves no link row behind.
    m_newActivityOf.clear();
    if (Active_ListDataSet.Active() && Active_ListDataSet.ChangeCount() > 0)
        Active_ListDataSet.CancelUpdates();
}

void TProvideManagerDMForm::ActiveDone()
{
    if (!kzHasRows(ActiveDataSet))
        return;
    ActiveDataSet.Edit();
    ActiveDataSet.FieldByName(QStringLiteral("Cust_Active_Done")).setValue(true);
    ActiveDataSet.Post();
    // Done: it leaves the pending list at once (the past list shows it when
    // its tab is loaded again).
    ActiveDataSet.DeleteUnlogged();
}

void TProvideManagerDMForm::deleteActivity(KzDataSet &list)
{
    if (!kzHasRows(list))
        return;
    if (QueryMessage(kzUiText(QStringLiteral("CustomerForm_DeleteCust_ActiveQuery"))) != KzClientMessages::Yes)
        return;
    DM_DataAccessForm->ExecSQL(QStringLiteral("ProvideManager_DeleteActive"), {}, {},
                               QStringLiteral("&Cust_Active_ID,&Shorthand_Record_ID"),
                               {kzQuotedLiteral(kzFieldText(list, QStringLiteral("Cust_Active_ID"))),
                                kzQuotedLiteral(kzFieldText(list, QStringLiteral("Shorthand_Record_ID")))},
                               QStringLiteral("provide_active"));
    list.DeleteUnlogged();
}

// ------------------------------------------------- purchase orders, returns

void TProvideManagerDMForm::DeleteStock()
{
    deleteDocument(StockDataSet, QStringLiteral("Stock"), QStringLiteral("SetStock_OrderForm_DeleteQuery"),
                   QStringLiteral("StockManagerDMForm_DeleteStock_OrderByID"));
}

void TProvideManagerDMForm::DeleteStockback()
{
    deleteDocument(StockbackDataSet, QStringLiteral("Stockback"), QStringLiteral("StockbackManagerForm_DeleteQuestion"),
                   QStringLiteral("ProvideManager_DeleteStockback"));
}

void TProvideManagerDMForm::deleteDocument(KzDataSet &list, const QString &stem, const QString &questionKey,
                                           const QString &script)
{
    // A document the list shows reviewed is kept without a word.
    if (!kzHasRows(list) || list.FieldByName(stem + QStringLiteral("_Review")).AsBoolean())
        return;
    if (QueryMessage(kzUiText(questionKey)) != KzClientMessages::Yes)
        return;
    const QString key = stem + QStringLiteral("_ID");
    const QString id = kzFieldText(list, key);
    {
        // After the question: the stored flag, read under the document's
        // lock, decides; a review by another user meanwhile refuses.
        KzUnitOfWork work(*DM_DataAccessForm);
        DM_ClientForm->StockServices().CheckOrderReviewState(stem + QStringLiteral("_Review"), stem, key, id);
        DM_DataAccessForm->ExecSQL(script, {}, {}, QStringLiteral("&") + key, {kzQuotedLiteral(id)}, QString());
        work.commit();
    }
    // The row leaves the list once the deletion is stored.
    if (list.Locate(key, id))
        list.DeleteUnlogged();
}
