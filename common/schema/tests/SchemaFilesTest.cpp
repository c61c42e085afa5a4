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

// The DDL of each dialect, as a reviewer reads it: a change of the schema or
// of its translation shows up as a change of these files. Run with
// KZ_UPDATE_GOLDEN=1 to rewrite them after a deliberate change.
TEST(SchemaFiles, DdlMatchesTheGoldenFiles)
{
    const struct
    {
        KzDialect dialect;
        const char *file;
    } kinds[] = {{KzDialect::PostgreSQL, "ddl-postgresql.sql"}, {KzDialect::SQLite, "ddl-sqlite.sql"}};
    for (const auto &kind : kinds) {
        SCOPED_TRACE(kind.file);
        const QString ddl =
            KzSchema::builtIn().createStatements(kind.dialect).join(QStringLiteral(";\n\n")) + QStringLiteral(";\n");
        if (qEnvironmentVariableIsSet("KZ_UPDATE_GOLDEN")) {
            QFile out(dataFile(kind.file));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(ddl.toUtf8());
            continue;
        }
        const QString golden = readText(dataFile(kind.file));
        ASSERT_FALSE(golden.isEmpty()) << "no golden file (run with KZ_UPDATE_GOLDEN=1)";
        if (golden != ddl) {
            // The first line that differs, not two whole schemas.
            const QStringList a = golden.split(u'\n'), b = ddl.split(u'\n');
            qsizetype i = 0;
            while (i < a.size() && i < b.size() && a.at(i) == b.at(i))
                ++i;
            ADD_FAILURE() << "line " << i + 1 << ": golden \"" << (i < a.size() ? a.at(i) : QString()).toStdString()
                          << "\", now \"" << (i < b.size() ? b.at(i) : QString()).toStdString() << "\"";
        }
    }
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
