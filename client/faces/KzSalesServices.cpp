/*
 * Keeps one process-wide maker of the payment-account data module: the setter replaces it, and the
 * getter returns a reference to that same object.
 */
#include "client/faces/KzSalesServices.h"

// ---- the payment-account data module's maker

namespace {

KzPriorGatheringServices::MakeDataModuleFn &priorGatheringMaker()
{
    static KzPriorGatheringServices::MakeDataModuleFn fn;
    return fn;
}

} // namespace

void KzPriorGatheringServices::setMakeDataModule(MakeDataModuleFn fn)
{
    priorGatheringMaker() = std::move(fn);
}

const KzPriorGatheringServices::MakeDataModuleFn &KzPriorGatheringServices::makeDataModule()
{
    return priorGatheringMaker();
}
