#pragma once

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
