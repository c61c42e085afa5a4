// The envelope dialog from the customer menu: the selected rows and the
// template handed over, the own company shown, the sender on the user, and
// the print through the report face; a picture of the dialog.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>
#include <memory>

#include "SearchFixture.h"
#include "client/faces/KzReportServices.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/search/EnvelopePrint.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/schema/KzSchema.h"

class EnvelopePrintForm : public SearchClientTest
{
};

TEST_P(EnvelopePrintForm, TheSelectedRowsPrintThroughTheChosenTemplate)
{
    const QString me = QString::fromLatin1(kzSystemUserId);
    customer(QStringLiteral("C1"), me, 2, 0);
    customer(QStringLiteral("C2"), me, 0);
    customer(QStringLiteral("C3"), me, 1, 0);
    kzInsertRow(db(), QStringLiteral("SelfInfo"),
                {{QStringLiteral("SelfInfo_ID"), QStringLiteral("S1")},
                 {QStringLiteral("SelfInfo_Name"), QStringLiteral("天津科正软件有限公司")},
                 {QStringLiteral("SelfInfo_Address"), QStringLiteral("天津市南开区")},
                 {QStringLiteral("SelfInfo_PostCode"), QStringLiteral("300071")}});
    TSearchCenterForm &w = openWindow();
    w.KzButton1->click();
    const KzDataSet &result = w.DM()->SearchResultDataSet;
    selectRows(w.KzGrid1,
               {rowsWith(result, QStringLiteral("Cust_ID"), QStringLiteral("C2")).value(0),
                rowsWith(result, QStringLiteral("Contact_ID"), QStringLiteral("C1-K1")).value(0)});
    KzReportServicesStandIn &report = KzReportFace::standIn();
    report.calls.clear();
    int shown = 0;
    const KzDialogPlay<TEnvelopePrintForm> envelope([&](TEnvelopePrintForm &d) {
        ++shown;
        EXPECT_EQ(d.Report_ID, QStringLiteral("R-ENV"));
        EXPECT_EQ(SearchClientTest::column(d.CustomerDataSet, QStringLiteral("Cust_ID")), (QStringList{"C1", "C2"}));
        EXPECT_EQ(d.KzDBEdit1->text(), QStringLiteral("天津科正软件有限公司"));
        EXPECT_EQ(d.KzDBEdit3->text(), QStringLiteral("300071"));
        EXPECT_TRUE(d.KzDBEdit1->isReadOnly());
        EXPECT_EQ(d.KzComboBox1->currentText(), client->User_Name());
        EXPECT_EQ(d.KzEdit1->text(), QStringLiteral("负责人"));
        // the dialog stays open after a print, so the user can print again
        d.KzButton1->click();
        d.KzButton1->click();
        if (GetParam() == TestRoad::LocalSqlite) {
            d.show();
            kzGrabWidget(&d, QStringLiteral("envelope-dialog"));
        }
    });
    w.DM()->EnvelopeReport_ID = QStringLiteral("R-ENV");
    w.DM()->EnvelopePrint();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(report.calls, (QStringList{"PrintEnvelopes 2 R-ENV", "PrintEnvelopes 2 R-ENV"}));
    EXPECT_EQ(result.RecordCount(), 4) << "the search's rows are untouched";
}

// The company's boxes cannot be typed in and look it: the face's colour, not
// an editor's white, and a line under them says where they are edited.
TEST_P(EnvelopePrintForm, TheCompanyBoxesSayWhereTheyAreEdited)
{
    std::unique_ptr<TEnvelopePrintForm> d(CreateForm<TEnvelopePrintForm>());
    EXPECT_EQ(d->Label_SelfInfoHint->text(), QStringLiteral("以上取自“本单位信息”（系统设置），请在那里修改。"));
    for (TKzDBEdit *e : {d->KzDBEdit1, d->KzDBEdit2, d->KzDBEdit3}) {
        EXPECT_TRUE(e->isReadOnly());
        EXPECT_EQ(e->toolTip(), d->Label_SelfInfoHint->text());
        EXPECT_EQ(e->palette().color(QPalette::Base), d->palette().color(QPalette::Window));
    }
    EXPECT_NE(d->KzEdit1->palette().color(QPalette::Base), d->palette().color(QPalette::Window));
}

INSTANTIATE_TEST_SUITE_P(Roads, EnvelopePrintForm, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);
