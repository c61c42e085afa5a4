#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "common/schema/KzSchema.h"
#include "common/schema/KzSchemaText.h"
#include "common/testsupport/BuildPaths.h"

// Checks of the built-in schema against files kept beside the tests.
namespace {

QString dataFile(const char *name)
{
    return kzSourcePath(QStringLiteral("common/schema/tests/data/")) + QLatin1String(name);
}

QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

} // namespace

// Every column in the required-columns list is a column of its table.
TEST(SchemaFiles, HoldsEveryRequiredColumn)
{
    const QString list = readText(dataFile("required-columns.txt"));
    ASSERT_FALSE(list.isEmpty());
    const KzSchema &schema = KzSchema::builtIn();
    QStringList missing;
    int checked = 0;
    for (const QString &raw : list.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList parts = line.split(u'.');
        ASSERT_EQ(parts.size(), 2) << line.toStdString();
        const KzTableDef *table = schema.table(parts.at(0));
        if (!table || !table->column(parts.at(1)))
            missing << line;
        ++checked;
    }
    EXPECT_GT(checked, 0);
    EXPECT_TRUE(missing.isEmpty()) << "missing: " << missing.join(QStringLiteral(", ")).toStdString();
}

// The DDL each schema file adds, as a reviewer reads it: one golden file per
// schema file and dialect under data/ddl/, so a module's new table changes
// its own golden and nobody else's.
namespace {

const QString kBuiltinFolder = QStringLiteral(":/kz/schema/");
const char kRegenerate[] =
    "KZ_UPDATE_GOLDEN=1 build/common/schema/kz_schema_tests --gtest_filter='SchemaFiles.EachFilesDdl*'";

struct DialectGolden
{
    KzDialect dialect;
    const char *suffix;
};
const DialectGolden kDialects[] = {{KzDialect::PostgreSQL, ".postgresql.sql"}, {KzDialect::SQLite, ".sqlite.sql"}};

QString goldenFolder()
{
    return kzSourcePath(QStringLiteral("common/schema/tests/data/ddl/"));
}

// "seeds/10-base.kzs" -> "seeds-10-base"
QString goldenStem(const QString &source)
{
    QString stem = source.mid(kBuiltinFolder.size());
    stem.chop(QStringLiteral(".kzs").size());
    return stem.replace(u'/', u'-');
}

QString firstDifference(const QString &golden, const QString &now)
{
    const QStringList a = golden.split(u'\n'), b = now.split(u'\n');
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a.at(i) == b.at(i))
        ++i;
    return QStringLiteral("line %1: golden \"%2\", now \"%3\"")
        .arg(i + 1)
        .arg(i < a.size() ? a.at(i) : QString(), i < b.size() ? b.at(i) : QString());
}

} // namespace

TEST(SchemaFiles, EachFilesDdlMatchesItsGoldenFile)
{
    const bool update = qEnvironmentVariableIsSet("KZ_UPDATE_GOLDEN");
    const KzSchema &schema = KzSchema::builtIn();
    QStringList expected;
    for (const auto &[source, text] : KzSchemaText::readBuiltinFolder(kBuiltinFolder)) {
        for (const DialectGolden &kind : kDialects) {
            const QStringList statements = schema.statementsOf(source, kind.dialect);
            if (statements.isEmpty())
                continue;
            const QString name = goldenStem(source) + QLatin1String(kind.suffix);
            expected << name;
            SCOPED_TRACE(name.toStdString());
            const QString ddl = statements.join(QStringLiteral(";\n\n")) + QStringLiteral(";\n");
            QFile file(goldenFolder() + name);
            if (update) {
                QDir().mkpath(goldenFolder());
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(ddl.toUtf8());
                continue;
            }
            const QString golden = readText(file.fileName());
            ASSERT_FALSE(golden.isEmpty()) << "no golden file; write it with: " << kRegenerate;
            EXPECT_EQ(golden, ddl) << firstDifference(golden, ddl).toStdString()
                                   << "\nafter a deliberate change: " << kRegenerate;
        }
    }
    // A golden whose schema file went (or adds nothing any more) is stale.
    const QStringList present = QDir(goldenFolder()).entryList(QDir::Files, QDir::Name);
    for (const QString &name : present) {
        if (expected.contains(name))
            continue;
        if (update)
            QFile::remove(goldenFolder() + name);
        else
            ADD_FAILURE() << name.toStdString() << " belongs to no schema file; remove it with: " << kRegenerate;
    }
}

// A table, column or index without its file would be in no golden, so a
// change to it would go unseen.
TEST(SchemaFiles, EveryTableColumnAndIndexNamesItsFile)
{
    for (const KzTableDef &table : KzSchema::builtIn().tables()) {
        EXPECT_TRUE(table.source.startsWith(kBuiltinFolder)) << table.name.toStdString();
        for (const KzColumnDef &column : table.columns)
            EXPECT_TRUE(column.source.startsWith(kBuiltinFolder))
                << table.name.toStdString() << "." << column.name.toStdString();
        for (const KzIndexDef &index : table.indexes)
            EXPECT_TRUE(index.source.startsWith(kBuiltinFolder)) << index.name.toStdString();
    }
}

// What one file adds to another's table is its own: the extending file's
// DDL holds the column and the index, the declaring file's does not.
TEST(SchemaFiles, AFilesDdlHoldsWhatItAddsToAnotherFilesTable)
{
    const KzSchema schema = KzSchema::parse(
        {{QStringLiteral("a.kzs"), QStringLiteral("table T\n  ID guid pk\n  Name string(20)\n")},
         {QStringLiteral("b.kzs"), QStringLiteral("extend T\n  Memo string(40)\n  index IX_T_Memo (Memo)\n")}});
    EXPECT_EQ(
        schema.statementsOf(QStringLiteral("a.kzs"), KzDialect::SQLite).join(u'|'),
        QStringLiteral("CREATE TABLE T (\n  ID varchar(36) NOT NULL,\n  Name varchar(20),\n  PRIMARY KEY (ID)\n)"));
    EXPECT_EQ(schema.statementsOf(QStringLiteral("b.kzs"), KzDialect::SQLite).join(u'|'),
              QStringLiteral("ALTER TABLE T ADD COLUMN Memo varchar(40)|CREATE INDEX IX_T_Memo ON T (Memo)"));
}

// A module's area files extend the tables of its own file, so they are read
// after it whatever the suffix; deeper folders (the seeds) come last.
TEST(SchemaFiles, AModuleFileIsReadBeforeItsAreas)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkdir(QStringLiteral("seeds"));
    for (const char *name :
         {"20-customers-saving.kzs", "seeds/10-base.kzs", "20-customers.kzs", "10-engine.kzs", "30-products.kzs"}) {
        QFile f(QDir(dir.path()).filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QStringList order;
    for (const auto &[path, text] : KzSchemaText::readBuiltinFolder(dir.path()))
        order << QDir(dir.path()).relativeFilePath(path);
    EXPECT_EQ(order,
              (QStringList{"10-engine.kzs", "20-customers.kzs", "20-customers-saving.kzs", "30-products.kzs",
                           "seeds/10-base.kzs"}));
}
