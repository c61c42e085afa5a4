/*
 * Checks two settings dialogs from button handler to stored row: the one that picks the look and
 * feel, and the one that keeps personal preferences. Each test builds the dialog without showing
 * it, sets its controls, calls the click handler directly and reads the result back from the
 * userconfig table. Where the setting also has a live effect, the test compares the value held by
 * the access object or the look of the open windows. Both suites share one fixture class and run
 * on the local SQLite road.
 */
#include <QMdiArea>
#include <QMdiSubWindow>

#include <memory>

#include "AdminFixture.h"
#include "client/admin/Individuation.h"
#include "client/widgets/KzFormHost.h"
#include "client/widgets/KzLookAndFeel.h"
#include "client/widgets/TMDIForm.h"
#include "common/engine/TKzRemoteObject.h"

namespace {

// The two aliases below name this same class, but googletest registers tests under the name
// written in TEST_P, so each alias needs its own instantiation at the end.
class LookAndFeelTest : public AdminClientTest
{
protected:
    // The value UserConfig.kz holds for the row; null when there is none.
    QVariant storedInFile(const QString &name)
    {
        const KzDataPacket rows = access->FUserConfigConnection->GetData(
            QStringLiteral("select configvalue from userconfig where configname = ?1"), {name});
        // A null QVariant means no row, while a row holding an empty value gives a non-null one.
        // Callers that go through toString() can't tell the two apart.
        return rows.rows.isEmpty() ? QVariant() : rows.rows.first().value(0);
    }
};

using UISettingTest = LookAndFeelTest;
using IndividuationTest = LookAndFeelTest;

TEST_P(UISettingTest, ApplyRestylesEveryOpenWindowAtOnceAndOnlyWhenTheKindChanged)
{
    // An open main-window-like form, and a child window in the document area.
    std::unique_ptr<TRootForm> top(CreateForm<TRootForm>());
    QMdiArea area;
    // The form host keeps a bare pointer to this stack object, so the pointer has to be cleared
    // before the area goes out of scope.
    kzFormHost().mdiArea = &area;
    auto *child = CreateForm<TMDIForm>();
    // The area takes the child over through its subwindow and destroys it, which is why child is a
    // raw pointer while the other forms are held by unique_ptr.
    area.addSubWindow(child);
    ASSERT_TRUE(storedInFile(QStringLiteral("UISetting")).isNull());

    std::unique_ptr<TUISettingForm> dialog(CreateForm<TUISettingForm>());
    // No stored row: the kind in force.
    EXPECT_EQ(dialog->KzRadioGroup1->ItemIndex(), access->FUISetting);
    struct Step
    {
        int kind;
        QString stored;
    };
    // Neighbouring steps differ, so 1 to 0 to 2 is a real change each time. The run ends on 2,
    // which the cancel check further down relies on.
    for (const Step &step :
         {Step{1, QStringLiteral("1")}, Step{0, QStringLiteral("0")}, Step{2, QStringLiteral("2")}}) {
        SCOPED_TRACE(step.kind);
        dialog->KzRadioGroup1->setItemIndex(step.kind);
        dialog->KzButton1Click();
        EXPECT_EQ(storedInFile(QStringLiteral("UISetting")).toString(), step.stored);
        EXPECT_EQ(access->FUISetting, step.kind);
        for (QWidget *w :
             {static_cast<QWidget *>(top.get()), static_cast<QWidget *>(child), static_cast<QWidget *>(dialog.get())})
            EXPECT_EQ(kzLookAndFeelOf(w), step.kind) << w->metaObject()->className();
    }
    // The stored kind again: nothing restyled (a window restyled by hand keeps its look).
    kzApplyLookAndFeel(top.get(), 3);
    // The radio group still stands at 2, the kind in force, so the hand-set 3 on the top window
    // must survive this click.
    dialog->KzButton1Click();
    EXPECT_EQ(kzLookAndFeelOf(top.get()), 3);
    // Cancel keeps the last applied kind.
    dialog->KzButton3Click();
    EXPECT_EQ(storedInFile(QStringLiteral("UISetting")).toString(), QStringLiteral("2"));
    kzFormHost().mdiArea = nullptr;
}

TEST_P(UISettingTest, WithoutAStoredRowOkStoresTheKindInForce)
{
    std::unique_ptr<TUISettingForm> dialog(CreateForm<TUISettingForm>());
    dialog->KzButton2Click();
    EXPECT_EQ(storedInFile(QStringLiteral("UISetting")).toString(), QString::number(access->FUISetting));
}

TEST_P(IndividuationTest, OkStoresEveryPreferenceWithoutAFontRowEight)
{
    std::unique_ptr<TIndividuationForm> dialog(CreateForm<TIndividuationForm>());
    EXPECT_EQ(dialog->ComboBox_SysFontSize->currentText(), QStringLiteral("8"));
    dialog->TrayIcon->setChecked(true);
    dialog->worktable->setChecked(true);
    dialog->Button_OKClick();
    EXPECT_EQ(storedInFile(QStringLiteral("sysfontsize")).toString(), QStringLiteral("8"));
    EXPECT_EQ(storedInFile(QStringLiteral("TrayIcon")).toString(), QStringLiteral("yes"));
    EXPECT_EQ(storedInFile(QStringLiteral("Worktable")).toString(), QStringLiteral("yes"));
    // Showbbs was left unticked. The comparison holds for an empty value as well as for a missing
    // row.
    EXPECT_EQ(storedInFile(QStringLiteral("Showbbs")).toString(), QString());
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("设置已经保存成功！需要重启软件才能使这些设置生效！")});

    // Turned off again: an empty value, read as off.
    std::unique_ptr<TIndividuationForm> again(CreateForm<TIndividuationForm>());
    // A second dialog is built so that the tick must come from the stored row and not from the
    // first dialog's control.
    EXPECT_TRUE(again->TrayIcon->isChecked());
    again->TrayIcon->setChecked(false);
    again->ComboBox_SysFontSize->setCurrentIndex(again->ComboBox_SysFontSize->findText(QStringLiteral("11")));
    again->Button_OKClick();
    EXPECT_EQ(storedInFile(QStringLiteral("TrayIcon")).toString(), QString());
    EXPECT_FALSE(access->TrayIcon());
    EXPECT_EQ(access->SysFontSize(), 11);
}

TEST_P(IndividuationTest, TheIncomingCallBoxShowsOnlyWithItsSystemRight)
{
    std::unique_ptr<TIndividuationForm> dialog(CreateForm<TIndividuationForm>());
    // isHidden() reports the box's own flag. isVisible() would be false in both dialogs, because
    // neither is ever shown.
    EXPECT_FALSE(dialog->InComing->isHidden());
    // Holding rcIncoming at 15 does not bring the box up for this group. The login must come
    // before the second dialog is created, since that one is built under the new session.
    kzLoginLimitedGroup(base(), *client, QStringLiteral("G-LIMITED"), {{QStringLiteral("rcIncoming"), 15}});
    std::unique_ptr<TIndividuationForm> limited(CreateForm<TIndividuationForm>());
    EXPECT_TRUE(limited->InComing->isHidden());
}

INSTANTIATE_TEST_SUITE_P(Roads, UISettingTest, ::testing::Values(TestRoad::LocalSqlite), testRoadName);
INSTANTIATE_TEST_SUITE_P(Roads, IndividuationTest, ::testing::Values(TestRoad::LocalSqlite), testRoadName);

} // namespace
