/*
 * Connects the supplier and channel windows, their dialogs, rights, services and script verbs to
 * the program's shared registries. One template adapts either party's data module and window to
 * the groups editor's interface, so both trees are served by the same code.
 */
#include "client/partners/PartnersModule.h"

#include "client/partners/BatchUpdateFieldValue.h"
#include "client/partners/PartnerRights.h"
#include "client/widgets/TRootForm.h"

#include "client/faces/KzFormRegistry.h"
#include "client/faces/KzGroupTreeHost.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/kit/KzScriptSteps.h"
#include "client/partners/ChannelManager.h"
#include "client/partners/PartnersDialogs.h"
#include "client/partners/PartnersScriptSteps.h"
#include "client/partners/PartnersServices.h"
#include "client/partners/ProvideManager.h"

namespace {

// The groups editor's view of a party tree's three rows.
template <typename DM, typename Window>
class PartyGroupTreeHost : public IKzGroupTreeHost
{
public:
    KzDataSet &GroupDataSet() override { return dm()->GroupDataSet; }
    QString GroupFieldName() const override { return dm()->Names().GroupInfoField; }
    QStringList MyGroupList() const override { return dm()->MyGroupList(); }
    QStringList MyQueryList() const override { return dm()->MyQueryList(); }
    QStringList SystemQueryList() const override { return dm()->SystemQueryList(); }
    QString MyGroupName() const override { return dm()->Names().MyGroupValue; }
    QString MyQueryName() const override { return dm()->Names().MyQueryValue; }
    QString SystemQueryName() const override { return dm()->Names().SystemQueryValue; }
    void RebuildTree() override
    {
        // With no window open there is no tree to rebuild, and the call does nothing.
        if (Window *window = Window::Current())
            window->CreateTree();
    }

private:
    // Asked for again on every call, so the host keeps no pointer that could outlive the data
    // module.
    static DM *dm() { return DM::Instance(); }
};

} // namespace

void kzRegisterPartnersModule()
{
    kzFormRegistry().window<TProvideManagerForm>();
    kzFormRegistry().dataModule(QStringLiteral("ProvideManagerDMForm"));
    kzFormRegistry().window<TChannelManagerForm>();
    kzFormRegistry().dialog<TBatchUpdateFieldValueForm>();
    kzAddPartnersDialogs(kzModuleDialogs());
    KzPartnersServices::setBatchUpdateDialog(kzShowBatchUpdate);
    // The maker builds a new host on each call and hands its ownership to the caller. The host has
    // no fields, so nothing is lost when it is dropped.
    KzGroupTreeHosts::setMaker(
        GTProvide, [] { return std::make_unique<PartyGroupTreeHost<TProvideManagerDMForm, TProvideManagerForm>>(); });
    KzGroupTreeHosts::setMaker(
        GTChannel, [] { return std::make_unique<PartyGroupTreeHost<TChannelManagerDMForm, TChannelManagerForm>>(); });
    // Static because install is given its address: the object must live on after this function
    // returns.
    static KzPartnersModuleServices services;
    KzPartnersFace::install(&services);
    kzAddPartnerRights(kzRightRows());
    kzAddPartnersScriptSteps(kzScriptSteps());
}
