/*
 * Drives the import wizard inside the test process by setting its radio groups and boxes and
 * calling its button handlers, then checks the page shown, the messages collected and the rows
 * stored. KzButton2Click moves forward and, on the result page, starts over; KzButton1Click goes
 * back. The steps depend on their order: kind of data, kind of source, source settings, mapping,
 * result. The form and the message list carry state from one step to the next within a test. The
 * suite runs once on local SQLite and once on local PostgreSQL.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

#include <memory>

#include "AdminFixture.h"
#include "ModalDialogs.h"
#include "client/admin/DataIn.h"
#include "client/admin/tests/ImportWorkbooks.h"
#include "client/widgets/KzGrid.h"

namespace {

// Initialised before main runs, so importWorkbook has to work without a QApplication.
const QString kCustomers = importWorkbook(QStringLiteral("customers.xls"));

class DataInFormTest : public AdminClientTest
{
protected:
    void prepareSuite() override
    {
        form.reset(CreateForm<TDataInForm>());
        form->resize(1000, 640);
        // The form must really be shown: isVisible() is false for a widget whose window is hidden,
        // and the tests below rely on it.
        form->show();
    }
    void TearDown() override
    {
        // The form is destroyed first, while what the base fixture set up still exists.
        form.reset();
        AdminClientTest::TearDown();
    }

    // Kind, Excel, the workbook: the customer mapping page.
    void toCustomerMapping()
    {
        form->KzRadioGroup2->setItemIndex(0);
        form->KzButton2Click();
        form->KzRadioGroup1->setItemIndex(2);
        form->KzButton2Click();
        ASSERT_EQ(form->CurrentPage(), TDataInForm::Tab_Excel);
        form->KzEdit6->setText(kCustomers);
        form->KzButton2Click();
        ASSERT_EQ(form->CurrentPage(), TDataInForm::Tab_Customer);
    }
    void chooseTable(TKzComboBox *box, const QString &table)
    {
        box->setCurrentIndex(box->findText(table));
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so it is emitted by hand to let the form react. An unknown table gives index -1 and
        // clears the selection.
        Q_EMIT box->activated(box->currentIndex());
    }

    std::unique_ptr<TDataInForm> form;
};

TEST_P(DataInFormTest, ThePathOfACustomerImportWithItsChecksInOrder)
{
    EXPECT_EQ(form->CurrentPage(), TDataInForm::Tab_ImportType);
    EXPECT_EQ(form->KzRadioGroup2->Items().size(), 6);
    EXPECT_FALSE(form->KzButton1->isEnabled());
    keepPicture(*form, QStringLiteral("datain-0-kind.png"));
    form->KzRadioGroup2->setItemIndex(0);
    form->KzButton2Click();
    EXPECT_EQ(form->CurrentPage(), TDataInForm::Tab_SelectDB);
    // No source kind: the message, and the page stays.
    form->KzButton2Click();
    // value(0) yields an empty string when no message came, so a missing message fails the
    // comparison instead of reading past the end of the list.
    EXPECT_EQ(messages.errors.value(0), QStringLiteral("请选择数据源类型！"));
    EXPECT_EQ(form->CurrentPage(), TDataInForm::Tab_SelectDB);
    keepPicture(*form, QStringLiteral("datain-1-source.png"));
    // Relies on the four settings pages being numbered consecutively in the order of the radio
    // items: kind 2 gives Tab_SQLServer + 2, the Excel page, and picture datain-4. Each round goes
    // back, so the next one starts on the source page again.
    for (int kind = 0; kind < 4; ++kind) {
        form->KzRadioGroup1->setItemIndex(kind);
        form->KzButton2Click();
        EXPECT_EQ(form->CurrentPage(), TDataInForm::Tab_SQLServer + kind);
        keepPicture(*form, QStringLiteral("datain-%1-settings.png").arg(2 + kind));
        form->KzButton1Click();
        EXPECT_EQ(form->CurrentPage(), TDataInForm::Tab_SelectDB);
    }
    // The SQL Server page keeps its password masked and finds no servers.
    EXPECT_EQ(form->KzEdit2->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form->KzComboBox1->count(), 0);
    EXPECT_EQ(form->KzEdit9->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form->FormulaNote->text(), QStringLiteral("公式单元格按空值导入"));

    // A text file named .xls keeps the Excel page with our message.
    QTemporaryDir dir;
    QFile text(dir.filePath(QStringLiteral("list.xls")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("客户名称\n甲公司\n");
    text.close();
    form->KzRadioGroup1->setItemIndex(2);
    form->KzButton2Click();
    form->KzEdit6->setText(text.fileName());
    // Messages accumulate over the test, so the list is emptied for value(0) to be the message of
    // the next click.
    messages.errors.clear();
    form->KzButton2Click();
    EXPECT_EQ(form->CurrentPage(), TDataInForm::Tab_Excel);
    EXPECT_EQ(messages.errors.value(0), QStringLiteral("只能导入Excel 97-2003格式的工作簿（.xls）：list.xls"));

    form->KzEdit6->setText(kCustomers);
    form->KzButton2Click();
    ASSERT_EQ(form->CurrentPage(), TDataInForm::Tab_Customer);
    EXPECT_EQ(form->KzComboBox3->count(), 1);
    EXPECT_TRUE(form->KzComboBox4->findText(QStringLiteral("admin")) >= 0);
    // The checks in order: the table, the owner, the name mapping.
    messages.errors.clear();
    // Each refused click adds one message and stays on the page, so three clicks with one more
    // requirement met each time give the three messages in order: nothing chosen, then the table,
    // then the table and an owner but no name mapping.
    form->KzButton2Click();
    chooseTable(form->KzComboBox3, QStringLiteral("客户"));
    form->KzButton2Click();
    // The first mapping row is the one for the customer name. Its source field is emptied through
    // the engine's own data set, which the next click checks.
    form->Engine()->CustDataSet.First();
    form->Engine()->CustDataSet.Edit();
    form->Engine()->CustDataSet.FieldByName(QStringLiteral("SourceField")).setAsString(QString());
    form->Engine()->CustDataSet.Post();
    form->KzComboBox4->setCurrentIndex(form->KzComboBox4->findText(QStringLiteral("admin")));
    form->KzButton2Click();
    EXPECT_EQ(messages.errors,
              (QStringList{QStringLiteral("请先选择源数据表！"), QStringLiteral("请先选择所属人员！"),
                           QStringLiteral("客户名称不能为空！")}));
    EXPECT_EQ(form->CurrentPage(), TDataInForm::Tab_Customer);
    // Choosing the table again fills in the mapping emptied above; without this the next click
    // would stop at the name check once more.
    chooseTable(form->KzComboBox3, QStringLiteral("客户"));
    keepPicture(*form, QStringLiteral("datain-6-customers.png"));
    form->KzButton2Click();
    // The import runs inside the click, so the result page and its texts can be checked straight
    // away.
    ASSERT_EQ(form->CurrentPage(), TDataInForm::Tab_Result);
    EXPECT_TRUE(form->KzButton7->isVisible());
    EXPECT_EQ(form->KzButton2->text(), QStringLiteral("完成"));
    EXPECT_FALSE(form->KzButton1->isEnabled());
    // Not "completed" while rows were left out: the counts and the rows.
    EXPECT_TRUE(form->KzMemo1->toPlainText().startsWith(QStringLiteral("导入操作已结束，但有的行没有导入")));
    EXPECT_TRUE(form->KzMemo1->toPlainText().contains(
        QStringLiteral("共读取6行：新增4行，合并到已有记录1行，跳过1行，未能保存0行。")))
        << form->KzMemo1->toPlainText().toStdString();
    // the second 甲公司 row went into the first one's record: said so
    EXPECT_TRUE(form->KzMemo1->toPlainText().contains(
        QStringLiteral("下列记录系统中已经存在，该行已合并到原有记录：\n甲公司\n")))
        << form->KzMemo1->toPlainText().toStdString();
    EXPECT_EQ(form->cxLabel3->text(), QStringLiteral("正在导入客户资料...,6/6"));
    keepPicture(*form, QStringLiteral("datain-8-result.png"));
    // The four new rows only: of six read, one was merged and one skipped, 4 + 1 + 1 = 6.
    EXPECT_EQ(base().count(QStringLiteral("select count(*) from Customers")), 4);

    // Saving always appends ".txt".
    form->SaveResult(dir.filePath(QStringLiteral("result.txt")));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("result.txt.txt"))));
    form->SaveResult(dir.filePath(QStringLiteral("result")));
    // This is the file of the second call, "result" plus ".txt"; the first call wrote
    // result.txt.txt.
    QFile saved(dir.filePath(QStringLiteral("result.txt")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(saved.readAll()).contains(QStringLiteral("甲公司")));

    // Completed: back to the first page, the files forgotten.
    form->KzButton2Click();
    EXPECT_EQ(form->CurrentPage(), TDataInForm::Tab_ImportType);
    EXPECT_EQ(form->KzButton2->text(), QStringLiteral("下一步(&N)"));
    EXPECT_TRUE(form->KzEdit6->text().isEmpty());
    EXPECT_TRUE(form->KzMemo1->toPlainText().isEmpty());
}

TEST_P(DataInFormTest, MappingPagesOfTheOtherKinds)
{
    // The tag is the item's position in the full list of kinds, and the page is the mapping page
    // it must lead to. The customer workbook serves all five kinds because nothing is imported
    // here: the test only reaches each page and goes back.
    const struct
    {
        int tag;
        int page;
        const char *picture;
    } kinds[] = {{1, TDataInForm::Tab_Product, "datain-9-products.png"},
                 {2, TDataInForm::Tab_Provide, "datain-10-suppliers.png"},
                 {3, TDataInForm::Tab_Channel, "datain-11-channels.png"},
                 {4, TDataInForm::Tab_Active, "datain-12-activities.png"},
                 {5, TDataInForm::Tab_AddressList, "datain-13-addressbook.png"}};
    for (const auto &k : kinds) {
        // The previous round ended on the Excel page, so each round returns to the first page
        // explicitly.
        form->ShowPage(TDataInForm::Tab_ImportType);
        form->KzRadioGroup2->setItemIndex(k.tag);
        form->KzButton2Click();
        form->KzRadioGroup1->setItemIndex(2);
        form->KzButton2Click();
        form->KzEdit6->setText(kCustomers);
        form->KzButton2Click();
        ASSERT_EQ(form->CurrentPage(), k.page);
        // Each mapping page has its own table box; isVisible() picks the one on the page now
        // shown.
        for (TKzComboBox *box :
             {form->KzComboBox5, form->KzComboBox6, form->KzComboBox8, form->KzComboBox11, form->KzComboBox13})
            if (box->isVisible())
                chooseTable(box, QStringLiteral("客户"));
        keepPicture(*form, QString::fromLatin1(k.picture));
        if (k.tag == 4) {
            // The activity checks: the party kind before the mappings.
            messages.errors.clear();
            // The click is refused and the mapping page stays, which the step back below depends
            // on.
            form->KzButton2Click();
            EXPECT_EQ(messages.errors.value(0), QStringLiteral("请选择活动信息类型！"));
        }
        // Back from a mapping page: the Excel page.
        form->KzButton1Click();
        EXPECT_EQ(form->CurrentPage(), TDataInForm::Tab_Excel);
    }
}

// What a new user needs to know on the source pages: the Excel page reads
// Excel 97-2003 workbooks (.xls) and its file dialog offers them; the Other
// page needs a data source set up first and names the texts' character set,
// which reaches the source.
TEST_P(DataInFormTest, TheSourcePagesSayWhatTheyReadAndNeed)
{
    form->KzRadioGroup2->setItemIndex(0);
    form->KzButton2Click();
    form->KzRadioGroup1->setItemIndex(2);
    form->KzButton2Click();
    ASSERT_EQ(form->CurrentPage(), TDataInForm::Tab_Excel);
    EXPECT_TRUE(form->ExcelFormatNote->isVisible());
    EXPECT_EQ(form->ExcelFormatNote->text(),
              QStringLiteral("只能读取Excel 97-2003格式的工作簿（.xls）；.xlsx文件请先在Excel中另存为此格式。"));
    keepPicture(*form, QStringLiteral("datain-4-excel-note.png"));
    QStringList filters;
    // The watch is set up before the click, since the dialog has to be answered while the click is
    // still running. Rejecting it closes it without choosing a file.
    auto watch = whenModalShows<QFileDialog>([&](QFileDialog *dialog) {
        filters = dialog->nameFilters();
        dialog->reject();
    });
    form->KzButton5Click();
    EXPECT_EQ(filters.value(0), QStringLiteral("Excel 97-2003 工作簿 (*.xls)"));

    form->KzButton1Click();
    form->KzRadioGroup1->setItemIndex(3);
    form->KzButton2Click();
    ASSERT_EQ(form->CurrentPage(), TDataInForm::Tab_Other);
    EXPECT_TRUE(form->OtherSetupNote->isVisible());
    EXPECT_EQ(form->OtherSetupNote->text(),
              QStringLiteral("请先在本机设置好ODBC数据源（数据源名称和驱动程序），再在这里选择或输入。"));
    EXPECT_EQ(form->OtherCharset->currentText(), QStringLiteral("自动（UTF-8或GBK）"));
    keepPicture(*form, QStringLiteral("datain-5-other-note.png"));
    // The set chosen goes with the source: one this system cannot decode is
    // refused before a connection.
    form->KzEdit7->setText(QStringLiteral("DSN=KzNoSuchSource"));
    // The message expected below names the character set and not the data source, although that
    // does not exist either, which shows which check comes first.
    form->OtherCharset->setEditText(QStringLiteral("KZ-NO-SUCH-SET"));
    messages.errors.clear();
    form->KzButton2Click();
    EXPECT_EQ(form->CurrentPage(), TDataInForm::Tab_Other);
    EXPECT_EQ(messages.errors.value(0), QStringLiteral("不支持字符集“KZ-NO-SUCH-SET”，请检查文字编码。"));
}

TEST_P(DataInFormTest, AGroupSeesOnlyTheKindsItMayRun)
{
    if (!ready || server)
        return;
    // The list of kinds is built with the form, so the form is destroyed before the login changes
    // and created again after it.
    form.reset();
    kzLoginLimitedGroup(base(), *client, QStringLiteral("G-LIMITED"),
                        {{QStringLiteral("rcDataIn"), 0},
                         {QStringLiteral("rcDataInProvide"), 0},
                         {QStringLiteral("rcDataInChannel"), 0},
                         {QStringLiteral("rcDataInActive"), 0},
                         {QStringLiteral("rcDataInAddressList"), 0},
                         {QStringLiteral("rcDataInProduct"), 16}});
    form.reset(CreateForm<TDataInForm>());
    EXPECT_EQ(form->KzRadioGroup2->Items(), QStringList{QStringLiteral("商品资料")});
    // Position 0 is now the products, which stand at position 1 in the full list. Reaching
    // Tab_Product shows that the form maps the position in the shortened list back to the kind.
    form->KzRadioGroup2->setItemIndex(0);
    form->KzButton2Click();
    form->KzRadioGroup1->setItemIndex(2);
    form->KzButton2Click();
    form->KzEdit6->setText(importWorkbook(QStringLiteral("products.xls")));
    form->KzButton2Click();
    EXPECT_EQ(form->CurrentPage(), TDataInForm::Tab_Product);
}

INSTANTIATE_TEST_SUITE_P(Roads, DataInFormTest, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace
