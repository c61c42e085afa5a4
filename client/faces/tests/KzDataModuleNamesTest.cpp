// The data modules one module reaches in another by name: a name looked up
// that no module makes is reported with the module looking it up, so that
// the start fails naming it.
#include <gtest/gtest.h>

#include "client/faces/KzFormRegistry.h"

namespace {

struct LookUpCase
{
    const char *title;
    QStringList made;
    QList<QPair<QString, QString>> lookedUp;
    QStringList unknown;
};

class DataModuleNames : public ::testing::TestWithParam<LookUpCase>
{
};

TEST_P(DataModuleNames, ANameNoModuleMakesIsReportedWithItsModule)
{
    const LookUpCase &c = GetParam();
    KzFormRegistry registry;
    // Looked up first, made afterwards: the check runs once every module
    // registered, whatever their order.
    for (const auto &[name, module] : c.lookedUp)
        registry.looksUpDataModule(name, module);
    for (const QString &name : c.made)
        registry.dataModule(name);
    EXPECT_EQ(registry.unknownDataModules(), c.unknown);
    registry.clear();
    EXPECT_TRUE(registry.unknownDataModules().isEmpty());
}

const QString kContract = QStringLiteral("ContractManagerDMForm");

INSTANTIATE_TEST_SUITE_P(
    Cases, DataModuleNames,
    ::testing::Values(LookUpCase{"made", {kContract}, {{kContract, QStringLiteral("orders")}}, {}},
                      // A typo is not the module: the name is compared exactly.
                      LookUpCase{"misspelt",
                                 {kContract},
                                 {{QStringLiteral("ContractManagerDmForm"), QStringLiteral("orders")}},
                                 {QStringLiteral("ContractManagerDmForm (orders)")}},
                      // Each module looking up a missing name is named once.
                      LookUpCase{"missing",
                                 {},
                                 {{kContract, QStringLiteral("orders")},
                                  {kContract, QStringLiteral("customers")},
                                  {kContract, QStringLiteral("orders")}},
                                 {QStringLiteral("ContractManagerDMForm (orders)"),
                                  QStringLiteral("ContractManagerDMForm (customers)")}},
                      LookUpCase{"nothingLookedUp", {kContract}, {}, {}}),
    [](const ::testing::TestParamInfo<LookUpCase> &info) { return std::string(info.param.title); });

} // namespace
