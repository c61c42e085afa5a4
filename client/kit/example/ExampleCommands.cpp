#include "ExampleNotesDM.h"

// The module's command table: each row a command the data module makes once
// and finds by name (menus, rights, scripted runs).
void TExampleNotesDMForm::createCommands()
{
    using DM = TExampleNotesDMForm;
    // clang-format off
    m_commands.create<DM>(this, {
        {"Notes", "NewNote", &DM::NewNote},
        {"Notes", "DeleteNote", &DM::DeleteNote},
        {"Notes", "EditNote"}, // the window joins it: it opens the edit dialog
        {"Notes", "RefreshNotes", &DM::RefreshNotes},
    });
    // clang-format on
}
