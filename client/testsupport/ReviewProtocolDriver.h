#pragma once

// The part of a review-protocol driver that every module fixture answers
// alike: a kind's driver derives from KzFixtureReviewDriver<ItsFixture> and
// adds only its documents, its lists and its review calls.

#include <QString>
#include <QStringList>

#include <functional>

#include "ModuleClientTest.h"
#include "ReviewProtocol.h"
#include "TestRows.h"

template <class Fixture>
class KzFixtureReviewDriver : public Fixture, public KzReviewDocumentDriver
{
public:
    void TestBody() override {}

    bool start(TestRoad road) override
    {
        m_road = road;
        this->SetUp();
        return this->client != nullptr;
    }
    void stop() override { this->TearDown(); }

    QStringList state() override { return Fixture::state(); }
    TestMainDb &database() override { return this->db(); }
    QString errorOf(const std::function<void()> &action) override { return KzModuleClientTest::errorOf(action); }
    void failOn(const QString &table, const QString &operation) override
    {
        KzModuleClientTest::failOn(table, operation);
    }
    void dropFailure(const QString &table, const QString &operation) override
    {
        KzModuleClientTest::dropFailure(table, operation);
    }
    QString userName() override { return this->client->User_Name(); }

protected:
    TestRoad testRoad() const override { return m_road; }

    // Logs the client in under `group` (its review class holding `bits`)
    // with the standard user A's parties in its data scope.
    void loginLimited(const QString &group, const QString &rightClass, int bits)
    {
        const TestMainDb &db = this->db();
        kzLoginLimitedGroup(db, *this->client, group, {{rightClass, bits}});
        if (db.count(QStringLiteral("select count(*) from Right_QueryRight where Right_Module_ID=%1").arg(db.p(1)),
                     {group})
            == 0)
            kzInsertRow(db, QStringLiteral("Right_QueryRight"),
                        {{QStringLiteral("Right_QueryRight_ID"), QStringLiteral("Q-RP")},
                         {QStringLiteral("User_ID"), KzStandardCustomers::userA},
                         {QStringLiteral("Right_Module_ID"), group}});
    }

private:
    TestRoad m_road = TestRoad::LocalSqlite;
};
