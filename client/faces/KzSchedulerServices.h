#pragma once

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

// The calendar's event editor on a new entry with the key ID (AddEvent of
// the calendar's data module): title, message, the customer's name, the
// contact's name and the location. Without an installed editor the call
// does nothing.
using AddEventFn =
    std::function<void(const QString &ID, const QString &ATitle, const QString &AMSG, const QString &ACust_Name,
                       const QString &AContact_Name, const QString &ALocation)>;
void setAddEvent(AddEventFn fn);
void AddEvent(const QString &ID, const QString &ATitle, const QString &AMSG, const QString &ACust_Name,
              const QString &AContact_Name, const QString &ALocation);

} // namespace KzSchedulerServices
