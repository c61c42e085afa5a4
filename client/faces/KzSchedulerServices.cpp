#include "client/faces/KzSchedulerServices.h"

namespace {

KzSchedulerServices::MakeDataModuleFn &makeFn()
{
    static KzSchedulerServices::MakeDataModuleFn fn;
    return fn;
}

} // namespace

void KzSchedulerServices::setMakeDataModule(MakeDataModuleFn fn)
{
    makeFn() = std::move(fn);
}

const KzSchedulerServices::MakeDataModuleFn &KzSchedulerServices::makeDataModule()
{
    return makeFn();
}
