// The supplier and channel pickers of the partners module, offscreen, on a
// local SQLite file and on the throwaway PostgreSQL: the list pickers offer
// the parties the user may see, at most SelectNum, and write the caller's
// fields only on OK; the contact pickers find the party by key or by name and
// write the chosen contact at once; the module's face answers with them and
// stamps a channel's last contact date.
#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ClientTestSupport.h"
#include "ModuleClientTest.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzCommand.h"
#include "client/faces/KzPartnersServices.h"
#include "client/partners/PartnersServices.h"
#include "client/partners/Select_Partner.h"
#include "client/partners/Select_PartnerContactDM.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/dataset/KzField.h"
#include "common/schema/KzSchema.h"

namespace {

// What differs between the kinds in these tests: the tables the rows go into.
struct KindRows
{
    KzPartnerKind kind;
    // idField names the key column in the party's own table and also the column of shareTable that
    // points back to it; shareKey is the share row's own key.
    QString table, idField, nameField, shareTable, shareKey;
};

// The order must follow the values of KzPartnerKind: one test picks its entry with
// kKinds[int(kind)], and others take index 0 as the supplier and index 1 as the channel.
const KindRows kKinds[] = {
    {KzPartnerKind::Provide, QStringLiteral("Provide"), QStringLiteral("Provide_ID"), QStringLiteral("Provide_Name"),
     QStringLiteral("Provide_UserList"), QStringLiteral("Provide_UserList_ID")},
    {KzPartnerKind::Channel, QStringLiteral("Channel"), QStringLiteral("Channel_ID"), QStringLiteral("Channel_Name"),
     QStringLiteral("Channel_UserList"), QStringLiteral("Channel_UserList_ID")},
};

// Walks the data set from first to last, so its current row has moved when this returns; a test
// that depends on the current row must read it beforehand. Sorting makes the result independent of
// the order of the rows.
QStringList listed(KzDataSet &dataSet, const QString &field)
{
    QStringList out;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
        out << dataSet.FieldByName(field).AsString();
    out.sort();
    return out;
}

// Gives an expected list the same order that items() gives the actual one, so the two can be
// compared directly.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

QStringList items(QComboBox *combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    out.sort(); // the databases collate Chinese names differently
    return out;
}

// The form belongs to the returned pointer and is destroyed with it, so a test that opens several
// pickers holds each in its own variable.
std::unique_ptr<KzPartnerListPicker> listPicker(KzPartnerKind kind)
{
    if (kind == KzPartnerKind::Provide)
        return std::unique_ptr<KzPartnerListPicker>(CreateForm<TSelect_ProvideForm>());
    return std::unique_ptr<KzPartnerListPicker>(CreateForm<TSelect_ChannelForm>());
}

std::unique_ptr<KzPartnerContactPicker> contactPicker(KzPartnerKind kind)
{
    if (kind == KzPartnerKind::Provide)
        return std::unique_ptr<KzPartnerContactPicker>(CreateForm<TSelect_ProvideContactForm>());
    return std::unique_ptr<KzPartnerContactPicker>(CreateForm<TSelect_ChannelContactForm>());
}

// Acts in the modal dialog of the class the next exec opens, as a user would.
template <class Dialog>
void actInNextDialog(const std::function<void(Dialog &)> &act)
{
    // The zero timer fires only once an event loop runs, which here is the one inside the dialog's
    // exec. So this must be called before the call that opens the dialog, and act is copied into
    // the lambda because this function has returned by then.
    QTimer::singleShot(0, [act] {
        // The cast gives null when no modal dialog is open or when it is of another class; the
        // ASSERT then leaves the lambda before act could use the null pointer.
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

// Adds to the module fixture the rows that decide who sees what, and helpers that insert parties,
// shares and contacts for either kind. The inserts go straight to the database, so a picker meets
// them as stored data.
class PartnerPickersTest : public KzModuleClientTest
{
protected:
    void SetUp() override
    {
        // The clock given at login is fixed; the test of the channel's last contact date expects
        // this very day, 2024-03-31.
        if (!logInAsSystemUser(QDateTime(QDate(2024, 3, 31), QTime(10, 0))))
            return;
        exec(QStringLiteral("insert into Users (User_ID, User_Name) values ('U-SCOPE', '钱七')"));
        exec(QStringLiteral("insert into Users (User_ID, User_Name) values ('U-OTHER', '孙八')"));
        // The right ties the system group to U-SCOPE alone. Parties of U-SCOPE are therefore
        // visible to the logged-in user, while those of U-OTHER are visible only when shared.
        exec(QStringLiteral("insert into Right_QueryRight (Right_QueryRight_ID, User_ID, Right_Module_ID) values "
                            "('Q1', 'U-SCOPE', %1)")
                 .arg(p(1)),
             {QString(kzSystemGroupId)});
    }
    void TearDown() override
    {
        // The services a test installs are a local of its body and are already destroyed here, so
        // the face must let go of them before anything can ask it again.
        KzPartnersFace::install(nullptr);
        KzPartnersFace::standIn().calls.clear();
        client.reset();
        access.reset();
    }

    // The text that stands for bind number n in a statement. The values must be passed in the
    // order of these numbers.
    QString p(int n) { return db().p(n); }
    void exec(const QString &sql, const QVariantList &binds = {}) { db().exec(sql, binds); }
    // Table and column names cannot be bound and are put into the text with arg(), while the
    // values go as binds. A name such as 自己的'伙伴 therefore needs no escaping of its quote.
    void party(const KindRows &k, const QString &id, const QString &owner, const QString &name)
    {
        exec(QStringLiteral("insert into %1 (%2, User_ID, %3) values (%4, %5, %6)")
                 .arg(k.table, k.idField, k.nameField, p(1), p(2), p(3)),
             {id, owner, name});
    }
    // Shares the party with the logged-in system user. The share's key is "S-" plus the party's
    // key, so one party can be shared once per test.
    void share(const KindRows &k, const QString &id)
    {
        exec(QStringLiteral("insert into %1 (%2, %3, User_ID) values (%4, %5, %6)")
                 .arg(k.shareTable, k.shareKey, k.idField, p(1), p(2), p(3)),
             {QStringLiteral("S-") + id, id, QString(kzSystemUserId)});
    }
    // Contact keeps the key of its party in Cust_ID whatever the kind, so suppliers and channels
    // use the same helper.
    void contact(const QString &id, const QString &party, const QString &name)
    {
        exec(QStringLiteral("insert into Contact (Contact_ID, Cust_ID, Contact_Name) values (%1, %2, %3)")
                 .arg(p(1), p(2), p(3)),
             {id, party, name});
    }
    // The caller's row: the party's key and name and a contact's key and name.
    static void openCaller(KzDataSet &caller, const KindRows &k)
    {
        // The pickers are handed pointers to these fields, so the caller's data set has to outlive
        // the picker's use of them; the tests declare it before the forms.
        caller.CreateDataSet({{k.idField, KzFieldType::String, 36},
                              {k.nameField, KzFieldType::String, 200},
                              {QStringLiteral("Contact_ID"), KzFieldType::String, 36},
                              {QStringLiteral("Contact_Name"), KzFieldType::String, 100}});
    }
};

TEST_P(PartnerPickersTest, ListPickerOffersTheVisiblePartiesOfItsKindAtMostSelectNum)
{
    // Both kinds are filled before a picker opens, and with the same names, so a picker that read
    // both tables would list each name twice and fail the comparison.
    for (const KindRows &k : kKinds) {
        SCOPED_TRACE(k.table.toStdString());
        party(k, k.table + QStringLiteral("-OWN"), QString(kzSystemUserId), QStringLiteral("自己的'伙伴"));
        party(k, k.table + QStringLiteral("-SHARED"), QStringLiteral("U-OTHER"), QStringLiteral("共享的伙伴"));
        party(k, k.table + QStringLiteral("-SCOPE"), QStringLiteral("U-SCOPE"), QStringLiteral("下属的伙伴"));
        // Same owner as the shared party but without a share row: this is the one of the four that
        // must not appear.
        party(k, k.table + QStringLiteral("-HIDDEN"), QStringLiteral("U-OTHER"), QStringLiteral("别人的伙伴"));
        share(k, k.table + QStringLiteral("-SHARED"));
    }
    // A customer of the same name is never offered.
    exec(QStringLiteral("insert into Customers (Cust_ID, User_ID, Cust_Name) values ('C-1', %1, '共享的客户')")
             .arg(p(1)),
         {QString(kzSystemUserId)});

    const struct
    {
        KzPartnerKind kind;
        const char *formName, *caption, *column;
    } cases[] = {
        {KzPartnerKind::Provide, "Select_ProvideForm", "选择供应商", "供应商名称"},
        {KzPartnerKind::Channel, "Select_ChannelForm", "选择渠道", "渠道名称"},
    };
    for (const auto &c : cases) {
        // Relies on kKinds being in the order of the enum.
        const KindRows &k = kKinds[int(c.kind)];
        SCOPED_TRACE(c.formName);
        // Set before the form is created, and on each pass, because the pass before ended with a
        // limit of 2. With 20 the limit does not cut the three visible parties.
        client->SystemOptions()->SelectNum = 20;
        std::unique_ptr<KzPartnerListPicker> form = listPicker(c.kind);
        EXPECT_EQ(form->objectName(), QString::fromLatin1(c.formName));
        EXPECT_EQ(form->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(form->KzButton3->text(), QStringLiteral("查找"));
        EXPECT_EQ(form->KzButton1->text(), QStringLiteral("确定(&O)"));
        QStringList expected{QStringLiteral("自己的'伙伴"), QStringLiteral("共享的伙伴"), QStringLiteral("下属的伙伴")};
        expected.sort();
        EXPECT_EQ(listed(form->ClientDataSet1, k.nameField), expected);
        EXPECT_EQ(form->ClientDataSet1.IndexFields(), (QList<KzSortField>{{k.nameField, true}}));

        // Enter searches (a quote in the text is part of the name) and never
        // confirms; an empty search lists all again.
        form->show();
        // The text comes from the middle of the name 自己的'伙伴, so a match on the start of the name
        // alone would find nothing.
        form->KzEdit1->setText(QStringLiteral("的'伙"));
        QTest::keyClick(form->KzEdit1, Qt::Key_Return);
        EXPECT_EQ(listed(form->ClientDataSet1, k.nameField), QStringList{QStringLiteral("自己的'伙伴")});
        EXPECT_TRUE(form->isVisible());
        // A party with 别人 in its name does exist, but it is the hidden one; the empty result shows
        // that a search stays within what the user may see.
        form->KzEdit1->setText(QStringLiteral("别人"));
        form->KzButton3->click();
        EXPECT_TRUE(form->ClientDataSet1.IsEmpty());
        form->KzEdit1->clear();
        form->KzButton3->click();
        EXPECT_EQ(form->ClientDataSet1.RecordCount(), 3);

        // Three parties are visible and the limit is 2, so a new picker must list exactly two.
        client->SystemOptions()->SelectNum = 2;
        EXPECT_EQ(listPicker(c.kind)->ClientDataSet1.RecordCount(), 2);
    }
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
}

TEST_P(PartnerPickersTest, ListPickerWritesTheCallersFieldsOnlyOnOk)
{
    for (const KindRows &k : kKinds) {
        SCOPED_TRACE(k.table.toStdString());
        party(k, k.table + QStringLiteral("-A"), QString(kzSystemUserId), QStringLiteral("甲公司"));
        party(k, k.table + QStringLiteral("-B"), QString(kzSystemUserId), QStringLiteral("乙公司"));
        // Two of one name: the first listed is taken.
        party(k, k.table + QStringLiteral("-C"), QString(kzSystemUserId), QStringLiteral("乙公司"));

        KzDataSet caller;
        openCaller(caller, k);
        caller.Append();
        // Only the key is filled. The name stays null, which lets the checks after Cancel tell an
        // untouched field from a written one.
        caller.FieldByName(k.idField).setAsString(k.table + QStringLiteral("-A"));
        caller.Post();

        std::unique_ptr<KzPartnerListPicker> form = listPicker(k.kind);
        // Handing over the key field moves the list to the caller's party; the check two lines on
        // reads that row before anything is clicked.
        form->setParty_ID(&caller.FieldByName(k.idField));
        form->setParty_Name(&caller.FieldByName(k.nameField));
        EXPECT_EQ(form->ClientDataSet1.FieldByName(k.idField).AsString(), k.table + QStringLiteral("-A"));
        form->show();
        form->KzButton2->click();
        EXPECT_FALSE(form->Selected.chosen());
        EXPECT_TRUE(caller.FieldByName(k.nameField).IsNull());
        // Still in Browse: the cancelled picker has not even put the caller's row into edit.
        EXPECT_EQ(caller.State(), KzDataSetState::Browse);

        // A double click takes the current row as OK does.
        std::unique_ptr<KzPartnerListPicker> byName = listPicker(k.kind);
        caller.Edit();
        // The row now contradicts itself on purpose: its key is that of 甲公司 and its name is 乙公司.
        // Whichever field the picker was given last decides the current row.
        caller.FieldByName(k.nameField).setAsString(QStringLiteral("乙公司"));
        caller.Post();
        // With the name alone, the list goes to a row called 乙公司. Its key is kept now, because
        // setting the key below moves the row away.
        byName->setParty_Name(&caller.FieldByName(k.nameField));
        const QString firstOfName = byName->ClientDataSet1.FieldByName(k.idField).AsString();
        EXPECT_EQ(byName->ClientDataSet1.FieldByName(k.nameField).AsString(), QStringLiteral("乙公司"));
        byName->setParty_ID(&caller.FieldByName(k.idField)); // moves to the caller's key
        byName->show();
        // The grid's signal is emitted directly, so the test does not depend on where a row is
        // drawn.
        Q_EMIT byName->KzGrid1->doubleClicked();
        EXPECT_FALSE(byName->isVisible());
        EXPECT_EQ(byName->Selected.ID, k.table + QStringLiteral("-A"));
        EXPECT_EQ(byName->Selected.Name, QStringLiteral("甲公司"));
        // The picker puts the row into edit and writes it but does not post; posting is left to
        // the caller, as the Post below does.
        EXPECT_EQ(caller.State(), KzDataSetState::Edit);
        EXPECT_EQ(caller.FieldByName(k.nameField).AsString(), QStringLiteral("甲公司"));
        // The list is sorted by name only, so either of the two parties called 乙公司 may come first;
        // both keys are accepted.
        EXPECT_TRUE(firstOfName.endsWith(QLatin1String("-B")) || firstOfName.endsWith(QLatin1String("-C")));
        caller.Post();

        // OK on an empty list: the caller's fields are emptied, nothing is
        // selected.
        std::unique_ptr<KzPartnerListPicker> empty = listPicker(k.kind);
        // At this point the caller holds the key and name of 甲公司, so the empty fields checked
        // below can only come from this OK.
        empty->setParty_ID(&caller.FieldByName(k.idField));
        empty->setParty_Name(&caller.FieldByName(k.nameField));
        empty->KzEdit1->setText(QStringLiteral("没有这个"));
        empty->SearchClick();
        empty->show();
        empty->KzButton1->click();
        EXPECT_FALSE(empty->isVisible());
        EXPECT_FALSE(empty->Selected.chosen());
        EXPECT_TRUE(caller.FieldByName(k.idField).AsString().isEmpty());
        EXPECT_TRUE(caller.FieldByName(k.nameField).AsString().isEmpty());
    }
}

TEST_P(PartnerPickersTest, ContactPickerListsTheContactsOfThePartyFoundByKeyOrName)
{
    for (const KindRows &k : kKinds) {
        SCOPED_TRACE(k.table.toStdString());
        const QString a = k.table + QStringLiteral("-A");
        const QString twin = k.table + QStringLiteral("-TWIN");
        const QString bare = k.table + QStringLiteral("-BARE");
        party(k, a, QString(kzSystemUserId), QStringLiteral("甲公司"));
        // The twin has the same name but a contact of its own, 王五. If the contacts were looked up
        // by name across parties, he would turn up in the lists below.
        party(k, twin, QStringLiteral("U-OTHER"), QStringLiteral("甲公司"));
        party(k, bare, QString(kzSystemUserId), QStringLiteral("空公司"));
        contact(a + QStringLiteral("-K1"), a, QStringLiteral("张三"));
        contact(a + QStringLiteral("-K2"), a, QStringLiteral("李'四"));
        contact(twin + QStringLiteral("-K1"), twin, QStringLiteral("王五"));

        KzDataSet caller;
        openCaller(caller, k);
        caller.Append();
        caller.FieldByName(k.idField).setAsString(a);
        // A wrong name beside a valid key: the box must show 甲公司, read through the key, and not
        // this text.
        caller.FieldByName(k.nameField).setAsString(QStringLiteral("不相干的名字"));
        caller.Post();

        // By key, set first: the party's own name is shown.
        std::unique_ptr<KzPartnerContactPicker> byKey = contactPicker(k.kind);
        byKey->setParty_ID(&caller.FieldByName(k.idField));
        byKey->setParty_Name(&caller.FieldByName(k.nameField));
        EXPECT_EQ(byKey->KzButtonEdit1->text(), QStringLiteral("甲公司"));
        EXPECT_TRUE(byKey->KzButtonEdit1->isReadOnly());
        EXPECT_EQ(items(byKey->KzComboBox1), sorted({QStringLiteral("李'四"), QStringLiteral("张三")}));

        // By name only: the first of two parties of that name (by key, on
        // both databases), never both's contacts.
        KzPartyContactRequest byName;
        // Only the plain text is set and no field pointers, so the picker has a party to look for
        // but no caller's row to write to.
        byName.PartyName = QStringLiteral("甲公司");
        std::unique_ptr<KzPartnerContactPicker> named = contactPicker(k.kind);
        named->setRequest(byName);
        EXPECT_EQ(named->KzButtonEdit1->text(), QStringLiteral("甲公司"));
        EXPECT_EQ(items(named->KzComboBox1), sorted({QStringLiteral("李'四"), QStringLiteral("张三")}));
        // Every picker of the kind shares the registry's one data module.
        TSelect_PartyContactDMForm *module = named->DataModule();
        // An ASSERT, because the module is dereferenced in the checks that follow.
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(module, byKey->DataModule());
        EXPECT_EQ(module->objectName(),
                  k.kind == KzPartnerKind::Provide ? QStringLiteral("Select_ProvideContactDMForm")
                                                   : QStringLiteral("Select_ChannelContactDMForm"));
        EXPECT_EQ(DM_ClientForm->GetDataModule(module->objectName()), module);
        // Two parties carry this name; the key ending in -A sorts before the one ending in -TWIN
        // and is the answer.
        EXPECT_EQ(module->GetPartyID(QStringLiteral("甲公司")), a);
        // The lookup by key is not narrowed to visible parties: the twin belongs to U-OTHER and is
        // not shared, yet its name is found.
        EXPECT_EQ(module->GetPartyName(twin), QStringLiteral("甲公司"));
        // An unknown name gives an empty key and no error, which the check on messages.errors at
        // the end confirms.
        EXPECT_EQ(module->GetPartyID(QStringLiteral("没有的公司")), QString());

        // A party without contacts, and a name no party has, list nothing.
        for (const QString &name : {QStringLiteral("空公司"), QStringLiteral("没有的公司")}) {
            std::unique_ptr<KzPartnerContactPicker> none = contactPicker(k.kind);
            none->FillContactListByName(name);
            // The box keeps the name it was given even when no party has it; only the list of
            // contacts stays empty.
            EXPECT_EQ(none->KzButtonEdit1->text(), name);
            EXPECT_EQ(none->KzComboBox1->count(), 0);
        }
    }
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
}

TEST_P(PartnerPickersTest, ContactPickerWritesTheChosenContactAtOnceAndClearsOnlyWhatNamesNothing)
{
    for (const KindRows &k : kKinds) {
        SCOPED_TRACE(k.table.toStdString());
        const QString a = k.table + QStringLiteral("-A");
        party(k, a, QString(kzSystemUserId), QStringLiteral("甲公司"));
        contact(a + QStringLiteral("-K1"), a, QStringLiteral("张三"));
        contact(a + QStringLiteral("-K2"), a, QStringLiteral("李'四"));

        KzDataSet caller;
        openCaller(caller, k);
        caller.Append();
        // The party's key is left empty, so the picker has to find the party by name. The old
        // contact is there to show what gets overwritten and what gets cleared.
        caller.FieldByName(k.nameField).setAsString(QStringLiteral("甲公司"));
        caller.FieldByName(QStringLiteral("Contact_ID")).setAsString(QStringLiteral("K-OLD"));
        caller.FieldByName(QStringLiteral("Contact_Name")).setAsString(QStringLiteral("旧联系人"));
        caller.Post();
        // The request points at the caller's fields instead of copying them, so the later forms
        // that reuse it see whatever the row holds by then.
        KzPartyContactRequest request;
        request.Party_Name = &caller.FieldByName(k.nameField);
        request.Contact_ID = &caller.FieldByName(QStringLiteral("Contact_ID"));
        request.Contact_Name = &caller.FieldByName(QStringLiteral("Contact_Name"));

        // Choosing writes at once; a name the list lacks says so and writes
        // nothing; OK keeps the choice.
        std::unique_ptr<KzPartnerContactPicker> form = contactPicker(k.kind);
        form->setRequest(request);
        form->show();
        form->KzComboBox1->setCurrentText(QStringLiteral("李'四"));
        // Both contact fields must be written when this returns, before OK is clicked.
        form->ContactChange(QStringLiteral("李'四"));
        EXPECT_EQ(caller.FieldByName(QStringLiteral("Contact_ID")).AsString(), a + QStringLiteral("-K2"));
        EXPECT_EQ(caller.FieldByName(QStringLiteral("Contact_Name")).AsString(), QStringLiteral("李'四"));
        // 王五 is no contact of this party. Run through kzRunCommand, the failure ends up in
        // messages.errors, where the test can read it, and does not break off the test.
        kzRunCommand([&] { form->ContactChange(QStringLiteral("王五")); });
        EXPECT_EQ(messages.errors, QStringList{QStringLiteral("无法定位王五")});
        // Emptied because the next kind's pass compares the whole list with a single message.
        messages.errors.clear();
        form->KzButton1->click();
        EXPECT_FALSE(form->isVisible());
        // The result is read after the window has closed, so the form must still exist here.
        const KzPartyContactChoice choice = form->result();
        EXPECT_TRUE(choice.Chosen);
        EXPECT_EQ(choice.PartyName, QStringLiteral("甲公司"));
        EXPECT_EQ(choice.Contact_Name, QStringLiteral("李'四"));
        // The key is still the one of 李'四: neither the refused 王五 nor OK has changed it.
        EXPECT_EQ(caller.FieldByName(QStringLiteral("Contact_ID")).AsString(), a + QStringLiteral("-K2"));

        // OK without a contact acts as Cancel: the contact's key goes, its
        // name stays while the party box names a party.
        std::unique_ptr<KzPartnerContactPicker> noContact = contactPicker(k.kind);
        // A new picker on the same request starts without a chosen contact, although the caller's
        // row still holds 李'四 from the first form.
        noContact->setRequest(request);
        noContact->show();
        noContact->KzButton1->click();
        EXPECT_FALSE(noContact->result().Chosen);
        EXPECT_TRUE(caller.FieldByName(QStringLiteral("Contact_ID")).AsString().isEmpty());
        EXPECT_EQ(caller.FieldByName(QStringLiteral("Contact_Name")).AsString(), QStringLiteral("李'四"));

        // With an empty party box closing clears the contact's name as well.
        caller.FieldByName(k.nameField).setAsString(QString());
        std::unique_ptr<KzPartnerContactPicker> noParty = contactPicker(k.kind);
        noParty->setRequest(request);
        noParty->show();
        noParty->KzButton2->click();
        EXPECT_TRUE(caller.FieldByName(QStringLiteral("Contact_Name")).AsString().isEmpty());
        // Drops the edit that is still open; nothing after this reads the row.
        caller.Cancel();
    }
}

TEST_P(PartnerPickersTest, ContactPickersPartyButtonChoosesThePartyIntoTheCallersFieldsAndListsItsContacts)
{
    for (const KindRows &k : kKinds) {
        SCOPED_TRACE(k.table.toStdString());
        const QString a = k.table + QStringLiteral("-A");
        const QString b = k.table + QStringLiteral("-B");
        party(k, a, QString(kzSystemUserId), QStringLiteral("甲公司"));
        party(k, b, QString(kzSystemUserId), QStringLiteral("乙公司"));
        // Only the second party has a contact, so the list is empty while the caller's key names
        // the first and filled once the second is chosen.
        contact(b + QStringLiteral("-K1"), b, QStringLiteral("赵六"));

        KzDataSet caller;
        openCaller(caller, k);
        caller.Append();
        caller.FieldByName(k.idField).setAsString(a);
        caller.Post();
        KzPartyContactRequest request;
        request.Party_ID = &caller.FieldByName(k.idField);
        request.Party_Name = &caller.FieldByName(k.nameField);
        std::unique_ptr<KzPartnerContactPicker> form = contactPicker(k.kind);
        form->setRequest(request);
        EXPECT_EQ(form->KzComboBox1->count(), 0);

        // Queued before the click because PartyButtonClick does not return until the list is
        // closed. The cast is to the base class of the list pickers, so the same code serves both
        // kinds.
        actInNextDialog<KzPartnerListPicker>([b, &k](KzPartnerListPicker &list) {
            list.ClientDataSet1.Locate(k.idField, b);
            list.KzButton1->click();
        });
        form->PartyButtonClick();
        // One choice changes four things: the caller's key, the caller's name, the text of the
        // party box and the list of contacts.
        EXPECT_EQ(caller.FieldByName(k.idField).AsString(), b);
        EXPECT_EQ(caller.FieldByName(k.nameField).AsString(), QStringLiteral("乙公司"));
        EXPECT_EQ(form->KzButtonEdit1->text(), QStringLiteral("乙公司"));
        EXPECT_EQ(items(form->KzComboBox1), QStringList{QStringLiteral("赵六")});
        caller.Post();
    }
}

TEST_P(PartnerPickersTest, TheModulesFaceAnswersWithItsOwnPickers)
{
    const KindRows &provide = kKinds[0];
    const KindRows &channel = kKinds[1];
    party(provide, QStringLiteral("P-A"), QString(kzSystemUserId), QStringLiteral("甲供应商"));
    party(channel, QStringLiteral("H-A"), QString(kzSystemUserId), QStringLiteral("甲渠道"));
    contact(QStringLiteral("H-A-K1"), QStringLiteral("H-A"), QStringLiteral("张三"));
    // A local that the face only points to; TearDown takes it out of the face again.
    KzPartnersModuleServices services;
    KzPartnersFace::install(&services);

    actInNextDialog<KzPartnerListPicker>([](KzPartnerListPicker &list) {
        EXPECT_EQ(list.objectName(), QStringLiteral("Select_ProvideForm"));
        // The only supplier in the database is P-A, so it is the current row and OK takes it
        // without a search.
        list.KzButton1->click();
    });
    // Without fields to write to, the returned choice is the only way the answer reaches the
    // caller.
    const KzPartyChoice provider = KzPartnersFace::get().SelectProvide(nullptr, nullptr);
    EXPECT_EQ(provider.ID, QStringLiteral("P-A"));
    EXPECT_EQ(provider.Name, QStringLiteral("甲供应商"));

    actInNextDialog<KzPartnerListPicker>([](KzPartnerListPicker &list) {
        EXPECT_EQ(list.objectName(), QStringLiteral("Select_ChannelForm"));
        list.KzButton2->click();
    });
    EXPECT_FALSE(KzPartnersFace::get().SelectChannel(nullptr, nullptr).chosen());

    actInNextDialog<KzPartnerContactPicker>([](KzPartnerContactPicker &picker) {
        EXPECT_EQ(picker.objectName(), QStringLiteral("Select_ChannelContactForm"));
        // The channel has one contact, so index 0 is 张三. Without this selection OK would count as
        // Cancel.
        picker.KzComboBox1->setCurrentIndex(0);
        picker.KzButton1->click();
    });
    KzPartyContactRequest request;
    request.PartyName = QStringLiteral("甲渠道");
    const KzPartyContactChoice contact = KzPartnersFace::get().SelectChannelContact(request);
    EXPECT_TRUE(contact.Chosen);
    EXPECT_EQ(contact.PartyName, QStringLiteral("甲渠道"));
    EXPECT_EQ(contact.Contact_Name, QStringLiteral("张三"));

    actInNextDialog<KzPartnerContactPicker>([](KzPartnerContactPicker &picker) {
        EXPECT_EQ(picker.objectName(), QStringLiteral("Select_ProvideContactForm"));
        picker.KzButton2->click();
    });
    // The request is used again with a supplier's name; the picker is cancelled, so Chosen must be
    // false although the party exists.
    request.PartyName = QStringLiteral("甲供应商");
    EXPECT_FALSE(KzPartnersFace::get().SelectProvideContact(request).Chosen);
    // The stand-in was asked nothing.
    EXPECT_TRUE(KzPartnersFace::standIn().calls.isEmpty());
}

TEST_P(PartnerPickersTest, UpdateChannelLastTimeStampsTheServerDateAndMakesNoRowForAnUnknownChannel)
{
    const KindRows &channel = kKinds[1];
    party(channel, QStringLiteral("H-A"), QString(kzSystemUserId), QStringLiteral("甲渠道"));
    party(channel, QStringLiteral("H-B"), QString(kzSystemUserId), QStringLiteral("乙渠道"));
    KzPartnersModuleServices services;
    KzPartnersFace::install(&services);

    // A stored channel, a key that no channel has and an empty key; the last two must pass without
    // an error message.
    for (const QString &id : {QStringLiteral("H-A"), QStringLiteral("H-NONE"), QString()})
        KzPartnersFace::get().UpdateChannel_LastTime(id);
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();

    const QString stamped = QStringLiteral("select count(*) from Channel where Channel_LastTime is not null");
    // Two channels are stored and one is stamped, so the update reached H-A and left H-B alone.
    EXPECT_EQ(db().count(stamped), 1);
    // Still the two channels from the start: neither the unknown nor the empty key has made a row.
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Channel")), 2);
    // The date is read back through the data access form's named query, as the program would read
    // it, and not by SQL of the test's own.
    KzDataSet stored;
    stored.setData(DM_DataAccessForm->GetData(QStringLiteral("ChannelManagerDM_GetChannel_Lasttime"),
                                              {QStringLiteral("Channel_ID")}, {QStringLiteral("H-A")}));
    // Only the day is compared, with the one fixed at login in SetUp; today's date here would mean
    // the stamp came from the machine's clock.
    EXPECT_EQ(stored.FieldByName(QStringLiteral("Channel_LastTime")).AsDateTime().date(), QDate(2024, 3, 31));
}

TEST_P(PartnerPickersTest, PickerScreenshots)
{
    const KindRows &provide = kKinds[0];
    const KindRows &channel = kKinds[1];
    // The name also serves as the key, so each name may occur only once within a kind.
    for (const char *name : {"华东五金供应商", "深圳电子元件有限公司", "北方原材料供应站"})
        party(provide, QString::fromUtf8(name), QString(kzSystemUserId), QString::fromUtf8(name));
    for (const char *name : {"华南区总代理", "上海渠道合作伙伴", "成都分销中心"})
        party(channel, QString::fromUtf8(name), QString(kzSystemUserId), QString::fromUtf8(name));
    // Attached through the party's key, which here is the channel's name.
    contact(QStringLiteral("K1"), QString::fromUtf8("华南区总代理"), QStringLiteral("张经理"));

    for (KzPartnerKind kind : {KzPartnerKind::Provide, KzPartnerKind::Channel}) {
        std::unique_ptr<KzPartnerListPicker> list = listPicker(kind);
        const QImage listImage = kzGrabWidget(list.get(), list->objectName());
        // The picture is only checked for not being blank; it is not compared with a stored one,
        // so a change of layout does not fail the test.
        EXPECT_FALSE(kzPictureIsBlank(listImage));
        EXPECT_EQ(list->ClientDataSet1.RecordCount(), 3);
    }
    std::unique_ptr<KzPartnerContactPicker> contacts = contactPicker(KzPartnerKind::Channel);
    contacts->FillContactListByName(QString::fromUtf8("华南区总代理"));
    // A contact is selected first so that the picture shows a filled box.
    contacts->KzComboBox1->setCurrentIndex(0);
    EXPECT_FALSE(kzPictureIsBlank(kzGrabWidget(contacts.get(), contacts->objectName())));
}

// Each test above runs once on each of the two databases, so its SQL and its expectations have to
// hold on both.
INSTANTIATE_TEST_SUITE_P(Roads, PartnerPickersTest, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace
