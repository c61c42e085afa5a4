/*
 * Shows the notes above their detail tabs and reloads the open tab whenever the list moves to
 * another note. The constructor builds and connects the controls; FormCreate then sets the texts,
 * loads the notes and applies the rights. Changes to data go through the data module, which also
 * holds the pointer to the list grid.
 */
#include "ExampleNotes.h"

#include "client/core/KzDataModule.h"
#include "client/core/KzUiText.h"
#include "client/kit/example/ExampleNoteEdit.h"
#include "client/widgets/KzLayouting.h"
#include "common/dataset/KzDataSetRoutines.h"

TExampleNotesForm::TExampleNotesForm(QWidget *AOwner) : TMDIForm(AOwner), DM(kzDataModule<TExampleNotesDMForm>())
{
    setObjectName(QStringLiteral("ExampleNotesForm"));
    // The data module's field group rows reach the grid through this member, so it must be set
    // before ApplyRight runs.
    DM->ListGrid = new TKzGrid(this);
    DM->ListGrid->setObjectName(QStringLiteral("ListGrid"));
    for (const KzColumnRow &columnRow : TExampleNotesDMForm::listColumns())
        kzAddColumnFromRow(DM->ListGrid, columnRow);
    DM->ListGrid->setDataSource(DM->ListSource);
    Tabs = new KzDetailTabs<TExampleNotesDMForm, ExampleTab>(*DM, TExampleNotesDMForm::tabRows(), this,
                                                             [dm = DM] { return dm->currentNoteId(); });
    Tabs->setObjectName(QStringLiteral("DetailTabs"));
    Menus = new KzDetailTabMenus<TExampleNotesDMForm, ExampleTab>(
        this, *Tabs, TExampleNotesDMForm::menuRows(),
        {.module = [dm = DM] { return dm; }, .list = &TExampleNotesDMForm::Notes});
    using namespace KzLayouting;
    Column{stretch(DM->ListGrid, 3), stretch(Tabs, 2)}.attachTo(this);
    // Replaces any handler already set on Notes.
    DM->Notes.AfterScroll = [tabs = Tabs](KzDataSet &) { tabs->reloadCurrentTab(); };
    DM->Commands().join(QStringLiteral("EditNote"), this, [this] { EditNote(); });
    // Must follow the join: the data module's row for EditNote carries no operation of its own.
    DM->Commands().requireOperations();
}

void TExampleNotesForm::EditNote()
{
    if (DM->Notes.IsEmpty())
        return;
    // The dialog lives on the stack, so its title is handed over before it goes out of scope.
    TExampleNoteEditForm dialog(this);
    dialog.Edit_Title->setText(kzFieldText(DM->Notes, QStringLiteral("Note_Title")));
    if (dialog.exec() == QDialog::Accepted)
        DM->RetitleNote(dialog.title());
}

void TExampleNotesForm::InitUI()
{
    TMDIForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("ExampleNotes_Caption")));
    kzSetColumnCaptions(DM->ListGrid, TExampleNotesDMForm::listColumns());
    Tabs->InitUI();
    Menus->InitUI();
}

void TExampleNotesForm::ApplyRight()
{
    TMDIForm::ApplyRight();
    DM->ApplyRight();
    Tabs->ApplyRight();
    Menus->ApplyRight();
}

void TExampleNotesForm::FormCreate(QObject *Sender)
{
    // The base runs none of the hooks: the window calls its own, after it.
    TMDIForm::FormCreate(Sender);
    InitUI();
    DM->InitData();
    ApplyRight();
}
