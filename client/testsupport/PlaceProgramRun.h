#pragma once

#include <gtest/gtest.h>

#include "ScriptedClientRun.h"

// A whole-program run on each place the client finds its data (the embedded
// file, or a server over TCP): the data folder of the place and the scripted
// client. Without a PostgreSQL test cluster the server's place is skipped;
// a test puts its rows in `seed`, which runs only once the place is open.
class PlaceProgramRun : public ::testing::TestWithParam<ProgramPlace>
{
protected:
    void SetUp() override
    {
        if (!place.open(GetParam()))
            GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
        seed();
    }
    virtual void seed() {}
    TestMainDb &db() { return place.db(); }

    ProgramPlaceFolder place;
    ScriptedClientRun client;
};
