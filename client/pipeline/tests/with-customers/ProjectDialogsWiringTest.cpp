// The dialogs as the project data module opens them through the dialog
// faces, with the module's own saving behind them, on a local SQLite file and
// on the throwaway PostgreSQL: what OK stores and what a refusal or Cancel
// leaves unstored.
#include <gtest/gtest.h>

#include "ProjectDialogsFixture.h"
#include "client/customers/Select_Customer.h"
#include "client/pipeline/ProjectDialogServices.h"
#include "client/pipeline/ProjectEdit.h"
#include "client/pipeline/ProjectManagerDM.h"
#include "client/pipeline/SalesForecastEdit.h"
#include "common/dataset/KzDataSetRoutines.h"

namespace {

// Drives two dialogs from the data module's side: a test calls NewProject or NewSalesForecast,
// inDialog catches the modal window, the lambda works its boxes and buttons, and SQL counts then
// show what reached the database. SetUp puts the dialog faces in place before the module loads its
// data, and TearDown takes them out before the base class drops the client. Both tests store one
// row through OK and then cancel a second dialog, so a count that stays at 1 shows that Cancel
// left nothing behind.
class ProjectDialogsWiringTest : public ProjectDialogsFixture
{
protected:
    void SetUp() override
    {
        ProjectDialogsFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested again here before the module is used without a login.
        if (IsSkipped() || HasFatalFailure())
            return;
        kzSetProjectDialogs();
        dm = TProjectManagerDMForm::Instance(mtChance);
        // A fatal check, because the next line dereferences the pointer.
        ASSERT_NE(dm, nullptr);
        dm->InitDataEx(mtChance);
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after SetUp stopped early, so nothing here relies on dm
        // being set.
        KzProjectDialogsFace::install(nullptr);
        KzProjectDetailDialogsFace::install(nullptr);
        ProjectDialogsFixture::TearDown();
    }
    // Imitates a user's typing. QLineEdit::setText emits no textEdited and resets the modified
    // flag, so the flag is set after the text and both signals are emitted by hand.
    static void type(QLineEdit *box, const QString &value)
    {
        box->setFocus();
        box->setText(value);
        box->setModified(true);
        Q_EMIT box->textEdited(value);
        Q_EMIT box->editingFinished();
    }
    qint64 stored(const QString &sql) { return db().count(sql); }

    // Obtained from Instance in SetUp and not deleted by this class.
    TProjectManagerDMForm *dm = nullptr;
};

TEST_P(ProjectDialogsWiringTest, ANewOpportunityIsStoredOnlyOnceItsChecksPass)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(inDialog<TProjectEditForm>([&] { dm->NewProject(); },
                                           [&](TProjectEditForm *dialog) {
                                               // The first OK comes with both subject and customer
                                               // empty. It must leave the dialog open and the table
                                               // empty.
                                               dialog->KzButton1->click();
                                               EXPECT_TRUE(dialog->isVisible());
                                               EXPECT_EQ(stored(QStringLiteral("select count(*) from Project")), 0);
                                               // The watcher has to exist before ButtonClick is
                                               // emitted, because the picker is modal and would
                                               // otherwise open with nobody to answer it.
                                               auto pick = whenModalShows<TSelect_CustomerForm>(
                                                   [](TSelect_CustomerForm *picker) {
                                                       picker->Edit_Search->setText(QStringLiteral("客户CS"));
                                                       picker->Button_Search->click();
                                                       picker->KzButton1->click();
                                                   });
                                               Q_EMIT dialog->KzDBButtonEdit3->ButtonClick();
                                               // The quote and percent sign check that the name
                                               // survives the trip into SQL; the query below
                                               // doubles the quote to match it.
                                               type(dialog->Edit_Project_Name, QStringLiteral("机会'100%"));
                                               dialog->KzButton1->click();
                                               EXPECT_FALSE(dialog->isVisible());
                                           }));
    // Exactly one message: the first OK named the subject and the second added nothing.
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("主题不能为空！")});
    EXPECT_EQ(stored(QStringLiteral("select count(*) from Project where Project_Name='机会''100%' and Project_Type=0 "
                                    "and Cust_ID='CS'")),
              1);

    // Cancel stores nothing more.
    ASSERT_TRUE(inDialog<TProjectEditForm>([&] { dm->NewProject(); },
                                           [&](TProjectEditForm *dialog) {
                                               type(dialog->Edit_Project_Name, QStringLiteral("不要"));
                                               dialog->KzButton2->click();
                                           }));
    EXPECT_EQ(stored(QStringLiteral("select count(*) from Project")), 1);
}

TEST_P(ProjectDialogsWiringTest, AForecastTypedInTheDialogIsStoredWithItsLinkAndACancelledOneNot)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    kzInsertRow(db(), QStringLiteral("Project"),
                {{QStringLiteral("Project_ID"), QStringLiteral("P1")},
                 {QStringLiteral("Project_Type"), 0},
                 {QStringLiteral("Cust_ID"), QStringLiteral("CS")},
                 {QStringLiteral("Project_Name"), QStringLiteral("机会甲")}});
    // P1 was inserted behind the module's back, so the data is loaded again to bring it into the
    // project list.
    dm->InitDataEx(mtChance);
    ASSERT_TRUE(kzHasRows(dm->ProjectDataSet));
    ASSERT_TRUE(dm->SalesForecastDataSet.Active());

    ASSERT_TRUE(inDialog<TSalesForecastEditForm>([&] { dm->NewSalesForecast(); },
                                                 [&](TSalesForecastEditForm *d) {
                                                     type(d->Edit_SalesForecast_Product, QStringLiteral("软件"));
                                                     type(d->Edit_SalesForecast_Num, QStringLiteral("3"));
                                                     type(d->Edit_SalesForecast_Price, QStringLiteral("10.00"));
                                                     d->KzButton1->click();
                                                     EXPECT_FALSE(d->isVisible());
                                                 }));
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'|').toStdString();
    // Only quantity and price are typed; the stored sum must come out as 3 x 10.00 = 30.
    EXPECT_EQ(stored(QStringLiteral("select count(*) from SalesForecast where SalesForecast_Product='软件' "
                                    "and SalesForecast_Sum=30")),
              1);
    // Saving the forecast must also write the row that ties it to P1.
    EXPECT_EQ(stored(QStringLiteral("select count(*) from Project_Sales where Project_ID='P1'")), 1);

    ASSERT_TRUE(inDialog<TSalesForecastEditForm>([&] { dm->NewSalesForecast(); },
                                                 [&](TSalesForecastEditForm *d) {
                                                     type(d->Edit_SalesForecast_Product, QStringLiteral("不要"));
                                                     d->KzButton2->click();
                                                 }));
    // Still 1 in both tables: the cancelled forecast left neither a row of its own nor a link.
    EXPECT_EQ(stored(QStringLiteral("select count(*) from SalesForecast")), 1);
    EXPECT_EQ(stored(QStringLiteral("select count(*) from Project_Sales")), 1);
}

INSTANTIATE_TEST_SUITE_P(Roads, ProjectDialogsWiringTest, PIPELINE_DIALOG_ROADS);

} // namespace
