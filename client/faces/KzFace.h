#pragma once

#include <stdexcept>
#include <type_traits>

// How a module's services are reached from the others: the module installs
// its implementation when it lands; until then (and after it takes it back)
// the process's stand-in answers, so callers never check for a module.
//
//   using KzPartnersFace = KzFace<IKzPartnersServices, KzPartnersServicesStandIn>;
//   KzPartnersFace::get().ShowProvideByProvide_Name(...); // the module, or the stand-in
//   KzPartnersFace::install(&services);                   // the module, at registration
//   KzPartnersFace::install(nullptr);                     // the stand-in again
//   KzPartnersFace::standIn().calls;                      // what the stand-in was asked
//
// Once a module implements the whole face, its stand-in goes (the face names
// no stand-in): the program always registers the module, and a call before
// that is a fault of the caller, not a case to answer. Tests of callers
// install the real module or a recorder of their own.
struct KzNoStandIn
{
};

template <class Interface, class StandIn = KzNoStandIn>
class KzFace
{
    static constexpr bool hasStandIn = !std::is_same_v<StandIn, KzNoStandIn>;
    static_assert(!hasStandIn || std::is_base_of_v<Interface, StandIn>, "the stand-in implements the face");

public:
    // The installed implementation, or the stand-in.
    static Interface &get()
    {
        if (s_installed)
            return *s_installed;
        if constexpr (hasStandIn)
            return standIn();
        else
            throw std::logic_error("a module's services were called before the module installed them");
    }
    // The process's stand-in (its recorded calls, its presenter).
    static StandIn &standIn() requires(hasStandIn)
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
