// The report-template manager on both databases: the types with their
// captions, the templates of the chosen type read 50 ms after the last move,
// and each menu action written at once (names unique within a type, the
// system's templates kept, design, restore and save as); a picture of the
// window and of its name dialog.
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "SearchFixture.h"
#include "client/core/DM_DataAccess.h"
#include "client/faces/KzReportServices.h"
#include "client/search/ReportManager.h"
#include "client/search/SearchCommandNames.h"
#include "client/search/SetReport.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

namespace {

// A designer that puts its own template into the stream, and refuses bytes
// that are not a template as the report reader does.
class DesigningReports : public KzReportServicesStandIn
{
public:
    // Stands in for a user at the designer: the bytes arrive by reference, so a non-empty saves
    // replaces them as a save would, while an empty one leaves them untouched, as closing without
    // saving does.
    void Design(KzPrintDocument document, QByteArray &ReportBody) override
    {
        // Recorded before the bytes are checked, so a refused template still leaves an entry; the
        // random-bytes test reads designed.last() after the refusal.
        designed << int(document);
        // Only the first byte decides, and an empty body is accepted. The cast to uchar matters
        // where char is signed: 0x8f would otherwise be negative and never reach 0x80.
        if (!ReportBody.isEmpty() && uchar(ReportBody.at(0)) >= 0x80)
            throw KzError(QStringLiteral("不是报表文件"));
        if (!saves.isEmpty())
            ReportBody = saves;
    }
    QList<int> designed;
    QByteArray saves;
};

// One stored row copied out of its data set, so a test can keep it and compare it with the state
// after later menu actions.
struct Template
{
    QString name;
    // Empty for a template added by the user, which the grid shows as "用户自定义".
    QString reportType;
    int rows = 0;
    QByteArray current;
    // What restoring copies over current; designing changes current alone.
    QByteArray byDefault;
};

} // namespace

// The helpers act through the window but read results back through DM_DataAccessForm, so a test
// sees what was really stored and not the window's own copy of the rows.
class ReportManager : public SearchClientTest
{
protected:
    void TearDown() override
    {
        // A test may have installed a face that is a local of its body, which has ended by now, so
        // the pointer is dropped before the window is destroyed. The base fixture is torn down
        // last.
        KzReportFace::install(nullptr);
        manager.reset();
        SearchClientTest::TearDown();
    }

    // Gives each test a fresh window and calls the timer's handler by hand, so the first type's
    // templates are there without waiting for the delay.
    TReportManagerForm &open()
    {
        manager.reset(CreateForm<TReportManagerForm>());
        manager->Timer1Timer();
        return *manager;
    }
    // Selects the type by name and reads its templates at once.
    void chooseType(const QString &typeName)
    {
        // A failed ASSERT leaves only this helper, not the calling test, hence the type name in
        // the message.
        ASSERT_TRUE(manager->ReportTypeDataSet.Locate(QStringLiteral("ReportType_Name"), typeName))
            << typeName.toStdString();
        // Moving the row only starts the delay; the direct call does the reading now, without an
        // event loop.
        manager->Timer1Timer();
    }
    // Asks by name through the data layer, so the answer does not depend on which type is selected
    // in the window.
    QString typeId(const QString &typeName)
    {
        KzDataSet types;
        types.setData(DM_DataAccessForm->GetData(QStringLiteral("ReportManagerForm_GetReportType"),
                                                 {QStringLiteral("ReportType_Name")}, {typeName}));
        return kzFieldText(types, QStringLiteral("ReportType_ID"));
    }
    // The stored templates of a type, by name.
    QList<Template> stored(const QString &typeName)
    {
        // A new read on each call: edits still pending in the window's data set do not show up
        // here.
        KzDataSet rows;
        rows.setData(DM_DataAccessForm->GetData(QStringLiteral("ReportManagerForm_GetReport"),
                                                {QStringLiteral("ReportType_ID")}, {typeId(typeName)}));
        QList<Template> out;
        for (rows.First(); !rows.Eof(); rows.Next())
            out << Template{kzFieldText(rows, QStringLiteral("Report_Name")),
                            kzFieldText(rows, QStringLiteral("ReportType")),
                            rows.FieldByName(QStringLiteral("Report_RowCount")).AsInteger(),
                            rows.FieldByName(QStringLiteral("Report_Current")).AsBytes(),
                            rows.FieldByName(QStringLiteral("Report_Default")).AsBytes()};
        return out;
    }
    // Add or edit through the name dialog with the typed texts; the dialog's
    // message, or empty when it closed with OK.
    QString throughDialog(QAction *item, const QString &name, const QString &rows)
    {
        QString message;
        // Triggering a disabled action does nothing, so without this flag a dialog that never
        // opened would look like one closed with OK.
        bool seen = false;
        // Called while trigger() is running, in place of the user. A refused text makes bn_OKClick
        // throw, and the catch here turns that into the returned message.
        manager->OnSetReportDialog = [&](TSetReportForm &d) {
            seen = true;
            d.KzEdit1->setText(name);
            d.KzEdit2->setText(rows);
            try {
                d.bn_OKClick();
            } catch (const KzError &e) {
                message = e.message();
            }
        };
        // Errors left by an earlier action would otherwise be returned as the result of this one.
        messages.errors.clear();
        item->trigger();
        // The lambda holds references to message and seen, which end with this call, so it must
        // not stay installed.
        manager->OnSetReportDialog = nullptr;
        EXPECT_TRUE(seen);
        // The dialog's own message comes first; errors reported outside it are used only when
        // there is none, several being joined as "a/b".
        if (message.isEmpty() && !messages.errors.isEmpty())
            message = messages.errors.join(QLatin1Char('/'));
        return message;
    }
    void selectTemplate(const QString &name)
    {
        // Edit, delete, design and the like work on the current row of this data set, so tests
        // select by name before using them.
        ASSERT_TRUE(manager->ReportDataSet.Locate(QStringLiteral("Report_Name"), name)) << name.toStdString();
    }

    // Empty until open() has run; the other helpers that use the window dereference it without a
    // check.
    std::unique_ptr<TReportManagerForm> manager;
};

TEST_P(ReportManager, TypesShowTheirCaptionsAndTheTemplatesOfTheChosenOne)
{
    // Inserted before the window opens so that its list includes the row. The type serves two
    // checks: it has no caption, so its raw name is shown, and it has no templates.
    kzInsertRow(db(), QStringLiteral("ReportType"),
                {{QStringLiteral("ReportType_ID"), QStringLiteral("99")},
                 {QStringLiteral("ReportType_Name"), QStringLiteral("OtherPrint")}});
    TReportManagerForm &w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("报表管理"));
    QStringList shown;
    KzGridModel *types = w.KzGrid1->model();
    for (int r = 0; r < types->rowCount(); ++r)
        shown << types->cellText(r, 0);
    EXPECT_EQ(
        shown,
        (QStringList{"销售单", "销售退货单", "采购单", "采购退货单", "报价单", "信封标签", "调拨单", "OtherPrint"}));
    chooseType(QLatin1String(KzSearchCommand::EnvelopePrint));
    ASSERT_EQ(w.ReportDataSet.RecordCount(), 1);
    EXPECT_EQ(w.KzGrid2->model()->cellText(0, 0), QStringLiteral("默认报表"));
    EXPECT_EQ(w.KzGrid2->model()->cellText(0, 1), QStringLiteral("默认格式"));
    EXPECT_TRUE(w.Menu_AddReport->isEnabled());

    // a type without templates has nothing to add from
    chooseType(QStringLiteral("OtherPrint"));
    EXPECT_EQ(w.ReportDataSet.RecordCount(), 0);
    // Separators count as enabled actions, so they are let through and only the real items must be
    // disabled.
    for (QAction *item : w.dxBarPopupMenu1->actions())
        EXPECT_TRUE(item->isSeparator() || !item->isEnabled()) << item->objectName().toStdString();
    // With the item disabled this must have no effect at all: no error is reported and no row is
    // stored.
    w.Menu_AddReport->trigger();
    EXPECT_TRUE(messages.errors.isEmpty());
    EXPECT_TRUE(stored(QStringLiteral("OtherPrint")).isEmpty());
    QStringList items;
    for (QAction *item : w.dxBarPopupMenu1->actions())
        items << (item->isSeparator() ? QStringLiteral("|") : item->text());
    EXPECT_EQ(items, (QStringList{"添加报表", "编辑报表", "删除报表", "|", "设计报表", "还原默认值", "另存为..."}));

    // The pictures have fixed names, so they are taken on one database only; the short waits let
    // the event loop lay out and paint first.
    if (GetParam() == TestRoad::LocalSqlite) {
        chooseType(QLatin1String(KzSearchCommand::EnvelopePrint));
        w.resize(640, 420);
        w.show();
        QTest::qWait(20);
        kzGrabWidget(&w, QStringLiteral("report-manager"));
        TSetReportForm dialog(&w);
        dialog.ReportName = QStringLiteral("三列标签");
        dialog.RowCount = QStringLiteral("3");
        dialog.show();
        dialog.FormShow(&dialog);
        QTest::qWait(20);
        kzGrabWidget(&dialog, QStringLiteral("report-manager-dialog"));
    }
}

TEST_P(ReportManager, MovingQuicklyThroughTheTypesReadsTheTemplatesOnceForTheLast)
{
    TReportManagerForm &w = open();
    chooseType(QStringLiteral("Sale_OrderPrint"));
    const QString saleType = typeId(QStringLiteral("Sale_OrderPrint"));
    int loads = 0;
    // Counts real timeouts only. The direct Timer1Timer() call in chooseType emits no signal, and
    // the connection is made after it.
    QObject::connect(w.Timer1, &QTimer::timeout, [&] { ++loads; });
    for (const char *type :
         {"SalebackPrint", "StockPrint", "StockbackPrint", "QuotePrint", KzSearchCommand::EnvelopePrint}) {
        // No event loop runs between these moves, so the timer cannot fire inside the loop, and
        // each move must leave it running.
        ASSERT_TRUE(w.ReportTypeDataSet.Locate(QStringLiteral("ReportType_Name"), QString::fromLatin1(type)));
        EXPECT_TRUE(w.Timer1->isActive());
    }
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(kzFieldText(w.ReportDataSet, QStringLiteral("ReportType_ID")), saleType) << "nothing read yet";
    EXPECT_EQ(w.Timer1->interval(), 50);
    // Four times the 50 ms interval: long enough for a timer that kept repeating to show up as
    // more than one load.
    QTest::qWait(200);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(kzFieldText(w.ReportDataSet, QStringLiteral("ReportType_ID")),
              typeId(QLatin1String(KzSearchCommand::EnvelopePrint)));
}

TEST_P(ReportManager, AddCopiesTheDefaultAndNamesAreUniqueWithinAType)
{
    TReportManagerForm &w = open();
    chooseType(QLatin1String(KzSearchCommand::EnvelopePrint));
    // Taken before anything is added, as the expected content of the new template. value(0) gives
    // an empty Template when there are no rows, which the next assertion catches as well.
    const QByteArray systemDefault = stored(QLatin1String(KzSearchCommand::EnvelopePrint)).value(0).byDefault;
    ASSERT_FALSE(systemDefault.isEmpty());

    // refused texts keep the dialog open and store nothing
    struct Case
    {
        const char *name;
        const char *rows;
        const char *message;
    };
    // The first five fail on an empty or blank name or on rows that are not a whole number. The
    // last two pass that check, 0 being accepted, and fail on the name; the one with spaces shows
    // that names are trimmed before they are compared.
    for (const Case &c :
         {Case{"", "3", "报表名称或打印行数不能为空！"}, Case{"  ", "3", "报表名称或打印行数不能为空！"},
          Case{"报表", "", "报表名称或打印行数不能为空！"}, Case{"报表", "abc", "报表名称或打印行数不能为空！"},
          Case{"报表", "2.5", "报表名称或打印行数不能为空！"}, Case{"默认格式", "0", "该报表名称已经存在！请检查！"},
          Case{" 默认格式 ", "0", "该报表名称已经存在！请检查！"}})
        EXPECT_EQ(throughDialog(w.Menu_AddReport, QString::fromUtf8(c.name), QString::fromLatin1(c.rows)),
                  QString::fromUtf8(c.message))
            << c.name << "/" << c.rows;
    EXPECT_EQ(stored(QLatin1String(KzSearchCommand::EnvelopePrint)).size(), 1);

    EXPECT_EQ(throughDialog(w.Menu_AddReport, QStringLiteral("报表 "), QStringLiteral("0")), QString());
    QList<Template> now = stored(QLatin1String(KzSearchCommand::EnvelopePrint));
    ASSERT_EQ(now.size(), 2);
    // The order in which the two rows come back is not relied on, so the new one is found by its
    // name.
    const Template added = now.at(1).name == QStringLiteral("报表") ? now.at(1) : now.at(0);
    EXPECT_EQ(added.name, QStringLiteral("报表")) << "stored trimmed";
    EXPECT_EQ(added.reportType, QString());
    EXPECT_EQ(added.byDefault, systemDefault);
    EXPECT_EQ(added.current, systemDefault);
    selectTemplate(QStringLiteral("报表"));
    EXPECT_EQ(w.KzGrid2->model()->cellText(w.KzGrid2->focusedDataRow(), 0), QStringLiteral("用户自定义"));

    // "报表" again is taken; negative rows are a whole number
    EXPECT_EQ(throughDialog(w.Menu_AddReport, QStringLiteral("报表"), QStringLiteral("-2")),
              QStringLiteral("该报表名称已经存在！请检查！"));
    // its own name is no clash; the new rows per page stored
    selectTemplate(QStringLiteral("报表"));
    EXPECT_EQ(throughDialog(w.Menu_EditReport, QStringLiteral("报表"), QStringLiteral("-2")), QString());
    // renamed onto the system's template: refused, unchanged
    selectTemplate(QStringLiteral("报表"));
    EXPECT_EQ(throughDialog(w.Menu_EditReport, QStringLiteral("默认格式"), QStringLiteral("3")),
              QStringLiteral("该报表名称已经存在！请检查！"));
    now = stored(QLatin1String(KzSearchCommand::EnvelopePrint));
    ASSERT_EQ(now.size(), 2);
    for (const Template &t : now) {
        if (t.name == QStringLiteral("报表")) {
            // The accepted edit wrote -2 and the refused rename asked for 3, so a 3 here would
            // mean the refusal had stored part of its input.
            EXPECT_EQ(t.rows, -2);
        }
    }
    // the same name under another type is accepted
    chooseType(QStringLiteral("QuotePrint"));
    EXPECT_EQ(throughDialog(w.Menu_AddReport, QStringLiteral("报表"), QStringLiteral("12")), QString());
    EXPECT_EQ(stored(QStringLiteral("QuotePrint")).size(), 2);
}

TEST_P(ReportManager, DeleteKeepsTheSystemsTemplatesAndRestoreTakesTheOwnDefault)
{
    TReportManagerForm &w = open();
    chooseType(QStringLiteral("StockPrint"));
    ASSERT_EQ(throughDialog(w.Menu_AddReport, QStringLiteral("我的采购单"), QStringLiteral("5")), QString());

    // No changes nothing
    selectTemplate(QStringLiteral("默认格式"));
    messages.answer = KzClientMessages::No;
    messages.errors.clear();
    w.Menu_DeleteReport->trigger();
    // The question comes before the check for a system template: answering No ends without an
    // error, and only Yes leads to the refusal.
    EXPECT_EQ(messages.questions, (QStringList{"确实要删除该报表吗？"}));
    EXPECT_TRUE(messages.errors.isEmpty());
    messages.answer = KzClientMessages::Yes;
    w.Menu_DeleteReport->trigger();
    EXPECT_EQ(messages.errors, (QStringList{"默认报表，不能删除！"}));
    EXPECT_EQ(stored(QStringLiteral("StockPrint")).size(), 2);

    // restore copies the template's own default back over its current one
    selectTemplate(QStringLiteral("我的采购单"));
    // Adding a template makes its default and current bytes equal, so restoring would change
    // nothing visible. Two different bodies are stored first, and the default also differs from
    // the system's, which shows whose default is taken.
    w.ReportDataSet.Edit();
    w.ReportDataSet.FieldByName(QStringLiteral("Report_Default")).setAsBytes("<KzReport own-default/>");
    w.ReportDataSet.FieldByName(QStringLiteral("Report_Current")).setAsBytes("<KzReport edited/>");
    w.ReportDataSet.Post();
    DM_DataAccessForm->UpdateData(QStringLiteral("Report"), QStringLiteral("Report_ID"), {&w.ReportDataSet}, QString());
    messages.errors.clear();
    messages.questions.clear();
    w.Menu_RestoreClick();
    EXPECT_EQ(messages.questions, (QStringList{"该报表确实要恢复成默认值吗?"}));
    // The success notice arrives in the same list as the errors, so this list alone does not mean
    // failure.
    EXPECT_EQ(messages.errors, (QStringList{"恢复成功！"}));
    for (const Template &t : stored(QStringLiteral("StockPrint"))) {
        if (t.name == QStringLiteral("我的采购单")) {
            EXPECT_EQ(t.current, QByteArray("<KzReport own-default/>"));
        }
    }

    selectTemplate(QStringLiteral("我的采购单"));
    // The answer is still Yes from above, so the user's own template is really deleted, both in
    // the database and in the window's list.
    w.Menu_DeleteReport->trigger();
    const QList<Template> left = stored(QStringLiteral("StockPrint"));
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.at(0).name, QStringLiteral("默认格式"));
    EXPECT_EQ(w.ReportDataSet.RecordCount(), 1);
}

TEST_P(ReportManager, DesignStoresTheDesignersTemplateAndNothingForBytesItCannotRead)
{
    DesigningReports reports;
    KzReportFace::install(&reports);
    TReportManagerForm &w = open();
    chooseType(QStringLiteral("RedressalPrint"));
    // Taken from current but later compared with the default too, so the test counts on both being
    // equal at the start.
    const QByteArray before = stored(QStringLiteral("RedressalPrint")).value(0).current;
    // closed without saving: written back unchanged
    w.Menu_DesignClick();
    EXPECT_EQ(reports.designed, (QList<int>{int(KzPrintDocument::Redressal)}));
    EXPECT_EQ(stored(QStringLiteral("RedressalPrint")).value(0).current, before);
    reports.saves = "<KzReport version=\"1\" designed=\"yes\"/>";
    w.Menu_DesignClick();
    EXPECT_EQ(stored(QStringLiteral("RedressalPrint")).value(0).current, reports.saves);
    EXPECT_EQ(stored(QStringLiteral("RedressalPrint")).value(0).byDefault, before) << "the default stays";

    // a template of random bytes: the designer refuses it, nothing stored
    chooseType(QLatin1String(KzSearchCommand::EnvelopePrint));
    const QByteArray random = QByteArray::fromHex("8f00e3a17c52ff0010");
    w.ReportDataSet.Edit();
    w.ReportDataSet.FieldByName(QStringLiteral("Report_Current")).setAsBytes(random);
    w.ReportDataSet.Post();
    DM_DataAccessForm->UpdateData(QStringLiteral("Report"), QStringLiteral("Report_ID"), {&w.ReportDataSet}, QString());
    messages.errors.clear();
    // Going through the action puts the error into messages.errors; a click method called
    // directly, as in the save-as test, lets the KzError out to the caller.
    w.Menu_Design->trigger();
    EXPECT_EQ(messages.errors, (QStringList{"不是报表文件"}));
    EXPECT_EQ(reports.designed.last(), int(KzPrintDocument::Envelope));
    EXPECT_EQ(stored(QLatin1String(KzSearchCommand::EnvelopePrint)).value(0).current, random);
    // The refused design must leave no pending change in the data set, which a later update could
    // otherwise write.
    EXPECT_EQ(w.ReportDataSet.ChangeCount(), 0);
}

TEST_P(ReportManager, SaveAsAlwaysAppendsOurEnding)
{
    QTemporaryDir dir;
    TReportManagerForm &w = open();
    chooseType(QStringLiteral("QuotePrint"));
    const QByteArray current = stored(QStringLiteral("QuotePrint")).value(0).current;
    for (const auto &[chosen, written] : {std::pair{QStringLiteral("a"), QStringLiteral("a.kzr")},
                                          {QStringLiteral("a.kzr"), QStringLiteral("a.kzr.kzr")}}) {
        // The init capture is needed because a lambda could not capture a structured binding by
        // name before C++20.
        w.ChooseSaveFile = [&, chosen = chosen] { return dir.filePath(chosen); };
        w.Menu_SaveAsClick();
        QFile file(dir.filePath(written));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << written.toStdString();
        EXPECT_EQ(file.readAll(), current);
    }
    // cancelled: nothing written
    w.ChooseSaveFile = [] { return QString(); };
    w.Menu_SaveAsClick();
    // Exactly a.kzr and a.kzr.kzr: choosing "a.kzr" the second time wrote a new file beside the
    // first, and cancelling added none.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    // a folder that cannot be written: our words
    w.ChooseSaveFile = [&] { return dir.filePath(QStringLiteral("missing/b")); };
    try {
        w.Menu_SaveAsClick();
        ADD_FAILURE() << "no error";
    } catch (const KzError &e) {
        // Only the start of the message is compared, so whatever follows it may vary.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("无法写入文件"))) << e.message().toStdString();
    }
}

// Runs every test above once per database; GetParam() tells a test which one it is on.
INSTANTIATE_TEST_SUITE_P(Roads, ReportManager, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);
