#pragma once

// The notes data module: its datasets, the rows its window is made from
// (list columns, detail tabs, the steps tab's menu, the field group) and the
// module's own operations (loading, adding, deleting a note).

#include <QAction>
#include <QList>
#include <QPointer>
#include <QVariant>

#include "client/core/DM_Root.h"
#include "client/core/KzDataSource.h"
#include "client/kit/KzColumnRows.h"
#include "client/kit/KzDetailTabMenus.h"
#include "client/kit/KzDetailTabPages.h"
#include "client/kit/KzModuleCommands.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSet.h"

enum class ExampleTab { Todo, Done, Steps };

// One instance per login, made on first use (kzDataModule).
class TExampleNotesDMForm : public TDM_RootForm
{
    Q_OBJECT

public:
    static constexpr const char *RegistryName = "ExampleNotesDMForm";

    explicit TExampleNotesDMForm(QObject *owner = nullptr);

    QAction *Action(const QString &name) const { return m_commands.find(name); }
    KzModuleCommands &Commands() { return m_commands; }

    // The list's columns, the tabs and the steps tab's menu: one row each.
    using TabRow = KzDetailTabRow<TExampleNotesDMForm, ExampleTab>;
    static const QList<KzColumnRow> &listColumns();
    static const QList<TabRow> &tabRows();
    static const QList<KzTabMenuRow<TExampleNotesDMForm>> &menuRows();
    // The steps' row check: a step says what to do.
    static void CheckStep(TExampleNotesDMForm &, KzDataSet &steps);

    // ---- the module's own operations
    // The notes when the window opens: RefreshNotes.
    void InitData() override;
    void RefreshNotes();
    void NewNote();
    void DeleteNote();
    // The current note under the title its edit dialog accepted.
    void RetitleNote(const QString &title);
    void ApplyRight();

    // The key of the note whose steps show.
    QVariant currentNoteId() const;

    KzDataSet Notes, TodoNotes, DoneNotes, Steps;
    KzDataSource *ListSource = new KzDataSource(&Notes, this);
    KzDataSource *TodoSource = new KzDataSource(&TodoNotes, this);
    KzDataSource *DoneSource = new KzDataSource(&DoneNotes, this);
    KzDataSource *StepSource = new KzDataSource(&Steps, this);
    QPointer<TKzGrid> ListGrid;

private:
    // The command table (ExampleCommands.cpp).
    void createCommands();
    void save();

    KzModuleCommands m_commands;
};
