#include "client/faces/KzSchedulerServices.h"

namespace {

KzSchedulerServices::MakeDataModuleFn &makeFn()
{
    static KzSchedulerServices::MakeDataModuleFn fn;
    return fn;
}

KzSchedulerServices::AddEventFn &addEventFn()
{
    static KzSchedulerServices::AddEventFn fn;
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

void KzSchedulerServices::setAddEvent(AddEventFn fn)
{
    addEventFn() = std::move(fn);
}

void KzSchedulerServices::AddEvent(const QString &ID, const QString &ATitle, const QString &AMSG,
                                   const QString &ACust_Name, const QString &AContact_Name, const QString &ALocation)
{
    if (addEventFn())
        addEventFn()(ID, ATitle, AMSG, ACust_Name, AContact_Name, ALocation);
}
