/*
 * Holds five process-wide callbacks, each in a function-local static that starts empty. A setter
 * moves the new callback over the old one, so passing an empty one uninstalls it. The data
 * module's maker is handed out for the caller to test and run, while the AddEvent overloads and
 * AddBirthdayEvent look up their own callback, pass the arguments on unchanged and report whether
 * there was one to call.
 */
#include "client/faces/KzSchedulerServices.h"

namespace {

KzSchedulerServices::MakeDataModuleFn &makeFn()
{
    // Built on the first call, so a setter that runs during another file's static initialization
    // still finds a constructed object.
    static KzSchedulerServices::MakeDataModuleFn fn;
    return fn;
}

} // namespace

void KzSchedulerServices::setMakeDataModule(MakeDataModuleFn fn)
{
    makeFn() = std::move(fn);
}

// The reference is to the static itself: a caller that keeps it sees whatever maker a later
// setMakeDataModule puts there.
const KzSchedulerServices::MakeDataModuleFn &KzSchedulerServices::makeDataModule()
{
    return makeFn();
}

// ---- calendar entries that the contact and activity dialogs open

namespace {

KzSchedulerServices::AddEventFn &addEventFn()
{
    static KzSchedulerServices::AddEventFn fn;
    return fn;
}

KzSchedulerServices::AddBirthdayEventFn &addBirthdayEventFn()
{
    static KzSchedulerServices::AddBirthdayEventFn fn;
    return fn;
}

} // namespace

void KzSchedulerServices::setAddEvent(AddEventFn fn)
{
    addEventFn() = std::move(fn);
}

void KzSchedulerServices::setAddBirthdayEvent(AddBirthdayEventFn fn)
{
    addBirthdayEventFn() = std::move(fn);
}

bool KzSchedulerServices::AddEvent(PartyKind kind, const QString &ID, const QString &ATitle, const QString &AMSG,
                                   const QString &APartyName, const QString &AContact_Name, const QString &ALocation)
{
    const AddEventFn &fn = addEventFn();
    // Calling an empty std::function throws std::bad_function_call, so this test has to come
    // before the call.
    if (!fn)
        return false;
    fn(kind, ID, ATitle, AMSG, APartyName, AContact_Name, ALocation);
    // The callback returns nothing, so true says only that it ran, not that the user saved an
    // entry.
    return true;
}

bool KzSchedulerServices::AddBirthdayEvent(PartyKind kind, const QString &ID, const QString &ATitle,
                                           const QString &AMSG, const QString &APartyName, const QString &AContact_Name,
                                           const QDate &Birthday)
{
    const AddBirthdayEventFn &fn = addBirthdayEventFn();
    if (!fn)
        return false;
    fn(kind, ID, ATitle, AMSG, APartyName, AContact_Name, Birthday);
    return true;
}

namespace {

KzSchedulerServices::AddMessageEventFn &addMessageEventFn()
{
    static KzSchedulerServices::AddMessageEventFn fn;
    return fn;
}

KzSchedulerServices::AddNamedEventFn &addNamedEventFn()
{
    static KzSchedulerServices::AddNamedEventFn fn;
    return fn;
}

} // namespace

void KzSchedulerServices::setAddMessageEvent(AddMessageEventFn fn)
{
    addMessageEventFn() = std::move(fn);
}

void KzSchedulerServices::setAddNamedEvent(AddNamedEventFn fn)
{
    addNamedEventFn() = std::move(fn);
}

// The argument count picks the overload: two strings come here, six go to the entry whose party is
// found by name.
bool KzSchedulerServices::AddEvent(const QString &ATitle, const QString &AMSG)
{
    const AddMessageEventFn &fn = addMessageEventFn();
    if (!fn)
        return false;
    fn(ATitle, AMSG);
    return true;
}

bool KzSchedulerServices::AddEvent(const QString &ID, const QString &ATitle, const QString &AMSG,
                                   const QString &APartyName, const QString &AContact_Name, const QString &ALocation)
{
    const AddNamedEventFn &fn = addNamedEventFn();
    if (!fn)
        return false;
    fn(ID, ATitle, AMSG, APartyName, AContact_Name, ALocation);
    return true;
}
