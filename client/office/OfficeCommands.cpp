// The commands of the office windows, one row each: the document store's
// folder and file commands, which its windows' menus show, and the bulletin
// board's and the work plans'.
#include "client/office/BulletinDM.h"
#include "client/office/DocumentManagerTemplateDM.h"
#include "client/office/OfficeCommandNames.h"
#include "client/office/ServiceManagerDM.h"
#include "client/office/WorkPlanDM.h"

// Ties each command name of the document store to the method that carries it out. A new command
// takes three steps: a constant in KzOfficeCommand, a method in this class and a row here. Without
// the row the other two exist, but nothing in this table joins them.
void TDocumentManagerTemplateDMForm::createCommands()
{
    using DM = TDocumentManagerTemplateDMForm;
    // The methods are given as pointers to members, so renaming or removing one stops the compile
    // at its row. Constant and method share a name except in one row: DeleteFolder runs
    // DeleteFolderCommand, so a search for the command's text does not lead straight to its
    // method.
    m_commands.create<DM>(this,
                          {
                              {"Folder", KzOfficeCommand::NewFolder, &DM::NewFolder},
                              {"Folder", KzOfficeCommand::EditFolder, &DM::EditFolder},
                              {"Folder", KzOfficeCommand::DeleteFolder, &DM::DeleteFolderCommand},
                              {"Folder", KzOfficeCommand::ShareFolder, &DM::ShareFolder},
                              {"File", KzOfficeCommand::File_Load, &DM::File_Load},
                              {"File", KzOfficeCommand::File_Save, &DM::File_Save},
                              {"File", KzOfficeCommand::File_Open, &DM::File_Open},
                              {"File", KzOfficeCommand::File_ReName, &DM::File_ReName},
                              {"File", KzOfficeCommand::File_Delete, &DM::File_Delete},
                          });
}

// The bulletin methods carry the suffix Execute, which the command texts do not: Bulletin_Add runs
// Bulletin_AddExecute.
void TBulletinDMForm::createCommands()
{
    using DM = TBulletinDMForm;
    // The compiler checks that both halves of a row exist, not that they belong together. Save and
    // Cancel stand next to each other here, and swapping their methods could go unnoticed until
    // someone picks the command.
    m_commands.create<DM>(this,
                          {
                              {"Bulletin", KzOfficeCommand::Bulletin_Add, &DM::Bulletin_AddExecute},
                              {"Bulletin", KzOfficeCommand::Bulletin_Edit, &DM::Bulletin_EditExecute},
                              {"Bulletin", KzOfficeCommand::Bulletin_Delete, &DM::Bulletin_DeleteExecute},
                              {"Bulletin", KzOfficeCommand::Bulletin_Save, &DM::Bulletin_SaveExecute},
                              {"Bulletin", KzOfficeCommand::Bulletin_Cancel, &DM::Bulletin_CancelExecute},
                              {"Bulletin", KzOfficeCommand::Bulletin_AddScheduler, &DM::Bulletin_AddSchedulerExecute},
                          });
}

// Ten commands under three headings: four for the plan, two for its user list and four for its
// progress. Plan and progress have the same set of New, Edit, Delete and Review, each with a
// separate method, so a change to one set does not reach the other.
void TWorkPlanDMForm::createCommands()
{
    using DM = TWorkPlanDMForm;
    // AddUserList and DeleteUserList also stand in the service module's table. The local alias DM
    // makes the rows look alike, yet here they name this class's methods. A row copied from
    // another module therefore binds to this class's method of that name, or fails to compile if
    // there is none.
    m_commands.create<DM>(this,
                          {
                              {"WorkPlan", KzOfficeCommand::NewWorkPlan, &DM::NewWorkPlan},
                              {"WorkPlan", KzOfficeCommand::EditWorkPlan, &DM::EditWorkPlan},
                              {"WorkPlan", KzOfficeCommand::DeleteWorkPlan, &DM::DeleteWorkPlan},
                              {"WorkPlan", KzOfficeCommand::ReviewWorkPlan, &DM::ReviewWorkPlan},
                              {"UserList", KzOfficeCommand::AddUserList, &DM::AddUserList},
                              {"UserList", KzOfficeCommand::DeleteUserList, &DM::DeleteUserList},
                              {"Progress", KzOfficeCommand::NewProgress, &DM::NewProgress},
                              {"Progress", KzOfficeCommand::EditProgress, &DM::EditProgress},
                              {"Progress", KzOfficeCommand::DeleteProgress, &DM::DeleteProgress},
                              {"Progress", KzOfficeCommand::ReviewProgress, &DM::ReviewProgress},
                          });
}

// The longest of the four tables, with 23 rows. It covers the service case itself and its user
// list, log, recording and documents, and after them eight commands for getting in touch with
// someone.
void TServiceManagerDMForm::createCommands()
{
    using DM = TServiceManagerDMForm;
    // Each name may stand only once within a table if a lookup by name is to have one clear
    // answer. That is why the second set of contact commands has the names ToPhone_1, SendNote_1
    // and SendMail_1, each with a method of its own, and why a change to SendMail does not touch
    // SendMail_1.
    m_commands.create<DM>(this,
                          {
                              {"Service", KzOfficeCommand::NewService, &DM::NewService},
                              {"Service", KzOfficeCommand::EditService, &DM::EditService},
                              {"Service", KzOfficeCommand::DeleteService, &DM::DeleteService},
                              {"Service", KzOfficeCommand::ViewCustomer, &DM::ViewCustomer},
                              {"UserList", KzOfficeCommand::AddUserList, &DM::AddUserList},
                              {"UserList", KzOfficeCommand::DeleteUserList, &DM::DeleteUserList},
                              {"Log", KzOfficeCommand::NewLog, &DM::NewLog},
                              {"Log", KzOfficeCommand::EditLog, &DM::EditLog},
                              {"Log", KzOfficeCommand::DeleteLog, &DM::DeleteLog},
                              {"Record", KzOfficeCommand::RecordPlay, &DM::RecordPlay},
                              {"Record", KzOfficeCommand::RecordStop, &DM::RecordStop},
                              {"Record", KzOfficeCommand::RecordSave, &DM::RecordSave},
                              {"Document", KzOfficeCommand::NewDocument, &DM::NewDocument},
                              {"Document", KzOfficeCommand::ViewDocument, &DM::ViewDocument},
                              {"Document", KzOfficeCommand::DeleteDocument, &DM::DeleteDocument},
                              {"", KzOfficeCommand::OpenQQ, &DM::OpenQQ},
                              {"", KzOfficeCommand::OpenMSN, &DM::OpenMSN},
                              {"", KzOfficeCommand::ToPhone, &DM::ToPhone},
                              {"", KzOfficeCommand::SendNote, &DM::SendNote},
                              {"", KzOfficeCommand::SendMail, &DM::SendMail},
                              {"", KzOfficeCommand::ToPhone_1, &DM::ToPhone_1},
                              {"", KzOfficeCommand::SendNote_1, &DM::SendNote_1},
                              {"", KzOfficeCommand::SendMail_1, &DM::SendMail_1},
                          });
}
