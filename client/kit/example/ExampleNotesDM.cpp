#include "ExampleNotesDM.h"

#include "common/util/KzUtils.h"

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzUiText.h"
#include "client/kit/KzFieldGroupRights.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/types/KzError.h"

namespace {

// clang-format off
// The tabs leave the amount out: the field group governs the list's column only.
const QList<KzColumnRow> kExampleTabColumns = {
    {.field = QStringLiteral("Note_Title"), .captionKey = QStringLiteral("ExampleNotes_Title"), .width = 320},
};
const QList<KzColumnRow> kExampleStepColumns = {
    {.field = QStringLiteral("Step_Text"), .captionKey = QStringLiteral("ExampleNotes_Step"), .width = 320},
};
// clang-format on

// Columns whose right class the group may lack.
const KzFieldGroupRow<TExampleNotesDMForm> kExampleFieldGroups[] = {
    {&TExampleNotesDMForm::ListGrid,
     {QStringLiteral("rcExampleFinance"), {QStringLiteral("Note_Amount")}, {}, KzFieldGroupRule::HideOnly}},
};

// Parameter names and values are separate lists matched by position, so they must stay the same
// length and order.
KzDataPacket notesOfKind(const QString &kind)
{
    return DM_DataAccessForm->GetData(QStringLiteral("ExampleNotes_List"), {QStringLiteral("Note_Kind")}, {kind});
}

} // namespace

TExampleNotesDMForm::TExampleNotesDMForm(QObject *owner) : TDM_RootForm(owner)
{
    createCommands();
}

void TExampleNotesDMForm::InitData()
{
    RefreshNotes();
}

// The rows are built on the first call and shared by later ones. The window uses them twice, to
// add the columns and to set their captions, so both follow this one list.
const QList<KzColumnRow> &TExampleNotesDMForm::listColumns()
{
    // clang-format off
    static const QList<KzColumnRow> rows = {
        {.field = QStringLiteral("Note_ID"), .readOnly = true, .visible = false},
        {.field = QStringLiteral("Note_Title"), .captionKey = QStringLiteral("ExampleNotes_Title"), .width = 220},
        {.field = QStringLiteral("Note_Kind"), .captionKey = QStringLiteral("ExampleNotes_Kind")},
        {.field = QStringLiteral("Note_Amount"), .captionKey = QStringLiteral("ExampleNotes_Amount"),
         .editor = KzGridEditor::Money},
    };
    // clang-format on
    return rows;
}

const QList<TExampleNotesDMForm::TabRow> &TExampleNotesDMForm::tabRows()
{
    using DM = TExampleNotesDMForm;
    // clang-format off
    static const QList<TabRow> rows = {
        {.name = QStringLiteral("TabExampleTodo"), .type = ExampleTab::Todo,
         .captionKey = QStringLiteral("ExampleNotes_TabTodo"), .source = &DM::TodoSource, .image = 3,
         .readRight = QStringLiteral("rcExampleNotes"), .columns = kExampleTabColumns},
        {.name = QStringLiteral("TabExampleDone"), .type = ExampleTab::Done,
         .captionKey = QStringLiteral("ExampleNotes_TabDone"), .source = &DM::DoneSource, .image = 5,
         .readRight = QStringLiteral("rcExampleArchive"), .allReadOnly = true, .columns = kExampleTabColumns},
        // The steps of the current note: its query by the note's key, and
        // its row check.
        {.name = QStringLiteral("TabExampleSteps"), .type = ExampleTab::Steps,
         .captionKey = QStringLiteral("ExampleNotes_TabSteps"), .source = &DM::StepSource,
         .dataSet = &DM::Steps, .image = 7, .readRight = QStringLiteral("rcExampleNotes"),
         .queries = {QStringLiteral("ExampleNotes_Steps")}, .keyParam = QStringLiteral("Note_ID"),
         .check = &DM::CheckStep,
         .menu = QStringLiteral("StepsPopupMenu"), .columns = kExampleStepColumns},
    };
    // clang-format on
    return rows;
}

// The steps tab's menu: a data-module command, run by a double click too,
// and the grid commands.
const QList<KzTabMenuRow<TExampleNotesDMForm>> &TExampleNotesDMForm::menuRows()
{
    // The row's name must equal the steps tab's `.menu`. The commands come out as RefreshNotes, a
    // separator, print and export, another separator, then columns, expand and collapse. The
    // suffix "Steps" ends the five grid names, the column chooser's included, as no columnsName is
    // given. The set rule enables RefreshNotes exactly while Steps is open.
    static const QList<KzTabMenuRow<TExampleNotesDMForm>> rows = {
        {.name = QStringLiteral("StepsPopupMenu"),
         .dataSet = &TExampleNotesDMForm::Steps,
         .commands = QList<KzTabMenuCommand>{kzTabCommand("RefreshNotes", "ExampleNotes_Refresh")}
             + kzGridMenuCommands(QStringLiteral("Steps"), "MainForm_Print", "MainForm_Export"),
         .setRules = {{{QStringLiteral("RefreshNotes")}, KzMenuState::Open, {}}},
         .doubleClick = QStringLiteral("RefreshNotes")},
    };
    return rows;
}

// An empty dataset passes; a step whose text is blank after trimming is refused by the throw. The
// module argument is unnamed because the check reads only the dataset.
void TExampleNotesDMForm::CheckStep(TExampleNotesDMForm &, KzDataSet &steps)
{
    if (kzHasRows(steps) && kzFieldText(steps, QStringLiteral("Step_Text")).trimmed().isEmpty())
        throw KzError(kzUiText(QStringLiteral("ExampleNotes_EmptyStep")));
}

// The two kinds are asked for separately, not filtered out of Notes, so one refresh makes three
// GetData calls.
void TExampleNotesDMForm::RefreshNotes()
{
    Notes.setData(DM_DataAccessForm->GetData(QStringLiteral("ExampleNotes_List"), {}, {}));
    TodoNotes.setData(notesOfKind(QStringLiteral("todo")));
    DoneNotes.setData(notesOfKind(QStringLiteral("done")));
}

void TExampleNotesDMForm::NewNote()
{
    // Counted before Append, so with four notes loaded the new title gets 5. The number appears
    // only in the title; the key is the new GUID.
    const int number = Notes.RecordCount() + 1;
    Notes.Append();
    Notes.FieldByName(QStringLiteral("Note_ID")).setAsString(NewGUIDText());
    Notes.FieldByName(QStringLiteral("Note_Title"))
        .setAsString(kzUiText(QStringLiteral("ExampleNotes_NewTitle")).arg(number));
    Notes.FieldByName(QStringLiteral("Note_Kind")).setAsString(QStringLiteral("todo"));
    // The row is posted before save() hands Notes to UpdateData.
    Notes.Post();
    save();
}

void TExampleNotesDMForm::DeleteNote()
{
    if (Notes.IsEmpty())
        return;
    Notes.Delete();
    save();
}

void TExampleNotesDMForm::RetitleNote(const QString &title)
{
    if (Notes.IsEmpty())
        return;
    // save() reloads Notes, so the key is kept beforehand and Locate then returns to the retitled
    // note.
    const QVariant id = currentNoteId();
    Notes.Edit();
    Notes.FieldByName(QStringLiteral("Note_Title")).setAsString(title);
    Notes.Post();
    save();
    Notes.Locate(QStringLiteral("Note_ID"), id);
}

void TExampleNotesDMForm::ApplyRight()
{
    // Each command asks for its own operation under rcExampleNotes, so a user may, for example,
    // insert notes but not delete them. RefreshNotes is not set here; its state comes from the
    // menu's rule.
    Action(QStringLiteral("NewNote"))
        ->setEnabled(DM_ClientForm->HasRight(QStringLiteral("rcExampleNotes"), rtEdit, roInsert));
    Action(QStringLiteral("EditNote"))
        ->setEnabled(DM_ClientForm->HasRight(QStringLiteral("rcExampleNotes"), rtEdit, roEdit));
    Action(QStringLiteral("DeleteNote"))
        ->setEnabled(DM_ClientForm->HasRight(QStringLiteral("rcExampleNotes"), rtEdit, roDelete));
    kzApplyFieldGroupRights(*this, kExampleFieldGroups, QStringLiteral("rcExampleFinance"), roReadOnly,
                            DM_ClientForm->HasRight(QStringLiteral("rcExampleFinance"), rtEdit, roReadOnly));
}

QVariant TExampleNotesDMForm::currentNoteId() const
{
    return kzFieldValue(Notes, QStringLiteral("Note_ID"));
}

void TExampleNotesDMForm::save()
{
    DM_DataAccessForm->UpdateData(QStringLiteral("ExampleNote"), QStringLiteral("Note_ID"), {&Notes}, QString());
    RefreshNotes();
}
