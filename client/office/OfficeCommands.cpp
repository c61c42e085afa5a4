// The commands of the office windows, one row each: the document store's
// folder and file commands, which its windows' menus show.
#include "client/office/DocumentManagerTemplateDM.h"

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
