/*
 * Ties three request types to the functions that show the editors, so a data module can ask for an
 * editor without including it. Each request passes on its rows by reference.
 */
#include "client/partners/PartnersDialogs.h"

#include "client/kit/KzModuleDialogs.h"
#include "client/partners/ChannelEdit.h"
#include "client/partners/ProvideEdit.h"

void kzAddPartnersDialogs(KzModuleDialogs &dialogs)
{
    dialogs.answer<KzChannelEditing>([](KzChannelEditing &editing) { kzShowChannelEditor(editing.rows); })
        .answer<KzChannelCampaignEditing>(
            [](KzChannelCampaignEditing &editing) { kzShowMarketActiveEditor(editing.rows); })
        .answer<KzProvideEditing>([](KzProvideEditing &editing) { kzShowProvideEditor(editing.rows); });
}
