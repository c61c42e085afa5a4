// The customer dialog, offscreen, on a local SQLite file and on the
// throwaway PostgreSQL: a new customer typed in it reaches the database
// through the module's events, Cancel leaves nothing, which boxes a user may
// change by the rights and options, the similar-name search and its
// hand-over to the administrator, and the home page opening only web pages.
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

#include "ClientTestSupport.h"
#include "CustomerClientTest.h"
#include "CustomerLimitedGroup.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/customers/CustomerDialogParts.h"
#include "client/customers/CustomerEdit.h"
#include "client/customers/CustomerManagerDM.h"
#include "client/customers/CustomersServices.h"
#include "client/customers/tests/CustomerTestInput.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/LookupForm.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/dataset/KzField.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

// Each test drives the customer dialog as a user would and then compares the database, the
// module's data set and the collected error messages. Most install a runner and call NewCustomer
// or EditCustomer on the module: the runner receives the dialog, types and clicks in it, and
// returns its result. The others build the form with dialog() and work on it directly, after
// GetCustomerList has loaded the list it edits. The runner and the address opener live outside the
// fixture, so they have to be emptied after each test.
class CustomerEditTest : public CustomerClientTest
{
protected:
    // The module is created last, once the user is logged in and has a department. When the log-in
    // returns false, dm stays null.
    void SetUp() override
    {
        if (!logInAsSystemUser())
            return;
        client->setDepartment(QStringLiteral("管理部"));
        dm = std::make_unique<TCustomerManagerDMForm>();
    }
    void TearDown() override
    {
        // The hooks go first: the lambdas in them capture locals of the test body by reference,
        // and those are already gone here. The module is then freed before the client and the data
        // access it works with.
        kzSetCustomerDialogRunner({});
        TCustomerEditForm::setUrlOpener({});
        dm.reset();
        client.reset();
        access.reset();
    }

    TestMainDb &db() { return *folder.db; }
    // Gives the placeholder of the n-th parameter in the form the database under test expects, so
    // one statement text serves both roads. The number must match the position of the value in the
    // list passed with it.
    QString p(int n) { return db().p(n); }
    // Writes the row straight to the database, past the module, so it gets no serial number and
    // passes no name check. A null owner gives a customer without one. A list that is already
    // loaded shows the row only after it is read again.
    void customer(const QString &id, const QVariant &owner, const QString &name)
    {
        db().exec(QStringLiteral("insert into Customers (Cust_ID, User_ID, Cust_Name, Cust_Address) values (%1, %2, "
                                 "%3, '上海')")
                      .arg(p(1), p(2), p(3)),
                  {id, owner, name});
    }
    // Counts the rows that match both the ID and the system user. Everything else answers "other":
    // another user, a null or empty owner, and also an ID that is not in the table.
    QString ownerOf(const QString &id)
    {
        const qint64 admin =
            db().count(QStringLiteral("select count(*) from Customers where Cust_ID=%1 and User_ID=%2").arg(p(1), p(2)),
                       {id, QString(kzSystemUserId)});
        return admin ? QStringLiteral("admin") : QStringLiteral("other");
    }
    // The dialog over the module's customer list, shown, in the mode.
    std::unique_ptr<TCustomerEditForm> dialog(TCustomerEditType mode)
    {
        // The form is shown directly and not handed to the runner, so the call returns at once and
        // the test keeps the open dialog. The caller owns it and must let it go before the module,
        // whose data set it is bound to.
        std::unique_ptr<TCustomerEditForm> form(CreateForm<TCustomerEditForm>());
        form->CustomerManagerDM = dm.get();
        form->setEditOperate(mode);
        form->DataSource1->setDataSet(&dm->CustomerDataSet);
        form->show();
        return form;
    }
    void search(TCustomerEditForm &form, const QString &text)
    {
        // Enter in the name box starts the search. sendEvent delivers the key before it returns
        // and takes no ownership, so the event may live on the stack and the caller can read the
        // results on the next line.
        form.DBEdit_Cust_Name->setText(text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(form.DBEdit_Cust_Name, &enter);
    }
    QStringList likeNames(TCustomerEditForm &form)
    {
        QStringList names;
        KzDataSet &ds = form.LikeCustomerDataSet;
        // A data set that was never opened and a search without a match both give an empty list. A
        // test that must tell them apart has to look at Active() itself.
        if (!ds.Active())
            return names;
        for (ds.First(); !ds.Eof(); ds.Next())
            names << ds.FieldByName(QStringLiteral("Cust_Name")).AsString();
        // Reading the names moves the current row, so it is put back on the first one. A test that
        // needs a certain row must call Locate after this, not before.
        ds.First();
        return names;
    }

    std::unique_ptr<TCustomerManagerDMForm> dm;
};

// ------------------------------------------------------------------ new and edit

TEST_P(CustomerEditTest, NewCustomerTypedInTheDialogIsSaved)
{
    // The name holds a single and a double quote, so the test also shows that such characters
    // reach the database and come back unchanged.
    const QString name = QStringLiteral("华东'贸易\"公司");
    QStringList seen;
    // The runner is called from inside NewCustomer, in place of a modal loop. By the time
    // NewCustomer returns, the typing, the click and the save are over, and the captured locals
    // hold what happened.
    kzSetCustomerDialogRunner([&](QDialog *d) {
        seen << d->objectName();
        auto *form = qobject_cast<TCustomerEditForm *>(d);
        EXPECT_NE(form, nullptr);
        EXPECT_EQ(form->EditOperate(), cetNewCustomer);
        d->show();
        typeText(d->findChild<QLineEdit *>(QStringLiteral("DBEdit_Cust_Name")), name);
        // KzButton1 is OK and KzButton2 is Cancel throughout these tests. A dialog that is no
        // longer visible after OK means the save went through, because a refused one stays open.
        d->findChild<QPushButton *>(QStringLiteral("KzButton1"))->click();
        EXPECT_FALSE(d->isVisible());
        return d->result();
    });
    dm->NewCustomer();
    EXPECT_EQ(seen, QStringList{QStringLiteral("CustomerEditForm")});
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
    // Neither the owner nor the serial number was typed. Finding both in the row shows that the
    // module filled them in on the way to the database.
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Customers where Cust_Name=%1 and User_ID=%2 and "
                                        "Cust_SerialNO is not null")
                             .arg(p(1), p(2)),
                         {name, QString(kzSystemUserId)}),
              1);
    // No change may be left waiting after a successful save, or a later save would send the row
    // again. The new row also stays the current one, and the edit below relies on that.
    EXPECT_EQ(dm->CustomerDataSet.ChangeCount(), 0);
    EXPECT_EQ(dm->CustomerDataSet.FieldByName(QStringLiteral("Cust_Name")).AsString(), name);

    // Editing it: the changed address is saved, the row stays one.
    kzSetCustomerDialogRunner([&](QDialog *d) {
        auto *form = qobject_cast<TCustomerEditForm *>(d);
        EXPECT_EQ(form->EditOperate(), cetEditCustomer);
        d->show();
        typeText(form->editorOf(QStringLiteral("Cust_Address")), QStringLiteral("南京路1号"));
        form->KzButton1->click();
        return d->result();
    });
    dm->EditCustomer();
    EXPECT_EQ(
        db().count(
            QStringLiteral("select count(*) from Customers where Cust_Name=%1 and Cust_Address=%2").arg(p(1), p(2)),
            {name, QStringLiteral("南京路1号")}),
        1);
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Customers")), 1);
}

TEST_P(CustomerEditTest, BadNameKeepsTheDialogOpenAndCancelLeavesNothing)
{
    customer(NewGUIDText(), QString(kzSystemUserId), QStringLiteral("已有客户"));
    // Both names are refused before anything is written. The second equals the row inserted above,
    // so it is the duplicate check that answers and not the check for an empty name.
    const struct
    {
        const char *what;
        const char *name;
        const char *message;
    } cases[] = {
        {"empty name", "", "客户名称不能为空！"},
        {"name of another customer", "已有客户", "该客户名称已经存在！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        messages.errors.clear();
        kzSetCustomerDialogRunner([&](QDialog *d) {
            auto *form = qobject_cast<TCustomerEditForm *>(d);
            d->show();
            typeText(form->DBEdit_Cust_Name, QString::fromUtf8(c.name));
            form->KzButton1->click();
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(messages.errors, QStringList{QString::fromUtf8(c.message)});
            // A refused name leaves the row in Insert state, so the user can correct the text and
            // press OK again. The state has to be checked before Cancel, which takes the row away.
            EXPECT_EQ(dm->CustomerDataSet.State(), KzDataSetState::Insert);
            form->KzButton2->click();
            EXPECT_FALSE(d->isVisible());
            return d->result();
        });
        dm->NewCustomer();
        EXPECT_EQ(db().count(QStringLiteral("select count(*) from Customers")), 1);
        // This test never loads the list, so the customer already in the database is not in it.
        // The count of 0 therefore means that the cancelled row itself is gone.
        EXPECT_EQ(dm->CustomerDataSet.RecordCount(), 0);
        EXPECT_EQ(dm->CustomerDataSet.ChangeCount(), 0);
    }

    // Closing by the close box discards as Cancel does.
    kzSetCustomerDialogRunner([&](QDialog *d) {
        auto *form = qobject_cast<TCustomerEditForm *>(d);
        d->show();
        typeText(form->DBEdit_Cust_Name, QStringLiteral("半途而废"));
        // close() is called with a name typed and neither button pressed, so the row is still
        // being inserted and the dialog has to drop it by itself.
        d->close();
        return d->result();
    });
    dm->NewCustomer();
    EXPECT_EQ(dm->CustomerDataSet.RecordCount(), 0);
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Customers")), 1);
}

// OK again after a failed save saves the row again, new or edited; the
// dialog never closes over input that was not stored.
TEST_P(CustomerEditTest, OkAfterAFailedSaveSavesAgainInsteadOfDroppingTheInput)
{
    customer(QStringLiteral("C-OLD"), QString(kzSystemUserId), QStringLiteral("老客户"));
    // The new customer runs into a refused insert and the edited one into a refused update,
    // because a row waiting after a failure is stored by a different statement in each case.
    const struct
    {
        const char *what;
        const char *operation; // the statement the database refuses at first
        const char *name;
        bool newCustomer;
    } cases[] = {
        {"new customer", "insert", "新客户", true},
        {"edited customer", "update", "老客户改名", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        messages.errors.clear();
        // Reading the list again gives each case a list without pending changes, and gives the
        // edit case the row C-OLD to find.
        dm->GetCustomerList(KzCustomerListKind::Standard, {}, {});
        failOn(QStringLiteral("Customers"), QString::fromLatin1(c.operation));
        kzSetCustomerDialogRunner([&](QDialog *d) {
            auto *form = qobject_cast<TCustomerEditForm *>(d);
            d->show();
            // The edited row already shows its old name, and typing would add to it. For a new
            // customer the box is empty and this changes nothing.
            form->DBEdit_Cust_Name->clear();
            typeText(form->DBEdit_Cust_Name, QString::fromUtf8(c.name));
            form->KzButton1->click();
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(messages.errors, QStringList{QStringLiteral("数据库拒绝了这次保存，修改没有保存！")});
            EXPECT_GT(dm->CustomerDataSet.ChangeCount(), 0) << "the input waits, not shown as saved";
            // Pressed again while the database still refuses: still open.
            form->KzButton1->click();
            EXPECT_TRUE(d->isVisible());
            // The failure must be lifted with the same table and operation it was set with. Only
            // then can the third OK succeed, which proves the waiting input was kept through two
            // refusals.
            dropFailure(QStringLiteral("Customers"), QString::fromLatin1(c.operation));
            form->KzButton1->click();
            EXPECT_FALSE(d->isVisible());
            return d->result();
        });
        if (c.newCustomer) {
            dm->NewCustomer();
        } else {
            ASSERT_TRUE(dm->CustomerDataSet.Locate(QStringLiteral("Cust_ID"), QStringLiteral("C-OLD")));
            dm->EditCustomer();
        }
        // OK is pressed three times: the first two are refused with one message each and the third
        // saves. The list was cleared at the start of the case, so 2 is the exact number.
        EXPECT_EQ(messages.errors.size(), 2);
        EXPECT_EQ(db().count(QStringLiteral("select count(*) from Customers where Cust_Name=%1").arg(p(1)),
                             {QString::fromUtf8(c.name)}),
                  1);
        EXPECT_EQ(dm->CustomerDataSet.ChangeCount(), 0);
    }
    // One row comes from the setup and one from the first case. The second case renames C-OLD and
    // must not add a third.
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Customers")), 2);
}

// A date typed into the dialog and confirmed with OK's key letter is saved:
// the box hands it over before OK runs, not after the save as the focus
// leaves the closed dialog. A text the box refuses keeps the dialog open.
TEST_P(CustomerEditTest, ADateConfirmedWithTheKeyLetterIsSavedAndARefusedOneKeepsTheDialog)
{
    customer(QStringLiteral("C1"), QString(kzSystemUserId), QStringLiteral("甲公司"));
    db().exec(QStringLiteral("update Customers set Cust_NextTime='2027-02-01 00:00:00' where Cust_ID='C1'"));
    // Only the first ten characters are read, as in "2027-02-01 00:00:00", which gives 1 February
    // 2027. This keeps the comparison free of the way each database writes the time part.
    const auto stored = [&] {
        const QString text =
            db().value(QStringLiteral("select Cust_NextTime from Customers where Cust_ID='C1'")).toString();
        return QDate::fromString(text.left(10), Qt::ISODate);
    };
    // The cases depend on their order. "abc" is refused, so the date expected after it is still 3
    // March 2027, the one the first case saved.
    const struct
    {
        const char *typed;
        bool refused;
        QDate saved;
    } cases[] = {{"2027-03-03", false, QDate(2027, 3, 3)}, {"abc", true, QDate(2027, 3, 3)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        messages.errors.clear();
        dm->GetCustomerList(KzCustomerListKind::Standard, {}, {});
        ASSERT_TRUE(dm->CustomerDataSet.Locate(QStringLiteral("Cust_ID"), QStringLiteral("C1")));
        bool stayedOpen = false;
        kzSetCustomerDialogRunner([&](QDialog *d) {
            auto *form = qobject_cast<TCustomerEditForm *>(d);
            d->show();
            // Focus and key letters work only in an active window. If it never becomes active, the
            // runner gives up with Rejected, and the checks after EditCustomer report the date
            // that was not saved.
            d->activateWindow();
            if (!QTest::qWaitForWindowActive(d))
                return int(QDialog::Rejected);
            form->DBDate_Cust_NextTime->setFocus();
            // The old date is selected so that the typed text replaces it instead of being
            // inserted into it.
            form->DBDate_Cust_NextTime->selectAll();
            QTest::keyClicks(form->DBDate_Cust_NextTime, QString::fromLatin1(c.typed));
            // Alt+O presses OK without moving the focus, so the date box gets no focus change that
            // would hand over its text. That is the difference from a mouse click, and the reason
            // for this test.
            QTest::keyClick(d, Qt::Key_O, Qt::AltModifier);
            // The button's click follows through the event loop, not within keyClick. The loop
            // waits at most 25 times 20 ms, half a second, and stops as soon as the dialog closes.
            // The refused case uses the whole time.
            for (int i = 0; i < 25 && d->isVisible(); ++i)
                QTest::qWait(20);
            stayedOpen = d->isVisible();
            // The refused text leaves the dialog open, and the runner has to end it before it
            // returns. Cancel also drops the edit, so the next checks see the stored date.
            if (stayedOpen)
                form->KzButton2->click();
            return d->result();
        });
        dm->EditCustomer();
        EXPECT_EQ(stayedOpen, c.refused);
        EXPECT_EQ(messages.errors.size(), c.refused ? 1 : 0) << messages.errors.join(u'|').toStdString();
        EXPECT_EQ(stored(), c.saved);
        // nothing typed lands in the list's row after the dialog closed
        EXPECT_EQ(dm->CustomerDataSet.ChangeCount(), 0);
        EXPECT_EQ(dm->CustomerDataSet.FieldByName(QStringLiteral("Cust_NextTime")).AsDateTime().date(), c.saved);
    }
}

// ------------------------------------------------------------------ rights

TEST_P(CustomerEditTest, BoxesFollowTheRightsAndOptions)
{
    const int RO = KzRightBits::ReadOnly, NEW = KzRightBits::New, EDIT = KzRightBits::Edit;
    // The viewer holds all five customer rights with the read-only bit and nothing else. A right
    // that is missing from a case's list does not restrict its tab, as the cases with an empty
    // list show.
    const QList<QPair<QString, int>> viewer = {{QStringLiteral("rcCustomersBase"), RO},
                                               {QStringLiteral("rcCustomersDetail"), RO},
                                               {QStringLiteral("rcCustomersFinance"), RO},
                                               {QStringLiteral("rcCustomersDemand"), RO},
                                               {QStringLiteral("rcCustomersCustom"), RO}};
    // Each case states the rights, the mode and the options, then what the dialog must allow. For
    // example, RO | EDIT on rcCustomersDetail for a new customer lacks the NEW bit, so D is
    // missing from "BFNCM", while no tab is hidden because the right to view is there.
    const struct
    {
        const char *what;
        bool systemGroup;
        QList<QPair<QString, int>> bits;
        TCustomerEditType mode;
        bool autoNumber, modifyRegDate;
        const char *editableTabs; // B base, D detail, F finance, N demand, C custom, M memos
        const char *hiddenTabs;
        QStringList readOnlyToo; // boxes of editable tabs that stay read-only
        QStringList disabled;
    } cases[] = {
        {"system group editing",
         true,
         {},
         cetEditCustomer,
         false,
         false,
         "BDFNCM",
         "",
         {QStringLiteral("Cust_RegTime"), QStringLiteral("Cust_LastTime")},
         {}},
        {"system group, new, automatic number, dates open",
         true,
         {},
         cetNewCustomer,
         true,
         true,
         "BDFNCM",
         "",
         {QStringLiteral("Cust_SerialNO")},
         {QStringLiteral("Cust_SerialNO")}},
        {"system group, new, dates fixed",
         true,
         {},
         cetNewCustomer,
         false,
         false,
         "BDFNCM",
         "",
         {QStringLiteral("Cust_RegTime"), QStringLiteral("Cust_LastTime")},
         {QStringLiteral("Cust_RegTime"), QStringLiteral("Cust_LastTime")}},
        {"viewer edits nothing, points and numbers included",
         false,
         viewer,
         cetEditCustomer,
         false,
         true,
         "",
         "",
         {},
         {}},
        {"viewer of a new customer with automatic number: enabled but read-only",
         false,
         viewer,
         cetNewCustomer,
         true,
         false,
         "",
         "",
         {},
         {}},
        {"other group: points stay read-only",
         false,
         {},
         cetEditCustomer,
         false,
         true,
         "BDFNCM",
         "",
         {QStringLiteral("Cust_Integral")},
         {}},
        {"detail viewable but not insertable on a new customer",
         false,
         {{QStringLiteral("rcCustomersDetail"), RO | EDIT}},
         cetNewCustomer,
         false,
         true,
         "BFNCM",
         "",
         {QStringLiteral("Cust_Integral")},
         {}},
        {"without finance view the tab is absent",
         false,
         {{QStringLiteral("rcCustomersFinance"), NEW | EDIT}},
         cetEditCustomer,
         false,
         true,
         "BDFNCM",
         "F",
         {QStringLiteral("Cust_Integral")},
         {}},
        {"custom right governs both custom tabs",
         false,
         {{QStringLiteral("rcCustomersCustom"), 0}},
         cetEditCustomer,
         false,
         true,
         "BDFN",
         "CM",
         {QStringLiteral("Cust_Integral")},
         {}},
        {"contact mode leaves every box read-only", true, {}, cetEditContact, false, true, "", "", {}, {}},
    };
    // The position of a letter is the index of its tab: B is 0, F is 2, M is 5. The order must
    // stay that of the pages and of tabOf, or the cases would check the wrong tabs.
    const QString tabLetters = QStringLiteral("BDFNCM");
    customer(NewGUIDText(), QString(kzSystemUserId), QStringLiteral("甲"));
    dm->GetCustomerList(KzCustomerListKind::Standard, {}, {});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Logging in sets the group and its rights, so the system group can be put in only
        // afterwards. The dialog is made last, when rights and options are both in place.
        kzLoginLimitedCustomerGroup(db(), *client, c.bits);
        if (c.systemGroup)
            client->setRight_Module_ID(QString(kzSystemGroupId));
        client->SystemOptions()->AutoCreateCust_SerialNO = c.autoNumber;
        client->SystemOptions()->CanModifyRegDate = c.modifyRegDate;
        auto form = dialog(c.mode);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(form->PageControl1->isTabVisible(i), !QString::fromLatin1(c.hiddenTabs).contains(tabLetters[i]))
                << "tab " << i;
        for (const QString &field : TCustomerEditForm::customerFieldNames()) {
            QWidget *editor = form->editorOf(field);
            ASSERT_NE(editor, nullptr) << field.toStdString();
            // Takes the field's tab index to its letter and looks for it in the case. A field on
            // tab 2 gives 'F', which is found in "BDFNCM" but not in the viewer's empty string.
            const bool tabEditable =
                QString::fromLatin1(c.editableTabs).contains(tabLetters[TCustomerEditForm::tabOf(field)]);
            // A box is read-only when its tab is, or when the case names the field. Cust_Integral
            // for another group is the second kind: the tab is open, the points are not.
            EXPECT_EQ(TCustomerEditForm::editorReadOnly(editor), !tabEditable || c.readOnlyToo.contains(field))
                << field.toStdString();
            // A tick box takes no input by being disabled.
            if (!qobject_cast<QCheckBox *>(editor)) {
                // Disabled and read-only are checked apart, since a box can refuse input and still
                // be enabled. The viewer's new customer with automatic numbers is such a case: all
                // its boxes are read-only and none of these is disabled.
                EXPECT_EQ(editor->isEnabled(), !c.disabled.contains(field)) << field.toStdString();
            }
        }
        form->close();
    }
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
}

// ------------------------------------------------------------------ similar names

TEST_P(CustomerEditTest, SimilarNamesListAtMostFiftyOfAnyOwner)
{
    // The rows alternate between two owners, 30 each. Fifty results can therefore only come from a
    // search over both owners that also stops at its limit. The number in front of the shared text
    // means that a search by the beginning of the name would find none.
    for (int i = 0; i < 60; ++i)
        customer(NewGUIDText(), i % 2 ? QVariant(QString(kzSystemUserId)) : QVariant(QStringLiteral("U-OTHER")),
                 QStringLiteral("第%1华东贸易").arg(i));
    customer(NewGUIDText(), QString(kzSystemUserId), QStringLiteral("O'Brien 50%折扣"));
    customer(NewGUIDText(), QString(kzSystemUserId), QStringLiteral("别的"));
    client->SystemOptions()->FindLikeCustomer = true;
    dm->GetCustomerList(KzCustomerListKind::Standard, {}, {});
    auto form = dialog(cetEditCustomer);
    EXPECT_TRUE(form->LikeCustomerGrid->isVisibleTo(form.get()));
    // The search button stands right of the name box, where the country box
    // below it still goes on.
    EXPECT_LT(form->DBEdit_Cust_Name->geometry().right(), form->Button_FindLikeCustomer->geometry().left());
    EXPECT_EQ(form->Button_FindLikeCustomer->geometry().right(),
              form->editorOf(QStringLiteral("Cust_Country"))->geometry().right());

    // The blanks around the text must be trimmed before the search, since no stored name contains
    // them.
    search(*form, QStringLiteral("  华东贸易 "));
    const QStringList found = likeNames(*form);
    EXPECT_EQ(found.size(), 50);
    for (const QString &name : found)
        EXPECT_TRUE(name.contains(QStringLiteral("华东贸易"))) << name.toStdString();

    // Lower-case "o'brien" finds "O'Brien", so case is ignored on both databases, and the quote
    // belongs to the text. The last text is only searched for as a name and matches none.
    const struct
    {
        const char *text;
        QStringList names;
    } cases[] = {
        {"o'brien", {QStringLiteral("O'Brien 50%折扣")}},
        {"50%折", {QStringLiteral("O'Brien 50%折扣")}},
        {"'; drop table Customers; --", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        search(*form, QString::fromUtf8(c.text));
        EXPECT_EQ(likeNames(*form), c.names);
    }
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
    // The 60 numbered customers and the two single ones are all still there after the searches.
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Customers")), 62);

    // An empty name leaves the former results.
    search(*form, QStringLiteral("华东"));
    search(*form, QStringLiteral("   "));
    // The search for 华东 fills the list up to its limit again. The blanks count as an empty name
    // and start no new search, so the 50 rows stay.
    EXPECT_EQ(likeNames(*form).size(), 50);
}

TEST_P(CustomerEditTest, WithoutTheOptionThereIsNoSearch)
{
    customer(NewGUIDText(), QString(kzSystemUserId), QStringLiteral("华东贸易"));
    // The option is set before the dialog is made, because the dialog arranges its boxes by it.
    client->SystemOptions()->FindLikeCustomer = false;
    dm->GetCustomerList(KzCustomerListKind::Standard, {}, {});
    auto form = dialog(cetEditCustomer);
    EXPECT_EQ(form->height(), 310);
    if (GetParam() == TestRoad::LocalSqlite)
        kzGrabWidget(form.get(), QStringLiteral("CustomerEditForm_WithoutSearch"));
    EXPECT_FALSE(form->LikeCustomerGrid->isVisibleTo(form.get()));
    EXPECT_FALSE(form->Button_FindLikeCustomer->isVisibleTo(form.get()));
    EXPECT_FALSE(form->Label_LikeCustomer->isVisibleTo(form.get()));
    // The name box takes the search button's place: it ends where the
    // country box below it does.
    EXPECT_EQ(form->DBEdit_Cust_Name->geometry().right(),
              form->editorOf(QStringLiteral("Cust_Country"))->geometry().right());
    // Enter in the name box is still sent, but with the option off it must not even open the data
    // set, which is why Active() is checked and not the number of names.
    search(*form, QStringLiteral("华东"));
    EXPECT_FALSE(form->LikeCustomerDataSet.Active());
}

// Three kinds of customer count as having no owner: a null, an empty text, and an ID that belongs
// to no user. The fourth has an owner and must keep it whatever is called.
TEST_P(CustomerEditTest, ToAdminHandsOverOnlyTheChosenOwnerlessCustomer)
{
    const QString nullOwner = NewGUIDText(), emptyOwner = NewGUIDText(), goneOwner = NewGUIDText(),
                  owned = NewGUIDText();
    customer(nullOwner, QVariant(), QStringLiteral("共同甲"));
    customer(emptyOwner, QString(), QStringLiteral("共同乙"));
    customer(goneOwner, QStringLiteral("USER-GONE"), QStringLiteral("共同丙"));
    customer(owned, QStringLiteral("654946B9-E368-4148-A58D-7EE32AD84112"), QStringLiteral("共同丁"));
    client->SystemOptions()->FindLikeCustomer = true;
    dm->GetCustomerList(KzCustomerListKind::Standard, {}, {});
    auto form = dialog(cetEditCustomer);
    search(*form, QStringLiteral("共同"));
    // All four share the searched text and have to be listed, or the Locate calls below would fail
    // for a reason that has nothing to do with the hand-over.
    ASSERT_EQ(likeNames(*form).size(), 4);

    const struct
    {
        QString id;
        bool offered;
    } cases[] = {{owned, false}, {nullOwner, true}, {goneOwner, true}};
    for (const auto &c : cases) {
        // Both canHandToAdmin and the click work on the current row of the similar names, so the
        // row is chosen first.
        ASSERT_TRUE(form->LikeCustomerDataSet.Locate(QStringLiteral("Cust_ID"), c.id));
        EXPECT_EQ(form->canHandToAdmin(), c.offered);
        // The click is made even where the hand-over is not offered. The handler has to refuse by
        // itself and cannot rely on a disabled control.
        form->ToAdminClick();
        EXPECT_EQ(ownerOf(c.id), c.offered ? QStringLiteral("admin") : QStringLiteral("other"));
        if (c.offered) {
            // The list shows the new owner at once, without a new search. This must not count as a
            // change of the data set, since the database already has it. With an owner in the row,
            // the hand-over is no longer offered.
            EXPECT_EQ(form->LikeCustomerDataSet.FieldByName(QStringLiteral("User_Name")).AsString(),
                      QStringLiteral("admin"));
            EXPECT_EQ(form->LikeCustomerDataSet.ChangeCount(), 0);
            EXPECT_FALSE(form->canHandToAdmin());
        }
    }
    // The other owner-less customer keeps having none.
    EXPECT_EQ(ownerOf(emptyOwner), QStringLiteral("other"));
    // Only the customers with the null and the vanished owner were handed over, which makes two.
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Customers where User_ID=%1").arg(p(1)),
                         {QString(kzSystemUserId)}),
              2);

    // The statement itself never takes a customer that has an owner.
    access->ExecSQL(QStringLiteral("CustomerManagerDM_ToAdmin"), {}, {}, QStringLiteral("&Cust_ID"),
                    {TDM_ClientForm::QuotedLiteral(owned)}, QString());
    // The statement was run for the owned customer without the dialog's own check. Its condition
    // matters when the row on screen is out of date and the customer has got an owner since the
    // search.
    EXPECT_EQ(ownerOf(owned), QStringLiteral("other"));
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
}

// ------------------------------------------------------------------ home page

TEST_P(CustomerEditTest, HomePageOpensOnlyAsAWebAddress)
{
    customer(NewGUIDText(), QString(kzSystemUserId), QStringLiteral("甲"));
    dm->GetCustomerList(KzCustomerListKind::Standard, {}, {});
    QList<QUrl> opened;
    // The opener records the address instead of starting a browser, and answers true as if the
    // page had been opened.
    TCustomerEditForm::setUrlOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    const struct
    {
        const char *text;
        const char *url; // null: refused with the message; "": nothing at all
    } cases[] = {
        {"www.example.com", "http://www.example.com"},
        {" https://例子.cn/路径?q=1 ", "https://例子.cn/路径?q=1"},
        {"HTTP://Example.com", "http://example.com"},
        {"file:///etc/passwd", nullptr},
        {"javascript:x", nullptr},
        {"/usr/bin/xterm", nullptr},
        {"../../.bashrc", nullptr},
        {"mailto:a@b.c", nullptr},
        {"", ""},
    };
    auto form = dialog(cetEditCustomer);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        opened.clear();
        messages.errors.clear();
        form->DBEdit_Cust_HomePage->setText(QString::fromUtf8(c.text));
        // A double click on the box opens the page. The text was only set in the box, so the
        // address is taken from there and nothing needs to be saved first.
        QTest::mouseDClick(form->DBEdit_Cust_HomePage, Qt::LeftButton);
        // The null case has to be tested first, because the next branch reads the first character
        // through the pointer.
        if (!c.url) {
            EXPECT_TRUE(opened.isEmpty());
            EXPECT_EQ(messages.errors,
                      QStringList{QStringLiteral("网址只能打开以 http:// 或 https:// 开头的网页地址！")});
        } else if (!*c.url) {
            EXPECT_TRUE(opened.isEmpty());
            EXPECT_TRUE(messages.errors.isEmpty());
        } else {
            // This one stops the test when it fails, since first() on an empty list is not
            // allowed.
            ASSERT_EQ(opened.size(), 1);
            EXPECT_EQ(opened.first(), QUrl(QString::fromUtf8(c.url)));
            EXPECT_TRUE(messages.errors.isEmpty());
        }
    }
}

// ------------------------------------------------------------------ lookup buttons

TEST_P(CustomerEditTest, LookupButtonsOpenTheirFieldsListUnlessReadOnly)
{
    customer(NewGUIDText(), QString(kzSystemUserId), QStringLiteral("甲"));
    dm->GetCustomerList(KzCustomerListKind::Standard, {}, {});
    QStringList opened;
    // A lookup list reaches the runner like any other dialog. It notes the field and whether that
    // field belongs to the module's list, then answers Rejected so that no value is taken over.
    // The customer dialog itself is shown by dialog() and does not come through here.
    kzSetCustomerDialogRunner([&](QDialog *d) {
        if (auto *lookup = qobject_cast<TLookupForm *>(d))
            opened << lookup->LookupFieldName()
                    + (lookup->LookupField()->DataSet() == &dm->CustomerDataSet ? QStringLiteral(" of the list")
                                                                                : QStringLiteral(" elsewhere"));
        return int(QDialog::Rejected);
    });
    // The province button passes no city field, so the pointer may be null and is written as "-".
    TDM_ClientForm::setCityPicker([&](KzField *country, KzField *province, KzField *city, QObject *) {
        opened << QStringLiteral("picker %1 %2 %3")
                      .arg(country->FieldName(), province->FieldName(), city ? city->FieldName() : QStringLiteral("-"));
    });
    // The same BE_City button appears twice: with the touch option off it opens the lookup list of
    // Cust_City, with it on the picker for country, province and city.
    const struct
    {
        const char *what;
        const char *box;
        bool touch;
        bool viewer;
        const char *expected; // null: nothing
    } cases[] = {
        {"detail list", "BE_Type", false, false, "Cust_Type of the list"},
        {"custom list", "BE_Cust_Select6", false, false, "Cust_Select6 of the list"},
        {"city list", "BE_City", false, false, "Cust_City of the list"},
        {"province picker", "BE_Province", true, false, "picker Cust_Country Cust_Province -"},
        {"city picker", "BE_City", true, false, "picker Cust_Country Cust_Province Cust_City"},
        {"read-only for a viewer", "BE_Type", false, true, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        kzLoginLimitedCustomerGroup(db(), *client,
                                    c.viewer ? QList<QPair<QString, int>>{{QStringLiteral("rcCustomersDetail"), 8}}
                                             : QList<QPair<QString, int>>{});
        client->SystemOptions()->Country_City_Touch = c.touch;
        auto form = dialog(cetEditCustomer);
        auto *box = form->findChild<TKzDBButtonEdit *>(QString::fromLatin1(c.box));
        ASSERT_NE(box, nullptr);
        opened.clear();
        // The signal is sent directly, so it arrives even when the box is read-only. For the
        // viewer it is the handler that has to do nothing.
        Q_EMIT box->ButtonClick();
        EXPECT_EQ(opened, c.expected ? QStringList{QString::fromUtf8(c.expected)} : QStringList());
        form->close();
    }
    // TearDown does not clear the picker, and its lambda refers to the local list, so it is
    // removed here.
    TDM_ClientForm::setCityPicker({});
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
}

// ------------------------------------------------------------------ pictures

TEST_P(CustomerEditTest, SixTabsWithSimilarResults)
{
    if (GetParam() != TestRoad::LocalSqlite)
        GTEST_SKIP() << "the pictures are the same on every road";
    // The fourth customer has no owner, so the pictures show the similar names with both kinds of
    // row.
    for (int i = 0; i < 4; ++i)
        customer(NewGUIDText(), i == 3 ? QVariant() : QVariant(QString(kzSystemUserId)),
                 QStringLiteral("华东贸易%1部").arg(i + 1));
    client->SystemOptions()->FindLikeCustomer = true;
    kzSetCustomerDialogRunner([&](QDialog *d) {
        auto *form = qobject_cast<TCustomerEditForm *>(d);
        d->show();
        typeText(form->DBEdit_Cust_Name, QStringLiteral("华东贸易"));
        search(*form, form->DBEdit_Cust_Name->text());
        // The name being typed is itself 华东贸易, but its row is not stored yet, so the search finds
        // only the four from the database.
        EXPECT_EQ(likeNames(*form).size(), 4);
        for (int i = 0; i < 6; ++i) {
            form->PageControl1->setCurrentIndex(i);
            kzGrabWidget(form, QStringLiteral("CustomerEditForm_Tab%1").arg(i + 1));
            // The title is the same for a new customer as for an edited one and does not change
            // with the tab.
            EXPECT_EQ(form->windowTitle(), QStringLiteral("编辑客户信息"));
        }
        form->KzButton2->click();
        return d->result();
    });
    dm->NewCustomer();
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Customers")), 4);
}

// Another module's list of customers (a channel's) goes through the face's
// dialog: the customer module trims, numbers and checks the row and the
// caller's save runs in the same unit; a refusal of the database keeps the
// dialog open with nothing stored and the claimed number given back.
TEST_P(CustomerEditTest, TheFaceDialogSavesAnotherModulesRowWithTheCustomerChecksInOneUnit)
{
    customer(QStringLiteral("C-OLD"), QString(kzSystemUserId), QStringLiteral("老客户"));
    // A data set of the test's own stands for the other module's list. It gets the columns of the
    // customer query and starts without a record, and the count of 0 after Cancel depends on that.
    KzDataSet rows;
    rows.setData(
        access->GetData(QStringLiteral("CustomerManagerDM_GetCustomer"), {QStringLiteral("Cust_ID")}, {QString()}));
    // Leaves a new row in Insert state with only the ID and the owner set, as the calling module
    // would. The name comes from the dialog and the serial number from the customer module.
    const auto append = [&rows] {
        rows.Append();
        rows.FieldByName(QStringLiteral("Cust_ID")).setValue(NewGUIDText());
        rows.FieldByName(QStringLiteral("User_ID")).setValue(QString(kzSystemUserId));
    };
    int saves = 0;
    const auto saveRow = [&] {
        // Counted before the write, so a save that the database refuses is included.
        ++saves;
        access->UpdateData(QStringLiteral("Customers"), QStringLiteral("Cust_ID"), {&rows}, QString());
    };
    KzCustomersServices services;

    // A name another customer holds (blanks around it) is refused before the
    // caller's save; Cancel leaves nothing.
    append();
    kzSetCustomerDialogRunner([&](QDialog *d) {
        auto *form = qobject_cast<TCustomerEditForm *>(d);
        d->show();
        typeText(form->DBEdit_Cust_Name, QStringLiteral(" 老客户 "));
        form->KzButton1->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(messages.errors, QStringList{QStringLiteral("该客户名称已经存在！")});
        form->KzButton2->click();
        return d->result();
    });
    EXPECT_FALSE(services.ShowCustomerEditor(rows, true, saveRow));
    // The duplicate name was found before the caller's save was reached. The stored name has no
    // blanks around it, so the refusal also shows that the typed text was trimmed before it was
    // compared.
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(rows.RecordCount(), 0);
    EXPECT_EQ(rows.ChangeCount(), 0);

    // The caller's save refused: nothing stored, the number given back, the
    // dialog open; OK again saves with a number and the handlers come back.
    messages.errors.clear();
    append();
    // Starts with a text the row can never hold, so that the later comparison with an empty number
    // fails if the runner did not get as far as reading it.
    QString numberAfterRefusal = QStringLiteral("unset");
    kzSetCustomerDialogRunner([&](QDialog *d) {
        auto *form = qobject_cast<TCustomerEditForm *>(d);
        d->show();
        typeText(form->DBEdit_Cust_Name, QStringLiteral("渠道新客户"));
        failOn(QStringLiteral("Customers"), QStringLiteral("insert"));
        form->KzButton1->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(messages.errors, QStringList{QStringLiteral("数据库拒绝了这次保存，修改没有保存！")});
        EXPECT_EQ(db().count(QStringLiteral("select count(*) from Customers where Cust_Name=%1").arg(p(1)),
                             {QStringLiteral("渠道新客户")}),
                  0);
        // Read between the two attempts, because the second OK claims a number again. A number
        // left in the row here would mean that the refused save had kept it.
        numberAfterRefusal = rows.FieldByName(QStringLiteral("Cust_SerialNO")).AsString();
        dropFailure(QStringLiteral("Customers"), QStringLiteral("insert"));
        form->KzButton1->click();
        EXPECT_FALSE(d->isVisible());
        return d->result();
    });
    EXPECT_TRUE(services.ShowCustomerEditor(rows, true, saveRow));
    EXPECT_EQ(numberAfterRefusal, QString());
    // One refused and one successful save. The attempt with the duplicate name added none.
    EXPECT_EQ(saves, 2);
    const QString number = rows.FieldByName(QStringLiteral("Cust_SerialNO")).AsString();
    EXPECT_FALSE(number.isEmpty());
    EXPECT_EQ(
        db().count(
            QStringLiteral("select count(*) from Customers where Cust_Name=%1 and Cust_SerialNO=%2").arg(p(1), p(2)),
            {QStringLiteral("渠道新客户"), number}),
        1);
    // The dialog puts its checks on the caller's data set only while it is open. This one had no
    // handlers before, so it must have none now, or later posts by the caller would still run the
    // customer checks.
    EXPECT_FALSE(rows.BeforePost);
    EXPECT_FALSE(rows.AfterPost);
}

// Runs every test of the suite once on the SQLite file and once on PostgreSQL. A difference
// between the two, such as in case or null handling, shows up as a failure under the road's name.
INSTANTIATE_TEST_SUITE_P(Roads, CustomerEditTest, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace
