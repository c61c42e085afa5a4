#pragma once

#include <gtest/gtest.h>

#include <QPair>
#include <QString>
#include <QVariant>

#include "ScriptedClientRun.h"
#include "TestRows.h"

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
    // A row put straight into the place's database, its columns spelt as
    // v("Column", value).
    void insert(const char *table, const KzTestRow &row) { kzInsertRow(db(), QString::fromLatin1(table), row); }
    static QPair<QString, QVariant> v(const char *column, const QVariant &value)
    {
        return {QString::fromLatin1(column), value};
    }

    ProgramPlaceFolder place;
    ScriptedClientRun client;
};
