// The commands of the office windows, one row each: the document store's
// folder and file commands, which its windows' menus show, and the bulletin
// board's and the work plans'.
#include "client/office/BulletinDM.h"
#include "client/office/DocumentManagerTemplateDM.h"
#include "client/office/ServiceManagerDM.h"
#include "client/office/WorkPlanDM.h"

void TDocumentManagerTemplateDMForm::createCommands()
{
    using DM = TDocumentManagerTemplateDMForm;
    m_commands.create<DM>(this,
                          {
                              {"Folder", "NewFolder", &DM::NewFolder},
                              {"Folder", "EditFolder", &DM::EditFolder},
                              {"Folder", "DeleteFolder", &DM::DeleteFolderCommand},
                              {"Folder", "ShareFolder", &DM::ShareFolder},
                              {"File", "File_Load", &DM::File_Load},
                              {"File", "File_Save", &DM::File_Save},
                              {"File", "File_Open", &DM::File_Open},
                              {"File", "File_ReName", &DM::File_ReName},
                              {"File", "File_Delete", &DM::File_Delete},
                          });
}

void TBulletinDMForm::createCommands()
{
    using DM = TBulletinDMForm;
    m_commands.create<DM>(this,
                          {
                              {"Bulletin", "Bulletin_Add", &DM::Bulletin_AddExecute},
                              {"Bulletin", "Bulletin_Edit", &DM::Bulletin_EditExecute},
                              {"Bulletin", "Bulletin_Delete", &DM::Bulletin_DeleteExecute},
                              {"Bulletin", "Bulletin_Save", &DM::Bulletin_SaveExecute},
                              {"Bulletin", "Bulletin_Cancel", &DM::Bulletin_CancelExecute},
                              {"Bulletin", "Bulletin_AddScheduler", &DM::Bulletin_AddSchedulerExecute},
                          });
}

void TWorkPlanDMForm::createCommands()
{
    using DM = TWorkPlanDMForm;
    m_commands.create<DM>(this,
                          {
                              {"WorkPlan", "NewWorkPlan", &DM::NewWorkPlan},
                              {"WorkPlan", "EditWorkPlan", &DM::EditWorkPlan},
                              {"WorkPlan", "DeleteWorkPlan", &DM::DeleteWorkPlan},
                              {"WorkPlan", "ReviewWorkPlan", &DM::ReviewWorkPlan},
                              {"UserList", "AddUserList", &DM::AddUserList},
                              {"UserList", "DeleteUserList", &DM::DeleteUserList},
                              {"Progress", "NewProgress", &DM::NewProgress},
                              {"Progress", "EditProgress", &DM::EditProgress},
                              {"Progress", "DeleteProgress", &DM::DeleteProgress},
                              {"Progress", "ReviewProgress", &DM::ReviewProgress},
                          });
}

void TServiceManagerDMForm::createCommands()
{
    using DM = TServiceManagerDMForm;
    m_commands.create<DM>(this,
                          {
                              {"Service", "NewService", &DM::NewService},
                              {"Service", "EditService", &DM::EditService},
                              {"Service", "DeleteService", &DM::DeleteService},
                              {"Service", "ViewCustomer", &DM::ViewCustomer},
                              {"UserList", "AddUserList", &DM::AddUserList},
                              {"UserList", "DeleteUserList", &DM::DeleteUserList},
                              {"Log", "NewLog", &DM::NewLog},
                              {"Log", "EditLog", &DM::EditLog},
                              {"Log", "DeleteLog", &DM::DeleteLog},
                              {"Record", "RecordPlay", &DM::RecordPlay},
                              {"Record", "RecordStop", &DM::RecordStop},
                              {"Record", "RecordSave", &DM::RecordSave},
                              {"Document", "NewDocument", &DM::NewDocument},
                              {"Document", "ViewDocument", &DM::ViewDocument},
                              {"Document", "DeleteDocument", &DM::DeleteDocument},
                              {"", "OpenQQ", &DM::OpenQQ},
                              {"", "OpenMSN", &DM::OpenMSN},
                              {"", "ToPhone", &DM::ToPhone},
                              {"", "SendNote", &DM::SendNote},
                              {"", "SendMail", &DM::SendMail},
                              {"", "ToPhone_1", &DM::ToPhone_1},
                              {"", "SendNote_1", &DM::SendNote_1},
                              {"", "SendMail_1", &DM::SendMail_1},
                          });
}
