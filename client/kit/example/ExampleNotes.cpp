#include "ExampleNotes.h"

#include <QVBoxLayout>

#include "client/core/KzUiText.h"

TExampleNotesForm::TExampleNotesForm(QWidget *owner) : QWidget(owner), DM(new TExampleNotesDMForm(this))
{
    setObjectName(QStringLiteral("ExampleNotesForm"));
    setWindowTitle(kzUiText(QStringLiteral("ExampleNotes_Caption")));
    auto *layout = new QVBoxLayout(this);
    DM->ListGrid = new TKzGrid(this);
    DM->ListGrid->setObjectName(QStringLiteral("ListGrid"));
    for (const KzColumnRow &columnRow : TExampleNotesDMForm::listColumns())
        kzAddColumnFromRow(DM->ListGrid, columnRow);
    kzSetColumnCaptions(DM->ListGrid, TExampleNotesDMForm::listColumns());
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
