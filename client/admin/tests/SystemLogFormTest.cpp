/*
 * Tests the system log window against a handful of entries placed around the edges of a fixed
 * period. The entries are written straight into the table, open() builds the window, and search()
 * fills in the criteria, clicks the button and returns the ids now in the window's dataset.
 * Besides the search, the tests check the user list, the print and export rights, the words shown
 * for stored codes, and the window's title.
 */
#include <QAction>
#include <QDir>

#include <memory>

#include "AdminFixture.h"
#include "client/admin/SystemLog.h"
#include "client/kit/KzGridCommands.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzGrid.h"

namespace {

// The fixed period of the searches, both days included. The entries are dated relative to these
// two, so moving them moves the test data along.
const QDate kFrom(2026, 3, 10);
const QDate kTo(2026, 3, 12);

class SystemLogFormTest : public AdminClientTest
{
protected:
    void prepareSuite() override
    {
        // Around the edges of the period 10 to 12 March, and one of today.
        entry(QStringLiteral("L1"), QStringLiteral("张三"), QDateTime(kFrom.addDays(-1), QTime(23, 59, 59)));
        // L2 and L4 lie on the first and the last second of the period; L1 is one second too early
        // and L5 one second too late. A search that is off by one second at either end gives a
        // different list.
        entry(QStringLiteral("L2"), QStringLiteral("张三"), QDateTime(kFrom, QTime(0, 0, 0)));
        entry(QStringLiteral("L3"), QStringLiteral("李四"), QDateTime(kFrom.addDays(1), QTime(12, 30, 0)));
        entry(QStringLiteral("L4"), QStringLiteral("张三"), QDateTime(kTo, QTime(23, 59, 59)));
        entry(QStringLiteral("L5"), QStringLiteral("李四"), QDateTime(kTo.addDays(1), QTime(0, 0, 0)));
        // Dated by the client's GetDate(), the same source the opening check uses, so that the
        // window finds it when it opens on today.
        entry(QStringLiteral("L6"), QStringLiteral("李四"), QDateTime(client->GetDate(), QTime(9, 0, 0)));
    }
    void TearDown() override
    {
        // The window goes first, before the base class takes down the fixture it was created in.
        window.reset();
        AdminClientTest::TearDown();
    }
    void entry(const QString &id, const QString &user, const QDateTime &at,
               const QString &source = QStringLiteral("127.0.0.1"), const QString &operation = QStringLiteral("open"))
    {
        kzInsertRow(base(), QStringLiteral("SystemLog"),
                    {{"SystemLog_ID", id},
                     {"SystemLog_Source", source},
                     {"SystemLog_User", user},
                     {"SystemLog_Time", at},
                     {"SystemLog_Module", QStringLiteral("客户管理")},
                     {"SystemLog_Operation", operation}});
    }
    TSystemLogForm &open()
    {
        // The new window is built before reset() deletes the previous one, so both exist for a
        // moment. A reference returned earlier is dead after the next open().
        window.reset(CreateForm<TSystemLogForm>());
        return *window;
    }
    // The ids the grid lists, sorted.
    QStringList listed()
    {
        // Walks the window's dataset, not the painted grid, and leaves it standing at the end.
        // Sorting keeps the display order out of the comparisons.
        QStringList ids;
        KzDataSet &rows = window->ClientDataSet1;
        rows.First();
        while (!rows.Eof()) {
            ids << rows.FieldByName(QStringLiteral("SystemLog_ID")).AsString();
            rows.Next();
        }
        ids.sort();
        return ids;
    }
    QStringList search(const QDate &from, const QDate &to, const QString &user)
    {
        // An invalid QDate stands for an empty date box, so QDate() in a case means that this end
        // of the period is missing.
        from.isValid() ? window->de_From->setDate(from) : window->de_From->clearDate();
        to.isValid() ? window->de_To->setDate(to) : window->de_To->clearDate();
        window->cb_User->setEditText(user);
        // Cleared just before the click, so a check after search() sees the messages of this
        // search alone.
        messages.errors.clear();
        window->bn_Search->click();
        return listed();
    }

    std::unique_ptr<TSystemLogForm> window;
};

TEST_P(SystemLogFormTest, OpensOnTodayAndSearchesByPeriodUserOrBoth)
{
    open();
    EXPECT_EQ(window->de_From->date(), client->GetDate());
    // Nothing has been searched yet: the window lists today's entries by itself as it opens.
    EXPECT_EQ(listed(), QStringList{QStringLiteral("L6")});
    EXPECT_TRUE(window->cb_User->currentText().isEmpty());

    struct Case
    {
        QDate from, to;
        QString user;
        QStringList ids;
    };
    const Case cases[] = {
        // The whole end day to its last second; the next midnight is out.
        {kFrom, kTo, QString(), {"L2", "L3", "L4"}},
        {kFrom, kTo, QStringLiteral("张三"), {"L2", "L4"}},
        // One date missing: the user alone, whatever the other date says.
        {QDate(), kTo, QStringLiteral("李四"), {"L3", "L5", "L6"}},
        {kFrom, QDate(), QStringLiteral("张三"), {"L1", "L2", "L4"}},
        // A start after the end lists nothing, without an error.
        {kTo, kFrom, QString(), {}},
        {kFrom, kTo, QStringLiteral("王五"), {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(search(c.from, c.to, c.user), c.ids)
            << c.user.toStdString() << " " << c.from.toString().toStdString();
        EXPECT_EQ(messages.errors, QStringList());
        // The footer of the user column has to contain the number of rows, 3 for the first case
        // and 0 for an empty result. Only the digits are looked for, not the wording around them.
        EXPECT_EQ(window->KzGrid1->footerText(QStringLiteral("Column_SystemLog_User"))
                      .contains(QString::number(c.ids.size())),
                  true);
    }
    // Neither a whole period nor a user: refused, the grid keeps its rows.
    search(kFrom, kTo, QString());
    // An end date alone is neither a period nor a user. The ids returned are those of the search
    // just before, which was made so that there are rows to keep.
    EXPECT_EQ(search(QDate(), kTo, QString()), (QStringList{"L2", "L3", "L4"}));
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("请先选择好查询条件!")});
}

TEST_P(SystemLogFormTest, ListsEveryUserAndOffersPrintAndExportByTheirRights)
{
    // Added before the window opens and without any log entry of his own: the box has to offer the
    // users, not just the names found in the log.
    kzInsertUser(base(), QStringLiteral("U-LOG"), QStringLiteral("赵六"), QStringLiteral("D-X"));
    kzLoginLimitedGroup(base(), *client, QStringLiteral("G-NOPRINT"), {{QStringLiteral("rcPrint"), 15}});
    open();
    QStringList names;
    for (int i = 0; i < window->cb_User->count(); ++i)
        names << window->cb_User->itemText(i);
    EXPECT_TRUE(names.contains(QStringLiteral("赵六")));
    // Called directly in place of a right click. The second call below runs on the same window
    // after the rights have changed, so the menu has to look them up each time it opens.
    window->dxBarPopupMenu1Popup();
    EXPECT_FALSE(window->GridCommands->action(KzGridCommands::Print)->isEnabled());
    EXPECT_TRUE(window->GridCommands->action(KzGridCommands::Export)->isEnabled());
    kzLoginLimitedGroup(base(), *client, QStringLiteral("G-NOPRINT"));
    window->dxBarPopupMenu1Popup();
    EXPECT_TRUE(window->GridCommands->action(KzGridCommands::Print)->isEnabled());
    EXPECT_EQ(window->GridCommands->action(KzGridCommands::Print)->text(), QStringLiteral("打印"));
}

// The codes the program writes read as words; an address, an unknown code
// and the stored values stay as they are.
TEST_P(SystemLogFormTest, SourcesAndOperationsReadAsWords)
{
    // 30 March, well outside the 10 to 12 March of the other searches. The search for 王五 in that
    // period expects no rows, and these entries carry his name.
    const QDateTime day(kFrom.addDays(20), QTime(10, 0));
    const struct
    {
        const char *source, *operation, *shownSource, *shownOperation;
    } cases[] = {
        {"local", "open", "本机", "打开"},          {"local", "close", "本机", "关闭"},
        {"10.0.0.7", "insert", "10.0.0.7", "新增"}, {"10.0.0.7", "update", "10.0.0.7", "修改"},
        {"10.0.0.7", "delete", "10.0.0.7", "删除"}, {"localhost", "export", "localhost", "export"},
    };
    // The id carries the index of the case, W0 to W5, so that a row can be matched to its case
    // later.
    for (int i = 0; i < int(std::size(cases)); ++i)
        entry(QStringLiteral("W%1").arg(i), QStringLiteral("王五"), day.addSecs(i), QString::fromUtf8(cases[i].source),
              QString::fromUtf8(cases[i].operation));
    open();
    search(day.date(), day.date(), QString());
    const KzGridModel &model = *window->KzGrid1->model();
    const int source = model.columnByName(QStringLiteral("Column_SystemLog_Source"));
    const int operation = model.columnByName(QStringLiteral("Column_SystemLog_Operation"));
    KzDataSet &rows = window->ClientDataSet1;
    ASSERT_EQ(rows.RecordCount(), int(std::size(cases)));
    for (int row = 0; row < rows.RecordCount(); ++row) {
        // Records count from 1 and grid rows from 0, so row 0 is record 1. The case then comes
        // from the id, W4 giving 4, and the order of the rows does not matter.
        rows.setRecNo(row + 1);
        const int i = rows.FieldByName(QStringLiteral("SystemLog_ID")).AsString().mid(1).toInt();
        SCOPED_TRACE(cases[i].operation);
        EXPECT_EQ(model.cellText(row, source), QString::fromUtf8(cases[i].shownSource));
        EXPECT_EQ(model.cellText(row, operation), QString::fromUtf8(cases[i].shownOperation));
        // The dataset must still hold the code itself: "insert" reads as 新增 in the cell only.
        EXPECT_EQ(rows.FieldByName(QStringLiteral("SystemLog_Operation")).AsString(),
                  QString::fromUtf8(cases[i].operation));
    }
}

TEST_P(SystemLogFormTest, TheViewerAsShown)
{
    open();
    search(kFrom, kTo, QString());
    window->resize(1000, 500);
    window->show();
    // The picture is saved only if the variable names a folder; the title is checked either way.
    // processEvents lets the shown window finish its layout before it is grabbed.
    const QString folder = qEnvironmentVariable("KZ_TEST_ARTIFACTS");
    if (!folder.isEmpty()) {
        QCoreApplication::processEvents();
        window->grab().save(QDir(folder).filePath(QStringLiteral("SystemLogForm.png")));
    }
    EXPECT_EQ(window->windowTitle(), QStringLiteral("系统日志"));
}

INSTANTIATE_TEST_SUITE_P(Roads, SystemLogFormTest, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace
