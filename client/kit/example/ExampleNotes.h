#pragma once

#include <QWidget>

#include "ExampleNotesDM.h"
#include "client/kit/KzDetailTabMenus.h"
#include "client/kit/KzDetailTabPages.h"

// The notes window: the list over its data module and the detail tabs, all
// made from the data module's rows.
class TExampleNotesForm : public QWidget
{
public:
    explicit TExampleNotesForm(QWidget *owner = nullptr);

    TExampleNotesDMForm *DM;
    KzDetailTabs<TExampleNotesDMForm, ExampleTab> *Tabs = nullptr;
    KzDetailTabMenus<TExampleNotesDMForm, ExampleTab> *Menus = nullptr;
};
