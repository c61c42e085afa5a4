#pragma once

#include "ScriptedClientRun.h"

// A whole-program run of the administration on each place the client finds
// its data: the data folder of the place and the scripted client.
class PlaceProgramRun : public ::testing::TestWithParam<ProgramPlace>
{
protected:
    void SetUp() override
    {
        if (!place.open(GetParam()))
            GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
    }
    TestMainDb &db() { return place.db(); }

    ProgramPlaceFolder place;
    ScriptedClientRun client;
};
