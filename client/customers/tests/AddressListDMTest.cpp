// The address book's data module on a SQLite file and on the throwaway
// PostgreSQL, driven through its real dialogs: category names, the entry
// check, deleting a category, the root keeping the filter, privacy between
// users, and the recipients of mail and short messages.
#include <QAction>
#include <QLineEdit>
#include <QUrl>

#include "AddressListTest.h"
#include "client/core/KzCommand.h"
#include "client/core/KzSilentAbort.h"
#include "client/customers/Address_ListEdit.h"
#include "client/customers/Address_List_TypeEdit.h"
#include "client/customers/CustomerCommandNames.h"
#include "client/widgets/KzControls.h"
#include "common/types/KzError.h"

namespace {

// Adds to the base fixture what the tests need to work the modal dialogs. driveDialogs() is given
// a handler first, then the command that opens the dialog is called; by the time the command
// returns, the handler has run and its results can be read.
class AddressListDMTest : public AddressListTest
{
protected:
    // Adds a category through its dialog; true when the dialog closed saved.
    bool addCategory(TAddress_ListDMForm &dm, const QString &name)
    {
        // Stays false if no dialog opens, so a command that does nothing counts as not saved.
        bool accepted = false;
        driveDialogs([&](TSetForm &dialog) {
            // The cast is to a reference, so a dialog of another type throws instead of being
            // driven by mistake.
            auto &form = dynamic_cast<TAddress_List_TypeEditForm &>(dialog);
            form.Edit1->setText(name);
            clickButton(form.KzButton1);
            // Read directly after the click: a refused name leaves the dialog without the Accepted
            // result.
            accepted = form.result() == QDialog::Accepted;
        });
        dm.Type_Add();
        return accepted;
    }
    // Adds an entry through its dialog, `fill` typing into it.
    bool addEntry(TAddress_ListDMForm &dm, const std::function<void(TAddress_ListEditFom &)> &fill)
    {
        bool accepted = false;
        driveDialogs([&](TSetForm &dialog) {
            auto &form = dynamic_cast<TAddress_ListEditFom &>(dialog);
            fill(form);
            // `fill` may close the dialog itself. Then there is nothing to click, the result stays
            // false, and stayedOpen and nameLeft keep their earlier values.
            if (!form.isVisible())
                return;
            clickButton(form.KzButton1);
            accepted = form.result() == QDialog::Accepted;
            // Looked at while the dialog is still up. A refused entry should leave both the window
            // open and the new row in insert state, so that the user can correct it.
            stayedOpen = form.isVisible() && dm.Address_List.State() == KzDataSetState::Insert;
            nameLeft = dm.Address_List.FieldByName(QStringLiteral("Address_List_Name")).AsString();
        });
        dm.Address_List_Add();
        return accepted;
    }
    // Written by addEntry() after its click on the save button; they describe the latest entry
    // that got that far.
    bool stayedOpen = false;
    QString nameLeft;

    // Clears the box first, so that the typed text replaces what the dialog put there and is not
    // added to it.
    static void type(QLineEdit *box, const QString &text)
    {
        box->clear();
        typeInto(box, text);
    }
};

TEST_P(AddressListDMTest, CategoryNamesAreComparedWholeIgnoringCaseWithinTheOwner)
{
    // Two categories of the logged-in user and one of somebody else; the third is there to show
    // that only the user's own names count as taken.
    category(QStringLiteral("T-ABC"), admin(), QStringLiteral("abc"));
    category(QStringLiteral("T-WORK"), admin(), QStringLiteral("Work"));
    category(QStringLiteral("T-OTHER"), QStringLiteral("U-B"), QStringLiteral("Family"));
    // Fetched after the rows are stored, so that the loaded list contains them.
    TAddress_ListDMForm *dm = TAddress_ListDMForm::Instance();
    ASSERT_EQ(dm->Address_List_Type.RecordCount(), 2);

    // a_c and a% would both match the stored abc if the check used them as search patterns, so
    // saving them shows a plain comparison. The names with quotes show the same for text that
    // could break an SQL string.
    const struct
    {
        const char *name;
        const char *message; // null: saved
    } cases[] = {
        {"ABC", "该类别已经存在！请检查！"},
        {"work", "该类别已经存在！请检查！"},
        {"", "类别名称不能为空！"},
        {"   ", "类别名称不能为空！"},
        {"a_c", nullptr},
        {"a%", nullptr},
        {"family", nullptr}, // another user's name
        {"O'Brien \"同事\"", nullptr},
        {"o'brien \"同事\"", "该类别已经存在！请检查！"},
    };
    // Counts the user's categories: two at the start, and the four accepted names bring it to six.
    qint64 stored = 2;
    // The cases build on one another: the last is refused only because the one before it was
    // saved.
    for (const auto &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        SCOPED_TRACE(name.toStdString());
        // The recorder collects messages until cleared; this way each case is checked against its
        // own alone.
        messages.errors.clear();
        const bool saved = addCategory(*dm, name);
        EXPECT_EQ(saved, c.message == nullptr);
        if (c.message)
            EXPECT_EQ(messages.errors, QStringList{QString::fromUtf8(c.message)});
        else
            EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'|').toStdString();
        stored += saved ? 1 : 0;
        // Counted in the database here and in the loaded list below; both must move together,
        // whether the name was saved or refused.
        EXPECT_EQ(categories(admin()), stored);
        // A refused category was discarded with the dialog.
        EXPECT_EQ(dm->Address_List_Type.RecordCount(), stored);
        // Nothing may be left waiting, or a refused category would be written along with the next
        // save.
        EXPECT_EQ(dm->Address_List_Type.ChangeCount(), 0);
    }

    // Renaming a category to its own name in another case is no clash.
    ASSERT_TRUE(dm->Address_List_Type.Locate(QStringLiteral("Lookup_ID"), QStringLiteral("T-WORK")));
    // Selects the category as a click in the tree would; Type_Edit() then has to open the dialog
    // on this one, which the first check in the handler confirms.
    dm->TypeNodeSelected(QStringLiteral("T-WORK"));
    driveDialogs([](TSetForm &dialog) {
        auto &form = dynamic_cast<TAddress_List_TypeEditForm &>(dialog);
        EXPECT_EQ(form.Edit1->text(), QStringLiteral("Work"));
        form.Edit1->setText(QStringLiteral("WORK"));
        clickButton(form.KzButton1);
        EXPECT_EQ(form.result(), QDialog::Accepted);
    });
    dm->Type_Edit();
    // Asks for the old id and the new spelling together: an unchanged row, or a second one added
    // beside it, would give 0.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Lookup where Lookup_ID='T-WORK' and Entry='WORK'")), 1);
}

TEST_P(AddressListDMTest, EntryCheckRefusesEmptyTakenAndOverlongAndKeepsTheDialogOpen)
{
    category(QStringLiteral("T-A"), admin(), QStringLiteral("同学"));
    category(QStringLiteral("T-B"), admin(), QStringLiteral("同事"));
    category(QStringLiteral("T-X"), QStringLiteral("U-B"), QStringLiteral("朋友"));
    entry(QStringLiteral("E-1"), admin(), QStringLiteral("T-A"), QStringLiteral("张三"));
    entry(QStringLiteral("E-X"), QStringLiteral("U-B"), QStringLiteral("T-X"), QStringLiteral("李四"));
    TAddress_ListDMForm *dm = TAddress_ListDMForm::Instance();
    // New entries go to the last category until one is selected.

    const QString longName(201, QLatin1Char('x'));
    // The refused mail has 207 characters, 7 for the address with its line break and 200 more,
    // against a limit of 200. The last name has 200 Chinese characters, or 600 bytes in UTF-8, and
    // is accepted, so its length is not held against it in bytes.
    const struct
    {
        QString name;
        QString mail; // through the multi-line editor
        const char *message;
    } cases[] = {
        {QString(), QString(), "联系人姓名不能为空！"},
        {QStringLiteral("  "), QString(), "联系人姓名不能为空！"},
        {QStringLiteral("张三"), QString(), "该联系人已经存在，请检查！"}, // in another category of mine
        {QStringLiteral("王五"), QStringLiteral("a@b.cn\n") + QString(200, QLatin1Char('m')),
         "“电子邮件”太长，最多200个字符！"},
        {QStringLiteral("李四"), QStringLiteral("l@s.cn\nsi@s.cn"), nullptr}, // another user's name
        {QStringLiteral("O'Neil 100%_x"), QString(), nullptr},
        {QString(200, QChar(0x4E2D)), QString(), nullptr},
    };
    // Only the user's own names are expected: 李四 of the other user is stored from the start but
    // appears here only once this user saves one too. The list ends with four names.
    QStringList expected{QStringLiteral("张三")};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.left(20).toStdString());
        messages.errors.clear();
        // Stands in for the multi-line editor: it puts in the text of the case and reports it as
        // confirmed. The function is set for the class and not for one dialog, and it refers to
        // the loop's `c`, so it is taken out again before the case ends.
        TAddress_ListEditFom::setLinesEditor([&](QString &text, const QString &) {
            text = c.mail;
            return true;
        });
        const bool saved = addEntry(*dm, [&](TAddress_ListEditFom &form) {
            type(form.Address_List_Name, c.name);
            // Cases without a mail text never call the editor, so the field is saved untouched.
            if (!c.mail.isEmpty()) {
                EXPECT_TRUE(form.EditLines(form.Address_List_Mail, QStringLiteral("mail")));
            }
        });
        TAddress_ListEditFom::setLinesEditor({});
        EXPECT_EQ(saved, c.message == nullptr);
        if (c.message) {
            EXPECT_TRUE(stayedOpen);
            // The typed name must still be in the row after a refusal, so the user need not type
            // it again. It is compared only where the case has a name that is not blank.
            EXPECT_EQ(nameLeft, c.name.trimmed().isEmpty() ? nameLeft : c.name);
            // value(0) gives an empty text when no message came, so a missing one fails the
            // comparison and does not end the run.
            EXPECT_EQ(messages.errors.value(0), QString::fromUtf8(c.message));
        } else {
            expected << c.name;
        }
        expected.sort();
        // Compares the whole list rather than looking for one name; a refused entry that was
        // stored all the same would show up here.
        EXPECT_EQ(storedEntryNames(), expected);
        // Also true after a refusal: once Address_List_Add() has returned, the rejected row is no
        // longer pending.
        EXPECT_EQ(dm->Address_List.ChangeCount(), 0);
    }
    // The last saved entry kept its lines and its category.
    ASSERT_TRUE(dm->Address_List.Locate(QStringLiteral("Address_List_Name"), QStringLiteral("李四")));
    // The line break between the two addresses must survive saving, since each line is a recipient
    // of its own.
    EXPECT_EQ(dm->Address_List.FieldByName(QStringLiteral("Address_List_Mail")).AsString(),
              QStringLiteral("l@s.cn\nsi@s.cn"));
    // The last category as the list was read: the query names no order, so
    // the database decides which of the user's two that is.
    dm->Address_List_Type.Last();
    const QString lastCategory = dm->Address_List_Type.FieldByName(QStringLiteral("Lookup_ID")).AsString();
    EXPECT_TRUE(lastCategory == QStringLiteral("T-A") || lastCategory == QStringLiteral("T-B"))
        << lastCategory.toStdString();
    // No category was selected in this test, so the new entry had to go to the last one.
    EXPECT_EQ(dm->Address_List.FieldByName(QStringLiteral("Address_List_Type_ID")).AsString(), lastCategory);
    // The dialog is never given an owner; the data module has to fill in the logged-in user.
    EXPECT_EQ(dm->Address_List.FieldByName(QStringLiteral("User_ID")).AsString(), admin());
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'|').toStdString();
}

TEST_P(AddressListDMTest, ClosingTheEntryDialogByItsWindowButtonDiscardsTheEdits)
{
    category(QStringLiteral("T-A"), admin(), QStringLiteral("同学"));
    TAddress_ListDMForm *dm = TAddress_ListDMForm::Instance();
    // The result is of no interest: the handler closes the window, so addEntry() returns false
    // without clicking the save button.
    addEntry(*dm, [&](TAddress_ListEditFom &form) {
        type(form.Address_List_Name, QStringLiteral("未保存"));
        form.close();
    });
    // The new row has to leave the loaded list too, not just stay out of the database.
    EXPECT_EQ(dm->Address_List.RecordCount(), 0);
    // The next entry saves alone.
    ASSERT_TRUE(
        addEntry(*dm, [&](TAddress_ListEditFom &form) { type(form.Address_List_Name, QStringLiteral("赵六")); }));
    // Exactly one name: had the abandoned row still been pending, this save would have written 未保存
    // with it.
    EXPECT_EQ(storedEntryNames(), QStringList{QStringLiteral("赵六")});
}

TEST_P(AddressListDMTest, DeletingACategoryTakesOnlyItsEntriesInOneCall)
{
    category(QStringLiteral("T-A"), admin(), QStringLiteral("同学"));
    // Named like the tree's root.
    category(QStringLiteral("T-ROOTNAME"), admin(), QStringLiteral("通讯录"));
    // In all three categories with 1, 3 and 1 entries, so the numbers below tell which of them
    // lost its entries.
    category(QStringLiteral("T-C"), admin(), QStringLiteral("客户"));
    entry(QStringLiteral("E-A1"), admin(), QStringLiteral("T-A"), QStringLiteral("甲"));
    entry(QStringLiteral("E-R1"), admin(), QStringLiteral("T-ROOTNAME"), QStringLiteral("乙"));
    entry(QStringLiteral("E-R2"), admin(), QStringLiteral("T-ROOTNAME"), QStringLiteral("丙"));
    entry(QStringLiteral("E-R3"), admin(), QStringLiteral("T-ROOTNAME"), QStringLiteral("丁"));
    entry(QStringLiteral("E-C1"), admin(), QStringLiteral("T-C"), QStringLiteral("戊"));
    TAddress_ListDMForm *dm = TAddress_ListDMForm::Instance();
    // Yes is set before the deletion at the root as well, so it cannot pass merely because a
    // question was answered with No.
    messages.answer = KzClientMessages::Yes;

    // The category filtered before, then the root: deleting at the root takes nothing.
    dm->TypeNodeSelected(QStringLiteral("T-C"));
    // An empty id stands for the root of the tree.
    dm->TypeNodeSelected(QString());
    dm->Type_Delete();
    // All five entries and three categories are still there, although T-C was the last real
    // selection.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Address_List")), 5);
    EXPECT_EQ(categories(admin()), 3);

    // The category named "通讯录", the cursor on its last entry. Which
    // category comes before it is the loaded order (the query asks for none).
    QString before;
    {
        // Finds the id in the row just ahead of T-ROOTNAME.
        const KzDataSet &types = dm->Address_List_Type;
        const int id = types.fieldIndex(QStringLiteral("Lookup_ID"));
        // Starts at row 1 because row 0 has none before it. If T-ROOTNAME was loaded first,
        // `before` stays empty and the check on the new selection is left out.
        for (int row = 1; row < types.RecordCount(); ++row)
            if (types.valueAt(row, id).toString() == QLatin1String("T-ROOTNAME"))
                before = types.valueAt(row - 1, id).toString();
    }
    // The single entry in each category that can come before the deleted one, used to check the
    // list shown afterwards.
    const QHash<QString, QString> entryOf{{QStringLiteral("T-A"), QStringLiteral("甲")},
                                          {QStringLiteral("T-C"), QStringLiteral("戊")}};
    dm->TypeNodeSelected(QStringLiteral("T-ROOTNAME"));
    ASSERT_EQ(dm->Address_List.RecordCount(), 3);
    // On the last of three entries: a deletion that only went on from the cursor would leave the
    // first two behind.
    dm->Address_List.Last();
    // Cleared so that the comparison below proves a single question for this deletion, not one for
    // each entry.
    messages.questions.clear();
    dm->Type_Delete();
    EXPECT_EQ(messages.questions,
              QStringList{QStringLiteral("删除该类别，则该类别下面的信息也会一起被删除！\n确实要删除该类别吗？")});
    EXPECT_EQ(categories(admin()), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Address_List where Address_List_Type_ID='T-ROOTNAME'")), 0);
    // Five less the three of the deleted category; 甲 and 戊 remain.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Address_List")), 2);
    // Both lists have been saved by the one call, with nothing left over for a later save.
    EXPECT_EQ(dm->Address_List_Type.ChangeCount(), 0);
    EXPECT_EQ(dm->Address_List.ChangeCount(), 0);
    // The selection went to the category before it.
    if (!before.isEmpty()) {
        // Not only the id moves: the entries shown must be those of the newly selected category.
        EXPECT_EQ(dm->SelectedType_ID(), before);
        EXPECT_EQ(shownNames(dm->Address_List), QStringList{entryOf.value(before)});
    }

    // No deletes on No.
    messages.answer = KzClientMessages::No;
    // Some other category may be selected by now; whichever it is, the count has to stay at two.
    dm->Type_Delete();
    EXPECT_EQ(categories(admin()), 2);
}

TEST_P(AddressListDMTest, TheRootKeepsTheLastFilterAndUsersSeeOnlyTheirOwn)
{
    exec(QStringLiteral("insert into Users (User_ID, User_Name) values ('U-B', '李四')"));
    category(QStringLiteral("T-A"), admin(), QStringLiteral("同学"));
    category(QStringLiteral("T-B"), admin(), QStringLiteral("同事"));
    category(QStringLiteral("T-X"), QStringLiteral("U-B"), QStringLiteral("朋友"));
    entry(QStringLiteral("E-A"), admin(), QStringLiteral("T-A"), QStringLiteral("甲"));
    entry(QStringLiteral("E-B"), admin(), QStringLiteral("T-B"), QStringLiteral("乙"));
    entry(QStringLiteral("E-X"), QStringLiteral("U-B"), QStringLiteral("T-X"), QStringLiteral("丙"));
    TAddress_ListDMForm *dm = TAddress_ListDMForm::Instance();

    // Before any category: every entry of the user's categories.
    EXPECT_EQ(shownNames(dm->Address_List), (QStringList{QStringLiteral("乙"), QStringLiteral("甲")}));
    dm->TypeNodeSelected(QStringLiteral("T-B"));
    EXPECT_EQ(shownNames(dm->Address_List), QStringList{QStringLiteral("乙")});
    // Going to the root does not widen the list: it still shows the entries of T-B, not 甲 as well.
    dm->TypeNodeSelected(QString());
    EXPECT_EQ(shownNames(dm->Address_List), QStringList{QStringLiteral("乙")});
    // Another user's category is no node of mine.
    dm->TypeNodeSelected(QStringLiteral("T-X"));
    // The id exists in the database but not in this user's tree, so the call must leave the filter
    // as it was.
    EXPECT_EQ(shownNames(dm->Address_List), QStringList{QStringLiteral("乙")});

    // User B, after a new login, sees only B's own.
    logIn(QStringLiteral("U-B"), QString(kzSystemGroupId));
    // Fetched again after the login; the checks for this user go through `other` and no longer
    // through `dm`.
    TAddress_ListDMForm *other = TAddress_ListDMForm::Instance();
    // An ASSERT, since the field read next has a meaning only if there is a row.
    ASSERT_EQ(other->Address_List_Type.RecordCount(), 1);
    EXPECT_EQ(other->Address_List_Type.FieldByName(QStringLiteral("Entry")).AsString(), QStringLiteral("朋友"));
    EXPECT_EQ(shownNames(other->Address_List), QStringList{QStringLiteral("丙")});

    // A new user has no category, so no entry can be added.
    logIn(QStringLiteral("U-NEW"), QString(kzSystemGroupId));
    TAddress_ListDMForm *fresh = TAddress_ListDMForm::Instance();
    EXPECT_TRUE(fresh->Address_List_Type.IsEmpty());
    // In force until the end of the test: whatever dialog opens during the call below is reported
    // as a failure.
    AddressListDialogs dialogs([](TSetForm &) { ADD_FAILURE() << "no dialog without a category"; });
    fresh->Address_List_Add();
    EXPECT_TRUE(fresh->Address_List.IsEmpty());
}

TEST_P(AddressListDMTest, MailGoesToEveryValidLineOfTheSelectedRowsAndNotesNeedAMobile)
{
    // The first case passes over a null cell, splits at \r\n, drops the empty line and trims the
    // spaces. The second keeps the one valid line of a cell that also holds a bad one, and drops
    // addresses lacking a name, a domain or a dot.
    const struct
    {
        QVariantList cells;
        QStringList recipients;
    } cases[] = {
        {{QVariant(), QStringLiteral("x@a.cn\r\n\r\n y@b.cn "), QStringLiteral("z@c.cn")},
         {QStringLiteral("x@a.cn"), QStringLiteral("y@b.cn"), QStringLiteral("z@c.cn")}},
        {{QStringLiteral("not an address\nq@q.com"), QString(), QStringLiteral("@x.cn\nx@.cn\nx@y")},
         {QStringLiteral("q@q.com")}},
        {{QString(), QVariant()}, {}},
    };
    // Called on the class with plain cell values, so these cases need neither stored rows nor a
    // data module.
    for (const auto &c : cases)
        EXPECT_EQ(TAddress_ListDMForm::MailRecipients(c.cells), c.recipients);

    category(QStringLiteral("T-A"), admin(), QStringLiteral("同学"));
    // One entry for each side: E-1 has a mail text that is no address and no mobile number, E-2
    // has no mail but a mobile number.
    entry(QStringLiteral("E-1"), admin(), QStringLiteral("T-A"), QStringLiteral("甲"), QStringLiteral("bad"));
    entry(QStringLiteral("E-2"), admin(), QStringLiteral("T-A"), QStringLiteral("乙"), QVariant(),
          QStringLiteral("13800000000"));
    TAddress_ListDMForm *dm = TAddress_ListDMForm::Instance();
    // Records the calls that would go to the messaging services, so the test can see whether one
    // was made at all.
    KzMessagingServicesStandIn &standIn = KzMessagingFace::standIn();

    ASSERT_TRUE(dm->Address_List.Locate(QStringLiteral("Address_List_ID"), QStringLiteral("E-1")));
    // Both commands are refused for E-1, and the two messages must come in the order of the calls.
    dm->SendMail();
    dm->SendNote();
    EXPECT_EQ(messages.errors,
              (QStringList{QStringLiteral("没有找到有效的邮件地址！"), QStringLiteral("请先添加手机号码！")}));
    // The refusal comes before the service is reached, not as an answer from it.
    EXPECT_TRUE(standIn.calls.isEmpty());

    ASSERT_TRUE(dm->Address_List.Locate(QStringLiteral("Address_List_ID"), QStringLiteral("E-2")));
    dm->SendNote();
    // One call in all, so the refused attempts for E-1 are not in the list; the check also guards
    // the index 0 used below.
    ASSERT_EQ(standIn.calls.size(), 1);
    EXPECT_EQ(standIn.calls[0].kind, KzMessagingServicesStandIn::Kind::Note);
    // The recipient is passed as the entry's id, not as its mobile number.
    EXPECT_EQ(standIn.calls[0].recipients, QStringList{QStringLiteral("E-2")});
}

TEST_P(AddressListDMTest, DeletingAnEntryAsksAndSavesAtOnce)
{
    category(QStringLiteral("T-A"), admin(), QStringLiteral("同学"));
    entry(QStringLiteral("E-1"), admin(), QStringLiteral("T-A"), QStringLiteral("甲"));
    entry(QStringLiteral("E-2"), admin(), QStringLiteral("T-A"), QStringLiteral("乙"));
    TAddress_ListDMForm *dm = TAddress_ListDMForm::Instance();
    ASSERT_TRUE(dm->Address_List.Locate(QStringLiteral("Address_List_ID"), QStringLiteral("E-2")));
    // No comes first: the entry must survive it and stay the current one, so that Yes then deletes
    // 乙 and not its neighbour.
    for (const auto answer : {KzClientMessages::No, KzClientMessages::Yes}) {
        messages.answer = answer;
        dm->Address_List_Delete();
    }
    // Two identical questions, one for each call, whatever the answer.
    EXPECT_EQ(messages.questions, QStringList(2, QStringLiteral("确实要删除该记录吗？")));
    EXPECT_EQ(storedEntryNames(), QStringList{QStringLiteral("甲")});
    // The deletion is already written; nothing waits for a separate save.
    EXPECT_EQ(dm->Address_List.ChangeCount(), 0);
}

TEST_P(AddressListDMTest, ChatsOpenTheNumberAndAddressOfTheCurrentEntry)
{
    category(QStringLiteral("T-A"), admin(), QStringLiteral("同学"));
    // Written directly in SQL to fill the two chat columns, which the other tests leave alone.
    exec(QStringLiteral("insert into Address_List (Address_List_ID, User_ID, Address_List_Type_ID, Address_List_Name, "
                        "Address_List_OICQ, Address_List_MSN) values ('E-1', %1, 'T-A', '甲', '10001', 'jia@live.cn')")
             .arg(p(1)),
         {admin()});
    QList<QUrl> opened;
    // Takes the addresses instead of letting the desktop open them, and reports success. It refers
    // to the local list, so it is removed again below before that list goes away.
    TDM_ClientForm::setUrlOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    TAddress_ListDMForm *dm = TAddress_ListDMForm::Instance();
    // Triggered through the actions, as a menu would do it, so the link between command name and
    // handler is tested too.
    dm->Action(QString::fromLatin1(KzCustomerCommand::OpenQQ))->trigger();
    dm->Action(QString::fromLatin1(KzCustomerCommand::OpenMSN))->trigger();
    TDM_ClientForm::setUrlOpener({});
    // Two addresses in the order of the triggers: index 0 is QQ, index 1 is MSN.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened[0].toString().contains(QStringLiteral("10001"))) << opened[0].toString().toStdString();
    EXPECT_EQ(opened[1].scheme(), QStringLiteral("msnim"));
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'|').toStdString();
}

// Tests written with TEST_P do not run until they are instantiated with parameters; a new test
// above needs no entry of its own here.
KZ_ADDRESS_LIST_ROADS(AddressListDMTest);

// The catch point swallows a silent abort: the command fails without a box.
TEST(AddressListSilentAbort, TheCatchPointShowsNothing)
{
    // Made by hand because this test is a plain TEST without the fixture that has one.
    MessageRecorder messages;
    // Both exceptions make the command return false and neither gets past kzRunCommand(); they
    // differ only in the message.
    EXPECT_FALSE(kzRunCommand([] { throw KzSilentAbort(); }));
    EXPECT_FALSE(kzRunCommand([] { throw KzError(QStringLiteral("真的错了")); }));
    // Exactly one message: the ordinary error shows that the recorder is listening, so the missing
    // one really stands for the silent abort.
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("真的错了")});
}

} // namespace
