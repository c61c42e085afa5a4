#include <gtest/gtest.h>

#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzFace.h"
#include "common/dataset/KzDataSet.h"
#include "common/packet/DataPacket.h"

namespace {

class IGreeter
{
public:
    virtual ~IGreeter() = default;
    virtual QString greet() = 0;
};

class GreeterStandIn : public IGreeter
{
public:
    QString greet() override
    {
        ++calls;
        return QStringLiteral("stand-in");
    }
    // Counts the greetings this object answered, so a test can tell that a call did not reach it.
    int calls = 0;
};

class Greeter : public IGreeter
{
public:
    QString greet() override { return QStringLiteral("module"); }
};

using GreeterFace = KzFace<IGreeter, GreeterStandIn>;

TEST(Faces, TheStandInAnswersUntilAModuleInstallsItsOwnAndAgainAfter)
{
    EXPECT_FALSE(GreeterFace::installed());
    EXPECT_EQ(GreeterFace::get().greet(), QStringLiteral("stand-in"));
    EXPECT_EQ(GreeterFace::standIn().calls, 1);

    Greeter module;
    GreeterFace::install(&module);
    EXPECT_TRUE(GreeterFace::installed());
    EXPECT_EQ(GreeterFace::get().greet(), QStringLiteral("module"));
    EXPECT_EQ(GreeterFace::standIn().calls, 1);

    // The face was given the address of a local, so it must let go of it before the test returns
    // and the local is destroyed.
    GreeterFace::install(nullptr);
    EXPECT_FALSE(GreeterFace::installed());
    EXPECT_EQ(GreeterFace::get().greet(), QStringLiteral("stand-in"));
    EXPECT_EQ(GreeterFace::standIn().calls, 2);
}

KzDataPacket contactRows()
{
    KzDataPacket p;
    p.fields = {{QStringLiteral("Contact_ID"), KzFieldType::String, 36, true, false},
                {QStringLiteral("Contact_Name"), KzFieldType::String, 50, false, false}};
    p.rows = {{QStringLiteral("K1"), QStringLiteral("王五")}};
    return p;
}

// Until the customer module registers, an editor opened on an appended or
// edited row leaves it as a closed editor would: nothing half-made stays.
TEST(Faces, TheCustomersStandInDropsTheRowItsEditorWasOpenedOn)
{
    KzCustomersServicesStandIn standIn;
    KzDataSet contacts;
    contacts.setData(contactRows());

    contacts.Append();
    standIn.ShowContactEditor(contacts, KzPartyKind::Channel, QStringLiteral("渠道甲"), true);
    EXPECT_EQ(contacts.State(), KzDataSetState::Browse);
    EXPECT_EQ(contacts.RecordCount(), 1);

    // Here the row already exists, so dropping the edit must bring back the loaded name instead of
    // removing the row.
    contacts.Edit();
    contacts.FieldByName(QStringLiteral("Contact_Name")).setAsString(QStringLiteral("改过"));
    standIn.ShowActivityEditor(contacts, QStringLiteral("C1"), 0);
    EXPECT_EQ(contacts.FieldByName(QStringLiteral("Contact_Name")).AsString(), QStringLiteral("王五"));

    EXPECT_FALSE(standIn.SelectCustomer(nullptr, nullptr));
    // The log holds the calls in order with their arguments as text; the flag true appears as the
    // final 1 of the first entry.
    EXPECT_EQ(standIn.calls,
              (QStringList{QStringLiteral("ShowContactEditor 1 渠道甲 1"), QStringLiteral("ShowActivityEditor C1 0"),
                           QStringLiteral("SelectCustomer")}));
}

} // namespace
