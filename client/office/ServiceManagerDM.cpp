/*
 * Keeps the data of the service cases and carries out their commands. ServiceDataSet holds the
 * list, and three detail sets hold the staff, log and documents of its current case; DetailTab
 * says which of them LoadDetail fetches. A command checks that there is a row, changes the data
 * set in memory and then stores it, with storeOrKeepTyped behind a dialog and storeOrUndo where
 * there is none. New rows get their keys here from NewGUIDText, before they are stored. Customers,
 * partners, documents and messaging are reached through their faces, and a phone call comes back
 * through AddCallLog as a log entry.
 */
#include "client/office/ServiceManagerDM.h"

#include <QAction>
#include <QDialog>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/core/KzWhereParams.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzDocumentServices.h"
#include "client/faces/KzMessagingServices.h"
#include "client/faces/KzPartnersServices.h"
#include "client/kit/KzDocumentFiles.h"
#include "client/kit/KzUserPicker.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

// The non-empty lines of a memo of numbers or addresses.
QStringList lines(const QString &memo)
{
    // One value per line, trimmed, blank lines dropped: "12 \n\n34\r" gives "12" and "34".
    // Trimming also removes the carriage return of a Windows line end.
    QStringList out;
    for (const QString &line : memo.split(QLatin1Char('\n'))) {
        const QString value = line.trimmed();
        if (!value.isEmpty())
            out << value;
    }
    return out;
}

// Table and key names for storing cases and log entries. kServiceKey is also the field by which
// staff, log and document rows point to their case.
const QString kService = QStringLiteral("Service");
const QString kServiceKey = QStringLiteral("Service_ID");
const QString kLog = QStringLiteral("ServiceLog");
const QString kLogKey = QStringLiteral("ServiceLog_ID");

} // namespace

TServiceManagerDMForm::TServiceManagerDMForm(QObject *owner) : TOfficeListDMForm(owner)
{
    ServiceDataSet.setName(QStringLiteral("ServiceDataSet"));
    UserListDataSet.setName(QStringLiteral("UserListDataSet"));
    LogDataSet.setName(QStringLiteral("LogDataSet"));
    DocumentDataSet.setName(QStringLiteral("DocumentDataSet"));
    ServiceDataSource = new KzDataSource(&ServiceDataSet, this);
    UserListDataSource = new KzDataSource(&UserListDataSet, this);
    LogDataSource = new KzDataSource(&LogDataSet, this);
    DocumentDataSource = new KzDataSource(&DocumentDataSet, this);
    followList(ServiceDataSet);
    createCommands();
}

bool TServiceManagerDMForm::hasCases() const
{
    return kzHasRows(ServiceDataSet);
}

// An empty result means there is no current case. The loaders turn it into a key that matches
// nothing, and AddUserList gives up on it.
QString TServiceManagerDMForm::CurrentService_ID() const
{
    return hasCases() ? kzFieldText(ServiceDataSet, "Service_ID") : QString();
}

int TServiceManagerDMForm::CurrentSource() const
{
    // The row decides while there is one. The insert state is asked for separately, so that the
    // first case being typed into an empty list is read from its own row. With neither, the filter
    // of the window answers, and 0 stands in when no window has set SourceIndex.
    if (ServiceDataSet.Active() && (ServiceDataSet.State() == KzDataSetState::Insert || hasCases()))
        return ServiceDataSet.FieldByName(QStringLiteral("Service_Source")).AsInteger();
    return SourceIndex ? SourceIndex() : 0;
}

// ---- lists

void TServiceManagerDMForm::Search(const KzServiceFilter &filter)
{
    m_filter = filter;
    // Two parallel lists: the value at a position belongs to the name at the same position, so
    // both must always grow together.
    QVariantList names, values;
    if (!filter.User_Name.isEmpty()) {
        names << QStringLiteral("User_Name");
        values << filter.User_Name;
    }
    // Dates only when both are given; a case of the last day counts whatever its time.
    if (filter.From.isValid() && filter.To.isValid()) {
        // These names carry their own comparison. From 3 May to 5 May gives two conditions, one
        // with >= and 3 May, one with <= and 5 May; date() cuts off the time, so a case of 5 May
        // at 17:30 is found.
        names << QStringLiteral("date(Service_FeedbackDate)>=") << QStringLiteral("date(Service_FeedbackDate)<=");
        values << filter.From << filter.To;
    }
    // Added in every search, so a list holds one kind of party at a time. The value 0 is a
    // condition like the others and does not mean all.
    names << QStringLiteral("Service_Source");
    values << filter.Source;
    // The four values in braces stand in the order of the & names in the text before them; adding
    // or moving a name means doing the same with its value.
    ServiceDataSet.setData(DM_DataAccessForm->GetData(
        QStringLiteral("ServiceManagerDMForm_GetServiceList"), names, values,
        QStringLiteral("&User_Name,&User_ID,&Right_Module_ID,&str"),
        {kzQuotedLiteral(DM_ClientForm->User_Name()), kzQuotedLiteral(DM_ClientForm->User_ID()),
         kzQuotedLiteral(DM_ClientForm->Right_Module_ID()), filter.Text.trimmed()}));
    // Loads at once instead of through the timer, so the detail tab does not go on showing rows of
    // a case from the former list.
    LoadDetail();
}

void TServiceManagerDMForm::GetWorktableDataByEstimate(const QString &AUserName)
{
    const QVariant myName = kzQuotedLiteral(DM_ClientForm->User_Name());
    if (!AUserName.isEmpty())
        ServiceDataSet.setData(
            DM_DataAccessForm->GetData(QStringLiteral("ServiceManagerDMForm_GetServiceListByEstimate"), {}, {},
                                       QStringLiteral("&Service_UserName"), {myName}));
    else
        ServiceDataSet.setData(DM_DataAccessForm->GetData(
            QStringLiteral("ServiceManagerDMForm_GetServiceListByEstimateAll"), {}, {},
            QStringLiteral("&Right_Module_ID,&User_ID,&User_Name"),
            {kzQuotedLiteral(DM_ClientForm->Right_Module_ID()), kzQuotedLiteral(DM_ClientForm->User_ID()), myName}));
    LoadDetail();
}

// The table the detail tabs are built from: name, read right, data set, menu and columns of each.
// The order is fixed by other code: the position is what a tab switch stores in DetailTab, what
// LoadDetail switches on, and what AddUserList (0), appendLog (1) and NewDocument (2) compare
// with. The list is built on the first call and shared afterwards.
const QList<TServiceManagerDMForm::TabRow> &TServiceManagerDMForm::tabRows()
{
    using DM = TServiceManagerDMForm;
    // The width follows from the field name: one ending in "Date", such as Service_Date, gets 110,
    // and all others 120, among them Document_ModifyTime.
    const auto col = [](const char *field, const char *captionKey) {
        return KzColumnRow{.field = QString::fromLatin1(field),
                           .captionKey = QString::fromLatin1(captionKey),
                           .width = QLatin1String(field).endsWith(QLatin1String("Date")) ? 110 : 120};
    };
    // Built outside the list because its footer has to be set before the column goes into the
    // table.
    KzColumnRow fileName = col("Document_File_Name", "ProjectManagerForm_Grid_Document_Name");
    // The document tab counts its files in the footer.
    fileName.footer = KzSummaryKind::Count;
    // clang-format off
    static const QList<TabRow> rows = {
        {.name = QStringLiteral("TabServiceUserList"), .type = stsUserList,
         .captionKey = QStringLiteral("ServiceManagerForm_UserList"), .source = &DM::UserListDataSource,
         .dataSet = &DM::UserListDataSet, .image = 1, .readRight = QStringLiteral("rcServiceUser"),
         .readBothWays = true, .allReadOnly = true, .noEditButtons = true, .menu = QStringLiteral("Menu_UserList"),
         .columns = {col("User_Name", "UserForm_User_Name"), col("Department_Name", "UserForm_Department"),
                     col("User_PhoneWork", "UserForm_User_PhoneWork"), col("User_Mobile", "UserForm_User_Mobile"),
                     col("User_Mail", "UserForm_User_Mail")}},
        {.name = QStringLiteral("TabServiceLog"), .type = stsLog,
         .captionKey = QStringLiteral("ServiceManagerForm_Log"), .source = &DM::LogDataSource,
         .dataSet = &DM::LogDataSet, .image = 2, .readRight = QStringLiteral("rcServiceLog"),
         .readBothWays = true, .allReadOnly = true, .noEditButtons = true, .menu = QStringLiteral("Menu_Log"),
         .columns = {col("Service_UserName", "ServiceManagerForm_Service_UserName"),
                     col("Service_Department", "ServiceManagerForm_Service_Department"),
                     col("Service_Date", "ServiceManagerForm_Service_Date"),
                     col("Service_Describing", "ServiceManagerForm_Service_Describing"),
                     col("Service_Result", "ServiceManagerForm_Service_Result"),
                     col("Service_Estimate", "ServiceManagerForm_Service_Estimate"),
                     col("Service_EstimateUser", "ServiceManagerForm_Service_EstimateUser")}},
        {.name = QStringLiteral("TabServiceDocument"), .type = stsDocument,
         .captionKey = QStringLiteral("ServiceManagerForm_Document"), .source = &DM::DocumentDataSource,
         .dataSet = &DM::DocumentDataSet, .image = 3, .readRight = QStringLiteral("rcServiceDocument"),
         .readBothWays = true, .allReadOnly = true, .noEditButtons = true, .menu = QStringLiteral("Menu_Document"),
         .columns = {fileName, col("Document_File_Size", "ProjectManagerForm_Grid_Document_Size"),
                     col("Document_ModifyTime", "ProjectManagerForm_Grid_Document_Date"),
                     col("User_Name", "ProjectManagerForm_Grid_Document_User")}},
    };
    // clang-format on
    return rows;
}

void TServiceManagerDMForm::LoadDetail()
{
    // This load replaces a delayed one that may still be waiting; without the stop the same tab
    // would be fetched twice.
    Timer1->stop();
    const QString id = CurrentService_ID();
    // Only the tab in front is fetched. The other two sets keep what they had, perhaps rows of an
    // earlier case, which is why the commands that add rows check DetailTab first.
    switch (DetailTab) {
    case 0: LoadUserList(id); break;
    case 1: LoadLogList(id); break;
    default: LoadDocumentList(id); break;
    }
}

// Without a case a key nobody has: the list comes back empty.
void TServiceManagerDMForm::LoadUserList(const QString &Service_ID)
{
    // The query runs even without a case, so the staff of the former case leaves the grid. A
    // freshly made GUID serves as the key that matches no row.
    UserListDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("ServiceManagerDMForm_GetUserList"),
                                                       {QStringLiteral("Service_UserList.Service_ID")},
                                                       {Service_ID.isEmpty() ? NewGUIDText() : Service_ID}));
}

void TServiceManagerDMForm::LoadLogList(const QString &Service_ID)
{
    // As with the staff, an empty ID becomes a new GUID, and the log of the former case is
    // replaced by an empty one.
    LogDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("ServiceManagerDMForm_GetLogList"), {kServiceKey},
                                                  {Service_ID.isEmpty() ? NewGUIDText() : Service_ID}));
}

void TServiceManagerDMForm::LoadDocumentList(const QString &Service_ID)
{
    // The key is written with its table name, and the empty ID is handled as in the other two
    // loaders.
    DocumentDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("ServiceManagerDMForm_GetDocument"),
                                                       {QStringLiteral("Service_Document_List.Service_ID")},
                                                       {Service_ID.isEmpty() ? NewGUIDText() : Service_ID}));
}

// ---- cases

void TServiceManagerDMForm::NewService()
{
    // Taken from the filter and not from CurrentSource(), which would ask the case under the
    // cursor. The new case thus gets the kind of party the window has selected, or 0 without a
    // window.
    const int source = SourceIndex ? SourceIndex() : 0;
    ServiceDataSet.Append();
    // The key exists before the case is stored.
    ServiceDataSet.FieldByName(kServiceKey).setAsString(NewGUIDText());
    ServiceDataSet.FieldByName(QStringLiteral("User_Name")).setAsString(DM_ClientForm->User_Name());
    ServiceDataSet.FieldByName(QStringLiteral("Service_FeedbackDate")).setValue(DM_ClientForm->GetDate());
    ServiceDataSet.FieldByName(QStringLiteral("Service_Source")).setValue(source);
    // The row is still in insert state here: the dialog fills in the rest, and SaveService ends
    // the edit and stores it.
    runDialog(EditDialog);
}

void TServiceManagerDMForm::EditService()
{
    if (!hasCases())
        return;
    // The row is put into edit state before the dialog opens, as the dialog's fields work on the
    // current row.
    ServiceDataSet.Edit();
    runDialog(EditDialog);
}

void TServiceManagerDMForm::SaveService()
{
    // Ends the pending edit first, so the store works on a finished row.
    ServiceDataSet.CheckBrowseMode();
    storeOrKeepTyped(ServiceDataSet, kService, kServiceKey);
}

void TServiceManagerDMForm::DeleteService()
{
    if (!hasCases())
        return;
    if (QueryMessage(kzUiText("ServiceManagerForm_DeleteServiceQuestion")) == KzClientMessages::No)
        return;
    // The lists below are read by position: table, key field, data set. Staff and log rows carry
    // the Service_ID of their case, so the one deleted case row supplies the key for all three
    // tables.
    ServiceDataSet.Delete();
    // The case, its staff and its log in one transaction; document links
    // and recordings stay.
    storeOrUndo(ServiceDataSet, QStringLiteral("Service,Service_UserList,ServiceLog"),
                QStringLiteral("Service_ID,Service_ID,Service_ID"),
                {&ServiceDataSet, &ServiceDataSet, &ServiceDataSet});
    // Another case is current now, or none, so the detail tab has to be filled anew.
    LoadDetail();
}

void TServiceManagerDMForm::ViewCustomer()
{
    if (!hasCases())
        return;
    // The window of the case's own kind of party.
    switch (CurrentSource()) {
    // Channels and providers are looked up by the name in Service_CustName, so the text in the
    // case has to match the name kept there.
    case 1: KzPartnersFace::get().ShowChannelByChannel_Name(kzFieldText(ServiceDataSet, "Service_CustName")); break;
    case 2: KzPartnersFace::get().ShowProvideByProvide_Name(kzFieldText(ServiceDataSet, "Service_CustName")); break;
    // Takes 0 and any value other than 1 and 2. Customers are found by Service_CustID, so the name
    // shown in the case plays no part.
    default: KzCustomersFace::get().ShowCustomerByCust_ID(kzFieldText(ServiceDataSet, "Service_CustID")); break;
    }
}

// ---- staff

bool TServiceManagerDMForm::onStaff(const QString &User_ID)
{
    // Asks the database instead of searching UserListDataSet, which is filled only while the staff
    // tab is loaded and may hold the rows of an earlier case or none at all.
    KzDataSet listed;
    listed.setData(DM_DataAccessForm->GetData(
        QStringLiteral("ServiceManagerDMForm_GetUserList"),
        {QStringLiteral("Service_UserList.Service_ID"), QStringLiteral("Service_UserList.User_ID")},
        {CurrentService_ID(), User_ID}));
    return !listed.IsEmpty();
}

void TServiceManagerDMForm::AddUserList()
{
    // Read before the picker opens; the new row further down is written with this ID.
    const QString id = CurrentService_ID();
    if (id.isEmpty())
        return;
    // A user already on the staff keeps the picker open for another choice.
    const KzPickedUser picked = kzPickUser([this](const QString &chosen) {
        if (onStaff(chosen))
            throw KzError(kzUiText("ServiceManagerForm_UserExisted"));
    });
    const QString &userId = picked.id;
    const QString &userName = picked.name;
    if (userId.isEmpty())
        return; // the picker was cancelled
    // The row has to be added to the staff list of this case. If another tab was loaded last, the
    // staff set may be closed or belong to an earlier case, so it is fetched first.
    if (DetailTab != 0 || !UserListDataSet.Active()) {
        DetailTab = 0;
        LoadDetail();
    }
    UserListDataSet.Append();
    UserListDataSet.FieldByName(QStringLiteral("Service_UserList_ID")).setAsString(NewGUIDText());
    UserListDataSet.FieldByName(kServiceKey).setAsString(id);
    UserListDataSet.FieldByName(QStringLiteral("User_ID")).setAsString(userId);
    UserListDataSet.FieldByName(QStringLiteral("User_Name")).setAsString(userName);
    UserListDataSet.Post();
    storeOrUndo(UserListDataSet, QStringLiteral("Service_UserList"), QStringLiteral("Service_UserList_ID"));
    // The new row carries only the user's ID and name. The reload brings department, phones and
    // mail, which the tab also shows.
    Timer1->start();
}

void TServiceManagerDMForm::DeleteUserList()
{
    if (!kzHasRows(UserListDataSet))
        return;
    if (QueryMessage(kzUiText("ServiceManagerForm_DeleteUserListQuestion")) == KzClientMessages::No)
        return;
    UserListDataSet.Delete();
    // Stored under the key of the staff entry itself, so only this one assignment goes and the
    // user's other cases are not touched. No reload is needed, as the remaining rows are complete.
    storeOrUndo(UserListDataSet, QStringLiteral("Service_UserList"), QStringLiteral("Service_UserList_ID"));
}

// ---- log

void TServiceManagerDMForm::appendLog()
{
    // As in AddUserList, the log of the current case must be the loaded one before a row is added
    // to it.
    if (DetailTab != 1 || !LogDataSet.Active()) {
        DetailTab = 1;
        LoadDetail();
    }
    LogDataSet.Append();
    LogDataSet.FieldByName(kLogKey).setAsString(NewGUIDText());
    LogDataSet.FieldByName(kServiceKey).setAsString(CurrentService_ID());
    LogDataSet.FieldByName(QStringLiteral("Service_UserName")).setAsString(DM_ClientForm->User_Name());
    LogDataSet.FieldByName(QStringLiteral("Service_Department")).setAsString(DM_ClientForm->Department());
    LogDataSet.FieldByName(QStringLiteral("Service_Date")).setValue(DM_ClientForm->GetDate());
}

void TServiceManagerDMForm::NewLog()
{
    if (!hasCases())
        return;
    appendLog();
    runDialog(LogDialog);
}

void TServiceManagerDMForm::EditLog()
{
    if (!kzHasRows(LogDataSet))
        return;
    LogDataSet.Edit();
    runDialog(LogDialog);
}

void TServiceManagerDMForm::SaveLog()
{
    // Fields may be written only while the row is being edited; a row that is not goes on to the
    // store with its evaluator unchanged.
    if (kzEditing(LogDataSet)) {
        // Whoever saves a written evaluation is its evaluator; none, no evaluator.
        const bool evaluated = !kzFieldText(LogDataSet, "Service_Estimate").trimmed().isEmpty();
        // Blanks alone do not count: an evaluation of two spaces is trimmed to nothing, and the
        // evaluator is cleared.
        LogDataSet.FieldByName(QStringLiteral("Service_EstimateUser"))
            .setAsString(evaluated ? DM_ClientForm->User_Name() : QString());
    }
    LogDataSet.CheckBrowseMode();
    storeOrKeepTyped(LogDataSet, kLog, kLogKey);
}

void TServiceManagerDMForm::DeleteLog()
{
    if (!kzHasRows(LogDataSet))
        return;
    if (QueryMessage(kzUiText("ServiceManagerForm_DeleteLogQuestion")) == KzClientMessages::No)
        return;
    // The deleted row supplies both keys used below: its own ServiceLog_ID and the
    // Shorthand_Record_ID of its recording.
    LogDataSet.Delete();
    // The entry and its call recording in one transaction.
    storeOrUndo(LogDataSet, QStringLiteral("ServiceLog,Shorthand_Record"),
                QStringLiteral("ServiceLog_ID,Shorthand_Record_ID"), {&LogDataSet, &LogDataSet});
}

// Writes a finished phone call into the log of the current case, without a dialog, so the entry is
// posted and stored at once. The title becomes the description and MSG the handling; the first
// parameter is not used. Without a case nothing is logged.
void TServiceManagerDMForm::AddCallLog(const QString &, const QString &ActiveTitle, const QString &Shorthand_Record_ID,
                                       const QString &MSG)
{
    if (!hasCases())
        return;
    appendLog();
    LogDataSet.FieldByName(QStringLiteral("Service_Describing")).setAsString(ActiveTitle);
    LogDataSet.FieldByName(QStringLiteral("Service_Result")).setAsString(MSG);
    LogDataSet.FieldByName(QStringLiteral("Shorthand_Record_ID")).setAsString(Shorthand_Record_ID);
    LogDataSet.Post();
    storeOrUndo(LogDataSet, kLog, kLogKey);
}

// The current entry's call recording, through the customer module's player.
void TServiceManagerDMForm::RecordPlay()
{
    // An entry typed by hand has no recording ID, and the command then does nothing. The menu
    // greys it in that case, but the check here also holds when the command comes from elsewhere.
    if (kzHasRows(LogDataSet) && !kzFieldText(LogDataSet, "Shorthand_Record_ID").isEmpty())
        KzCustomersFace::get().RecordPlayEx(kzFieldText(LogDataSet, "Shorthand_Record_ID"));
}

void TServiceManagerDMForm::RecordStop()
{
    // Does not look at the current entry, since the cursor may have moved to another row after
    // playing began.
    KzCustomersFace::get().RecordStopEx();
}

void TServiceManagerDMForm::RecordSave()
{
    if (kzHasRows(LogDataSet) && !kzFieldText(LogDataSet, "Shorthand_Record_ID").isEmpty())
        KzCustomersFace::get().RecordSaveEx(kzFieldText(LogDataSet, "Shorthand_Record_ID"));
}

// ---- documents

void TServiceManagerDMForm::NewDocument()
{
    if (!hasCases())
        return;
    // An empty ID means that no file was chosen, and nothing has been changed up to here.
    const QString fileId = KzDocumentFace::get().SearchDocumentFile();
    if (fileId.isEmpty())
        return;
    KzDataSet file;
    // The picker returns just the ID; name, size, time and user for the new row are read with this
    // query.
    file.setData(DM_DataAccessForm->GetData(QStringLiteral("DocumentManagerTemplateDM_GetFileList"),
                                            {QStringLiteral("Document_File_ID")}, {fileId}));
    if (file.IsEmpty())
        return; // gone meanwhile
    // The document list of this case must be the loaded one before the row is added, as with staff
    // and log.
    if (DetailTab != 2 || !DocumentDataSet.Active()) {
        DetailTab = 2;
        LoadDetail();
    }
    DocumentDataSet.Append();
    DocumentDataSet.FieldByName(QStringLiteral("Service_Document_List_ID")).setAsString(NewGUIDText());
    DocumentDataSet.FieldByName(kServiceKey).setAsString(CurrentService_ID());
    // The row is only a link: it holds the ID of the file, whose content stays where it is and is
    // fetched by ViewDocument.
    DocumentDataSet.FieldByName(QStringLiteral("Document_ID")).setAsString(fileId);
    // Copies what the tab shows, so the new row is complete without a reload. FindField is used on
    // both sides, so a field that either set lacks is passed over.
    for (const char *name : {"Document_File_Name", "Document_File_Size", "Document_ModifyTime", "User_Name"})
        if (KzField *f = DocumentDataSet.FindField(QString::fromLatin1(name)))
            if (const KzField *from = file.FindField(QString::fromLatin1(name)))
                f->setValue(from->Value());
    DocumentDataSet.Post();
    storeOrUndo(DocumentDataSet, QStringLiteral("Service_Document_List"), QStringLiteral("Service_Document_List_ID"));
}

void TServiceManagerDMForm::ViewDocument()
{
    if (!kzHasRows(DocumentDataSet))
        return;
    KzDataSet file;
    // The content is fetched only now, by the ID in the link row.
    file.setData(DM_DataAccessForm->GetData(QStringLiteral("DocumentManagerTemplateDM_GetFile"),
                                            {QStringLiteral("Document_File_ID")},
                                            {kzFieldText(DocumentDataSet, "Document_ID")}));
    if (file.IsEmpty())
        return; // the stored file is gone
    // The stored name decides neither where the copy goes nor whether it runs.
    KzDocumentFiles::View(DM_ClientForm->GetTempDir(), kzFieldText(file, "Document_File_Name"),
                          file.FieldByName(QStringLiteral("Document_File_Body")).Value().toByteArray());
}

void TServiceManagerDMForm::DeleteDocument()
{
    if (QueryMessage(kzUiText("ServiceManagerForm_DeleteDocumentQuestion")) == KzClientMessages::No)
        return;
    if (!kzHasRows(DocumentDataSet))
        return;
    DocumentDataSet.Delete();
    // Removes the link under its own key; the document it points to stays.
    storeOrUndo(DocumentDataSet, QStringLiteral("Service_Document_List"), QStringLiteral("Service_Document_List_ID"));
}

// ---- the contact and the staff member

void TServiceManagerDMForm::OpenQQ()
{
    // Passes the field and not its text. The field reads from the current row, hence the check for
    // a case.
    if (hasCases())
        DM_ClientForm->OpenQQ(ServiceDataSet.FieldByName(QStringLiteral("Service_QQ")));
}

void TServiceManagerDMForm::OpenMSN()
{
    if (hasCases())
        DM_ClientForm->OpenMSN(ServiceDataSet.FieldByName(QStringLiteral("Service_MSN")));
}

void TServiceManagerDMForm::ToPhone()
{
    if (!hasCases())
        return;
    IKzMessagingServices::PhoneRequest request;
    request.Cust_Name = kzFieldText(ServiceDataSet, "Service_CustName");
    request.Contact_Name = kzFieldText(ServiceDataSet, "Service_Contact");
    // One number per line of either field, mobile numbers first: mobiles "A" and "B" with phone
    // "C" give A, B, C.
    request.Numbers =
        lines(kzFieldText(ServiceDataSet, "Service_Mobile")) + lines(kzFieldText(ServiceDataSet, "Service_Phone"));
    // Called when the call is to be logged. Mind the order: it delivers subject, content, record,
    // while AddCallLog takes the record third and the content last. The closure holds this module,
    // which must therefore outlive the request.
    request.AddActive = [this](const QString &Subject, const QString &Content, const QString &Record) {
        AddCallLog(QString(), Subject, Record, Content);
    };
    KzMessagingFace::get().ToPhone(request);
}

void TServiceManagerDMForm::ToPhone_1()
{
    // A case is required even though a staff member is called, because the call is logged under
    // the case.
    if (!hasCases())
        return;
    IKzMessagingServices::PhoneRequest request;
    // Without a staff row the request goes out with no name and no numbers. Here the work phone
    // comes before the mobile, the other way round than in ToPhone.
    if (kzHasRows(UserListDataSet)) {
        request.Contact_Name = kzFieldText(UserListDataSet, "User_Name");
        request.Numbers =
            lines(kzFieldText(UserListDataSet, "User_PhoneWork")) + lines(kzFieldText(UserListDataSet, "User_Mobile"));
    }
    request.AddActive = [this](const QString &Subject, const QString &Content, const QString &Record) {
        AddCallLog(QString(), Subject, Record, Content);
    };
    KzMessagingFace::get().ToPhone(request);
}

void TServiceManagerDMForm::SendNote()
{
    if (hasCases())
        KzMessagingFace::get().CreateByService_ID(CurrentService_ID());
}

void TServiceManagerDMForm::SendNote_1()
{
    // Needs a case but no staff row: without one an empty user ID is passed on.
    if (hasCases())
        KzMessagingFace::get().CreateByServiceUser_ID(
            kzHasRows(UserListDataSet) ? kzFieldText(UserListDataSet, "User_ID") : QString());
}

void TServiceManagerDMForm::SendMail()
{
    if (!hasCases())
        return;
    // A field that is empty or has only blank lines gives no address, and the user gets a message
    // instead of a mail without a recipient.
    const QStringList to = lines(kzFieldText(ServiceDataSet, "Service_EMail"));
    if (to.isEmpty())
        throw KzError(kzUiText("ServiceManagerForm_MailNotFound"));
    KzMessagingFace::get().CreateByMailAddress(to);
}

void TServiceManagerDMForm::SendMail_1()
{
    // Unlike SendNote_1 this needs a staff row, as the addresses come from it; without one the
    // command ends silently, while a row without an address raises the message.
    if (!kzHasRows(UserListDataSet))
        return;
    const QStringList to = lines(kzFieldText(UserListDataSet, "User_Mail"));
    if (to.isEmpty())
        throw KzError(kzUiText("ServiceManagerForm_MailNotFound"));
    KzMessagingFace::get().CreateByMailAddress(to);
}
