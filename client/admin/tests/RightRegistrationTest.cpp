#include <QCheckBox>
#include <QLabel>

#include <memory>

#include "AdminFixture.h"
#include "RegisteredModule.h"
#include "client/admin/AdminRights.h"
#include "client/admin/Right.h"
#include "client/admin/RightClasses.h"
#include "client/core/KzUiText.h"

namespace {

// A module of its own folder, as a new one would register: one panel of the
// data pages and its part of the System page's "other" panel.
const KzRightPanelRow kScratchRights[] = {
    {.pages = KzRightOn::AllData,
     .rank = 15,
     .titleKey = "RightForm_ScratchNotes",
     .cells = {{"rcScratchNote"}, {.name = "rcScratchLine", .offers = KzRightOn::ReadNewEdit}}},
    {.pages = KzRightOn::System, .rank = 90, .part = 3, .titleKey = "RightForm_Other", .cells = {{"rcScratchExport"}}},
};

// Page by page: "title: box(tag) box(tag) ..." per panel.
QStringList matrixLines(const KzRightVocabulary &vocabulary)
{
    QStringList lines;
    for (int page = 0; page < KzRightPage::Count; ++page)
        for (const KzRightPanel &panel : vocabulary.panels(page)) {
            QStringList boxes;
            for (int index : panel.boxes)
                boxes << QStringLiteral("%1(%2)")
                             .arg(vocabulary.boxes().at(index).name)
                             .arg(vocabulary.boxes().at(index).tag);
            lines << QStringLiteral("%1 %2: %3").arg(page).arg(panel.titleKey, boxes.join(QLatin1Char(' ')));
        }
    return lines;
}

TEST(RightRegistration, AModuleSeesItsOwnPanelsBesideAdminsInTheirRanks)
{
    KzRightRows scratchFirst;
    scratchFirst.add(QStringLiteral("scratch"), kScratchRights);
    kzAddAdminRights(scratchFirst);
    KzRightRows adminFirst;
    kzAddAdminRights(adminFirst);
    adminFirst.add(QStringLiteral("scratch"), kScratchRights);

    const QStringList expected = {
        "0 RightForm_ScratchNotes: rcScratchNote_ReadOnly(0) rcScratchLine_ReadOnly(1)",
        "1 RightForm_ScratchNotes: rcScratchNote_New(0) rcScratchLine_New(1)",
        "2 RightForm_ScratchNotes: rcScratchNote_Edit(0) rcScratchLine_Edit(1)",
        "3 RightForm_ScratchNotes: rcScratchNote_Delete(0)",
        "4 RightForm_System: rcBaseData_System(0) rcCustom_System(1) rcUser_System(2) rcRight_System(3) rcUI_System(4) "
        "rcSelf_System(5) rcSystemOptions_System(6) rcIndividuation_System(7) rcPrintModule_System(8) "
        "rcSystemLog_System(9)",
        "4 RightForm_DataIn: rcDataIn_System(0) rcDataInProduct_System(1) rcDataInProvide_System(2) "
        "rcDataInChannel_System(3) rcDataInActive_System(4) rcDataInAddressList_System(5)",
        // The module's part stands between the admin's parts, the cells
        // counted on through the panel.
        "4 RightForm_Other: rcIncoming_System(0) rcDataOut_System(1) rcPrint_System(2) rcScratchExport_System(3) "
        "rcBackup_System(4)",
    };
    EXPECT_EQ(matrixLines(KzRightVocabulary(scratchFirst)), expected);
    EXPECT_EQ(matrixLines(KzRightVocabulary(adminFirst)), expected);
    EXPECT_EQ(KzRightVocabulary(adminFirst).box(QStringLiteral("rcBackup_System"))->captionKey,
              QStringLiteral("RightForm_Backup"));
}

TEST(RightRegistration, TheRegistrationCallBringsTheRowsForTheFixturesScopeOnly)
{
    {
        const KzRegisteredModule registered{QStringLiteral("admin"), kzRegisterAdminModule};
        const KzRightVocabulary &vocabulary = KzRightVocabulary::get();
        ASSERT_EQ(vocabulary.panels(KzRightPage::System).size(), 3);
        EXPECT_NE(vocabulary.box(QStringLiteral("rcRight_System")), nullptr);
        // The module's rows again (a fixture that registers it by hand):
        // they take the place of its own, no "twice".
        kzAddAdminRights(kzRightRows());
        EXPECT_EQ(KzRightVocabulary::get().panels(KzRightPage::System).size(), 3);
    }
    for (int page = 0; page < KzRightPage::Count; ++page)
        EXPECT_TRUE(KzRightVocabulary::get().panels(page).isEmpty()) << page;
}

// The rights window of a client where only the administration module
// registered: its own panels, nothing of the modules that did not.
class RightRegistrationWindowTest : public AdminClientTest
{
protected:
    void TearDown() override
    {
        window.reset();
        AdminClientTest::TearDown();
    }
    KzRegisteredModule registered{QStringLiteral("admin"), kzRegisterAdminModule};
    std::unique_ptr<TRightForm> window;
};

TEST_P(RightRegistrationWindowTest, TheWindowShowsTheRegisteredModulesPanelsOnly)
{
    window.reset(CreateForm<TRightForm>());
    for (int page = 0; page < KzRightPage::System; ++page)
        EXPECT_TRUE(window->Panels(page).isEmpty()) << page;
    QStringList titles;
    for (QWidget *panel : window->Panels(KzRightPage::System)) {
        EXPECT_FALSE(panel->isHidden());
        auto *title = panel->findChild<QLabel *>(panel->objectName() + QStringLiteral("_Title"));
        ASSERT_NE(title, nullptr);
        titles << title->text();
    }
    EXPECT_EQ(titles,
              (QStringList{kzUiText(QStringLiteral("RightForm_System")), kzUiText(QStringLiteral("RightForm_DataIn")),
                           kzUiText(QStringLiteral("RightForm_Other"))}));
    EXPECT_EQ(window->Box(QStringLiteral("rcCustomers_ReadOnly")), nullptr);
    EXPECT_EQ(window->Box(QStringLiteral("rcGoods_System")), nullptr);
    // The system group's boxes are filled from its rows: every one checked.
    QCheckBox *backup = window->Box(QStringLiteral("rcBackup_System"));
    ASSERT_NE(backup, nullptr);
    EXPECT_TRUE(backup->isChecked());
    EXPECT_EQ(backup->text(), kzUiText(QStringLiteral("RightForm_Backup")));
    EXPECT_EQ(window->RightState(), MasterRight);
}

INSTANTIATE_TEST_SUITE_P(Roads, RightRegistrationWindowTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres), testRoadName);

} // namespace
