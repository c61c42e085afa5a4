#pragma once

class KzScriptSteps;

// The market campaign window's verbs: campaign-add, campaign-delete,
// campaign-activity-add.
void kzAddCampaignScriptSteps(KzScriptSteps &steps);
