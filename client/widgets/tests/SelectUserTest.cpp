/*
 * Tests that a user-picking dialog writes its choice into the dataset fields its caller hands
 * over. Each test logs a workstation on as system, creates the form through CreateForm, moves the
 * current row with the Locate calls and then confirms, cancels or double-clicks. The field
 * pointers are set before the confirming action, and the Record that owns them has to be alive
 * when it happens.
 */
#include <QPushButton>

#include <gtest/gtest.h>

#include "client/core/KzDataSource.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/Select_User.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "client/widgets/tests/LookupTestSupport.h"
#include "common/dataset/KzField.h"

namespace {

// A record with the two user fields a caller fills.
struct Record
{
    KzDataSet data;
    Record()
    {
        data.CreateDataSet({KzFieldDef{QStringLiteral("User_ID"), KzFieldType::String, 36},
                            KzFieldDef{QStringLiteral("User_Name"), KzFieldType::String, 50}});
        data.Append();
        data.FieldByName(QStringLiteral("User_ID")).setAsString(QStringLiteral("before"));
        data.FieldByName(QStringLiteral("User_Name")).setAsString(QStringLiteral("before"));
        // Posting leaves the data set in Browse, so an Edit state seen later can only come from
        // the form's own write.
        data.Post();
    }
    QString id() const { return data.FieldByName(QStringLiteral("User_ID")).AsString(); }
    QString name() const { return data.FieldByName(QStringLiteral("User_Name")).AsString(); }
};

} // namespace

// OK writes only the fields that are set; SelectedUser_ID holds the choice
// in every case, and Check runs after it.
TEST(Select_UserForm, OkWritesOnlyTheFieldsSet)
{
    LookupWorkstation w;
    w.loginAsSystem();
    MessageLog log;
    struct Case
    {
        const char *name;
        bool setId;
        bool setName;
    } cases[] = {{"both", true, true}, {"name only", false, true}, {"id only", true, false}, {"none", false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Record r;
        int checks = 0;
        std::unique_ptr<TSelect_UserForm> form(CreateForm<TSelect_UserForm>());
        if (c.setId)
            form->setUser_ID(&r.data.FieldByName(QStringLiteral("User_ID")));
        if (c.setName)
            form->setUser_Name(&r.data.FieldByName(QStringLiteral("User_Name")));
        form->Check = [&checks](QObject *sender) {
            // The handler is called with a null sender although a button click led to it.
            EXPECT_EQ(sender, nullptr);
            ++checks;
        };
        form->show();
        form->LocateByUserName(QStringLiteral("clerk"));
        form->KzButton1->click();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(form->SelectedUser_ID, kClerkUser);
        EXPECT_EQ(r.id(), c.setId ? kClerkUser : QStringLiteral("before"));
        EXPECT_EQ(r.name(), c.setName ? QStringLiteral("clerk") : QStringLiteral("before"));
        // A write leaves the record in Edit, unposted, for the caller to finish. With neither
        // field set nothing is touched and the state stays Browse.
        EXPECT_EQ(r.data.State(), c.setId || c.setName ? KzDataSetState::Edit : KzDataSetState::Browse);
        EXPECT_EQ(checks, 1);
    }
    EXPECT_TRUE(log.shown.isEmpty()) << log.shown.join(u'|').toStdString();
}

TEST(Select_UserForm, LocatesByIdAndNameAndStaysOnAMiss)
{
    LookupWorkstation w;
    w.loginAsSystem();
    std::unique_ptr<TSelect_UserForm> form(CreateForm<TSelect_UserForm>());
    form->show();
    KzDataSet *users = form->DataSource1->DataSet();
    ASSERT_NE(users, nullptr);
    // With a single row, a miss that moved the selection would look the same as one that stayed.
    ASSERT_GE(users->RecordCount(), 2);
    auto current = [users] { return users->FieldByName(QStringLiteral("User_ID")).AsString(); };

    form->LocateByUserID(kClerkUser);
    EXPECT_EQ(current(), kClerkUser);
    form->LocateByUserName(QStringLiteral("nobody"));
    EXPECT_EQ(current(), kClerkUser);
    form->LocateByUserID(TDM_ClientForm::SystemUserID());
    EXPECT_EQ(current(), TDM_ClientForm::SystemUserID());
    form->LocateByUserID(QStringLiteral("no-such-id"));
    EXPECT_EQ(current(), TDM_ClientForm::SystemUserID());
    kzGrabWidget(form.get(), QStringLiteral("select-user"));

    // Cancel writes nothing; a double-click on a row chooses it.
    Record r;
    form->setUser_Name(&r.data.FieldByName(QStringLiteral("User_Name")));
    // The same form is shown again below with its field still set, so this also covers reuse after
    // a cancel.
    form->KzButton2->click();
    EXPECT_EQ(r.name(), QStringLiteral("before"));
    form->show();
    form->LocateByUserID(kClerkUser);
    // Emitting the signal directly involves no mouse position, so the row chosen is the current
    // one that LocateByUserID set.
    Q_EMIT form->KzGrid1->doubleClicked();
    EXPECT_EQ(r.name(), QStringLiteral("clerk"));
}
