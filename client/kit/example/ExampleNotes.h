#pragma once

#include "ExampleNotesDM.h"
#include "client/kit/KzDetailTabMenus.h"
#include "client/kit/KzDetailTabPages.h"
#include "client/widgets/TMDIForm.h"

// The notes window: the list over its data module and the detail tabs, all
// made from the data module's rows. A module window: registered under its
// class name, it opens in the main window's document area with its tab.
class TExampleNotesForm : public TMDIForm
{
    Q_OBJECT

public:
    explicit TExampleNotesForm(QWidget *AOwner = nullptr);

    // Captions, the notes and the rights, once the window is made.
    void InitUI() override;
    void ApplyRight() override;
    void FormCreate(QObject *Sender) override;
    // Opens the edit dialog on the current note (the data module's command
    // EditNote, which the window joins).
    void EditNote();

    TExampleNotesDMForm *DM = nullptr;
    KzDetailTabs<TExampleNotesDMForm, ExampleTab> *Tabs = nullptr;
    KzDetailTabMenus<TExampleNotesDMForm, ExampleTab> *Menus = nullptr;
};
