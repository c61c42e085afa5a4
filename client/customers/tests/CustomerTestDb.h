#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "client/customers/CustomerLists.h"
#include "common/engine/TKzDBType.h"
#include "common/engine/TKzRemoteObject.h"

// A fresh main database of one kind with an engine connected to it, as the
// client's local modes run it. PostgreSQL databases are dropped at the end.
class CustomerTestDb
{
public:
    explicit CustomerTestDb(TKzDBType type);
    ~CustomerTestDb();

    TKzRemoteObject &engine() { return *m_engine; }
    // Statements run one by one (fixtures).
    void exec(const QStringList &statements);

    // Runs a request as the data access would and returns the Cust_IDs of
    // the rows in ascending order (a customer listed twice appears twice).
    QStringList custIds(const KzCustomerListRequest &request);
    KzDataPacket run(const KzCustomerListRequest &request);

private:
    TKzDBType m_type;
    QString m_pgName;
    QTemporaryDir m_dir;
    std::unique_ptr<TKzRemoteObject> m_engine;
};

// Suites over both database kinds; PostgreSQL skips without the test cluster.
class CustomerDbKindTest : public ::testing::TestWithParam<TKzDBType>
{
protected:
    void SetUp() override;
};

std::string customerDbKindName(const ::testing::TestParamInfo<TKzDBType> &info);

#define KZ_CUSTOMER_DB_KINDS(Suite)                                                                                    \
    INSTANTIATE_TEST_SUITE_P(Kinds, Suite, ::testing::Values(TKzDBType::ADO, TKzDBType::Jet), customerDbKindName)
