#pragma once

#include "ScriptedClientRun.h"

// A scripted run of the built KzClient on each place: the embedded database
// and an application server over TCP (skipped without a PostgreSQL test
// cluster). A suite that prepares more calls SetUp first and stops when the
// place was skipped.
class OfficeProgramTest : public ::testing::TestWithParam<ProgramPlace>
{
protected:
    void SetUp() override
    {
        if (!folder.open(GetParam()))
            GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
    }
    ProgramPlaceFolder folder;
    ScriptedClientRun client;
};

// The places every office program suite runs on.
inline const auto kOfficeProgramPlaces = ::testing::Values(ProgramPlace::EmbeddedDefault, ProgramPlace::ServerOverTcp);
