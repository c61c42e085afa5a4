#pragma once

#include "PlaceProgramRun.h"

// The places every office program suite runs on.
inline const auto kOfficeProgramPlaces = ::testing::Values(ProgramPlace::EmbeddedDefault, ProgramPlace::ServerOverTcp);
