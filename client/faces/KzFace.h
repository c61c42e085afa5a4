#pragma once

#include <type_traits>

// How a module's services are reached from the others: the module installs
// its implementation when it lands; until then (and after it takes it back)
// the process's stand-in answers, so callers never check for a module.
//
//   using KzSalesFace = KzFace<IKzSalesServices, KzSalesServicesStandIn>;
//   KzSalesFace::get().ShowExpenseEditor(...);   // the module, or the stand-in
//   KzSalesFace::install(&services);             // the module, at registration
//   KzSalesFace::install(nullptr);               // the stand-in again
//   KzSalesFace::standIn().calls;                // what the stand-in was asked
template <class Interface, class StandIn>
class KzFace
{
    static_assert(std::is_base_of_v<Interface, StandIn>, "the stand-in implements the face");

public:
    // The installed implementation, or the stand-in.
    static Interface &get() { return s_installed ? *s_installed : standIn(); }
    // The process's stand-in (its recorded calls, its presenter).
    static StandIn &standIn()
    {
        static StandIn answer;
        return answer;
    }
    // Installs an implementation (null: the stand-in again). Not owned.
    static void install(Interface *implementation) { s_installed = implementation; }
    // Whether a module installed its own.
    static bool installed() { return s_installed != nullptr; }

private:
    static inline Interface *s_installed = nullptr;
};
