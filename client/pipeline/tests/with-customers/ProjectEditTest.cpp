// The project editor over a real project list on a local SQLite file and on
// the throwaway PostgreSQL: the four project checks of OK in their order,
// the texts of each kind, Cancel, the money type of a new record, the
// customer picker and the lookup buttons.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTabWidget>

#include "ProjectDialogsFixture.h"
#include "client/core/KzUiText.h"
#include "client/customers/Select_Customer.h"
#include "client/pipeline/ProjectDialogs.h"
#include "client/pipeline/ProjectEdit.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/dataset/KzDataSetRoutines.h"

namespace {

// Opens the project editor directly on the fixture's row set, without the data module, and checks
// what its buttons do to the row. An accepted OK posts the row, and the AfterPost handler set in
// loadProjects then saves it, so tests compare both the row in memory and the stored one. A dialog
// that a test leaves open is cancelled by inDialog, which also undoes the pending edit before the
// next dialog opens. Tests that store a row directly do so before loadProjects, since the list is
// read only then.
class ProjectEditTest : public ProjectDialogsFixture
{
protected:
    // Opens the editor on the list's current row and lets `act` work in it.
    bool openEditor(TManagerType kind, const std::function<void(TProjectEditForm *)> &act)
    {
        // The kind is passed apart from the row, so a test can ask for one that differs from the
        // row's Project_Type. Lookup clicks end up in the lookups list.
        return inDialog<TProjectEditForm>([&] { kzShowProjectEdit(projects, kind, recordLookups()); }, act);
    }
    // Midnight of the fixed date plus the offset: day(-1) is 13 December 2026 and day(1) is the
    // 15th. With no time of day in play, equal offsets give equal values.
    static QDateTime day(int offset) { return QDateTime(today().addDays(offset), QTime(0, 0)); }
};

TEST_P(ProjectEditTest, OkRefusesTheFirstFailingCheckInOrderAndKeepsTheRowInEdit)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    struct Case
    {
        const char *name;
        const char *custId;
        // An invalid begin means that the field is cleared.
        QDateTime begin, end, factEnd;
        const char *message; // nullptr: posted
    };
    // Each refused row repairs just what the row before it failed on, which pins the order of the
    // checks. In the fourth, for example, the end moves to the 15th and passes, leaving the actual
    // end on the 13th, before the start on the 14th, as the one fault.
    const QList<Case> cases = {
        // The empty subject is named first, even with every other check failing too.
        {"", "", day(0), day(-1), day(-1), "主题不能为空！"},
        {"机会甲", "", day(0), day(-1), day(-1), "请先选择客户！"},
        {"机会甲", "CS", day(0), day(-1), day(-1), "开始时间不能晚于结束时间!"},
        {"机会甲", "CS", day(0), day(1), day(-1), "开始时间不能晚于实际结束时间!"},
        // Equal dates pass; without a start neither date is checked.
        {"机会甲", "CS", day(0), day(0), day(0), nullptr},
        {"机会甲", "CS", QDateTime(), day(-5), day(-5), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message ? c.message : "posted");
        // appendProject loads the list only when it is not active, so closing it gives each case a
        // fresh read.
        projects.Close();
        appendProject();
        // Messages pile up over the loop; clearing them lets each case compare with its own
        // message alone.
        messages.errors.clear();
        bool stayedOpen = false;
        ASSERT_TRUE(openEditor(mtChance, [&](TProjectEditForm *dialog) {
            KzField &begin = projects.FieldByName(QStringLiteral("Project_BeginDate"));
            // appendProject has already set the start to today, so a case without a start must
            // clear it explicitly.
            c.begin.isValid() ? begin.setAsDateTime(c.begin) : begin.Clear();
            projects.FieldByName(QStringLiteral("Project_EndDate")).setAsDateTime(c.end);
            projects.FieldByName(QStringLiteral("Project_FactEndDate")).setAsDateTime(c.factEnd);
            projects.FieldByName(QStringLiteral("Cust_ID")).setAsString(QString::fromUtf8(c.custId));
            dialog->Edit_Project_Name->setText(QString::fromUtf8(c.name));
            // setText alone does not emit textEdited, the signal of a user's typing, so it is sent
            // by hand here.
            Q_EMIT dialog->Edit_Project_Name->textEdited(dialog->Edit_Project_Name->text());
            dialog->KzButton1->click();
            // Must be read inside the lambda: inDialog cancels a dialog that is still visible, and
            // afterwards a refusal and a success would look alike.
            stayedOpen = dialog->isVisible();
            if (stayedOpen) {
                // The refused row is still a pending insert, so the user can correct it and press
                // OK again.
                EXPECT_EQ(projects.State(), KzDataSetState::Insert);
            }
        }));
        if (c.message) {
            EXPECT_TRUE(stayedOpen);
            // The text storedProject returns when no row has that ID, so the refusal wrote
            // nothing.
            EXPECT_EQ(storedProject(QStringLiteral("NEW-1"), QStringLiteral("Project_Name")), QStringLiteral("<none>"));
            EXPECT_EQ(messages.errors, QStringList{QString::fromUtf8(c.message)});
            // Closing after the refusal drops the appended row.
            EXPECT_TRUE(projects.IsEmpty());
        } else {
            EXPECT_FALSE(stayedOpen);
            EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'|').toStdString();
            EXPECT_EQ(projects.State(), KzDataSetState::Browse);
            EXPECT_EQ(kzFieldText(projects, QStringLiteral("Project_Name")), QStringLiteral("机会甲"));
            EXPECT_EQ(storedProject(QStringLiteral("NEW-1"), QStringLiteral("Project_Name")), QStringLiteral("机会甲"));
            // The next case appends NEW-1 again, so the stored one has to go first.
            db().exec(QStringLiteral("delete from Project"));
        }
    }
}

TEST_P(ProjectEditTest, TheTextsFollowTheKindGivenNotTheRow)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    struct Case
    {
        TManagerType kind;
        const char *caption, *nameLabel, *customerLabel;
    };
    const QList<Case> cases = {
        {mtChance, "设置机会信息", "机会名称", "客户名称"},
        {mtProject, "设置项目信息", "项目名称", "客户名称"},
        {mtSaleAfter, "设置后期维护信息", "维护名称", "客户名称"},
    };
    storeProject(QStringLiteral("P1"), QStringLiteral("机会甲"));
    loadProjects();
    // The same row is opened three times; each dialog is left open by the lambda and so cancelled,
    // which leaves the row as it was.
    for (const Case &c : cases) {
        // The row stays an opportunity: a conversion shows the target's texts.
        ASSERT_TRUE(openEditor(c.kind, [&](TProjectEditForm *dialog) {
            EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(c.caption));
            EXPECT_EQ(dialog->labelOf(QStringLiteral("Project_Name"))->text(), QString::fromUtf8(c.nameLabel));
            EXPECT_EQ(dialog->labelOf(QStringLiteral("Cust_Name"))->text(), QString::fromUtf8(c.customerLabel));
            EXPECT_EQ(dialog->PageControl1->tabText(0), QStringLiteral("基本信息"));
            EXPECT_EQ(dialog->PageControl1->currentIndex(), 0);
            // Every label has a text of its own: no key of the kind is missing.
            for (const QString &field : {QStringLiteral("Project_State"), QStringLiteral("Project_odds"),
                                         QStringLiteral("Project_FactEndDate"), QStringLiteral("Project_Select6"),
                                         QStringLiteral("Project_NumberCustom3")}) {
                const QString text = dialog->labelOf(field)->text();
                // An underscore would mean that a raw key or column name is shown in place of a
                // caption.
                EXPECT_FALSE(text.isEmpty() || text.contains(u'_')) << field.toStdString() << " " << text.toStdString();
            }
            // The kind changes the captions only; the box still shows the row's own name.
            EXPECT_EQ(dialog->Edit_Project_Name->text(), QStringLiteral("机会甲"));
        }));
    }
}

TEST_P(ProjectEditTest, CancelRestoresEveryChangedFieldAndDropsAnAppendedRow)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    storeProject(QStringLiteral("P1"), QStringLiteral("机会甲"));
    loadProjects();
    ASSERT_TRUE(openEditor(mtChance, [&](TProjectEditForm *dialog) {
        // The changes arrive by different ways, two through boxes and one straight into the field,
        // and Cancel has to undo them together.
        dialog->Edit_Project_Name->setText(QStringLiteral("改过的"));
        Q_EMIT dialog->Edit_Project_Name->textEdited(dialog->Edit_Project_Name->text());
        dialog->Edit_Project_Memo->setPlainText(QStringLiteral("新备注"));
        projects.FieldByName(QStringLiteral("Project_Type")).setAsInteger(1); // a conversion's pending kind
        dialog->KzButton2->click();
    }));
    EXPECT_EQ(projects.State(), KzDataSetState::Browse);
    EXPECT_EQ(kzFieldText(projects, QStringLiteral("Project_Name")), QStringLiteral("机会甲"));
    EXPECT_EQ(kzFieldText(projects, QStringLiteral("Project_Memo")), QStringLiteral("备注"));
    EXPECT_EQ(projects.FieldByName(QStringLiteral("Project_Type")).AsInteger(), 0);
    // Equal values are not enough: no change may stay recorded that a later save could send.
    EXPECT_EQ(projects.ChangeCount(), 0);

    appendProject();
    // Closing the window has to act like the Cancel button. One record remains, P1, so the
    // appended row is gone.
    ASSERT_TRUE(openEditor(mtChance, [&](TProjectEditForm *dialog) { dialog->close(); }));
    EXPECT_EQ(projects.RecordCount(), 1);
    EXPECT_EQ(projects.ChangeCount(), 0);
}

TEST_P(ProjectEditTest, WithMoneyTypesANewRecordTakesTheFirstAndAnEditedOneKeepsItsOwn)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // The list ends with a line break, which must not count as a third, empty entry: the box is
    // expected to hold 2.
    useMoneyTypes(true, QStringLiteral("RMB\nUSD\n"));
    storeProject(QStringLiteral("P1"), QStringLiteral("机会甲"), QStringLiteral("USD"));
    loadProjects();
    ASSERT_TRUE(openEditor(mtChance, [&](TProjectEditForm *dialog) {
        EXPECT_TRUE(dialog->cxDBComboBox3->isVisible());
        EXPECT_EQ(dialog->cxDBComboBox3->count(), 2);
        // USD is second in the list, so showing it proves that the default for new records did not
        // overwrite the row's own value.
        EXPECT_EQ(dialog->cxDBComboBox3->currentText(), QStringLiteral("USD"));
    }));
    // The list is already active, so this adds to the loaded rows. The dialog below is cancelled,
    // which drops the row before the next append.
    appendProject();
    ASSERT_TRUE(openEditor(mtChance, [&](TProjectEditForm *dialog) {
        EXPECT_EQ(kzFieldText(projects, QStringLiteral("CurrencyFormat")), QStringLiteral("RMB"));
        EXPECT_EQ(dialog->cxDBComboBox3->currentText(), QStringLiteral("RMB"));
    }));

    // Without money types the box and its label are gone and the memo takes
    // their place.
    useMoneyTypes(false);
    appendProject();
    ASSERT_TRUE(openEditor(mtProject, [&](TProjectEditForm *dialog) {
        EXPECT_FALSE(dialog->cxDBComboBox3->isVisible());
        EXPECT_FALSE(dialog->Label_CurrencyFormat->isVisible());
        // Checks the layout by a bound instead of an exact place: the memo's label must start less
        // than two box heights below the top of the date box. If that box were at y 200 and 24
        // high, the label would have to be above 248.
        EXPECT_LT(dialog->labelOf(QStringLiteral("Project_Memo"))->y(),
                  dialog->Edit_Project_FactEndDate->y() + 2 * dialog->Edit_Project_FactEndDate->height());
        // With the option off a new record gets no default currency either.
        EXPECT_EQ(kzFieldText(projects, QStringLiteral("CurrencyFormat")), QString());
    }));
}

TEST_P(ProjectEditTest, TheCustomerButtonWritesThePickedCustomersIdAndName)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    appendProject();
    ASSERT_TRUE(openEditor(mtChance, [&](TProjectEditForm *dialog) {
        // The name cannot be typed, so it changes only together with the ID, through the picker.
        EXPECT_TRUE(dialog->KzDBButtonEdit3->isReadOnly());
        // Set up before the click, because the picker runs modally inside the ButtonClick signal.
        auto pick = whenModalShows<TSelect_CustomerForm>([](TSelect_CustomerForm *picker) {
            picker->Edit_Search->setText(QStringLiteral("客户CS"));
            picker->Button_Search->click();
            picker->KzButton1->click();
        });
        Q_EMIT dialog->KzDBButtonEdit3->ButtonClick();
        // The pick fills two things: the ID in the row and the customer's name in the box.
        EXPECT_EQ(kzFieldText(projects, QStringLiteral("Cust_ID")), QStringLiteral("CS"));
        EXPECT_EQ(dialog->KzDBButtonEdit3->text(), QStringLiteral("客户CS"));
    }));
}

TEST_P(ProjectEditTest, EveryLookupButtonSendsItsKeyToTheCallersHandler)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    storeProject(QStringLiteral("P1"), QStringLiteral("机会甲"));
    loadProjects();
    ASSERT_TRUE(openEditor(mtProject, [&](TProjectEditForm *dialog) {
        // The order of these clicks is the order of the expected list below, since each one
        // appends to lookups.
        Q_EMIT dialog->cxDBButtonEdit1->ButtonClick();
        Q_EMIT dialog->KzDBButtonEdit1->ButtonClick();
        Q_EMIT dialog->KzDBButtonEdit2->ButtonClick();
        // std::as_const keeps the range loop from detaching a shared Qt container.
        for (TKzDBButtonEdit *box : std::as_const(dialog->Edit_Project_Select))
            Q_EMIT box->ButtonClick();
    }));
    QList<QPair<QString, QString>> expected = {
        {QStringLiteral("cxDBButtonEdit1"), QStringLiteral("BE_Project_State")},
        {QStringLiteral("KzDBButtonEdit1"), QStringLiteral("BE_Project_Phase")},
        {QStringLiteral("KzDBButtonEdit2"), QStringLiteral("BE_Project_Source")},
    };
    // Object names and keys count from 1. Together with the three above this makes nine pairs, and
    // the comparison also fails on an extra or repeated call.
    for (int i = 1; i <= 6; ++i)
        expected.append({QStringLiteral("Edit_Project_Select%1").arg(i), QStringLiteral("BE_Project_Select%1").arg(i)});
    EXPECT_EQ(lookups, expected);
}

TEST_P(ProjectEditTest, TypedTextIsKeptExactlyAndAnOverLongOneIsRefused)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    storeProject(QStringLiteral("P1"), QStringLiteral("机会甲"));
    loadProjects();
    // Mixes a quote, the wildcards of SQL's LIKE and text outside ASCII, so escaping or encoding
    // trouble on the way to either database would show.
    const QString odd = QStringLiteral("O'Brien 100% _x_ 中文“引号”");
    ASSERT_TRUE(openEditor(mtChance, [&](TProjectEditForm *dialog) {
        // The array counts from 0 and the columns from 1: box 0 belongs to Project_TextCustom1.
        dialog->Edit_Project_TextCustom[0]->setText(odd);
        Q_EMIT dialog->Edit_Project_TextCustom[0]->textEdited(odd);
        dialog->KzButton1->click();
        EXPECT_FALSE(dialog->isVisible());
    }));
    EXPECT_EQ(kzFieldText(projects, QStringLiteral("Project_TextCustom1")), odd);
    EXPECT_EQ(storedProject(QStringLiteral("P1"), QStringLiteral("Project_TextCustom1")), odd);
    EXPECT_TRUE(messages.errors.isEmpty());

    // A text longer than its column (200) is refused before the post.
    ASSERT_TRUE(openEditor(mtChance, [&](TProjectEditForm *dialog) {
        // This time the value goes straight into the field, past the edit box, so the row is put
        // into edit state first.
        projects.Edit();
        // 201 characters, one more than the column takes.
        projects.FieldByName(QStringLiteral("Project_TextCustom1")).setAsString(QString(201, u'长'));
        dialog->KzButton1->click();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(projects.State(), KzDataSetState::Edit);
    }));
    // Fatal on a wrong count, because the next line reads the first message.
    ASSERT_EQ(messages.errors.size(), 1);
    EXPECT_TRUE(messages.errors[0].contains(QStringLiteral("200"))) << messages.errors[0].toStdString();
    // Leaving the refused dialog cancelled the edit, so the text of the first OK is back in the
    // row and was never replaced in the database.
    EXPECT_EQ(kzFieldText(projects, QStringLiteral("Project_TextCustom1")), odd);
    EXPECT_EQ(storedProject(QStringLiteral("P1"), QStringLiteral("Project_TextCustom1")), odd);
}

TEST_P(ProjectEditTest, TheEditorOfEachKindIsDrawnWhole)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    storeProject(QStringLiteral("P1"), QStringLiteral("机会甲"), QStringLiteral("USD"));
    loadProjects();
    // The money type setting varies over the kinds, so the layouts with and without the currency
    // box are both drawn.
    const QList<QPair<TManagerType, bool>> shots = {{mtChance, true}, {mtProject, false}, {mtSaleAfter, true}};
    for (const auto &[kind, moneyTypes] : shots) {
        useMoneyTypes(moneyTypes, QStringLiteral("RMB\nUSD"));
        ASSERT_TRUE(openEditor(kind, [&](TProjectEditForm *dialog) {
            // The name is built from the kind and the setting, so the three passes do not
            // overwrite each other's pictures.
            const QString name = QStringLiteral("ProjectEdit") + KzProjectDialog::KindSuffix(kind)
                + (moneyTypes ? QStringLiteral("_MoneyTypes") : QString());
            kzGrabWidget(dialog, name);
            // A tab widget shows one page at a time, so the second page needs its own picture: two
            // for each kind, six in a run.
            dialog->PageControl1->setCurrentIndex(1);
            kzGrabWidget(dialog, name + QStringLiteral("_Custom"));
        }));
    }
}

// Runs every test above once on SQLite and once on PostgreSQL, with the road's name in the test
// name.
INSTANTIATE_TEST_SUITE_P(Roads, ProjectEditTest, PIPELINE_DIALOG_ROADS);

} // namespace
