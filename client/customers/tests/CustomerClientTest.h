#pragma once

#include <QDateTime>

#include "ModuleClientTest.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"

// The customer module's tests run in a client logged in as the built-in
// system user (system group, department "管理部" left to each test) on the road
// the test is instantiated for, with the server clock fixed.
class CustomerClientTest : public KzModuleClientTest
{
protected:
    // Sunday 31 March 2024, 10:00: its week runs from Monday the 25th.
    static QDateTime defaultNow() { return QDateTime(QDate(2024, 3, 31), QTime(10, 0)); }

    // An invalid `now` leaves the server clock real.
    bool logInAsSystemUser(const QDateTime &now = defaultNow()) { return KzModuleClientTest::logInAsSystemUser(now); }
};
