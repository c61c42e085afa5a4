/*
 * Checks the schema class in memory, with no database behind it. One group of tests reads the
 * built-in schema and pins the tables, column types and seed rows the rest of the program counts
 * on. Another feeds small schema texts to the parser and compares the resulting definitions, or
 * the message and line number of the error it throws. The last test renders a parsed schema as SQL
 * for PostgreSQL and SQLite. Data runs from text through KzSchema::parse to table definitions and
 * seed rows, and from there to CREATE statements.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"
#include "common/types/KzMoney.h"
#include "common/types/KzVariant.h"
#include "common/types/KzWallClock.h"

namespace {

// Turns a parse failure into a string the tests can compare. A text that parses gives an empty
// string, so a test expecting an error fails on it with nothing after the arrow. An exception that
// isn't a KzError passes through and fails the calling test.
QString schemaErrorOf(const QString &text)
{
    try {
        // The name given here is what the error messages start with, so it has to match the
        // "t.kzs:" prefix in the refusal test.
        KzSchema::parse(text, QStringLiteral("t.kzs"));
    } catch (const KzError &e) {
        return e.message();
    }
    return QString();
}

} // namespace

TEST(SchemaBuiltIn, HoldsTheTablesTheEngineAndFirstLoginRead)
{
    const KzSchema &schema = KzSchema::builtIn();
    // The check inside the loop doesn't stop the test, so one run reports each table that is
    // absent and not just the first.
    for (const char *name : {"SQLText",
                             "Lookup",
                             "SystemLog",
                             "Users",
                             "Right_Module",
                             "Right_Class",
                             "Right_Group",
                             "Right_QueryRight",
                             "Right_UserRight",
                             "Customers",
                             "Contact",
                             "Cust_Active",
                             "Cust_Active_List",
                             "Product_Storage",
                             "Report",
                             "ReportType",
                             "Service",
                             "Quote_Detail",
                             "Product_Num",
                             "Sale_Order_Detail",
                             "Saleback_Order_Detail",
                             "Stock_Detail",
                             "Stockback_Detail",
                             "Document_File",
                             "Mail_Info"})
        EXPECT_NE(schema.table(QString::fromLatin1(name)), nullptr) << name;

    // Lookups ignore case, as PostgreSQL folds unquoted names.
    const KzTableDef *lookup = schema.table(QStringLiteral("lookup"));
    // This has to be fatal, because the next lines dereference the pointer.
    ASSERT_NE(lookup, nullptr);
    EXPECT_EQ(lookup->name, QStringLiteral("Lookup"));
    ASSERT_NE(lookup->column(QStringLiteral("u_entry")), nullptr);
    // A lookup in lower case finds the column, but the definition keeps the spelling it was
    // declared with. SQL rendering and messages use that spelling.
    EXPECT_EQ(lookup->column(QStringLiteral("u_entry"))->name, QStringLiteral("U_Entry"));
    // An unknown column is answered with a null pointer and no exception, so callers must test the
    // result before using it.
    EXPECT_EQ(lookup->column(QStringLiteral("nothing")), nullptr);
    EXPECT_EQ(lookup->primaryKey, QStringList{QStringLiteral("Lookup_ID")});
}

// Takes one or more columns per field type and pins both type and size. A type changed in the
// schema text shows up here before it reaches a database.
TEST(SchemaBuiltIn, ColumnTypesFollowTheConventions)
{
    const KzSchema &schema = KzSchema::builtIn();
    struct Case
    {
        const char *table;
        const char *column;
        KzFieldType type;
        // Length limit of a String column, such as 36 for an id. In the cases below it is 0 for
        // the other types.
        int size;
    };
    // clang-format off
    const Case cases[] = {
        {"Customers", "Cust_ID", KzFieldType::String, 36},
        {"Customers", "Cust_Demand24", KzFieldType::Boolean, 0},
        {"Customers", "Cust_Memo", KzFieldType::Memo, 0},
        {"Customers", "Cust_RegTime", KzFieldType::DateTime, 0},
        {"Sale_Order", "Sale_Order_Money", KzFieldType::Currency, 0},
        {"Sale_Order_Detail", "Product_Num", KzFieldType::Currency, 0},
        {"Product_Num", "Product_Num_Amount", KzFieldType::Currency, 0},
        {"Report", "Report_Current", KzFieldType::Blob, 0},
        {"Right_Group", "Right_Group_RightType", KzFieldType::Integer, 0},
        {"SQLText", "QueryName", KzFieldType::String, 100},
        {"Lookup", "FieldValue", KzFieldType::String, 250},
        {"Mail_Index", "Mail_Index_ID", KzFieldType::Integer, 0},
    };
    // clang-format on
    for (const Case &c : cases) {
        const KzTableDef *t = schema.table(QString::fromLatin1(c.table));
        // Stops at the first absent table, since the column lookup below goes through this
        // pointer.
        ASSERT_NE(t, nullptr) << c.table;
        const KzColumnDef *col = t->column(QString::fromLatin1(c.column));
        ASSERT_NE(col, nullptr) << c.table << "." << c.column;
        EXPECT_EQ(col->type, c.type) << c.table << "." << c.column;
        EXPECT_EQ(col->size, c.size) << c.table << "." << c.column;
    }
    // A counter reports the same Integer type as a plain int column, so the case table above can't
    // tell the two apart. This flag does.
    EXPECT_TRUE(schema.table(QStringLiteral("Mail_Index"))->column(QStringLiteral("Mail_Index_ID"))->autoIncrement);
    EXPECT_TRUE(schema.table(QStringLiteral("Product_Num"))->guarded);
    EXPECT_TRUE(schema.table(QStringLiteral("Sale_Prior_Gathering"))->guarded);
    // The negative case matters: without it, a parser that marked each table as guarded would
    // still pass.
    EXPECT_FALSE(schema.table(QStringLiteral("Customers"))->guarded);
}

// Holds the rule that a Boolean has two states and no null. Inserts may then leave such a column
// out, and conditions like "= 0" find the rows that were never set.
TEST(SchemaBuiltIn, EveryBooleanIsNotNullWithDefaultFalse)
{
    int booleans = 0;
    for (const KzTableDef &t : KzSchema::builtIn().tables()) {
        for (const KzColumnDef &c : t.columns) {
            if (c.type != KzFieldType::Boolean)
                continue;
            ++booleans;
            EXPECT_TRUE(c.notNull) << t.name.toStdString() << "." << c.name.toStdString();
            EXPECT_EQ(c.defaultValue, QVariant(false)) << t.name.toStdString() << "." << c.name.toStdString();
        }
    }
    // Keeps the loop from passing on nothing. If no column were recognised as Boolean, the checks
    // above would never run.
    EXPECT_GT(booleans, 0);
}

// Names are compared in lower case because PostgreSQL folds unquoted identifiers: "Name" and
// "NAME" would be one column there.
TEST(SchemaBuiltIn, EveryTableHasAPrimaryKeyAndIdentifiersAreUniqueIgnoringCase)
{
    QSet<QString> tables;
    // Declared outside the loop over the tables, because a database scopes an index name to the
    // schema and not to its table. Two tables can't both own an index of the same name.
    QSet<QString> indexes;
    for (const KzTableDef &t : KzSchema::builtIn().tables()) {
        EXPECT_FALSE(t.primaryKey.isEmpty()) << t.name.toStdString();
        EXPECT_FALSE(tables.contains(t.name.toLower())) << t.name.toStdString();
        tables.insert(t.name.toLower());
        // Starts empty for each table, as different tables may share column names.
        QSet<QString> columns;
        for (const KzColumnDef &c : t.columns) {
            EXPECT_FALSE(columns.contains(c.name.toLower())) << t.name.toStdString() << "." << c.name.toStdString();
            columns.insert(c.name.toLower());
        }
        for (const KzIndexDef &i : t.indexes) {
            EXPECT_FALSE(indexes.contains(i.name.toLower())) << i.name.toStdString();
            indexes.insert(i.name.toLower());
        }
    }
}

TEST(SchemaSeeds, CarryTheRowsAFirstLoginNeeds)
{
    const KzSchema &schema = KzSchema::builtIn();
    const QList<KzSeedRow> seeds = schema.seedRows();
    // Picks the seed rows of one table in schema order. The name has to match exactly, case
    // included, unlike in KzSchema::table(). The checks by position further down rely on the order
    // being kept.
    auto rowsOf = [&](const QString &table) {
        QList<KzSeedRow> rows;
        for (const KzSeedRow &r : seeds)
            if (r.table == table)
                rows << r;
        return rows;
    };
    // Reads a field by column name; the two lists of a row run in parallel. A column the row
    // doesn't list gives index -1, for which QList::value returns an invalid QVariant, so a
    // misspelt name fails a comparison and doesn't crash.
    auto value = [](const KzSeedRow &row, const char *column) {
        return row.values.value(row.columns.indexOf(QString::fromLatin1(column)));
    };

    bool version = false, sqlVersion = false, department = false;
    for (const KzSeedRow &r : rowsOf(QStringLiteral("Lookup"))) {
        const QString field = value(r, "FieldName").toString();
        // Name and value must match in the same row. Two separate flags would also accept a
        // DatabaseVersion row with a wrong value next to some other row holding V4.5.
        version |= field == u"DatabaseVersion" && value(r, "FieldValue").toString() == u"V4.5";
        sqlVersion |= field == u"SQLVersion";
        department |= field == u"Department";
    }
    EXPECT_TRUE(version);
    EXPECT_FALSE(sqlVersion) << "the catalogue version is the engine's to write";
    EXPECT_TRUE(department);

    const QList<KzSeedRow> storage = rowsOf(QStringLiteral("Product_Storage"));
    // Exactly one storage is expected, and the fatal check also protects the access to storage[0]
    // below.
    ASSERT_EQ(storage.size(), 1);
    EXPECT_EQ(value(storage[0], "Product_Storage_ID").toString(), QStringLiteral("1"));
    EXPECT_EQ(value(storage[0], "Product_Storage_Name").toString(), QStringLiteral("总仓"));

    bool redressal = false;
    for (const KzSeedRow &r : rowsOf(QStringLiteral("ReportType")))
        redressal |=
            value(r, "ReportType_ID").toString() == u"7" && value(r, "ReportType_Name").toString() == u"RedressalPrint";
    EXPECT_TRUE(redressal);

    // The system group holds every right on every class.
    // Classes come from every module's seed file: each id and each name once.
    const QList<KzSeedRow> classes = rowsOf(QStringLiteral("Right_Class"));
    // With no classes at all, the set comparisons below would compare empty with empty and prove
    // nothing.
    ASSERT_FALSE(classes.isEmpty());
    QSet<QString> classIds;
    QMap<QString, QString> classNames;
    for (const KzSeedRow &r : classes) {
        classIds.insert(value(r, "Right_Class_ID").toString());
        classNames.insert(value(r, "Right_Class_Name").toString(), value(r, "Right_Class_ID").toString());
    }
    // A set drops repeated ids and a map overwrites repeated names, so either one ends up smaller
    // than the row list as soon as something occurs twice.
    EXPECT_EQ(classIds.size(), classes.size());
    EXPECT_EQ(classNames.size(), classes.size());
    // Pins the numbers of two classes by name, so that renumbering the seed rows doesn't go
    // unnoticed.
    EXPECT_EQ(classNames.value(QStringLiteral("rcDataInActive")), QStringLiteral("172"));
    EXPECT_EQ(classNames.value(QStringLiteral("rcDataInAddressList")), QStringLiteral("173"));
    QSet<QString> granted;
    for (const KzSeedRow &r : rowsOf(QStringLiteral("Right_Group"))) {
        // Rows for other groups are skipped, so they may carry fewer rights without failing the
        // test.
        if (value(r, "Right_Module_ID").toString() != kzSystemGroupId)
            continue;
        EXPECT_EQ(value(r, "Right_Group_RightType").toInt(), 63);
        granted.insert(value(r, "Right_Class_ID").toString());
    }
    // Equality works in both directions: it fails for a class the system group has no row for, and
    // also for a row whose class id doesn't exist.
    EXPECT_EQ(granted, classIds);

    const QList<KzSeedRow> modules = rowsOf(QStringLiteral("Right_Module"));
    ASSERT_EQ(modules.size(), 1);
    EXPECT_EQ(value(modules[0], "Right_Module_ID").toString(), QString(kzSystemGroupId));
    EXPECT_EQ(value(modules[0], "Right_Module_IsSystem"), QVariant(true));

    // The built-in system user, an operator of the system group whose
    // password the creator fills in, and the public account the customer
    // strategies pass customers to, which is no operator.
    const QList<KzSeedRow> users = rowsOf(kzUsersTable);
    // The checks below address the two users by position, so their order in the seed text is part
    // of what is tested.
    ASSERT_EQ(users.size(), 2);
    EXPECT_EQ(value(users[0], "User_ID").toString(), QString(kzSystemUserId));
    EXPECT_EQ(value(users[0], "User_IsSystem"), QVariant(true));
    EXPECT_EQ(value(users[1], "User_ID").toString(), QStringLiteral("654946B9-E368-4148-A58D-7EE32AD84112"));
    EXPECT_EQ(value(users[1], "User_IsSystem"), QVariant(false));
    const QList<KzSeedRow> operators = rowsOf(kzUserRightTable);
    // A single row also shows that the public account has none, since the next check ties this row
    // to the system user.
    ASSERT_EQ(operators.size(), 1);
    EXPECT_EQ(value(operators[0], kzUserRightUserColumn.data()).toString(), QString(kzSystemUserId));
    EXPECT_EQ(value(operators[0], "Right_Module_ID").toString(), QString(kzSystemGroupId));
    // The column must be listed before its value is tested. For an absent column value() returns
    // an invalid QVariant, and the null check below is meant for a password that is written down
    // as null.
    ASSERT_TRUE(operators[0].columns.contains(kzUserRightPasswordColumn));
    EXPECT_TRUE(kzIsNull(value(operators[0], kzUserRightPasswordColumn.data())));
    EXPECT_EQ(value(operators[0], "Right_UserRight_IsForbid"), QVariant(false));
}

// One text covers the whole grammar, and the assertions follow it from the table through its
// indexes to the typed seed values.
TEST(SchemaParse, ReadsColumnsKeysIndexesExtensionsAndSeeds)
{
    const KzSchema schema =
        KzSchema::parse(QStringLiteral("# a comment\n"
                                       "table Account guarded\n"
                                       "  Account_ID    guid pk\n"
                                       "  Account_No    int pk\n"
                                       "  Name          string(20) notnull default 'O''Neil'\n"
                                       "  Balance       money default -1.5\n"
                                       "  Closed        bool\n"
                                       "  Opened        datetime default '2000-01-02 03:04:05'\n"
                                       "  Picture       blob\n"
                                       "  unique index IX_Account_Name (Name, Account_No)\n"
                                       "\n"
                                       "seed Account (Account_ID, Account_No, Name, Balance, Closed, Opened, Picture)\n"
                                       "  A | 1 | a\\|b\\\\c\\nd | 12.3456 | 1 | 2024-02-29 13:45:00 | AAEC\n"
                                       "  B | 2 | \\s | \\N | 0 | 2024-03-01 | \\N\n"
                                       "\n"
                                       "extend Account\n"
                                       "  Note text\n"
                                       "  index IX_Account_NameCase (Name) ignorecase\n"),
                        QStringLiteral("t.kzs"));
    const KzTableDef *t = schema.table(QStringLiteral("account"));
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->guarded);
    // Two columns marked pk form one composite key, in the order of their declaration.
    EXPECT_EQ(t->primaryKey, (QStringList{QStringLiteral("Account_ID"), QStringLiteral("Account_No")}));
    // Seven columns come from the table block and the eighth, Note, from the extend block, which
    // adds at the end.
    ASSERT_EQ(t->columns.size(), 8);
    EXPECT_EQ(t->columns.last().name, QStringLiteral("Note"));
    // As in SQL, a doubled quote inside a quoted default stands for one quote.
    EXPECT_EQ(t->column(QStringLiteral("Name"))->defaultValue, QVariant(QStringLiteral("O'Neil")));
    EXPECT_TRUE(t->column(QStringLiteral("Name"))->notNull);
    // KzMoney counts in ten-thousandths, so -1.5 is -15000 units.
    EXPECT_EQ(t->column(QStringLiteral("Balance"))->defaultValue.value<KzMoney>(), KzMoney::fromUnits(-15000));
    EXPECT_EQ(t->column(QStringLiteral("Opened"))->defaultValue.toDateTime(),
              kzWallClock(QDate(2000, 1, 2), QTime(3, 4, 5)));
    // A column without a default holds an invalid QVariant, which sets "no default" apart from a
    // default that is empty or zero.
    EXPECT_FALSE(t->column(QStringLiteral("Picture"))->defaultValue.isValid());
    ASSERT_EQ(t->indexes.size(), 2);
    EXPECT_TRUE(t->indexes[0].unique);
    EXPECT_EQ(t->indexes[0].columns, (QStringList{QStringLiteral("Name"), QStringLiteral("Account_No")}));
    // The ignorecase index comes second because extend adds it after the table's own. It is built
    // on lower(Name), so a query has to compare lower(Name) as well for PostgreSQL to use it.
    EXPECT_EQ(KzSchema::createIndexStatement(*t, t->indexes[1]),
              QStringLiteral("CREATE INDEX IX_Account_NameCase ON Account (lower(Name))"));

    const QList<KzSeedRow> rows = schema.seedRows();
    ASSERT_EQ(rows.size(), 2);
    // Seed fields are text in the file but arrive here converted to the type of their column.
    EXPECT_EQ(rows[0].values[1], QVariant(1));
    EXPECT_EQ(rows[0].values[2], QVariant(QStringLiteral("a|b\\c\nd")));
    EXPECT_EQ(rows[0].values[3].value<KzMoney>(), KzMoney::fromUnits(123456));
    EXPECT_EQ(rows[0].values[4], QVariant(true));
    EXPECT_EQ(rows[0].values[5].toDateTime(), kzWallClock(QDate(2024, 2, 29), QTime(13, 45)));
    // AAEC is base64 for the bytes 0, 1 and 2. The length is spelled out because the data starts
    // with a zero byte, where a plain C string would end at once.
    EXPECT_EQ(rows[0].values[6].toByteArray(), QByteArray("\x00\x01\x02", 3));
    // Blanks around a field are layout and get trimmed, so a value that really is one space has to
    // be written as \s.
    EXPECT_EQ(rows[1].values[2], QVariant(QStringLiteral(" ")));
    EXPECT_TRUE(kzIsNull(rows[1].values[3]));
    EXPECT_FALSE(kzIsNull(rows[1].values[2]));
    // A date without a time is read as midnight.
    EXPECT_EQ(rows[1].values[5].toDateTime(), kzWallClock(QDate(2024, 3, 1), QTime(0, 0)));

    // An empty field is an empty text, never null.
    const KzSchema empty =
        KzSchema::parse(QStringLiteral("table T\n  T_ID guid pk\n  V string(5)\nseed T (T_ID, V)\n  x |\n"));
    // The row "x |" has two fields, the second with nothing after the bar.
    ASSERT_EQ(empty.seedRows().size(), 1);
    EXPECT_FALSE(kzIsNull(empty.seedRows()[0].values[1]));
    EXPECT_EQ(empty.seedRows()[0].values[1].toString(), QString());
}

// The order in which the texts are handed over must not matter, so table names in seed and extend
// blocks can't be resolved until everything has been read.
TEST(SchemaParse, SeveralTextsReadAsOneSoSeedsMayPrecedeTheirTable)
{
    const KzSchema schema = KzSchema::parse(QList<QPair<QString, QString>>{
        {QStringLiteral("seeds.kzs"), QStringLiteral("seed T (T_ID)\n  a\n")},
        {QStringLiteral("tables.kzs"), QStringLiteral("table T\n  T_ID guid pk\n")},
    });
    ASSERT_EQ(schema.seedRows().size(), 1);
    EXPECT_EQ(schema.seedRows()[0].table, QStringLiteral("T"));
}

// Each case pairs a broken text with the line and reason the error must name. Limits are probed
// just past the edge: 11 characters in a string(10), or five decimals in a money field, are
// refused and not cut or rounded.
TEST(SchemaParse, RefusesMalformedTextsNamingTheLine)
{
    const QString ok = QStringLiteral("table T\n  T_ID guid pk\n  Flag bool\n  Name string(10) notnull\n");
    struct Case
    {
        QString text;
        // Counted from 1. For a table without columns it is the line of the table's own header,
        // although the gap only shows further down.
        int line;
        // A fragment of the message, so the wording around it may change freely.
        const char *reason;
    };
    // clang-format off
    const Case cases[] = {
        {QStringLiteral("tabel T\n"), 1, "expected \"table\""},
        {QStringLiteral("  T_ID guid pk\n"), 1, "outside a table"},
        {QStringLiteral("table T\n  T_ID guid pk\n  Other varchar(10)\n"), 3, "unknown type"},
        {QStringLiteral("table T\n  T_ID guid pk\n  Other string(0)\n"), 3, "out of range"},
        {QStringLiteral("table T\n  T_ID guid pk\n  t_id int\n"), 3, "declared twice"},
        {QStringLiteral("table T\n  T_ID guid pk\n  Name-X text\n"), 3, "not a plain identifier"},
        {QStringLiteral("table T\n  T_ID guid pk\n  Order text\n"), 3, "reserved"},
        {QStringLiteral("table User\n  T_ID guid pk\n"), 1, "reserved"},
        {QStringLiteral("table T\n  T_ID guid pk\n  Name text unique\n"), 3, "unknown word"},
        {QStringLiteral("table T\n  T_ID guid pk\n  Name text default x\n"), 3, "must be quoted"},
        {QStringLiteral("table T\n  T_ID guid pk\n  D datetime default 2024-01-01\n"), 3, "must be quoted"},
        {QStringLiteral("table T\n  T_ID guid pk\n  N int default 'x'\n"), 3, "quoted default"},
        {QStringLiteral("table T\n  T_ID guid pk\n  N int default x\n"), 3, "not a valid Integer"},
        {QStringLiteral("table T\n  T_ID guid pk\n  P blob default 'AA=='\n"), 3, "blob column"},
        {QStringLiteral("table T\n  T_ID guid pk\n  N int default\n"), 3, "has no value"},
        {QStringLiteral("table T\n  T_ID guid pk\n  N text default 'open\n"), 3, "unbalanced"},
        {QStringLiteral("table T\n  T_ID guid pk\n  index IX (Nope)\n"), 3, "unknown column"},
        {QStringLiteral("table T\n  T_ID guid pk\n  index IX T_ID\n"), 3, "malformed column list"},
        {QStringLiteral("table T\n  T_ID guid pk\n  index IX (T_ID) nocase\n"), 3, "ignorecase"},
        {QStringLiteral("table T\n  N counter pk\n  M guid pk\n"), 3, "counter"},
        {QStringLiteral("table T\n  T_ID guid pk\n  N counter\n"), 3, "counter"},
        {QStringLiteral("table T\n  Memo_Key text pk\n"), 2, "primary key"},
        {QStringLiteral("table T\n\ntable U\n  U_ID guid pk\n"), 1, "has no columns"},
        {QStringLiteral("table T\n  T_ID guid pk\ntable t\n  X int\n"), 3, "declared twice"},
        {QStringLiteral("extend Nope\n  X int\n"), 1, "unknown table"},
        {ok + QStringLiteral("seed Nope (X)\n  1\n"), 5, "unknown table"},
        {ok + QStringLiteral("seed T (T_ID, Nope)\n  a | b\n"), 5, "unknown column"},
        {ok + QStringLiteral("seed T (T_ID)\n  a\n"), 5, "NOT NULL column Name"},
        {ok + QStringLiteral("seed T (T_ID, Name)\n  a\n"), 6, "row has 1 values"},
        {ok + QStringLiteral("seed T (T_ID, Name, Flag)\n  a | n | 2\n"), 6, "not a valid Boolean"},
        {ok + QStringLiteral("seed T (T_ID, Name)\n  a | 01234567890\n"), 6, "longer than 10"},
        {ok + QStringLiteral("seed T (T_ID, Name)\n  a | \\N\n"), 6, "null for NOT NULL"},
        {ok + QStringLiteral("seed T (T_ID, Name)\n  a | \\q\n"), 6, "bad escape"},
        {ok + QStringLiteral("seed T (T_ID, Name)\n  a | x\n  b | y\n  a | z\n"), 8, "duplicate primary key"},
        {ok + QStringLiteral("seed T (T_ID, Name)\n"), 5, "has no rows"},
        {QStringLiteral("table T\n  T_ID guid pk\n  D datetime\nseed T (T_ID, D)\n  a | 2024-13-01\n"), 5, "not a valid DateTime"},
        {QStringLiteral("table T\n  T_ID guid pk\n  M money\nseed T (T_ID, M)\n  a | 1.23456\n"), 5, "not a valid Currency"},
    };
    // clang-format on
    for (const Case &c : cases) {
        const QString error = schemaErrorOf(c.text);
        EXPECT_TRUE(error.startsWith(QStringLiteral("t.kzs:%1: ").arg(c.line)))
            << c.text.toStdString() << " => " << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason)))
            << c.text.toStdString() << " => " << error.toStdString();
    }
}

// Renders the same schema for both databases and compares the column types that differ between
// them.
TEST(SchemaDdl, RendersEachDialectsTypes)
{
    const KzSchema schema = KzSchema::parse(QStringLiteral(
        "table T\n"
        "  T_ID guid pk\n  B bool\n  M money\n  D datetime\n  L blob\n  F float\n  X text default 'it''s'\n"
        "  index IX_T_M (M, D)\n"
        "table C\n  C_ID counter pk\n  N string(255)\n"));
    const QStringList pg = schema.createStatements(KzDialect::PostgreSQL);
    const QStringList lite = schema.createStatements(KzDialect::SQLite);
    // Two tables and one index make three statements. The indexes follow the tables: the index
    // belongs to T but comes after the statement for C. Both size checks are fatal because the
    // lists are indexed below.
    ASSERT_EQ(pg.size(), 3);
    ASSERT_EQ(lite.size(), 3);
    for (const char *part :
         {"T_ID varchar(36) NOT NULL", "B smallint NOT NULL DEFAULT 0", "M numeric(19,4)", "D timestamp", "L bytea",
          "F double precision", "X text DEFAULT 'it''s'", "PRIMARY KEY (T_ID)"})
        EXPECT_TRUE(pg[0].contains(QString::fromLatin1(part))) << part << "\n" << pg[0].toStdString();
    // SQLite has no exact decimal type, so money becomes REAL there and numeric(19,4) in
    // PostgreSQL. Booleans are a smallint with default 0 in both, which lets the same "= 0"
    // condition run on either.
    for (const char *part : {"B smallint NOT NULL DEFAULT 0", "M REAL", "D datetime", "L BLOB", "F double"})
        EXPECT_TRUE(lite[0].contains(QString::fromLatin1(part))) << part << "\n" << lite[0].toStdString();
    // BY DEFAULT lets an insert still supply its own id, where GENERATED ALWAYS would refuse it.
    EXPECT_TRUE(pg[1].contains(QStringLiteral("C_ID integer NOT NULL GENERATED BY DEFAULT AS IDENTITY")));
    EXPECT_TRUE(lite[1].contains(QStringLiteral("C_ID integer NOT NULL")));
    EXPECT_EQ(pg[2], QStringLiteral("CREATE INDEX IX_T_M ON T (M, D)"));
    // A plain index needs no dialect of its own.
    EXPECT_EQ(lite[2], pg[2]);
}
