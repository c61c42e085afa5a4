#pragma once

class KzDataSet;
class KzModuleDialogs;

// The edit dialogs the partner data modules ask the kit's dialogs for
// (kzModuleDialogs().ask), each on the current row of the list it is handed.
struct KzChannelEditing
{
    KzDataSet &rows;
};
struct KzChannelCampaignEditing
{
    KzDataSet &rows;
};
struct KzProvideEditing
{
    KzDataSet &rows;
};

// How the kit's dialogs answer them: the module's registration and its
// tests' fixture call it.
void kzAddPartnersDialogs(KzModuleDialogs &dialogs);
