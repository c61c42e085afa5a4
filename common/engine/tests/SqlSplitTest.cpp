/*
 * Runs tables of inputs through kzSplitStatements and kzIsPlainIdentifier and compares the results
 * with hand-written expectations. For splitting, one SQL text and one value list go in, and a list
 * of statements comes out, each with its own text and values. Parameters are numbered again from 1
 * in every statement, by first use, so that a statement can run alone with just the values it
 * names. Literals, quoted names and comments must pass through unchanged, whatever semicolons or
 * markers they contain. No database is needed.
 */
#include <gtest/gtest.h>

#include "common/engine/KzSqlSplit.h"
#include "common/types/KzError.h"

namespace {

// One input with its expected result. texts and binds_each run in parallel: entry i of each
// describes statement i, so both need the same length. A statement without parameters still needs
// an empty list in binds_each.
struct SplitCase
{
    const char *name;
    KzDialect dialect;
    QString sql;
    QVariantList binds;
    QStringList texts;
    QList<QVariantList> binds_each;
};

} // namespace

TEST(SqlSplitTest, SplitsStatementsAndRenumbersTheirParameters)
{
    const KzDialect pg = KzDialect::PostgreSQL;
    const KzDialect lite = KzDialect::SQLite;
    // In the ?10 case the first marker used is ?10, so it becomes ?1 and takes the tenth value,
    // 10; ?1 becomes ?2 and takes the value 1. Replacing ?1 as plain text would also hit the start
    // of ?10.
    const QList<SplitCase> cases = {
        {"one statement keeps its numbers",
         pg,
         "select * from T where A=$1 and B=$2",
         {1, 2},
         {"select * from T where A=$1 and B=$2"},
         {{1, 2}}},
        {"numbers follow first use", pg, "select $2, $1", {"a", "b"}, {"select $1, $2"}, {{"b", "a"}}},
        {"a repeated number binds once", pg, "select $1 where $1 = $1", {7}, {"select $1 where $1 = $1"}, {{7}}},
        {"each statement gets its own numbering",
         pg,
         "delete from A where X=$1;\ndelete from B where Y=$2;",
         {1, 2},
         {"delete from A where X=$1", "\ndelete from B where Y=$1"},
         {{1}, {2}}},
        {"a semicolon in a literal does not split",
         lite,
         "insert into T values ('a;b', ?1)",
         {5},
         {"insert into T values ('a;b', ?1)"},
         {{5}}},
        {"a marker in a literal is text",
         pg,
         "select 'cost $1', $1 from T",
         {3},
         {"select 'cost $1', $1 from T"},
         {{3}}},
        {"doubled quotes stay inside the literal",
         pg,
         "select 'it''s; $1' ; select $1",
         {9},
         {"select 'it''s; $1' ", " select $1"},
         {{}, {9}}},
        {"comments neither split nor bind",
         pg,
         "select 1 -- ; $1\n; /* ; $1 */ select 2",
         {},
         {"select 1 -- ; $1\n", " /* ; $1 */ select 2"},
         {{}, {}}},
        {"blank and comment-only pieces are dropped", lite, " ; -- nothing\n;select 1;", {}, {"select 1"}, {{}}},
        {"quoted names are not split", pg, "select \"a;b\" from T", {}, {"select \"a;b\" from T"}, {{}}},
        {"kept and changed numbers in turn, text around them kept",
         pg,
         "select $3 || 'x', $1 -- $2\n, $3 ; select $2 where y = $2",
         {"a", "b", "c"},
         {"select $1 || 'x', $2 -- $2\n, $1 ", " select $1 where y = $1"},
         {{"c", "a"}, {"b"}}},
        {"a longer number renumbered to a shorter one",
         lite,
         "update T set A = ?10 where B = ?1",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         {"update T set A = ?1 where B = ?2"},
         {{10, 1}}},
        {"a number an earlier statement bound starts afresh in the next",
         pg,
         "update A set X=$1; update B set Y=$2, Z=$1",
         {"one", "two"},
         {"update A set X=$1", " update B set Y=$1, Z=$2"},
         {{"one"}, {"two", "one"}}},
        {"a text ending in a marker", pg, "select x from T where y = $1", {4}, {"select x from T where y = $1"}, {{4}}},
    };
    for (const SplitCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<KzSqlStatement> out = kzSplitStatements(c.dialect, c.sql, c.binds);
        // Must be an ASSERT: the loop below indexes texts by the size of out, and a surplus
        // statement would read past the end.
        ASSERT_EQ(out.size(), c.texts.size());
        for (qsizetype i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out.at(i).text, c.texts.at(i));
            EXPECT_EQ(out.at(i).binds, c.binds_each.at(i));
        }
    }
}

// Numbers count from 1, so $2 with one value, ?1 with none and $0 with one value all name a value
// that is not there. Each must throw rather than bind null or a neighbouring value.
TEST(SqlSplitTest, AParameterWithoutValueIsRefused)
{
    EXPECT_THROW(kzSplitStatements(KzDialect::PostgreSQL, QStringLiteral("select $2"), {1}), KzError);
    EXPECT_THROW(kzSplitStatements(KzDialect::SQLite, QStringLiteral("select ?1"), {}), KzError);
    EXPECT_THROW(kzSplitStatements(KzDialect::PostgreSQL, QStringLiteral("select $0"), {1}), KzError);
}

TEST(SqlSplitTest, PlainIdentifiers)
{
    // A digit may follow the first character but not be it, and a letter outside ASCII is refused.
    // The last entry is made of valid letters alone, 129 of them, so it is refused for its length.
    const QList<QPair<QString, bool>> cases = {
        {"Customers", true}, {"_x1", true},          {"Cust_Active_List", true},
        {"", false},         {"1abc", false},        {"a b", false},
        {"a;b", false},      {"Customers--", false}, {"\"Customers\"", false},
        {"a.b", false},      {"表", false},          {QString(129, u'a'), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(kzIsPlainIdentifier(c.first), c.second) << c.first.toStdString();
}
