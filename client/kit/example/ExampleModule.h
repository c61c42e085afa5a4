#pragma once

// The smallest module built on the kit: a notes window with a list and three
// detail tabs (the third loads the current note's steps, checks them and has
// a menu), three commands, one field group and one scripted-run verb,
// registered by one call. Everything the window does is a table row; the
// rest is the module's own operations (loading, adding, deleting a note).
// Read this before the customer module: it has the same shape in one page.

#include <QAction>
#include <QPointer>
#include <QUuid>
#include <QVBoxLayout>
#include <QWidget>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzFormRegistry.h"
#include "client/kit/KzColumnRows.h"
#include "client/kit/KzDetailTabMenus.h"
#include "client/kit/KzDetailTabPages.h"
#include "client/kit/KzFieldGroupRights.h"
#include "client/kit/KzModuleCommands.h"
#include "client/kit/KzScriptSteps.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/types/KzError.h"

// ------------------------------------------------------------------ tables

enum class ExampleTab { Todo, Done, Steps };

class TExampleNotesDMForm;

// clang-format off
inline const QList<KzColumnRow> kExampleListColumns = {
    {.field = QStringLiteral("Note_ID"), .readOnly = true, .visible = false},
    {.field = QStringLiteral("Note_Title"), .captionKey = QStringLiteral("ExampleNotes_Title"), .width = 220},
    {.field = QStringLiteral("Note_Kind"), .captionKey = QStringLiteral("ExampleNotes_Kind")},
    {.field = QStringLiteral("Note_Amount"), .captionKey = QStringLiteral("ExampleNotes_Amount"),
     .editor = KzGridEditor::Money},
};
// The tabs leave the amount out: the field group governs the list's column only.
inline const QList<KzColumnRow> kExampleTabColumns = {
    {.field = QStringLiteral("Note_Title"), .captionKey = QStringLiteral("ExampleNotes_Title"), .width = 320},
};
inline const QList<KzColumnRow> kExampleStepColumns = {
    {.field = QStringLiteral("Step_Text"), .captionKey = QStringLiteral("ExampleNotes_Step"), .width = 320},
};
// clang-format on

// ------------------------------------------------------------ data module

class TExampleNotesDMForm : public QObject
{
public:
    explicit TExampleNotesDMForm(QObject *owner) : QObject(owner)
    {
        using DM = TExampleNotesDMForm;
        // clang-format off
        m_commands.create<DM>(this, {
            {"Notes", "NewNote", &DM::NewNote},
            {"Notes", "DeleteNote", &DM::DeleteNote},
            {"Notes", "RefreshNotes", &DM::RefreshNotes},
        });
        // clang-format on
    }

    QAction *Action(const QString &name) const { return m_commands.find(name); }

    // The tabs and the steps tab's menu: one row each.
    using TabRow = KzDetailTabRow<TExampleNotesDMForm, ExampleTab>;
    static const QList<TabRow> &tabRows();
    static const QList<KzTabMenuRow<TExampleNotesDMForm>> &menuRows();
    // The steps' row check: a step says what to do.
    static void CheckStep(TExampleNotesDMForm &, KzDataSet &steps)
    {
        if (kzHasRows(steps) && kzFieldText(steps, QStringLiteral("Step_Text")).trimmed().isEmpty())
            throw KzError(kzUiText(QStringLiteral("ExampleNotes_EmptyStep")));
    }

    // ---- the module's own operations
    void RefreshNotes()
    {
        Notes.setData(DM_DataAccessForm->GetData(QStringLiteral("ExampleNotes_List"), {}, {}));
        TodoNotes.setData(notesOfKind(QStringLiteral("todo")));
        DoneNotes.setData(notesOfKind(QStringLiteral("done")));
    }
    void NewNote()
    {
        const int number = Notes.RecordCount() + 1;
        Notes.Append();
        Notes.FieldByName(QStringLiteral("Note_ID")).setAsString(QUuid::createUuid().toString(QUuid::WithoutBraces));
        Notes.FieldByName(QStringLiteral("Note_Title"))
            .setAsString(kzUiText(QStringLiteral("ExampleNotes_NewTitle")).arg(number));
        Notes.FieldByName(QStringLiteral("Note_Kind")).setAsString(QStringLiteral("todo"));
        Notes.Post();
        save();
    }
    void DeleteNote()
    {
        if (Notes.IsEmpty())
            return;
        Notes.Delete();
        save();
    }
    void ApplyRight();

    // The key of the note whose steps show.
    QVariant currentNoteId() const { return kzFieldValue(Notes, QStringLiteral("Note_ID")); }

    KzDataSet Notes, TodoNotes, DoneNotes, Steps;
    KzDataSource *ListSource = new KzDataSource(&Notes, this);
    KzDataSource *TodoSource = new KzDataSource(&TodoNotes, this);
    KzDataSource *DoneSource = new KzDataSource(&DoneNotes, this);
    KzDataSource *StepSource = new KzDataSource(&Steps, this);
    QPointer<TKzGrid> ListGrid;

private:
    static KzDataPacket notesOfKind(const QString &kind)
    {
        return DM_DataAccessForm->GetData(QStringLiteral("ExampleNotes_List"), {QStringLiteral("Note_Kind")}, {kind});
    }
    void save()
    {
        DM_DataAccessForm->UpdateData(QStringLiteral("ExampleNote"), QStringLiteral("Note_ID"), {&Notes}, QString());
        RefreshNotes();
    }

    KzModuleCommands m_commands;
};

inline const QList<TExampleNotesDMForm::TabRow> &TExampleNotesDMForm::tabRows()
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
inline const QList<KzTabMenuRow<TExampleNotesDMForm>> &TExampleNotesDMForm::menuRows()
{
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

// Columns whose right class the group may lack.
inline const KzFieldGroupRow<TExampleNotesDMForm> kExampleFieldGroups[] = {
    {&TExampleNotesDMForm::ListGrid,
     {QStringLiteral("rcExampleFinance"), {QStringLiteral("Note_Amount")}, {}, KzFieldGroupRule::HideOnly}},
};

inline void TExampleNotesDMForm::ApplyRight()
{
    Action(QStringLiteral("NewNote"))
        ->setEnabled(DM_ClientForm->HasRight(QStringLiteral("rcExampleNotes"), rtEdit, roInsert));
    Action(QStringLiteral("DeleteNote"))
        ->setEnabled(DM_ClientForm->HasRight(QStringLiteral("rcExampleNotes"), rtEdit, roDelete));
    kzApplyFieldGroupRights(*this, kExampleFieldGroups, QStringLiteral("rcExampleFinance"), roReadOnly,
                            DM_ClientForm->HasRight(QStringLiteral("rcExampleFinance"), rtEdit, roReadOnly));
}

// ------------------------------------------------------------------ window

class TExampleNotesForm : public QWidget
{
public:
    explicit TExampleNotesForm(QWidget *owner = nullptr) : QWidget(owner), DM(new TExampleNotesDMForm(this))
    {
        setObjectName(QStringLiteral("ExampleNotesForm"));
        setWindowTitle(kzUiText(QStringLiteral("ExampleNotes_Caption")));
        auto *layout = new QVBoxLayout(this);
        DM->ListGrid = new TKzGrid(this);
        DM->ListGrid->setObjectName(QStringLiteral("ListGrid"));
        for (const KzColumnRow &columnRow : kExampleListColumns)
            kzAddColumnFromRow(DM->ListGrid, columnRow);
        kzSetColumnCaptions(DM->ListGrid, kExampleListColumns);
        DM->ListGrid->setDataSource(DM->ListSource);
        layout->addWidget(DM->ListGrid, 3);
        Tabs = new KzDetailTabs<TExampleNotesDMForm, ExampleTab>(*DM, TExampleNotesDMForm::tabRows(), this,
                                                                 [dm = DM] { return dm->currentNoteId(); });
        Tabs->setObjectName(QStringLiteral("DetailTabs"));
        Tabs->InitUI();
        Menus = new KzDetailTabMenus<TExampleNotesDMForm, ExampleTab>(
            this, *Tabs, TExampleNotesDMForm::menuRows(),
            {.module = [dm = DM] { return dm; }, .list = &TExampleNotesDMForm::Notes});
        Menus->InitUI();
        layout->addWidget(Tabs, 2);
        DM->RefreshNotes();
        DM->ApplyRight();
        Tabs->ApplyRight();
        Menus->ApplyRight();
        DM->Notes.AfterScroll = [tabs = Tabs](KzDataSet &) { tabs->reloadCurrentTab(); };
    }

    TExampleNotesDMForm *DM;
    KzDetailTabs<TExampleNotesDMForm, ExampleTab> *Tabs = nullptr;
    KzDetailTabMenus<TExampleNotesDMForm, ExampleTab> *Menus = nullptr;
};

// ------------------------------------------------------ scripted-run verb

inline void kzAddExampleScriptSteps(KzScriptSteps &steps)
{
    // example-new: adds a note as the command does; prints the notes now held.
    steps.add({QStringLiteral("example-new"), 0, 0, QStringLiteral("example-new"), QStringLiteral("example"),
               [](KzScriptRun &run, const QStringList &, const QString &) {
                   auto *window = dynamic_cast<TExampleNotesForm *>(run.findWindow(QStringLiteral("ExampleNotesForm")));
                   if (!window)
                       return run.retryLater(QStringLiteral("no notes window"));
                   QString why;
                   run.messages().clear();
                   QAction *command = KzScriptActions::gridCommand(run, window->DM->ListGrid, QStringLiteral("NewNote"),
                                                                   window->DM, &why);
                   if (command)
                       command->trigger();
                   // A failure the command showed was only recorded: it is the step's.
                   if (why.isEmpty() && !run.messages().isEmpty())
                       why = run.messages().join(u' ');
                   run.finishStep(KzScriptActions::outcomeWith(QStringLiteral("example-new"), why,
                                                               QString::number(window->DM->Notes.RecordCount())));
               }});
}

// ----------------------------------------------------- registration call

inline void kzRegisterExampleModule()
{
    kzFormRegistry().registerForm(QStringLiteral("TExampleNotesForm"), KzFormKind::Window,
                                  [](QWidget *owner) { return new TExampleNotesForm(owner); });
    kzAddExampleScriptSteps(kzScriptSteps());
}
