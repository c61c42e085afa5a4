#pragma once

#include <memory>

#include "AdminFixture.h"
#include "client/admin/RightDM.h"

// The rights data module, read after the suite's own rows and a group
// "普通" made like the system group.
class RightDMClientTest : public AdminClientTest
{
protected:
    // The departments and users the suite works with.
    virtual void addPeople() = 0;

    void prepareSuite() override
    {
        addPeople();
        kzInsertGroupLikeSystem(base(), kNormal, QStringLiteral("普通"));
        dm = std::make_unique<TRightDMForm>();
        dm->InitData();
    }
    void TearDown() override
    {
        dm.reset();
        AdminClientTest::TearDown();
    }
    qint64 count(const QString &sql, const QVariantList &binds = {}) { return base().count(sql, binds); }

    std::unique_ptr<TRightDMForm> dm;
};
