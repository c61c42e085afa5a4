/*
 * Checks that grid layouts, the scheduler mode, print rows and main bar state survive a save and a
 * load through TDM_ClientGridUI, against real SQLite files in a temporary folder. A test picks the
 * current user with as(), arranges a GridFixture, saves it, then loads into a fresh fixture so
 * that the result can only come from the store. The Field_Order flag selects that store: UISetting
 * in the user config file for a user's own layouts, or lookup rows in the local database for
 * shared ones. Row counts and injected SQL go round the class under test on connections of their
 * own.
 */
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "client/core/DM_ClientGridUI.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientFiles.h"
#include "client/widgets/tests/GridTestSupport.h"
#include "common/engine/KzDatabaseCreator.h"
#include "common/engine/TKzDataBase.h"
#include "common/testsupport/TestDatabases.h"
#include "common/types/KzError.h"

namespace {

// A workstation in single-user mode: KzData.kz and UserConfig.kz, real files.
struct Workstation
{
    // Declared first so that it is destroyed last: ui holds a pointer into access, and both work
    // on files in this folder.
    QTemporaryDir dir;
    std::unique_ptr<TDM_DataAccessForm> access;
    std::unique_ptr<TDM_ClientGridUI> ui;

    // The order matters: both database files are put in place before the data access form is given
    // the folder, and ui is built on that form.
    Workstation()
    {
        // Copies of files made once for the run: a schema build costs more than a test.
        kzCopyTestSqliteTemplate(
            file(kzLocalDatabaseFileName), QStringLiteral("jet|sys-Pass1"),
            [](const QString &where) { kzCreateDatabase(TKzDBType::Jet, where, QStringLiteral("sys-Pass1")); });
        kzCopyTestSqliteTemplate(file(kzUserConfigFileName), QStringLiteral("userconfig"),
                                 [](const QString &where) { kzCreateUserConfig(where); });
        access = std::make_unique<TDM_DataAccessForm>(dir.path());
        ui = std::make_unique<TDM_ClientGridUI>(access.get());
    }
    QString file(const char *name) const { return QDir(dir.path()).filePath(QString::fromLatin1(name)); }
    // Expects a select count(*), whose one row and one column are picked by the two value(0)
    // calls.
    qint64 count(const char *fileName, const QString &sql) const
    {
        TKzDataBase db(KzDialect::SQLite);
        db.ConnectDB(file(fileName));
        return db.query(sql).rows.value(0).value(0).toLongLong();
    }
    // Straight through SQLite: trigger bodies hold ";" of their own.
    void exec(const char *fileName, const QString &sql) const
    {
        sqlite3 *db = nullptr;
        // A fatal assertion needs a void function and leaves only exec; the calling test goes on.
        ASSERT_EQ(sqlite3_open(file(fileName).toUtf8().constData(), &db), SQLITE_OK);
        char *error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK) << error;
        // SQLite allocated the message, so SQLite must free it; a null pointer, as after success,
        // is allowed.
        sqlite3_free(error);
        sqlite3_close(db);
    }
    void as(const QString &user, bool fieldOrder, bool systemUser = false)
    {
        // The aggregate takes systemUser before fieldOrder, the reverse of this function's own
        // parameters.
        ui->setUser(KzGridUIUser{user, systemUser, fieldOrder});
    }
};

// The list holds bare pointers to the fixtures' grids, so the fixtures must outlive the call it is
// passed to.
QList<IKzGridLayoutView *> views(std::initializer_list<GridFixture *> fixtures)
{
    QList<IKzGridLayoutView *> out;
    for (GridFixture *f : fixtures)
        out.append(f->grid);
    return out;
}

// An arrangement a user makes, told apart by the columns' order.
void arrange(GridFixture &f, const QString &first)
{
    f.grid->setColumnOrder({first});
    f.grid->setSorting({{first, true}});
}

// An untouched fixture answers Column_Cust_ID, because declareColumns adds that column first;
// being invisible does not take it out of the order. Tests use this name to mean that nothing was
// loaded.
QString firstColumn(GridFixture &f)
{
    return f.grid->columnOrder().first();
}

} // namespace

TEST(DM_ClientGridUI, TwoUsersOnOneWorkstationKeepTheirOwnLayouts)
{
    Workstation w;
    GridFixture a;
    w.as("U1", false);
    arrange(a, "Column_Cust_Money");
    w.ui->SaveGridUI(views({&a}));
    w.as("U2", false);
    arrange(a, "Column_Cust_Type");
    w.ui->SaveGridUI(views({&a}));
    arrange(a, "Column_Cust_Count"); // saved twice: still one row per user
    w.ui->SaveGridUI(views({&a}));
    EXPECT_EQ(w.count(kzUserConfigFileName, "select count(*) from UISetting"), 2);

    // U3 never saved, so loading must leave the designed order. U2 gets Column_Cust_Count from its
    // second save, not Column_Cust_Type from its first.
    const std::pair<QString, QString> expected[] = {
        {"U1", "Column_Cust_Money"}, {"U2", "Column_Cust_Count"}, {"U3", "Column_Cust_ID"}};
    for (const auto &[user, first] : expected) {
        SCOPED_TRACE(user.toStdString());
        GridFixture b;
        w.as(user, false);
        w.ui->LoadGridUI(views({&b}));
        EXPECT_EQ(firstColumn(b), first);
    }
}

// With Field_Order on only the system user stores; everybody gets the
// shared arrangement back.
TEST(DM_ClientGridUI, SharedLayoutsOnlyTheSystemUserStores)
{
    Workstation w;
    GridFixture a;
    w.as("SYS", true, true);
    arrange(a, "Column_Cust_Money");
    w.ui->SaveGridUI(views({&a}));
    const QString layoutsSql = "select count(*) from lookup where FieldName='UISetting'";
    EXPECT_EQ(w.count(kzLocalDatabaseFileName, layoutsSql), 1);

    // U1 is not the system user, so this save must leave no trace: the shared count stays at 1 and
    // the user config file gets no row.
    GridFixture mine;
    w.as("U1", true);
    arrange(mine, "Column_Cust_Type");
    w.ui->SaveGridUI(views({&mine}));
    EXPECT_EQ(w.count(kzLocalDatabaseFileName, layoutsSql), 1);
    EXPECT_EQ(w.count(kzUserConfigFileName, "select count(*) from UISetting"), 0);

    // The count alone would miss an overwritten row; reading Column_Cust_Money back shows that the
    // row is still the one SYS stored.
    GridFixture reopened;
    w.ui->LoadGridUI(views({&reopened}));
    EXPECT_EQ(firstColumn(reopened), QStringLiteral("Column_Cust_Money"));
    // Switching the option off brings back the per-user store, empty here.
    w.as("U1", false);
    GridFixture local;
    w.ui->LoadGridUI(views({&local}));
    EXPECT_EQ(firstColumn(local), QStringLiteral("Column_Cust_ID"));
}

// The old shared rows are replaced in one change: when writing the new ones
// fails, everybody keeps the old layouts.
TEST(DM_ClientGridUI, FailedSharedSaveKeepsTheOldRows)
{
    Workstation w;
    GridFixture a;
    GridFixture b;
    // Both fixtures start with the same window and grid names; without the rename they would share
    // one layout name and could not give two rows.
    b.grid->setObjectName("cxGridDBTableView2");
    w.as("SYS", true, true);
    arrange(a, "Column_Cust_Money");
    arrange(b, "Column_Cust_Type");
    w.ui->SaveGridUI(views({&a, &b}));
    // The trigger refuses only inserts of layout rows. Deletes still pass, so old rows removed
    // before the failing insert come back only if the whole change is rolled back.
    w.exec(kzLocalDatabaseFileName,
           "create trigger refuse_layouts before insert on lookup "
           "when new.FieldName = 'UISetting' begin select raise(abort, 'refused'); end");
    arrange(a, "Column_Cust_Count");
    arrange(b, "Column_Cust_Count");
    EXPECT_THROW(w.ui->SaveGridUI(views({&a, &b})), KzError);
    EXPECT_EQ(w.count(kzLocalDatabaseFileName, "select count(*) from lookup where FieldName='UISetting'"), 2);

    // Two rows could also be wrong ones, so the contents are checked too: Money and Type are the
    // first save, Count would be the refused one.
    GridFixture a2;
    GridFixture b2;
    b2.grid->setObjectName("cxGridDBTableView2");
    w.as("U1", true);
    w.ui->LoadGridUI(views({&a2, &b2}));
    EXPECT_EQ(firstColumn(a2), QStringLiteral("Column_Cust_Money"));
    EXPECT_EQ(firstColumn(b2), QStringLiteral("Column_Cust_Type"));
}

// A damaged stored layout is reported, the other views still load, and the
// damaged one keeps its design.
TEST(DM_ClientGridUI, DamagedStoredLayoutIsReported)
{
    Workstation w;
    GridFixture a;
    GridFixture b;
    b.grid->setObjectName("cxGridDBTableView2");
    w.as("SYS", true, true);
    arrange(a, "Column_Cust_Money");
    arrange(b, "Column_Cust_Type");
    w.ui->SaveGridUI(views({&a, &b}));
    // The pattern matches the layout name ending in View1 and spares View2, so exactly one of the
    // two stored layouts becomes unreadable.
    w.exec(kzLocalDatabaseFileName, "update lookup set Entry='4B5A474C02' where FieldValue like '%View1'");
    GridFixture a2;
    GridFixture b2;
    b2.grid->setObjectName("cxGridDBTableView2");
    // The damaged view comes first in the list, yet b2 is arranged afterwards: the error may be
    // thrown only once the remaining views have been handled.
    EXPECT_THROW(w.ui->LoadGridUI(views({&a2, &b2})), KzError);
    EXPECT_EQ(firstColumn(a2), QStringLiteral("Column_Cust_ID"));
    EXPECT_EQ(firstColumn(b2), QStringLiteral("Column_Cust_Type"));
}

// Covers the values stored beside the layouts: a scheduler mode, a print row per layout name, and
// raw main bar bytes.
TEST(DM_ClientGridUI, SchedulerModeAndPrintRow)
{
    Workstation w;
    // The second pass also expects 0 at first, although U1 left 3 in the first pass, so the
    // per-user and the shared mode must be kept apart.
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared);
        w.as("U1", shared);
        EXPECT_EQ(w.ui->LoadScheduler(), 0);
        w.ui->SaveScheduler(2);
        w.ui->SaveScheduler(3);
        EXPECT_EQ(w.ui->LoadScheduler(), 3);
        w.as("U2", shared);
        EXPECT_EQ(w.ui->LoadScheduler(), shared ? 3 : 0); // the shared mode is the last any user left
    }
    // Two shared saves, 2 and then 3, update one row, and the per-user pass adds none here.
    EXPECT_EQ(w.count(kzLocalDatabaseFileName, "select count(*) from lookup where FieldName='SchedulerViewMode'"), 1);

    GridFixture a;
    w.as("U1", false);
    // The row's name is the layout name, window and grid joined by an underscore, with Print
    // appended; saving again must not add a second row.
    w.ui->SavePrintSetting(a.grid->layoutName());
    w.ui->SavePrintSetting(a.grid->layoutName());
    EXPECT_EQ(w.count(kzUserConfigFileName,
                      "select count(*) from UISetting where UIName='CustomerManagerForm_cxGridDBTableView1Print'"),
              1);
    w.ui->SaveMainBarUI("dxNavBar1", QByteArray("\x01\x02", 2));
    EXPECT_EQ(w.ui->LoadMainBarUI("dxNavBar1"), QByteArray("\x01\x02", 2));
    // A name never saved gives an empty optional, which a caller can tell from stored bytes.
    EXPECT_FALSE(w.ui->LoadMainBarUI("other").has_value());
}
