#pragma once

#include <QDate>
#include <QString>

#include <functional>

class TDM_RootForm;

// What other modules need of the calendar module: its data module, which
// shares the activities of customers, projects and contacts. The calendar
// module installs the maker; until it does, a data module without data
// stands in under the same registry name.
namespace KzSchedulerServices {

// The registry name of the calendar's data module.
inline constexpr char DataModuleName[] = "SchedulerDMForm";

// Makes a new calendar data module (the registry owns it).
using MakeDataModuleFn = std::function<TDM_RootForm *()>;
void setMakeDataModule(MakeDataModuleFn fn);
// The installed maker; empty until the calendar module installs one.
const MakeDataModuleFn &makeDataModule();

} // namespace KzSchedulerServices

// ---- calendar entries that the contact and activity dialogs open
// The calendar module installs the event editor; each call opens it modally
// on a new, unsaved entry and returns when it closes (the user saves there or
// not). Each call returns false when no calendar is installed.
namespace KzSchedulerServices {

// Whose entry: the party's name goes into Cust_Name, Channel_Name or
// Provide_Name of the entry.
enum class PartyKind { Customer, Channel, Provide };

// An entry made from an activity: ID the caller's own record (a fresh GUID or
// a document's key; it never becomes the entry's key, which would clash),
// ATitle its caption, AMSG its message, APartyName the customer's, channel's
// or supplier's name, AContact_Name the contact and ALocation the place.
using AddEventFn =
    std::function<void(PartyKind kind, const QString &ID, const QString &ATitle, const QString &AMSG,
                       const QString &APartyName, const QString &AContact_Name, const QString &ALocation)>;
// A yearly birthday entry with a reminder on the month and day of Birthday.
using AddBirthdayEventFn =
    std::function<void(PartyKind kind, const QString &ID, const QString &ATitle, const QString &AMSG,
                       const QString &APartyName, const QString &AContact_Name, const QDate &Birthday)>;
void setAddEvent(AddEventFn fn);
void setAddBirthdayEvent(AddBirthdayEventFn fn);

bool AddEvent(PartyKind kind, const QString &ID, const QString &ATitle, const QString &AMSG, const QString &APartyName,
              const QString &AContact_Name, const QString &ALocation);
bool AddBirthdayEvent(PartyKind kind, const QString &ID, const QString &ATitle, const QString &AMSG,
                      const QString &APartyName, const QString &AContact_Name, const QDate &Birthday);

// An entry without a party (bulletins): ATitle and AMSG, starting now for
// half an hour, with a reminder.
using AddMessageEventFn = std::function<void(const QString &ATitle, const QString &AMSG)>;
void setAddMessageEvent(AddMessageEventFn fn);
bool AddEvent(const QString &ATitle, const QString &AMSG);

// An entry whose party is found by name: a customer's name makes a customer
// entry, else a channel's a channel entry, else (the empty name included) a
// supplier entry.
using AddNamedEventFn =
    std::function<void(const QString &ID, const QString &ATitle, const QString &AMSG, const QString &APartyName,
                       const QString &AContact_Name, const QString &ALocation)>;
void setAddNamedEvent(AddNamedEventFn fn);
bool AddEvent(const QString &ID, const QString &ATitle, const QString &AMSG, const QString &APartyName,
              const QString &AContact_Name, const QString &ALocation);

} // namespace KzSchedulerServices
