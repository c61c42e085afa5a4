/*
 * Runs the client program itself with scripted steps and checks what its options commands leave in
 * the Lookup table, both on the embedded database and on a server. Each test passes a step list to
 * client.run, takes back one script line per step, and then queries the database directly. The
 * first test runs the program twice on the same place, so the second run starts from the options
 * the first one stored. The second test compares the stored option rows with the schema's seed
 * rows.
 */
#include <QDate>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include "ClientTestSupport.h"
#include "PlaceProgramRun.h"
#include "ScriptedClientRun.h"
#include "common/engine/TKzDataBase.h"
#include "common/schema/KzSchema.h"

namespace {

// Adds nothing to its base; it only gives these tests a suite name of their own, to which the
// places are bound at the end.
class SystemOptionsFormProgramRun : public PlaceProgramRun
{
};

TEST_P(SystemOptionsFormProgramRun, OptionsSavedThenAfterARestartATextAppliedAndTheDaysLogListed)
{
    const QString login = QStringLiteral("login 管理部 admin ") + QString::fromLatin1(kTestSystemPassword);
    // The part after a slash goes to U_Entry: CustomerNO=KH/6 must be found as U_Entry 6 below.
    // The eleven prefixes all differ and the strategies carry day counts, because the dialog
    // refuses to save otherwise.
    const QStringList first{
        login,
        QStringLiteral("options SystemLog=yes CustomerNO=KH/6 ContractNO=HT/8 Sale_OrderNO=XS/8 QuoteNO=BJ/8 "
                       "StockNO=CG/8 ProductNO=SP/8 ProvideNO=GY/8 ChannelNO=QD/8 Saleback_OrderNO=XT/8 "
                       "StockbackNO=CT/8 RedressalNO=DB/8 ActiveStrategyEnabled=no/30 "
                       "SalesForecastStrategyEnabled=no/30 SaleStrategyEnabled=no/30 SelectNum=50"),
        QStringLiteral("quit"),
    };
    const ProgramRun r = client.run(place.path(), first);
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    QStringList lines = ScriptedClientRun::scriptLines(r);
    // Stops the test before the list is indexed: the script lines match the steps by position, so
    // lines[1] answers the step after the login.
    ASSERT_EQ(lines.size(), first.size()) << r.log.toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("script: options ok"));
    EXPECT_EQ(db().value(QStringLiteral("select Entry from Lookup where FieldName='SystemOptions' and "
                                        "FieldValue='SystemLog'"))
                  .toString(),
              QStringLiteral("yes"));
    EXPECT_EQ(db().value(QStringLiteral("select U_Entry from Lookup where FieldName='SystemOptions' and "
                                        "FieldValue='CustomerNO'"))
                  .toString(),
              QStringLiteral("6"));

    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const QStringList second{
        login,
        QStringLiteral("uitext-set LoginForm_Caption 进入 系统"),
        QStringLiteral("uitext-area 状态栏"),
        QStringLiteral("log-find ") + today + QLatin1Char(' ') + today,
        QStringLiteral("quit"),
    };
    const ProgramRun again = client.run(place.path(), second);
    ASSERT_EQ(again.exitCode, 0) << again.log.toStdString();
    lines = ScriptedClientRun::scriptLines(again);
    ASSERT_EQ(lines.size(), second.size()) << again.log.toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("script: uitext-set ok"));
    EXPECT_EQ(lines[2], QStringLiteral("script: uitext-area -> 2 rows"));
    // The text is all that follows the key, inner blank included, so it must come back whole.
    EXPECT_EQ(db().value(QStringLiteral("select U_Entry from Lookup where FieldName='CustomField' and "
                                        "FieldValue='LoginForm_Caption'"))
                  .toString(),
              QStringLiteral("进入 系统"));
    EXPECT_EQ(db().value(QStringLiteral("select FieldValue from Lookup where FieldName='CustomDate'")).toString(),
              QStringLiteral("1"));
    // Split at blanks, the line reads "script:", "log-find", "->" and then the count, so section 3
    // is the number. Text that is no number converts to 0 and fails the check for more than 0.
    ASSERT_TRUE(lines[3].startsWith(QStringLiteral("script: log-find -> "))) << lines[3].toStdString();
    // The day's entries until the search (the closing ones come later).
    const qint64 listed = lines[3].section(QLatin1Char(' '), 3, 3).toLongLong();
    EXPECT_GT(listed, 0) << lines[3].toStdString();
    EXPECT_LE(listed, db().count(QStringLiteral("select count(*) from SystemLog")));
}

// The option rows a database holds, as "KEY=ENTRY/U_ENTRY" ("\\N": null),
// without the strategy run's date that every login writes.
QStringList optionRows(const QString &connStr, KzDialect dialect)
{
    TKzDataBase db(dialect);
    db.ConnectDB(connStr);
    const KzDataPacket p = db.query(QStringLiteral("select FieldValue, Entry, U_Entry from Lookup where "
                                                   "FieldName='SystemOptions' and FieldValue<>'StrategyLastDate'"));
    QStringList rows;
    // Keeps null apart from empty text: a null U_Entry gives "KEY=yes/\N", an empty one
    // "KEY=yes/".
    const auto text = [](const QVariant &v) { return v.isNull() ? QStringLiteral("\\N") : v.toString(); };
    for (const KzRow &row : p.rows)
        rows << row.value(0).toString() + QLatin1Char('=') + text(row.value(1)) + QLatin1Char('/') + text(row.value(2));
    // The query has no order by, so sorting is what makes two lists comparable.
    rows.sort();
    return rows;
}

// A fresh installation: the untouched options dialog saves and changes
// nothing, every option as the fresh database holds it.
TEST_P(SystemOptionsFormProgramRun, OnAFreshDatabaseTheUntouchedDialogSavesAndChangesNothing)
{
    QString dataFolder = place.path();
    QString connStr;
    KzDialect dialect = KzDialect::PostgreSQL;
    QStringList steps{QStringLiteral("login 管理部 admin ") + QString::fromLatin1(kTestSystemPassword)};
    QTemporaryDir fresh;
    if (GetParam() == ProgramPlace::EmbeddedDefault) {
        // The first run makes the single-user database itself.
        dataFolder = fresh.filePath(QStringLiteral("kz"));
        connStr = QDir(dataFolder).filePath(QStringLiteral("KzData.kz"));
        dialect = KzDialect::SQLite;
        steps = {QStringLiteral("login 管理部 admin")};
    } else {
        connStr = db().connStr();
    }
    // The embedded database does not exist until the program has run, so there is nothing to read
    // yet; the list stays empty and the last comparison is skipped.
    const QStringList before =
        GetParam() == ProgramPlace::EmbeddedDefault ? QStringList() : optionRows(connStr, dialect);
    // Without arguments the options step presses OK on the dialog as it was loaded.
    steps << QStringLiteral("options") << QStringLiteral("quit");
    const ProgramRun r = client.run(dataFolder, steps);
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    const QStringList lines = ScriptedClientRun::scriptLines(r);
    ASSERT_EQ(lines.size(), steps.size()) << r.log.toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("script: options ok"));
    const QStringList after = optionRows(connStr, dialect);
    // As the fresh database's seed rows hold them.
    QStringList seeded;
    for (const KzSeedRow &row : KzSchema::builtIn().seedRows()) {
        // A seed row that does not name the column gives index -1 and thus a null value, so an
        // omitted U_Entry reads "\N" just like a null in the database.
        const auto column = [&](const char *name) {
            return row.values.value(row.columns.indexOf(QLatin1String(name)));
        };
        if (row.table.compare(QLatin1String("Lookup"), Qt::CaseInsensitive) != 0
            || column("FieldName").toString() != QLatin1String("SystemOptions"))
            continue;
        const auto text = [](const QVariant &v) { return v.isNull() ? QStringLiteral("\\N") : v.toString(); };
        seeded << column("FieldValue").toString() + QLatin1Char('=') + text(column("Entry")) + QLatin1Char('/')
                + text(column("U_Entry"));
    }
    seeded.sort();
    // Only the stored side leaves out StrategyLastDate; a seed row with that key would make the
    // lists differ.
    EXPECT_EQ(after, seeded);
    if (!before.isEmpty()) {
        EXPECT_EQ(after, before);
    }
}

INSTANTIATE_TEST_SUITE_P(Places, SystemOptionsFormProgramRun,
                         ::testing::Values(ProgramPlace::EmbeddedDefault, ProgramPlace::ServerOverTcp),
                         programPlaceName);

} // namespace
