#include "client/partners/PartnersModule.h"

#include "client/partners/BatchUpdateFieldValue.h"
#include "client/widgets/TRootForm.h"

#include "client/faces/KzFormRegistry.h"
#include "client/faces/KzGroupTreeHost.h"
#include "client/kit/KzScriptSteps.h"
#include "client/partners/PartnersScriptSteps.h"
#include "client/partners/PartnersServices.h"
#include "client/partners/ProvideManager.h"

namespace {

// The groups editor's view of the supplier tree's three rows.
class ProvideGroupTreeHost : public IKzGroupTreeHost
{
public:
    KzDataSet &GroupDataSet() override { return dm()->ProvideGroupDataSet; }
    QString GroupFieldName() const override { return dm()->Names().GroupInfoField; }
    QStringList MyGroupList() const override { return dm()->MyGroupList(); }
    QStringList MyQueryList() const override { return dm()->MyQueryList(); }
    QStringList SystemQueryList() const override { return dm()->SystemQueryList(); }
    QString MyGroupName() const override { return dm()->Names().MyGroupValue; }
    QString MyQueryName() const override { return dm()->Names().MyQueryValue; }
    QString SystemQueryName() const override { return dm()->Names().SystemQueryValue; }
    void RebuildTree() override
    {
        if (TProvideManagerForm *window = TProvideManagerForm::Current())
            window->CreateTree();
    }

private:
    static TProvideManagerDMForm *dm() { return TProvideManagerDMForm::Instance(); }
};

} // namespace

void kzRegisterPartnersModule()
{
    kzFormRegistry().window<TProvideManagerForm>();
    kzFormRegistry().dialog<TBatchUpdateFieldValueForm>();
    KzPartnersServices::setBatchUpdateDialog(kzShowBatchUpdate);
    KzGroupTreeHosts::setMaker(GTProvide, [] { return std::make_unique<ProvideGroupTreeHost>(); });
    static KzPartnersModuleServices services;
    KzPartnersFace::install(&services);
    kzAddPartnersScriptSteps(kzScriptSteps());
}
