// The contact dialog, the customer and contact pickers and the activity
// editor, offscreen, on a local SQLite file and on the throwaway PostgreSQL:
// what the user types reaches the database exactly, bad input keeps the row
// in its dialog, the rights of contacts and the calendar, the pickers' lists
// and fields, and the reminder fields the activity editor writes.
#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "ClientTestSupport.h"
#include "CustomerClientTest.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzCommand.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/customers/ContactEdit.h"
#include "client/customers/Cust_ActiveEdit.h"
#include "client/customers/CustomerDialogParts.h"
#include "client/customers/CustomerManagerDM.h"
#include "client/customers/Select_Contact.h"
#include "client/customers/Select_ContactDM.h"
#include "client/customers/Select_Customer.h"
#include "client/customers/tests/CustomerTestInput.h"
#include "client/faces/KzSchedulerServices.h"
#include "client/widgets/KzActivityColumns.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/LookupForm.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/dataset/KzField.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"
#include "common/types/KzWallClock.h"
#include "common/util/KzUtils.h"

namespace {

// The last character, L, is not a hexadecimal digit, so no GUID made by the program can equal this
// ID. It keeps the 36 characters of a GUID text all the same.
const QString kDialogLimitedGroup = QStringLiteral("0A0A0A0A-0000-0000-0000-00000000000L");

// A dataset with the columns of a table, as the data modules' lists hold them.
void openLike(KzDataSet &ds, const QString &table)
{
    // The columns come from the built-in schema with name, type and size, so the length limits the
    // dialogs check are those of the real table. The table must be one the schema knows, since the
    // result of table() is used without a check. The dataset ends up open and without rows.
    QList<KzFieldDef> defs;
    for (const KzColumnDef &c : KzSchema::builtIn().table(table)->columns)
        defs.append({c.name, c.type, c.size});
    ds.CreateDataSet(defs);
}

// What the calendar was asked for.
struct CalendarCall
{
    // One record serves both calendar hooks. The event hook fills location and leaves birthday as
    // an invalid date; the birthday hook fills birthday and leaves location empty.
    KzSchedulerServices::PartyKind kind;
    QString id, title, msg, party, contact, location;
    QDate birthday;
};

// GoogleTest builds a new fixture object for each test and each parameter value, so calls and
// contacts start empty every time. The helpers work on these two members: a test opens contacts,
// appends a row, shows a dialog on it and then looks at the dataset, the database, the messages
// and the recorded calls.
class CustomerDialogsTest : public CustomerClientTest
{
protected:
    void SetUp() override
    {
        // When the login does not succeed the hooks stay unset, and the return leaves this
        // function only. A derived SetUp goes on running after it and has to ask IsSkipped()
        // itself.
        if (!logInAsSystemUser(QDateTime())) // the real clock: reminders count from now
            return;

        // The hook is registered with static functions and holds this fixture's address, so it
        // must not outlive the test; TearDown replaces it with an empty one. The last initializer,
        // {}, is the birthday that this kind of call does not have.
        KzSchedulerServices::setAddEvent([this](KzSchedulerServices::PartyKind kind, const QString &id,
                                                const QString &title, const QString &msg, const QString &party,
                                                const QString &contact, const QString &location) {
            calls.append({kind, id, title, msg, party, contact, location, {}});
        });
        KzSchedulerServices::setAddBirthdayEvent([this](KzSchedulerServices::PartyKind kind, const QString &id,
                                                        const QString &title, const QString &msg, const QString &party,
                                                        const QString &contact, const QDate &birthday) {
            calls.append({kind, id, title, msg, party, contact, {}, birthday});
        });
    }
    void TearDown() override
    {
        // GoogleTest also calls TearDown when SetUp ended early, so this must work with nothing
        // registered. The dialog runner is reset too because several tests set one that refers to
        // their own local variables, which are gone by now.
        kzSetCustomerDialogRunner({});
        KzSchedulerServices::setAddEvent({});
        KzSchedulerServices::setAddBirthdayEvent({});
        client.reset();
        access.reset();
    }

    TestMainDb &db() { return *folder.db; }
    QString p(int n) { return db().p(n); }
    void exec(const QString &sql, const QVariantList &binds = {}) { db().exec(sql, binds); }
    void customer(const QString &id, const QString &owner, const QString &name)
    {
        // Qt's arg() puts p(1) to p(3) in the places of %1 to %3, and the bind list follows in the
        // same order. The values travel as binds and not as part of the SQL text, so a name such
        // as 甲'公司 needs no quoting here.
        exec(QStringLiteral("insert into Customers (Cust_ID, User_ID, Cust_Name) values (%1, %2, %3)")
                 .arg(p(1), p(2), p(3)),
             {id, owner, name});
    }
    void contact(const QString &id, const QString &party, const QString &name)
    {
        exec(QStringLiteral("insert into Contact (Contact_ID, Cust_ID, Contact_Name) values (%1, %2, %3)")
                 .arg(p(1), p(2), p(3)),
             {id, party, name});
    }
    // A group like the system group (every bit on every class) but with the
    // given bits on some classes; the client logs in under it again.
    void loginLimited(const QList<QPair<QString, int>> &bits)
    {
        // The group and its rights are inserted at the first call of a test only. Later calls find
        // the module row and go straight to the update, so a test can call this in a loop with
        // different bits.
        if (db().count(QStringLiteral("select count(*) from Right_Module where Right_Module_ID=%1").arg(p(1)),
                       {kDialogLimitedGroup})
            == 0) {
            exec(QStringLiteral("insert into Right_Module (Right_Module_ID, Right_Module_Name) values (%1, 'limited')")
                     .arg(p(1)),
                 {kDialogLimitedGroup});
            // One right row is made for each class in Right_Class, and its key is the class ID
            // with -L added, which keeps the keys apart within the group. The value 63 is binary
            // 111111, six bits set.
            exec(QStringLiteral("insert into Right_Group (Right_Group_ID, Right_Module_ID, Right_Class_ID, "
                                "Right_Group_RightType) select Right_Class_ID || '-L', %1, Right_Class_ID, 63 "
                                "from Right_Class")
                     .arg(p(1)),
                 {kDialogLimitedGroup});
        }
        // The reset has to come before the new bits. Without it a class limited by an earlier
        // call, such as rcContactDetail in the first case of the tab test, would still be limited
        // in the next case.
        exec(QStringLiteral("update Right_Group set Right_Group_RightType=63 where Right_Module_ID=%1").arg(p(1)),
             {kDialogLimitedGroup});
        // The class is looked up by name in a subquery. A name that is not in Right_Class gives
        // null there, matches no row and leaves the class at 63, so a misspelt name shows up only
        // as a right that was not limited.
        for (const auto &[name, value] : bits)
            exec(QStringLiteral("update Right_Group set Right_Group_RightType=%1 where Right_Module_ID=%2 and "
                                "Right_Class_ID=(select Right_Class_ID from Right_Class where Right_Class_Name=%3)")
                     .arg(p(1), p(2), p(3)),
                 {value, kDialogLimitedGroup, name});
        // From the second call on the client is already under the limited group. Going through the
        // system group first makes the last line a real change of group each time, after the
        // rights in the database have been rewritten.
        client->setRight_Module_ID(QString(kzSystemGroupId));
        client->setRight_Module_ID(kDialogLimitedGroup);
    }

    // The caller's contact list: saved at once on post, the owner's empty
    // name check first.
    void openContacts()
    {
        // BeforePost throws to refuse a row, which stops the post before AfterPost can write
        // anything; the row then stays in Insert with what was typed. AfterPost sends the change
        // to the database under the key Contact_ID. Tests can therefore count stored rows directly
        // after a click on OK.
        openLike(contacts, QStringLiteral("Contact"));
        contacts.BeforePost = [](KzDataSet &ds) {
            if (ds.FieldByName(QStringLiteral("Contact_Name")).AsString().isEmpty())
                throw KzError(QStringLiteral("联系人名称不能为空！"));
        };
        contacts.AfterPost = [this](KzDataSet &ds) {
            access->UpdateData(QStringLiteral("Contact"), QStringLiteral("Contact_ID"), {&ds}, QString());
        };
    }
    // The list must be open, and hold the row to show, before this is called. Dataset, parent
    // name, mode and contact type are all set before show(), so the dialog appears with its final
    // state. The caller owns the form; ParentName is the party name the reminder test expects to
    // find in the calendar call.
    std::unique_ptr<TContactEditForm> contactDialog(TCustomerEditType state, TContactType type = ctCustomer)
    {
        std::unique_ptr<TContactEditForm> form(CreateForm<TContactEditForm>());
        form->DataSource1->setDataSet(&contacts);
        form->ParentName = QStringLiteral("华东贸易");
        form->ContactEditState = state;
        form->ContactType = type;
        form->show();
        return form;
    }
    void appendContact(const QString &party = QStringLiteral("C-1"))
    {
        // The row is left in Insert, not posted: OK in the dialog posts it, Cancel or closing
        // drops it. It needs its own Contact_ID because the saving in AfterPost goes by that key.
        // The default party C-1 is only an ID, as no test inserts a customer for it.
        contacts.Append();
        contacts.FieldByName(QStringLiteral("Contact_ID")).setAsString(NewGUIDText());
        contacts.FieldByName(QStringLiteral("Cust_ID")).setAsString(party);
    }
    qint64 storedContacts() { return db().count(QStringLiteral("select count(*) from Contact")); }

    QList<CalendarCall> calls;
    KzDataSet contacts;
};

// ------------------------------------------------------------------ contact dialog

TEST_P(CustomerDialogsTest, ContactDialogSavesTheTypedTextsExactly)
{
    openContacts();
    appendContact();
    auto form = contactDialog(cetNewContact);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("联系人信息"));
    EXPECT_EQ(form->PageControl1->tabText(0), QStringLiteral("基本信息"));
    EXPECT_EQ(form->Button_AddRemind->text(), QStringLiteral("添加生日提醒"));
    // The count guards the loop below: a field dropped from the list would otherwise just not be
    // checked, and the test would still pass.
    ASSERT_EQ(TContactEditForm::contactFieldNames().size(), 22);
    for (const QString &field : TContactEditForm::contactFieldNames())
        EXPECT_NE(form->editorOf(field), nullptr) << field.toStdString();

    // The apostrophes and the double quote would break a statement put together from text. The
    // query further down finds the row only if the name was stored character for character.
    const QString name = QStringLiteral("王'五\"；O'Brien");
    typeText(form->DBEdit_Contact_Name, name);
    // Index 1 is the entry whose stored value is 女, as the query below checks.
    form->DBCombo_Contact_Sex->setCurrentIndex(1);
    // The limit of this box is 250 characters, counted as characters and not as bytes: 244 letters
    // plus the 6 characters of @中文.例子 just fit. The test of bad input tries 251 and expects a
    // refusal.
    const QString msn = QString(244, QLatin1Char('m')) + QStringLiteral("@中文.例子");
    ASSERT_EQ(msn.size(), 250);
    form->Popup_Contact_MSN->acceptPopupText(msn);
    typeText(form->Popup_Contact_Mobile, QStringLiteral("139'0000"));
    form->KzButton1->click();

    // A closed dialog is the sign that OK went through, since a refused row keeps it open. The
    // messages are printed on failure to show why.
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Contact where Contact_Name=%1 and Contact_Sex=%2 and "
                                        "Contact_MSN=%3 and Contact_Mobile=%4")
                             .arg(p(1), p(2), p(3), p(4)),
                         {name, QStringLiteral("女"), msn, QStringLiteral("139'0000")}),
              1);
    // No change is left waiting in the list, because AfterPost has already sent the row to the
    // database.
    EXPECT_EQ(contacts.ChangeCount(), 0);
}

// A keyboard user: the name box has the focus at once, Tab walks the boxes
// as they are laid out (left, right, next line) and Return in the last box
// is OK.
TEST_P(CustomerDialogsTest, ContactDialogGoesByTheKeyboard)
{
    openContacts();
    appendContact();
    auto form = contactDialog(cetNewContact);
    // Qt reports a focus widget only for the active window, so the test has to wait for activation
    // before it asks where the focus is.
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_EQ(QApplication::focusWidget(), form->DBEdit_Contact_Name);
    const QList<QWidget *> expected = {form->DBEdit_Contact_Name,
                                       form->DBCombo_Contact_Sex,
                                       form->DBDate_Contact_Birthday,
                                       form->BE_Department,
                                       form->BE_Func,
                                       form->Popup_Contact_PhoneWork};
    // The loop starts at 1 because the first box was checked above. Each Tab goes to whichever
    // widget has the focus at that moment, so one wrong step shows in the steps after it as well;
    // the message gives the index and the widget reached.
    for (qsizetype i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *at = QApplication::focusWidget();
        // A compound box counts when the focus is inside it.
        EXPECT_TRUE(at == expected[i] || expected[i]->isAncestorOf(at))
            << i << " " << (at ? at->objectName().toStdString() : std::string("none"));
    }
    // The name is filled in only now, after the walk. Without it the empty name check would refuse
    // the row and Return could not close the dialog.
    typeText(form->DBEdit_Contact_Name, QStringLiteral("赵六"));
    form->DBEdit_Contact_Address->setFocus();
    QTest::keyClick(form->DBEdit_Contact_Address, Qt::Key_Return);
    EXPECT_FALSE(form->isVisible()) << messages.errors.join(u'\n').toStdString();
    EXPECT_EQ(storedContacts(), 1);
}

TEST_P(CustomerDialogsTest, ContactDialogKeepsTheRowOnBadInputAndCancelLeavesNothing)
{
    openContacts();
    // Each case enters one kind of bad input into a fresh row and names the single message
    // expected. The three length cases type a name first, so that the check for an empty name does
    // not answer in place of the length check.
    const struct
    {
        const char *what;
        std::function<void(TContactEditForm &)> enter;
        const char *message;
    } cases[] = {
        {"empty name", [](TContactEditForm &) {}, "联系人名称不能为空！"},
        {"mobile of 51 characters",
         [this](TContactEditForm &f) {
             typeText(f.DBEdit_Contact_Name, QStringLiteral("张三"));
             // The overlong text is set on the field itself and so passes by the edit box. This
             // proves that OK checks the row too and does not rely on the box to stop the typing.
             contacts.FieldByName(QStringLiteral("Contact_Mobile")).setAsString(QString(51, QLatin1Char('1')));
         },
         "“手机号码”最多只能输入50个字符！"},
        {"mail of 51 characters in a column of 200",
         [this](TContactEditForm &f) {
             typeText(f.DBEdit_Contact_Name, QStringLiteral("张三"));
             // The column takes 200 characters but the dialog allows 50, so 51 is refused by the
             // dialog's own limit and not by the column's.
             contacts.FieldByName(QStringLiteral("Contact_Mail")).setAsString(QString(51, QLatin1Char('a')));
         },
         "“电子邮件”最多只能输入50个字符！"},
        {"address longer than its column",
         [this](TContactEditForm &f) {
             typeText(f.DBEdit_Contact_Name, QStringLiteral("张三"));
             // The limit counts characters: 201 of these is one more than the 200 allowed. A
             // single one takes three bytes in UTF-8, so a count of bytes would already refuse 67
             // of them.
             contacts.FieldByName(QStringLiteral("Contact_Address")).setAsString(QString(201, QChar(0x8857)));
         },
         "“地址”最多只能输入200个字符！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        messages.errors.clear();
        appendContact();
        auto form = contactDialog(cetNewContact);
        c.enter(*form);
        form->KzButton1->click();
        EXPECT_TRUE(form->isVisible());
        // Comparing the whole list also proves that one click gives one message and not several.
        EXPECT_EQ(messages.errors, QStringList{QString::fromUtf8(c.message)});
        // The refused row is still in Insert, so the user can correct it and press OK again.
        EXPECT_EQ(contacts.State(), KzDataSetState::Insert);
        EXPECT_EQ(storedContacts(), 0);
        form->KzButton2->click();
        EXPECT_FALSE(form->isVisible());
        // Cancel has to take the appended row out of the list altogether. The next case depends on
        // it, as it appends to the same list and expects it to be empty after its own Cancel.
        EXPECT_EQ(contacts.RecordCount(), 0);
        EXPECT_EQ(contacts.ChangeCount(), 0);
    }

    // The pop-up editor refuses what its box does not take; closing by the
    // close box discards as Cancel does.
    appendContact();
    auto form = contactDialog(cetNewContact);
    messages.errors.clear();
    // The refusal comes up inside kzRunCommand, as it would under a user's click, and is then
    // found among the messages. The field must stay null: a text that is too long is not cut to
    // fit.
    kzRunCommand([&] { form->Popup_Contact_MSN->acceptPopupText(QString(251, QLatin1Char('x'))); });
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("“MSN”最多只能输入250个字符！")});
    EXPECT_TRUE(contacts.FieldByName(QStringLiteral("Contact_MSN")).IsNull());
    form->close();
    EXPECT_EQ(contacts.RecordCount(), 0);
    EXPECT_EQ(storedContacts(), 0);
}

TEST_P(CustomerDialogsTest, ContactDialogTabsFollowTheContactRights)
{
    const int RO = KzRightBits::ReadOnly, NEW = KzRightBits::New, EDIT = KzRightBits::Edit;
    // Each case limits one rights class and leaves the others at 63. Customer contacts have one
    // class for the first page and another for the second, while the supplier and channel classes
    // govern both pages. For example, NEW without EDIT on rcContactBase leaves the first page
    // writable when adding and makes it read-only when editing, and the second page stays writable
    // in both.
    const struct
    {
        const char *what;
        TContactType type;
        TCustomerEditType state;
        QList<QPair<QString, int>> bits;
        // The two Shown values are about the pages, the two ReadOnly values about the boxes on
        // them. They are checked apart because a page without any right is hidden and its boxes
        // are read-only as well.
        bool baseShown, detailShown, baseReadOnly, detailReadOnly;
    } cases[] = {
        {"viewer of details",
         ctCustomer,
         cetEditContact,
         {{QStringLiteral("rcContactDetail"), RO}},
         true,
         true,
         false,
         true},
        {"no base right", ctCustomer, cetNewContact, {{QStringLiteral("rcContactBase"), 0}}, false, true, true, false},
        {"new but not edit, adding",
         ctCustomer,
         cetNewContact,
         {{QStringLiteral("rcContactBase"), NEW | RO}},
         true,
         true,
         false,
         false},
        {"new but not edit, editing",
         ctCustomer,
         cetEditContact,
         {{QStringLiteral("rcContactBase"), NEW | RO}},
         true,
         true,
         true,
         false},
        {"another mode keeps the boxes",
         ctCustomer,
         cetNewCustomer,
         {{QStringLiteral("rcContactBase"), RO}},
         true,
         true,
         false,
         false},
        {"supplier viewer",
         ctProvide,
         cetEditContact,
         {{QStringLiteral("rcProvideContact"), RO}},
         true,
         true,
         true,
         true},
        {"supplier editor",
         ctProvide,
         cetEditContact,
         {{QStringLiteral("rcProvideContact"), EDIT | RO}},
         true,
         true,
         false,
         false},
        {"channel without right",
         ctChannel,
         cetNewContact,
         {{QStringLiteral("rcChannelContact"), 0}},
         false,
         false,
         true,
         true},
    };
    // One posted row serves all cases, since they only look at the dialog. The change count of 0
    // confirms that the row is saved before the first dialog opens.
    openContacts();
    appendContact();
    contacts.FieldByName(QStringLiteral("Contact_Name")).setAsString(QStringLiteral("李四"));
    contacts.Post();
    ASSERT_EQ(contacts.ChangeCount(), 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The login must come before the dialog is made, so that the form is built and shown under
        // the bits of this case.
        loginLimited(c.bits);
        auto form = contactDialog(c.state, c.type);
        EXPECT_EQ(form->PageControl1->isTabVisible(0), c.baseShown);
        EXPECT_EQ(form->PageControl1->isTabVisible(1), c.detailShown);
        EXPECT_EQ(TContactEditForm::editorReadOnly(form->DBEdit_Contact_Name), c.baseReadOnly);
        EXPECT_EQ(TContactEditForm::editorReadOnly(form->DBCombo_Contact_Sex), c.baseReadOnly);
        EXPECT_EQ(TContactEditForm::editorReadOnly(form->DBDate_Contact_Birthday), c.baseReadOnly);
        EXPECT_EQ(TContactEditForm::editorReadOnly(form->DBEdit_Contact_TextCustom1), c.detailReadOnly);
        EXPECT_EQ(TContactEditForm::editorReadOnly(form->DBMemo_Contact_Memo), c.detailReadOnly);
        // The reminder button depends on the calendar right, which stays at 63 here. It has to
        // show even in the channel case, where both pages are hidden.
        EXPECT_TRUE(form->Button_AddRemind->isVisible());
        form->close();
    }
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
}

TEST_P(CustomerDialogsTest, CalendarButtonsNeedTheCalendarSystemRight)
{
    // Taking the System bit off 63 leaves the other bits of the class on, so the test proves that
    // this one bit decides and not the rights as a whole.
    loginLimited({{QStringLiteral("rcCalendar"), 63 - KzRightBits::System}});
    openContacts();
    appendContact();
    auto contactForm = contactDialog(cetNewContact);
    EXPECT_FALSE(contactForm->Button_AddRemind->isVisible());
    EXPECT_FALSE(contactForm->Button_AddRemind->isEnabled());
    contactForm->close();

    // This fixture has no activity list of its own. The one made here has no rows, so the editor
    // is also shown on an empty list.
    KzDataSet actives;
    openLike(actives, QStringLiteral("Cust_Active"));
    std::unique_ptr<TCust_ActiveEditForm> activeForm(CreateForm<TCust_ActiveEditForm>());
    activeForm->DataSource1->setDataSet(&actives);
    activeForm->show();
    EXPECT_FALSE(activeForm->Button_AddScheduler->isVisible());
    activeForm->close();
}

TEST_P(CustomerDialogsTest, BirthdayReminderAsksTheCalendarForTheContactsKind)
{
    openContacts();
    appendContact();
    auto form = contactDialog(cetNewContact);
    typeText(form->DBEdit_Contact_Name, QStringLiteral("赵六"));
    // Without a birthday the button answers with a message and must not reach the calendar, hence
    // the empty list of calls after it.
    form->Button_AddRemind->click();
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("请先选择联系人的生日!")});
    EXPECT_TRUE(calls.isEmpty());
    form->close();

    const struct
    {
        TContactType type;
        KzSchedulerServices::PartyKind kind;
    } cases[] = {
        {ctCustomer, KzSchedulerServices::PartyKind::Customer},
        {ctProvide, KzSchedulerServices::PartyKind::Provide},
        {ctChannel, KzSchedulerServices::PartyKind::Channel},
    };
    for (const auto &c : cases) {
        calls.clear();
        appendContact();
        contacts.FieldByName(QStringLiteral("Contact_Name")).setAsString(QStringLiteral("赵六"));
        // A 29 February exists only in leap years. The date must arrive as it is, not moved to a
        // day that the current year has.
        contacts.FieldByName(QStringLiteral("Contact_Birthday")).setAsDateTime(kzWallClock(QDate(1980, 2, 29)));
        auto f = contactDialog(cetNewContact, c.type);
        f->Button_AddRemind->click();
        // ASSERT ends the test if there is not exactly one call; reading calls[0] from an empty
        // list would be out of range.
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls[0].kind, c.kind);
        EXPECT_EQ(calls[0].party, QStringLiteral("华东贸易"));
        EXPECT_EQ(calls[0].contact, QStringLiteral("赵六"));
        EXPECT_EQ(calls[0].birthday, QDate(1980, 2, 29));
        // The dialog hands over only the facts. Title and message stay empty in the call.
        EXPECT_TRUE(calls[0].title.isEmpty() && calls[0].msg.isEmpty());
        // Closing drops the appended row. Together with the count of stored contacts after the
        // loop this shows that a reminder can be asked for without saving the contact.
        f->close();
    }
    EXPECT_EQ(storedContacts(), 0); // the reminder saves no contact

    // Without a calendar module the button says so.
    KzSchedulerServices::setAddBirthdayEvent({});
    // The list still holds the message about the missing birthday from the start of the test, and
    // the comparison below is with the whole list.
    messages.errors.clear();
    appendContact();
    contacts.FieldByName(QStringLiteral("Contact_Birthday")).setAsDateTime(kzWallClock(QDate(1990, 7, 1)));
    auto lone = contactDialog(cetNewContact);
    lone->Button_AddRemind->click();
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("日程模块尚未安装，无法添加日程！")});
    lone->close();
}

TEST_P(CustomerDialogsTest, LookupButtonsOpenTheirFieldsListUnlessTheDataIsReadOnly)
{
    // BE_Department and BE_Func are the irregular ones: their fields have Contact_ in front, while
    // for the two Select boxes the field is simply the name after BE_. A box without a list gives
    // an empty text, as the memo box shows below.
    const struct
    {
        const char *key, *field;
    } keys[] = {{"BE_Department", "Contact_Department"},
                {"BE_Func", "Contact_Func"},
                {"BE_Contact_Select1", "Contact_Select1"},
                {"BE_Contact_Select2", "Contact_Select2"}};
    for (const auto &k : keys)
        EXPECT_EQ(TContactEditForm::lookupKeyField(QString::fromLatin1(k.key)), QString::fromLatin1(k.field));
    EXPECT_TRUE(TContactEditForm::lookupKeyField(QStringLiteral("BE_Contact_Memo")).isEmpty());
    EXPECT_EQ(TCust_ActiveEditForm::lookupKeyField(QStringLiteral("BE_Cust_Active_Select4")),
              QStringLiteral("Cust_Active_Select4"));
    EXPECT_EQ(TCust_ActiveEditForm::lookupKeyField(QStringLiteral("BE_Cust_Active_Option")),
              QStringLiteral("Cust_Active_Option"));
    EXPECT_TRUE(TCust_ActiveEditForm::lookupKeyField(QStringLiteral("BE_Cust_Active_Msg")).isEmpty());

    QStringList opened;
    // The runner stands in for showing the dialog, which would otherwise wait for a user. It notes
    // each lookup form as list name, >, field written, and answers Rejected so that no value is
    // chosen.
    kzSetCustomerDialogRunner([&](QDialog *dialog) {
        if (auto *lookup = qobject_cast<TLookupForm *>(dialog))
            opened << lookup->LookupFieldName() + u'>' + lookup->LookupField()->FieldName();
        return int(QDialog::Rejected);
    });
    openContacts();
    appendContact();
    auto form = contactDialog(cetNewContact);
    form->LookupButtonClick(form->BE_Department);
    form->LookupButtonClick(form->BE_Contact_Select2);
    EXPECT_EQ(opened,
              (QStringList{QStringLiteral("Contact_Department>Contact_Department"),
                           QStringLiteral("Contact_Select2>Contact_Select2")}));
    form->close();

    // A read-only copy, as the project module shows it: no buttons, no lists.
    opened.clear();
    // The earlier dialog has dropped its row, so the viewer opens on an empty list that is
    // read-only as a whole. The user's rights are not limited here; the refusal comes from the
    // dataset alone.
    contacts.setReadOnly(true);
    auto viewer = contactDialog(cetEditContact);
    for (TKzDBButtonEdit *box :
         {viewer->BE_Department, viewer->BE_Func, viewer->BE_Contact_Select1, viewer->BE_Contact_Select2})
        EXPECT_FALSE(box->findChild<QAction *>(QStringLiteral("ButtonEditButton"))->isVisible());
    // Hiding the button is not enough, so the method behind it is called directly and must open
    // nothing either.
    viewer->LookupButtonClick(viewer->BE_Func);
    EXPECT_TRUE(opened.isEmpty());
    viewer->close();
}

// ------------------------------------------------------------------ pickers

TEST_P(CustomerDialogsTest, CustomerPickerListsWhatTheUserMaySeeAtMostSelectNum)
{
    // Four customers cover the ways to see one: owned by the user, shared through Cust_User_List,
    // owned by someone the user's group may query through Right_QueryRight, and none of these.
    // C-SHARED and C-HIDDEN have the same owner, which proves that a share opens one customer and
    // not all of its owner's.
    exec(QStringLiteral("insert into Users (User_ID, User_Name) values ('U-SCOPE', '钱七')"));
    exec(QStringLiteral("insert into Users (User_ID, User_Name) values ('U-OTHER', '孙八')"));
    customer(QStringLiteral("C-OWN"), QString(kzSystemUserId), QStringLiteral("自己的客户"));
    customer(QStringLiteral("C-SHARED"), QStringLiteral("U-OTHER"), QStringLiteral("共享的客户"));
    customer(QStringLiteral("C-SCOPE"), QStringLiteral("U-SCOPE"), QStringLiteral("下属的客户"));
    customer(QStringLiteral("C-HIDDEN"), QStringLiteral("U-OTHER"), QStringLiteral("别人的客户"));
    exec(QStringLiteral("insert into Cust_User_List (Cust_User_List_ID, Cust_ID, User_ID) values ('L1', 'C-SHARED', "
                        "%1)")
             .arg(p(1)),
         {QString(kzSystemUserId)});
    exec(QStringLiteral("insert into Right_QueryRight (Right_QueryRight_ID, User_ID, Right_Module_ID) values ('Q1', "
                        "'U-SCOPE', %1)")
             .arg(p(1)),
         {QString(kzSystemGroupId)});

    // This walks the picker's own dataset and leaves it at the end, so a test that needs a current
    // row has to locate it afterwards.
    auto names = [](TSelect_CustomerForm &f) {
        QStringList out;
        for (f.ClientDataSet1.First(); !f.ClientDataSet1.Eof(); f.ClientDataSet1.Next())
            out << f.ClientDataSet1.FieldByName(QStringLiteral("Cust_Name")).AsString();
        return out;
    };
    {
        std::unique_ptr<TSelect_CustomerForm> form(CreateForm<TSelect_CustomerForm>());
        QStringList all = names(*form);
        EXPECT_EQ(all.size(), 3);
        // Both lists are sorted in the same way before comparing, so the check is about which
        // customers are listed and not about how Chinese names are ordered.
        all.sort();
        QStringList expected = {QStringLiteral("自己的客户"), QStringLiteral("共享的客户"),
                                QStringLiteral("下属的客户")};
        expected.sort();
        EXPECT_EQ(all, expected);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("查找客户"));
        EXPECT_EQ(form->ClientDataSet1.IndexFields(), (QList<KzSortField>{{QStringLiteral("Cust_Name"), true}}));

        form->show();
        form->Edit_Search->setText(QStringLiteral("共享"));
        QTest::keyClick(form->Edit_Search, Qt::Key_Return);
        EXPECT_EQ(names(*form), QStringList{QStringLiteral("共享的客户")});
        EXPECT_TRUE(form->isVisible()); // Enter searched; it did not confirm
        // This text matches only the customer the user may not see. An empty result proves that
        // the search keeps to the rights and does not look through the whole table.
        form->Edit_Search->setText(QStringLiteral("别人"));
        form->Button_Search->click();
        EXPECT_TRUE(names(*form).isEmpty());
    }
    // Three customers are visible, so a limit of 2 must cut one. The option is set before a new
    // picker is created, because the list is already filled once the form exists.
    client->SystemOptions()->SelectNum = 2;
    std::unique_ptr<TSelect_CustomerForm> form(CreateForm<TSelect_CustomerForm>());
    EXPECT_EQ(names(*form).size(), 2);
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
}

TEST_P(CustomerDialogsTest, CustomerPickerWritesTheCallersFieldsOnlyOnOk)
{
    customer(QStringLiteral("C-A"), QString(kzSystemUserId), QStringLiteral("甲'公司"));
    customer(QStringLiteral("C-B"), QString(kzSystemUserId), QStringLiteral("乙公司"));
    // The caller is declared before the pickers and so destroyed after them. This order matters,
    // as the picker is given pointers to the caller's fields.
    KzDataSet caller;
    caller.CreateDataSet({{QStringLiteral("Cust_ID"), KzFieldType::String, 36},
                          {QStringLiteral("Cust_Name"), KzFieldType::String, 200}});
    caller.Append();
    caller.FieldByName(QStringLiteral("Cust_ID")).setAsString(QStringLiteral("C-A"));
    caller.Post();

    std::unique_ptr<TSelect_CustomerForm> form(CreateForm<TSelect_CustomerForm>());
    form->setCust_ID(&caller.FieldByName(QStringLiteral("Cust_ID")));
    form->setCust_Name(&caller.FieldByName(QStringLiteral("Cust_Name")));
    // Setting the caller's ID field has already moved the picker to that customer, before the form
    // is shown.
    EXPECT_EQ(form->ClientDataSet1.FieldByName(QStringLiteral("Cust_ID")).AsString(), QStringLiteral("C-A"));
    form->show();
    // Cancel must leave no trace: no selection in the form, no name in the caller, and the
    // caller's dataset not even put into Edit.
    form->KzButton2->click();
    EXPECT_TRUE(form->SelectedCust_ID.isEmpty());
    EXPECT_TRUE(caller.FieldByName(QStringLiteral("Cust_Name")).IsNull());
    EXPECT_EQ(caller.State(), KzDataSetState::Browse);

    // A double-click takes the row as OK does.
    form->show();
    form->ClientDataSet1.Locate(QStringLiteral("Cust_ID"), QStringLiteral("C-A"));
    Q_EMIT form->KzGrid1->doubleClicked();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->SelectedCust_ID, QStringLiteral("C-A"));
    EXPECT_EQ(form->SelectedCust_Name, QStringLiteral("甲'公司"));
    // The picker puts the caller's row into Edit and writes the fields but does not post. Saving
    // or cancelling stays with the caller.
    EXPECT_EQ(caller.State(), KzDataSetState::Edit);
    EXPECT_EQ(caller.FieldByName(QStringLiteral("Cust_Name")).AsString(), QStringLiteral("甲'公司"));

    // An empty list: OK only closes.
    std::unique_ptr<TSelect_CustomerForm> empty(CreateForm<TSelect_CustomerForm>());
    // No customer has this text in its name, so the list is empty and OK has no current row to
    // take.
    empty->Edit_Search->setText(QStringLiteral("没有这个"));
    empty->SearchClick();
    empty->show();
    empty->KzButton1->click();
    EXPECT_FALSE(empty->isVisible());
    EXPECT_TRUE(empty->SelectedCust_ID.isEmpty() && empty->SelectedCust_Name.isEmpty());
}

TEST_P(CustomerDialogsTest, ContactPickerListsTheCustomersContactsAndCancelClearsTheCallersContact)
{
    customer(QStringLiteral("C-A"), QString(kzSystemUserId), QStringLiteral("甲公司"));
    customer(QStringLiteral("C-B"), QString(kzSystemUserId), QStringLiteral("乙公司"));
    contact(QStringLiteral("K-1"), QStringLiteral("C-A"), QStringLiteral("张三"));
    contact(QStringLiteral("K-2"), QStringLiteral("C-A"), QStringLiteral("李'四"));
    contact(QStringLiteral("K-3"), QStringLiteral("C-B"), QStringLiteral("王五"));
    // The caller starts with a contact, K-OLD, that is not in the Contact table. Its customer name
    // is left null, so the name shown in the picker further down cannot come from the caller's
    // row.
    KzDataSet caller;
    caller.CreateDataSet({{QStringLiteral("Cust_ID"), KzFieldType::String, 36},
                          {QStringLiteral("Cust_Name"), KzFieldType::String, 200},
                          {QStringLiteral("Contact_ID"), KzFieldType::String, 36},
                          {QStringLiteral("Contact_Name"), KzFieldType::String, 100}});
    caller.Append();
    caller.FieldByName(QStringLiteral("Cust_ID")).setAsString(QStringLiteral("C-A"));
    caller.FieldByName(QStringLiteral("Contact_ID")).setAsString(QStringLiteral("K-OLD"));
    caller.FieldByName(QStringLiteral("Contact_Name")).setAsString(QStringLiteral("旧联系人"));
    caller.Post();

    auto items = [](QComboBox *combo) {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
        out.sort();
        return out;
    };
    std::unique_ptr<TSelect_ContactForm> form(CreateForm<TSelect_ContactForm>());
    form->setContact_ID(&caller.FieldByName(QStringLiteral("Contact_ID")));
    form->setContact_Name(&caller.FieldByName(QStringLiteral("Contact_Name")));
    form->setCust_ID(&caller.FieldByName(QStringLiteral("Cust_ID")));
    EXPECT_EQ(form->BE_Customer->text(), QStringLiteral("甲公司"));
    EXPECT_TRUE(form->BE_Customer->isReadOnly());
    QStringList expected = {QStringLiteral("张三"), QStringLiteral("李'四")};
    expected.sort();
    EXPECT_EQ(items(form->Combo_Contact), expected);
    // The data module is found under its name in lower case, and it is the same single instance
    // that the form uses.
    EXPECT_EQ(client->GetDataModule(QStringLiteral("select_contactdmform")), TSelect_ContactDMForm::Instance());

    form->show();
    // Choosing a contact writes ID and name to the caller at once, not only on OK. The two must
    // change together, or the caller would hold the ID of one person and the name of another.
    form->ContactChange(QStringLiteral("李'四"));
    EXPECT_EQ(caller.FieldByName(QStringLiteral("Contact_ID")).AsString(), QStringLiteral("K-2"));
    EXPECT_EQ(caller.FieldByName(QStringLiteral("Contact_Name")).AsString(), QStringLiteral("李'四"));
    // This contact exists but belongs to C-B, so it is not in the list of C-A. The change is
    // refused with a message and the caller keeps K-2.
    kzRunCommand([&] { form->ContactChange(QStringLiteral("王五")); });
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("无法定位王五")});
    EXPECT_EQ(caller.FieldByName(QStringLiteral("Contact_ID")).AsString(), QStringLiteral("K-2"));
    form->KzButton1->click();
    EXPECT_TRUE(form->Selected);
    EXPECT_EQ(caller.FieldByName(QStringLiteral("Contact_ID")).AsString(), QStringLiteral("K-2"));

    // The customer button: the picker writes the caller's customer fields,
    // and the drop-down lists the chosen customer's contacts.
    std::unique_ptr<TSelect_ContactForm> second(CreateForm<TSelect_ContactForm>());
    // This picker gets the customer name field but no customer ID field, so the customer has to
    // come from the button.
    second->setContact_ID(&caller.FieldByName(QStringLiteral("Contact_ID")));
    second->setContact_Name(&caller.FieldByName(QStringLiteral("Contact_Name")));
    second->setCust_Name(&caller.FieldByName(QStringLiteral("Cust_Name")));
    // The runner plays the user: it moves the customer picker to C-B and presses its OK. The cast
    // relies on the customer button opening no other kind of dialog.
    kzSetCustomerDialogRunner([](QDialog *dialog) {
        auto *picker = qobject_cast<TSelect_CustomerForm *>(dialog);
        picker->ClientDataSet1.Locate(QStringLiteral("Cust_ID"), QStringLiteral("C-B"));
        picker->OKClick();
        return int(QDialog::Accepted);
    });
    second->show();
    second->CustomerButtonClick();
    EXPECT_EQ(second->BE_Customer->text(), QStringLiteral("乙公司"));
    EXPECT_EQ(items(second->Combo_Contact), QStringList{QStringLiteral("王五")});
    // The one contact is shown chosen and taken.
    EXPECT_EQ(second->Combo_Contact->currentText(), QStringLiteral("王五"));
    EXPECT_EQ(caller.FieldByName(QStringLiteral("Contact_Name")).AsString(), QStringLiteral("王五"));
    EXPECT_EQ(caller.FieldByName(QStringLiteral("Cust_Name")).AsString(), QStringLiteral("乙公司"));
    // Cancel empties the caller's contact and does not bring back K-2, which it held before this
    // dialog opened. A caller therefore has to read null as no contact.
    second->KzButton2->click();
    EXPECT_FALSE(second->Selected);
    EXPECT_TRUE(caller.FieldByName(QStringLiteral("Contact_ID")).IsNull());
    EXPECT_TRUE(caller.FieldByName(QStringLiteral("Contact_Name")).IsNull());
}

// ------------------------------------------------------------------ activity editor

class ActivityEditorTest : public CustomerDialogsTest
{
protected:
    void SetUp() override
    {
        // The return in the base SetUp does not end this one. Without the check the list would be
        // opened and wired for a test that is not going to run.
        CustomerDialogsTest::SetUp();
        if (IsSkipped())
            return;
        openLike(actives, QStringLiteral("Cust_Active"));
        // As with the contacts, a thrown error stops the post and keeps the row in the dialog, and
        // a post that succeeds is written to the database at once.
        actives.BeforePost = [](KzDataSet &ds) {
            if (ds.FieldByName(QStringLiteral("Cust_Active_Name")).AsString().isEmpty())
                throw KzError(QStringLiteral("主题不能为空！"));
        };
        actives.AfterPost = [this](KzDataSet &ds) {
            access->UpdateData(QStringLiteral("Cust_Active"), QStringLiteral("Cust_Active_ID"), {&ds}, QString());
        };
    }
    void appendActive(const QString &subject = QStringLiteral("拜访"))
    {
        // The row stays in Insert and runs from 9:30 to 10:00 on 6 May 2024. An empty subject is
        // not written at all, so the name stays null and the owner's check refuses the row on OK.
        actives.Append();
        actives.FieldByName(QStringLiteral("Cust_Active_ID")).setAsString(NewGUIDText());
        actives.FieldByName(QStringLiteral("User_Name")).setAsString(QStringLiteral("admin"));
        actives.FieldByName(QStringLiteral("Cust_Active_Start")).setAsDateTime(start);
        actives.FieldByName(QStringLiteral("Cust_Active_End")).setAsDateTime(start.addSecs(1800));
        if (!subject.isEmpty())
            actives.FieldByName(QStringLiteral("Cust_Active_Name")).setAsString(subject);
    }
    // Type 0 is the editor for a party already known by custId; type 1 is party mode, in which the
    // user picks the customer in the dialog. Both are set before show(), and a row must already be
    // current in the list.
    std::unique_ptr<TCust_ActiveEditForm> editor(const QString &custId = QStringLiteral("C-A"), int activeType = 0)
    {
        std::unique_ptr<TCust_ActiveEditForm> form(CreateForm<TCust_ActiveEditForm>());
        form->DataSource1->setDataSet(&actives);
        form->Cust_ID = custId;
        form->setActive_Type(activeType);
        form->show();
        return form;
    }
    KzDataSet actives;
    const QDateTime start = kzWallClock(QDateTime(QDate(2024, 5, 6), QTime(9, 30)));
};

TEST_P(ActivityEditorTest, OkRewritesTheReminderFields)
{
    // A reminder is option 6 with a number of minutes. Option 6 without minutes and an option
    // never set are both saved as 2, and with option 2 the minutes are dropped, so 60 becomes null
    // in the fourth case.
    const struct
    {
        const char *what;
        QVariant option, minutes;
        QVariant savedOption, savedMinutes;
        int durationMinutes; // -1: no reminder
    } cases[] = {
        {"18 hours kept", 6, 1080, 6, 1080, 1080},
        {"45 minutes kept as they are", 6, 45, 6, 45, 45},
        {"no lead time", 6, QVariant(), 2, QVariant(), -1},
        {"no reminder", 2, 60, 2, QVariant(), -1},
        {"never set", QVariant(), QVariant(), 2, QVariant(), -1},
    };
    // The activity moves to 7 May, 10:30. With 1080 minutes the reminder in Duration is then due
    // on 6 May at 16:30, and with 45 minutes on 7 May at 9:45.
    const QDateTime moved = start.addDays(1).addSecs(3600);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        appendActive();
        actives.FieldByName(QStringLiteral("Cust_Active_Option")).setValue(c.option);
        actives.FieldByName(QStringLiteral("ReminderMinutesBeforeStart")).setValue(c.minutes);
        // Posting first makes this an existing row, so the dialog has to put it into Edit by
        // itself, unlike a new row that is already in Insert.
        actives.Post();
        ASSERT_EQ(actives.ChangeCount(), 0);
        auto form = editor();
        EXPECT_EQ(actives.State(), KzDataSetState::Edit);
        EXPECT_EQ(actives.FieldByName(QStringLiteral("Cust_ID")).AsString(), QStringLiteral("C-A"));
        // The times change after the dialog has opened. Duration must therefore be worked out from
        // the start at the moment of OK, not from the one the dialog found.
        actives.FieldByName(QStringLiteral("Cust_Active_Start")).setAsDateTime(moved);
        actives.FieldByName(QStringLiteral("Cust_Active_End")).setAsDateTime(moved.addSecs(1800));
        form->KzButton1->click();
        ASSERT_FALSE(form->isVisible()) << messages.errors.join(u'\n').toStdString();

        const QString id = actives.FieldByName(QStringLiteral("Cust_Active_ID")).AsString();
        const qint64 withOption = db().count(
            QStringLiteral("select count(*) from Cust_Active where Cust_Active_ID=%1 and Cust_Active_Option=%2")
                .arg(p(1), p(2)),
            {id, c.savedOption});
        EXPECT_EQ(withOption, 1);
        // toInt() gives 0 for a null value, so this comparison alone could not tell null from 0.
        // The next check, on IsNull, makes the difference.
        EXPECT_EQ(actives.FieldByName(QStringLiteral("ReminderMinutesBeforeStart")).Value().toInt(),
                  c.savedMinutes.toInt());
        EXPECT_EQ(actives.FieldByName(QStringLiteral("ReminderMinutesBeforeStart")).IsNull(),
                  !c.savedMinutes.isValid());
        if (c.durationMinutes < 0)
            EXPECT_TRUE(actives.FieldByName(QStringLiteral("Duration")).IsNull());
        else
            EXPECT_EQ(actives.FieldByName(QStringLiteral("Duration")).AsDateTime(),
                      moved.addSecs(-60 * c.durationMinutes));
        // The exact reminder time was compared in the dataset above. In the database it is enough
        // to ask whether one was stored.
        EXPECT_EQ(db().count(QStringLiteral("select count(*) from Cust_Active where Cust_Active_ID=%1 and %2")
                                 .arg(p(1),
                                      c.durationMinutes < 0 ? QStringLiteral("Duration is null")
                                                            : QStringLiteral("Duration is not null")),
                             {id}),
                  1);
        // This clears the local list only. The rows of earlier cases stay in the database, which
        // is why the queries above go by the activity's ID.
        actives.EmptyDataSet();
    }
}

TEST_P(ActivityEditorTest, CancelAndClosingLeaveNoRowBehindAndBadInputKeepsTheDialog)
{
    // The row has no subject, so the first OK is refused by the owner's check. The second is
    // refused for a text of 201 characters where 200 are allowed, and Cancel then drops the row
    // that was refused twice.
    appendActive(QString());
    auto form = editor();
    form->KzButton1->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("主题不能为空！")});
    EXPECT_EQ(actives.State(), KzDataSetState::Insert);
    typeText(form->BE_Cust_Active_Name, QStringLiteral("电话'回访"));
    actives.FieldByName(QStringLiteral("Cust_Active_Text1")).setAsString(QString(201, QLatin1Char('t')));
    messages.errors.clear();
    form->KzButton1->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("“自定义文本1”最多只能输入200个字符！")});
    form->KzButton2->click();
    EXPECT_EQ(actives.RecordCount(), 0);
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Cust_Active")), 0);

    appendActive();
    auto closed = editor();
    closed->close();
    EXPECT_EQ(actives.RecordCount(), 0);
    EXPECT_EQ(actives.ChangeCount(), 0);

    // An existing row: Cancel puts back what it held.
    appendActive(QStringLiteral("原主题"));
    // The row is saved before the dialog opens, so Cancel has to undo an edit and must not remove
    // the row, as it does with a new one.
    actives.Post();
    auto edit = editor();
    edit->BE_Cust_Active_Name->clear();
    typeText(edit->BE_Cust_Active_Name, QStringLiteral("新主题"));
    edit->KzButton2->click();
    EXPECT_EQ(actives.FieldByName(QStringLiteral("Cust_Active_Name")).AsString(), QStringLiteral("原主题"));
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Cust_Active where Cust_Active_Name=%1").arg(p(1)),
                         {QStringLiteral("原主题")}),
              1);
}

// An end before the start is refused with a message; the dialog and the row stay.
TEST_P(ActivityEditorTest, AnEndBeforeTheStartIsRefused)
{
    appendActive();
    // The end is 9:29 for a start at 9:30. The second half of the test sets both to 9:30, which is
    // accepted: an activity may last no time at all, but not less.
    actives.FieldByName(QStringLiteral("Cust_Active_End")).setAsDateTime(start.addSecs(-60));
    auto form = editor();
    form->KzButton1->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("结束时间不能早于开始时间！")});
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Cust_Active")), 0);
    messages.errors.clear();
    actives.FieldByName(QStringLiteral("Cust_Active_End")).setAsDateTime(start);
    form->KzButton1->click();
    EXPECT_FALSE(form->isVisible()) << messages.errors.join(u'\n').toStdString();
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Cust_Active")), 1);
}

TEST_P(ActivityEditorTest, PartyModeTakesTheCustomerFirstAndDatesWithoutTime)
{
    customer(QStringLiteral("C-A"), QString(kzSystemUserId), QStringLiteral("甲公司"));
    contact(QStringLiteral("K-1"), QStringLiteral("C-A"), QStringLiteral("张三"));
    appendActive();
    // Without an ID and with type 1 the dialog opens in party mode, which shows the customer box
    // and the boxes for dates without a time.
    auto form = editor(QString(), 1);
    EXPECT_TRUE(form->BE_Cust_Name->isVisible());
    EXPECT_TRUE(form->DBDate_Start->isVisible());
    EXPECT_FALSE(form->DBDateTime_Start->isVisible());

    // A typed name that matches no customer gives no ID, and OK must not save an activity without
    // its customer.
    typeText(form->BE_Cust_Name, QStringLiteral("没有的公司"));
    form->KzButton1->click();
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("请先选择客户名称！")});
    EXPECT_TRUE(form->isVisible());

    // The customer picker writes the name and gives the ID.
    kzSetCustomerDialogRunner([](QDialog *dialog) {
        auto *picker = qobject_cast<TSelect_CustomerForm *>(dialog);
        picker->ClientDataSet1.Locate(QStringLiteral("Cust_ID"), QStringLiteral("C-A"));
        picker->OKClick();
        return int(QDialog::Accepted);
    });
    form->CustomerButtonClick();
    // The ID is needed for more than saving: the contact list filled next is that of C-A.
    EXPECT_EQ(form->Cust_ID, QStringLiteral("C-A"));
    EXPECT_EQ(form->BE_Cust_Name->text(), QStringLiteral("甲公司"));
    form->FillContactList();
    ASSERT_EQ(form->Combo_Contact_Name->count(), 1);
    EXPECT_EQ(form->Combo_Contact_Name->itemText(0), QStringLiteral("张三"));

    form->DBDate_Start->setDate(QDate(2024, 5, 1));
    messages.errors.clear();
    form->KzButton1->click();
    EXPECT_FALSE(form->isVisible()) << messages.errors.join(u'\n').toStdString();
    EXPECT_EQ(actives.FieldByName(QStringLiteral("Cust_Active_Start")).AsDateTime(), kzWallClock(QDate(2024, 5, 1)));
    // Only the start was changed in the dialog. The end still held 9:30, and OK has cut it to
    // midnight of 6 May, so both ends are plain dates in party mode.
    EXPECT_EQ(actives.FieldByName(QStringLiteral("Cust_Active_End")).AsDateTime(), kzWallClock(start.date()));
}

TEST_P(ActivityEditorTest, ContactDropDownListsThePartysContactsAndKeepsTypedText)
{
    // CH-1 has no row in Customers. The drop-down goes by the party ID alone, and so it works for
    // channels as well.
    contact(QStringLiteral("K-1"), QStringLiteral("CH-1"), QStringLiteral("渠道联系人"));
    contact(QStringLiteral("K-2"), QStringLiteral("C-A"), QStringLiteral("客户联系人"));
    appendActive();
    auto form = editor(QStringLiteral("CH-1"));
    // The text is typed before the list is filled. Filling a combo box can easily change its
    // current text, so the box and the field are both checked for what the user wrote.
    typeText(form->Combo_Contact_Name->lineEdit(), QStringLiteral("随手写的"));
    form->FillContactList();
    ASSERT_EQ(form->Combo_Contact_Name->count(), 1);
    EXPECT_EQ(form->Combo_Contact_Name->itemText(0), QStringLiteral("渠道联系人"));
    EXPECT_EQ(form->Combo_Contact_Name->currentText(), QStringLiteral("随手写的"));
    EXPECT_EQ(actives.FieldByName(QStringLiteral("Contact_Name")).AsString(), QStringLiteral("随手写的"));

    // Party mode without an ID finds the typed customer in a copy of the
    // customer window's list.
    customer(QStringLiteral("C-A"), QString(kzSystemUserId), QStringLiteral("甲公司"));
    TCustomerManagerDMForm *dm = TCustomerManagerDMForm::Instance();
    dm->GetCustomerByCust_ID(QStringLiteral("C-A"));
    // The customer window may be open on this row, so the lookup by name must not move its cursor.
    // The row number is compared again at the end.
    const int row = dm->CustomerDataSet.RecNo();
    auto party = editor(QString(), 1);
    typeText(party->BE_Cust_Name, QStringLiteral("甲公司"));
    party->FillContactList();
    ASSERT_EQ(party->Combo_Contact_Name->count(), 1);
    // The dialog was given no ID, so this contact can only have been found by way of the typed
    // customer name.
    EXPECT_EQ(party->Combo_Contact_Name->itemText(0), QStringLiteral("客户联系人"));
    EXPECT_EQ(dm->CustomerDataSet.RecNo(), row);
}

TEST_P(ActivityEditorTest, AddToCalendarGoesByTheOwningModule)
{
    customer(QStringLiteral("C-A"), QString(kzSystemUserId), QStringLiteral("甲公司"));
    // The owner name of the dataset decides which kind of calendar entry is made, and an empty
    // kind means that no entry is made. ProjectManagerDMForm2 shows that a name with a number at
    // its end is still recognised.
    const struct
    {
        const char *owner;
        std::optional<KzSchedulerServices::PartyKind> kind;
    } cases[] = {
        {"CustomerManagerDMForm", KzSchedulerServices::PartyKind::Customer},
        {"ProjectManagerDMForm2", KzSchedulerServices::PartyKind::Customer},
        {"ChannelManagerDMForm", KzSchedulerServices::PartyKind::Channel},
        {"ProvideManagerDMForm", KzSchedulerServices::PartyKind::Provide},
        {"ContractManagerDMForm", std::nullopt},
        {"SchedulerDMForm", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.owner);
        calls.clear();
        // The owner is set before the row is appended and the editor opened, so the dialog sees
        // the module of this case from the start.
        actives.setOwnerName(QString::fromLatin1(c.owner));
        appendActive(QStringLiteral("季度回访"));
        actives.FieldByName(QStringLiteral("Cust_Active_Location")).setAsString(QStringLiteral("上海"));
        actives.FieldByName(QStringLiteral("Contact_Name")).setAsString(QStringLiteral("张三"));
        actives.FieldByName(QStringLiteral("Cust_Active_Msg")).setAsString(QStringLiteral("第一行\n第二行"));
        auto form = editor();
        form->Button_AddScheduler->click();
        if (!c.kind) {
            EXPECT_TRUE(calls.isEmpty());
        } else {
            ASSERT_EQ(calls.size(), 1);
            EXPECT_EQ(calls[0].kind, *c.kind);
            // 36 is the length of a GUID text with hyphens and without braces.
            EXPECT_EQ(calls[0].id.size(), 36);
            EXPECT_EQ(calls[0].title, QStringLiteral("季度回访"));
            EXPECT_EQ(calls[0].msg, QStringLiteral("第一行\n第二行"));
            EXPECT_EQ(calls[0].contact, QStringLiteral("张三"));
            EXPECT_EQ(calls[0].location, QStringLiteral("上海"));
            // The party name is compared for customers only, because the test stores C-A as a
            // customer and as nothing else.
            if (*c.kind == KzSchedulerServices::PartyKind::Customer) {
                EXPECT_EQ(calls[0].party, QStringLiteral("甲公司"));
            }
        }
        EXPECT_EQ(actives.State(), KzDataSetState::Insert); // the activity itself is untouched
        // Closing drops the row, so each case begins with an empty list.
        form->close();
    }
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
}

// A plain TEST, since these are fixed lists and need neither a login nor a database.
TEST(ActivityLists, LeadTimesLabelsAndStates)
{
    ASSERT_EQ(Cust_ActiveLists::leadTimeMinutes().size(), 25);
    const struct
    {
        // The index is the place in the list of lead times: 1080 minutes, or 18 hours, is at 18
        // and two weeks are the last of 25 at 24. A time that is not in the list, such as 45,
        // gives -1; the editor must still keep such a value when it saves.
        int minutes, index;
    } leads[] = {{0, 0}, {5, 1}, {60, 6}, {720, 17}, {1080, 18}, {1440, 19}, {10080, 23}, {20160, 24}, {45, -1}};
    for (const auto &l : leads)
        EXPECT_EQ(Cust_ActiveLists::leadTimeIndex(l.minutes), l.index) << l.minutes;
    ASSERT_EQ(kzActivityLabels().size(), 11);
    EXPECT_EQ(kzActivityLabels()[0].color, 536870912);
    EXPECT_EQ(kzActivityLabels()[10].color, 7661308);
    EXPECT_EQ(kzUiText(QString::fromLatin1(kzActivityLabels()[8].captionKey)), QStringLiteral("生日"));
    EXPECT_EQ(kzUiText(kzActivityStateKey(3)), QStringLiteral("外出"));
}

// ------------------------------------------------------------------ pictures

TEST_P(CustomerDialogsTest, DialogsAsTheUserSeesThem)
{
    customer(QStringLiteral("C-A"), QString(kzSystemUserId), QStringLiteral("甲公司"));
    contact(QStringLiteral("K-1"), QStringLiteral("C-A"), QStringLiteral("张三"));
    openContacts();
    appendContact(QStringLiteral("C-A"));
    contacts.FieldByName(QStringLiteral("Contact_Name")).setAsString(QStringLiteral("张三"));
    contacts.FieldByName(QStringLiteral("Contact_Mobile")).setAsString(QStringLiteral("13900000000"));
    auto contactForm = contactDialog(cetNewContact);
    const QImage picture = kzGrabWidget(contactForm.get(), QStringLiteral("ContactEditForm"));
    EXPECT_EQ(contactForm->windowTitle(), QStringLiteral("联系人信息"));
    // A rough guard against a form that was drawn empty or collapsed; the picture itself is not
    // compared.
    EXPECT_GT(picture.width(), 300);
    contactForm->close();

    std::unique_ptr<TSelect_CustomerForm> customers(CreateForm<TSelect_CustomerForm>());
    kzGrabWidget(customers.get(), QStringLiteral("Select_CustomerForm"));
    customers->close();
    KzDataSet caller;
    caller.CreateDataSet({{QStringLiteral("Cust_ID"), KzFieldType::String, 36}});
    // The row is not posted here. The picker only has to read the customer ID from it, and a row
    // in Insert is enough for that.
    caller.Append();
    caller.FieldByName(QStringLiteral("Cust_ID")).setAsString(QStringLiteral("C-A"));
    std::unique_ptr<TSelect_ContactForm> contactsPicker(CreateForm<TSelect_ContactForm>());
    contactsPicker->setCust_ID(&caller.FieldByName(QStringLiteral("Cust_ID")));
    kzGrabWidget(contactsPicker.get(), QStringLiteral("Select_ContactForm"));
    contactsPicker->close();

    KzDataSet actives;
    openLike(actives, QStringLiteral("Cust_Active"));
    // The loop shows the same activity in both layouts, 0 with the party given and 1 with the
    // customer box. Closing the form at the end drops the row, so the second pass starts with an
    // empty list.
    for (int mode : {0, 1}) {
        actives.Append();
        actives.FieldByName(QStringLiteral("Cust_Active_Name")).setAsString(QStringLiteral("季度回访"));
        actives.FieldByName(QStringLiteral("User_Name")).setAsString(QStringLiteral("admin"));
        actives.FieldByName(QStringLiteral("Cust_Active_Start"))
            .setAsDateTime(kzWallClock(QDateTime(QDate(2024, 5, 6), QTime(9, 30))));
        actives.FieldByName(QStringLiteral("Cust_Active_State")).setAsInteger(2);
        actives.FieldByName(QStringLiteral("Cust_Active_Color")).setAsInteger(8689404);
        std::unique_ptr<TCust_ActiveEditForm> form(CreateForm<TCust_ActiveEditForm>());
        form->DataSource1->setDataSet(&actives);
        form->Cust_ID = QStringLiteral("C-A");
        form->setActive_Type(mode);
        form->show();
        EXPECT_EQ(form->Combo_State->currentText(), QStringLiteral("忙"));
        EXPECT_EQ(form->Combo_Color->currentText(), QStringLiteral("重要"));
        // The customer heads the right column in party mode only; otherwise
        // the contact moves up into its row.
        const int firstRow = form->labelOf(QStringLiteral("Cust_Active_Name"))->y();
        // isVisibleTo() asks whether the box would show once its form does, so the check is about
        // the layout and not about the window.
        EXPECT_EQ(form->BE_Cust_Name->isVisibleTo(form.get()), mode == 1);
        // Both sides are true or false: the contact's label is level with the subject's exactly
        // when the mode is 0.
        EXPECT_EQ(form->labelOf(QStringLiteral("Contact_Name"))->y() == firstRow, mode == 0);
        if (mode == 1) {
            EXPECT_EQ(form->labelOf(QStringLiteral("Cust_Name"))->y(), firstRow);
        }
        kzGrabWidget(form.get(),
                     mode ? QStringLiteral("Cust_ActiveEditForm_Party") : QStringLiteral("Cust_ActiveEditForm"));
        form->close();
    }
}

// Each TEST_P of this fixture runs once on SQLite and once on PostgreSQL, and testRoadName
// supplies the name of the parameter in the test's name.
INSTANTIATE_TEST_SUITE_P(Roads, CustomerDialogsTest, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);
// GoogleTest ties parameters to the fixture class named in TEST_P. Deriving from
// CustomerDialogsTest does not pass them on, and without this line the activity tests would not
// run on either database.
INSTANTIATE_TEST_SUITE_P(Roads, ActivityEditorTest, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace
