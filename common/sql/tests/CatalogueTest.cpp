/*
 * Pins down the catalogue file format by parsing small texts written into the tests and looking at
 * the entries that come out, or at the file and line named in the KzError. The directives covered
 * run from query texts and placeholders to rights, scopes and column rights. Merging of several
 * files, the version stamp that decides on a reseed, and the built-in catalogue have their own
 * tests. Most tests are tables of cases walked by one loop, with a label or the input in the
 * failure message to tell which case broke.
 */
#include "common/sql/KzCatalogue.h"
#include "common/sql/KzSqlLexer.h"
#include "common/types/KzError.h"

#include <gtest/gtest.h>

TEST(Catalogue, ParsesEntriesTextsAndKinds)
{
    // Mixes line ends on purpose: most lines end in CRLF, the last ones in a bare LF, and both
    // must parse alike. The second query uses a whole statement as its name, spaces and @where
    // included.
    const QString text = QStringLiteral(
        ":default-right any\r\n"
        ":version 20100825\r\n"
        "\r\n"
        ":query CustomerManagerDM_GetCustList\r\n"
        ":param &User_ID literal\r\n"
        ":param &Order identifier Cust_Name, c.Cust_RegTime\r\n"
        ":param &kw like\r\n"
        ":sql\r\n"
        "select * from Customer c\r\n"
        "@where and c.User_ID=&User_ID and Cust_Name ilike '%&kw%'\r\n"
        "order by &Order\r\n"
        "\r\n"
        ":sqlite\r\n"
        "select * from Customer c @where and c.User_ID=&User_ID and Cust_Name like '%&kw%' order by &Order\r\n"
        "\r\n"
        ":query select * from Saleback_Order_Detail @where\r\n"
        ":sql\n"
        "select * from Saleback_Order_Detail @where\n");
    const KzCatalogue c = KzCatalogue::parse(text, QStringLiteral("customers.cat"));
    EXPECT_EQ(c.version(), QStringLiteral("20100825"));
    ASSERT_EQ(c.entries().size(), 2);

    const KzCatalogueEntry *e = c.find(QStringLiteral("CustomerManagerDM_GetCustList"));
    ASSERT_NE(e, nullptr);
    // Lines are joined with CRLF whatever the file used, and the blank line before :sqlite is not
    // part of the text, so nothing follows "order by &Order".
    EXPECT_EQ(e->sqlText,
              QStringLiteral("select * from Customer c\r\n"
                             "@where and c.User_ID=&User_ID and Cust_Name ilike '%&kw%'\r\n"
                             "order by &Order"));
    // The SQLite text is the entry's own :sqlite block, here written on one line, and not a
    // conversion of the :sql block.
    EXPECT_EQ(e->text(KzDialect::SQLite),
              QStringLiteral(
                  "select * from Customer c @where and c.User_ID=&User_ID and Cust_Name like '%&kw%' order by &Order"));
    EXPECT_EQ(e->placeholders.size(), 3);
    EXPECT_EQ(e->placeholders.value(QStringLiteral("&User_ID")).kind, KzPlaceholderKind::QuotedLiteral);
    EXPECT_EQ(e->placeholders.value(QStringLiteral("&kw")).kind, KzPlaceholderKind::LikePattern);
    // Choices are split at the comma and trimmed, and a choice may be qualified by an alias, as
    // c.Cust_RegTime is.
    EXPECT_EQ(e->placeholders.value(QStringLiteral("&Order")).choices,
              QStringList({QStringLiteral("Cust_Name"), QStringLiteral("c.Cust_RegTime")}));
    // An entry's line is that of its :query directive, counted from 1 with blank lines included:
    // two directives and a blank line come first, so it is 4.
    EXPECT_EQ(e->line, 4);

    const KzCatalogueEntry *same = c.find(QStringLiteral("select * from Saleback_Order_Detail @where"));
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->accessText, same->sqlText);                                  // no :sqlite -> the same text
    EXPECT_EQ(c.find(QStringLiteral("customermanagerdm_getcustlist")), nullptr); // exact names only
}

TEST(Catalogue, RefusesMalformedFilesWithFileAndLine)
{
    struct Case
    {
        const char *label;
        // Null marks the one case whose text is built in the loop, a name of 101 characters, one
        // more than the 100 that are allowed.
        const char *text;
        // Counted within text alone. The loop puts a :default-right line in front, so the message
        // must name line + 1.
        int line;
    };
    // The line shows where parse puts the blame. A bad directive is reported at its own line, an
    // empty block at its :sql or :sqlite, and a fault of the entry as a whole, such as an
    // undeclared or unused placeholder, at its :query. "empty sqlite" therefore expects 4 here and
    // 5 in the message, while "undeclared placeholder" expects 1 and 2.
    const Case cases[] = {
        {"text outside a query", "select 1\n", 1},
        {"query without sql", ":query A\n:query B\n:sql\nselect 1\n", 1},
        {"empty sql", ":query A\n:sql\n\n:query B\n:sql\nselect 1\n", 2},
        {"empty sqlite", ":query A\n:sql\nselect 1\n:sqlite\n", 4},
        {"sqlite before sql", ":query A\n:sqlite\nselect 1\n", 2},
        {"two sql blocks", ":query A\n:sql\nselect 1\n:sql\nselect 2\n", 4},
        {"duplicate name", ":query A\n:sql\nselect 1\n:query A\n:sql\nselect 2\n", 4},
        {"empty name", ":query \n:sql\nselect 1\n", 1},
        {"unknown directive", ":query A\n:sql\nselect 1\n:sqlserver\nselect 2\n", 4},
        {"param after sql", ":query A\n:sql\nselect &P\n:param &P literal\n", 4},
        {"unknown kind", ":query A\n:param &P text\n:sql\nselect &P\n", 2},
        {"param name without &", ":query A\n:param P literal\n:sql\nselect 1\n", 2},
        {"param name not an identifier", ":query A\n:param &P-1 literal\n:sql\nselect 1\n", 2},
        {"identifier without choices", ":query A\n:param &P identifier\n:sql\nselect &P\n", 2},
        {"identifier choice not a name", ":query A\n:param &P identifier a;b\n:sql\nselect &P\n", 2},
        {"arguments on a plain kind", ":query A\n:param &P literal x\n:sql\nselect &P\n", 2},
        {"duplicate param", ":query A\n:param &P literal\n:param &P list\n:sql\nselect &P\n", 3},
        {"undeclared placeholder", ":query A\n:sql\nselect &P\n", 1},
        {"undeclared placeholder in sqlite", ":query A\n:sql\nselect 1\n:sqlite\nselect &P\n", 1},
        {"declared but unused", ":query A\n:param &P literal\n:sql\nselect 1\n", 1},
        {"like outside quotes", ":query A\n:param &P like\n:sql\nselect * from T where a like &P\n", 1},
        {"literal inside quotes", ":query A\n:param &P literal\n:sql\nselect '&P'\n", 1},
        {"parameter marker in template", ":query A\n:sql\nselect $1\n", 1},
        {"sqlite marker in template", ":query A\n:sql\nselect 1\n:sqlite\nselect ?1\n", 1},
        {"version inside a query", ":query A\n:version 1\n:sql\nselect 1\n", 2},
        {"version twice", ":version 1\n:version 2\n", 2},
        {"name too long", nullptr, 1},
    };
    for (const Case &c : cases) {
        // Every entry has its right, so each case fails for its own fault (one line further down).
        const QString text = QStringLiteral(":default-right any\n")
            + (c.text
                   ? QString::fromLatin1(c.text)
                   : QStringLiteral(":query ") + QString(101, QLatin1Char('x')) + QStringLiteral("\n:sql\nselect 1\n"));
        // A try block and not EXPECT_THROW, because the message has to be examined as well.
        // Reaching the line after parse means the malformed text was accepted.
        try {
            KzCatalogue::parse(text, QStringLiteral("bad.cat"));
            ADD_FAILURE() << c.label << ": accepted";
        } catch (const KzError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("bad.cat 第 %1 行").arg(c.line + 1)))
                << c.label << ": " << e.message().toStdString();
        }
    }
}

TEST(Catalogue, MergingRefusesDuplicates)
{
    // Only this text sets a version, since a second :version is refused even in another file. Both
    // texts need their own :default-right because a default ends with its file.
    const QString a = QStringLiteral(":version 20100825\n:default-right any\n:query A\n:sql\nselect 1\n");
    const QString b = QStringLiteral(":default-right any\n:query B\n:sql\nselect 2\n");
    const KzCatalogue both = KzCatalogue::parseAll({{"a.cat", a}, {"b.cat", b}});
    EXPECT_EQ(both.entries().size(), 2);
    EXPECT_NE(both.find(QStringLiteral("B")), nullptr);
    EXPECT_EQ(both.version(), QStringLiteral("20100825"));

    EXPECT_THROW(KzCatalogue::parseAll({{"a.cat", a}, {"a2.cat", a}}), KzError); // version twice
    try {
        // Each file is well formed alone, so the refusal can only come from the merge. It must
        // blame the later file, at the line of its :query B, which is 2 after the default.
        KzCatalogue::parseAll(
            {{"b.cat", b}, {"b2.cat", QStringLiteral(":default-right any\n:query B\n:sql\nselect 3\n")}});
        ADD_FAILURE() << "duplicate accepted";
    } catch (const KzError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("b2.cat 第 2 行"))) << e.message().toStdString();
    }
}

TEST(Catalogue, BuiltInCatalogueIsWellFormed)
{
    const KzCatalogue &c = KzCatalogue::builtIn();
    // Databases hold 20261231 from the days of the hand-raised version: they reseed.
    EXPECT_GT(c.version(), QStringLiteral("20261231"));
    // The bare date has no stamp after it, so a database holding it does not count as current even
    // if the program's version starts with the same date.
    EXPECT_FALSE(c.storedVersionIsCurrent(QStringLiteral("20261231")));
    EXPECT_NE(c.find(QStringLiteral("select * from Saleback_Order_Detail @where")), nullptr);
    for (const KzCatalogueEntry &e : c.entries()) {
        EXPECT_FALSE(e.name.isEmpty());
        // The same limit that parse enforces when it refuses a name of 101 characters.
        EXPECT_LE(e.name.size(), 100);
        EXPECT_FALSE(e.sqlText.isEmpty()) << e.name.toStdString();
        EXPECT_FALSE(e.accessText.isEmpty()) << e.name.toStdString();
    }
}

// Any change of what a reseed writes gives another version; a comment or a
// parameter's layout in the files does not.
TEST(Catalogue, StampedVersionFollowsWhatAReseedWrites)
{
    // The version sits in a file of its own, so the texts under test can be swapped without
    // touching it; parseAll gives it to the merged catalogue.
    const QString versionFile = QStringLiteral(":version 20261231\n");
    const QString queries = QStringLiteral(":default-right any\n:query A\n:param &Id literal\n:sql\nselect * from T "
                                           "where Id=&Id\n:sqlite\nselect * from T where Id = &Id\n"
                                           ":query B\n:sql\nselect 2\n");
    // Parses the version file and one query file together, then stamps. Stamping has to come last,
    // because the stamp is derived from the entries already loaded and from the default UI texts
    // passed in.
    auto stamped = [&](const QString &text, const QByteArray &uiTexts = QByteArrayLiteral("10-a.txt")) {
        KzCatalogue c = KzCatalogue::parseAll({{"00-version.cat", versionFile}, {"20-a.cat", text}});
        c.stampVersion(uiTexts);
        return c.version();
    };
    const QString base = stamped(queries);
    // The stamp is added behind the date and a dot. Compared as text, the longer string sorts
    // after the bare date it begins with, which is what the next check relies on.
    EXPECT_TRUE(base.startsWith(QStringLiteral("20261231."))) << base.toStdString();
    EXPECT_GT(base, QStringLiteral("20261231"));
    // The same input must give the same stamp again, or each start of a program could ask for a
    // reseed.
    EXPECT_EQ(stamped(queries), base);

    struct Case
    {
        const char *label;
        QString text;
        QByteArray uiTexts;
        // True where the stamp must differ from base. The two false cases alter the file but not
        // the texts taken from it: a # line is skipped, and blank lines around a block are trimmed
        // away.
        bool changes;
    };
    // QString::replace edits in place, so it works on a copy and leaves queries as the common
    // starting point. If a pattern stops matching after an edit of queries, the text stays equal
    // to base and a case marked true fails.
    auto replaced = [&](const char *from, const char *to) {
        return QString(queries).replace(QLatin1String(from), QLatin1String(to));
    };
    const Case cases[] = {
        {"PostgreSQL text", replaced("select * from T where", "select Id from T where"), "10-a.txt", true},
        {"SQLite text", replaced("Id = &Id", "Id=&Id"), "10-a.txt", true},
        {"query name", replaced(":query B", ":query C"), "10-a.txt", true},
        {"query added", queries + QStringLiteral(":query D\n:sql\nselect 4\n"), "10-a.txt", true},
        {"default UI texts", queries, "10-b.txt", true},
        {"comment", QStringLiteral("# the T list\n") + queries, "10-a.txt", false},
        {"blank lines around a text", replaced(":sql\nselect 2", ":sql\n\nselect 2\n"), "10-a.txt", false},
    };
    // Compares two booleans: whether the stamp moved, and whether it should have.
    for (const Case &c : cases)
        EXPECT_EQ(stamped(c.text, c.uiTexts) != base, c.changes) << c.label;
}

TEST(Catalogue, StoredVersionIsCurrentOnlyForTheSameTextsOrALaterGeneration)
{
    KzCatalogue c =
        KzCatalogue::parse(QStringLiteral(":version 20261231\n:query A\n:right any\n:sql\nselect 1\n"), "a.cat");
    // Stamped without UI texts, using the default argument. From here on the version is the date,
    // a dot and the stamp.
    c.stampVersion();
    const QString program = c.version();
    struct Case
    {
        QString stored;
        bool current;
    };
    // Within the same generation just the identical stamp is current, so 20261231 followed by
    // zeros is not. An earlier date fails even with the program's own stamp behind it, and a later
    // date passes with or without a stamp. "2027000" shows that the order is that of text: it is
    // the smaller number, but its fourth character 7 beats the 6 in "20261231".
    const Case cases[] = {
        {program, true},
        {QString(), false},
        {QStringLiteral(""), false},
        {QStringLiteral("20261231"), false},
        {QStringLiteral("20261231.000000000000"), false},
        {QStringLiteral("20261230.") + program.section(u'.', 1), false},
        {QStringLiteral("20090101"), false},
        {QStringLiteral("20991231"), true},
        {QStringLiteral("20991231.000000000000"), true},
        {QStringLiteral("2027000"), true},
    };
    for (const Case &k : cases)
        EXPECT_EQ(c.storedVersionIsCurrent(k.stored), k.current) << k.stored.toStdString();
}

// Text searches ignore case on both databases: the PostgreSQL text of an
// entry gets ilike wherever the file writes the like operator, the SQLite
// text keeps it.
TEST(Catalogue, LikeIgnoresCaseInThePostgreSQLText)
{
    struct Case
    {
        const char *sql;
        const char *pg;
    };
    // Only the operator is replaced. LIKE in capitals becomes ilike while NOT keeps its spelling,
    // and an existing ilike stays. The fourth case holds the word in a string, a longer name, a
    // quoted identifier and a comment, none of which may change. The last has no blank between the
    // operator and its neighbours.
    const Case cases[] = {
        {"select * from T where Name like 'a%'", "select * from T where Name ilike 'a%'"},
        {"select * from T where Name NOT LIKE 'a%'", "select * from T where Name NOT ilike 'a%'"},
        {"select * from T where Name ilike 'a%'", "select * from T where Name ilike 'a%'"},
        {"select 'like' as x, Likes, \"like\" from T -- like\nwhere a like b",
         "select 'like' as x, Likes, \"like\" from T -- like\nwhere a ilike b"},
        {"select * from T where (a like'%x%')or(b like'y')", "select * from T where (a ilike'%x%')or(b ilike'y')"},
    };
    for (const Case &c : cases) {
        const KzCatalogue cat = KzCatalogue::parse(
            QStringLiteral(":query Q\n:right any\n:sql\n") + QString::fromLatin1(c.sql), QStringLiteral("t.cat"));
        const KzCatalogueEntry *e = cat.find(QStringLiteral("Q"));
        ASSERT_NE(e, nullptr);
        // The cases are written with \n, but parse stores line breaks as CRLF, so the expected
        // text is converted before the comparison.
        EXPECT_EQ(e->sqlText, QString::fromLatin1(c.pg).replace(QLatin1String("\n"), QLatin1String("\r\n"))) << c.sql;
        EXPECT_EQ(e->accessText, QString::fromLatin1(c.sql).replace(QLatin1String("\n"), QLatin1String("\r\n")))
            << c.sql;
    }
}

TEST(Catalogue, EveryKindHasItsWord)
{
    const std::pair<const char *, KzPlaceholderKind> kinds[] = {
        {"literal", KzPlaceholderKind::QuotedLiteral}, {"list", KzPlaceholderKind::QuotedList},
        {"integer", KzPlaceholderKind::Integer},       {"identifier", KzPlaceholderKind::Identifier},
        {"like", KzPlaceholderKind::LikePattern},      {"where", KzPlaceholderKind::WhereFragment},
        {"number", KzPlaceholderKind::Number},         {"liketext", KzPlaceholderKind::LikeText},
    };
    for (const auto &[word, kind] : kinds) {
        EXPECT_EQ(kzPlaceholderKindName(kind), QString::fromLatin1(word));
        // A like kind has to stand inside a quoted string and the others outside one; parse
        // refuses the reverse. The template must follow the kind or it would fail for a reason
        // this test is not about.
        const bool inQuotes = kzPlaceholderInLiteral(kind);
        // Identifier is also the kind that needs at least one choice, so it gets " A": the line
        // becomes ":param &P identifier A". The arg call with three arguments fills %1 to %3 in
        // one pass.
        const QString text = QStringLiteral(":query Q\n:right any\n:param &P %1%2\n:sql\nselect %3\n")
                                 .arg(QString::fromLatin1(word),
                                      kind == KzPlaceholderKind::Identifier ? QStringLiteral(" A") : QString(),
                                      inQuotes ? QStringLiteral("'&P'") : QStringLiteral("&P"));
        const KzCatalogue cat = KzCatalogue::parse(text, QStringLiteral("k.cat"));
        EXPECT_EQ(cat.find(QStringLiteral("Q"))->placeholders.value(QStringLiteral("&P")).kind, kind) << word;
    }
}

// Each entry names who may call it over the wire: its own :right, or the
// :default-right that stood last before it in its file.
TEST(Catalogue, EachEntryTakesItsOwnRightOrTheDefaultBeforeIt)
{
    // A takes the first default and C the second; B, D and E have their own right, which wins over
    // the default in force. A later default does not reach back to A.
    const QString text = QStringLiteral(":default-right rcCustomers read | rcSearch system\n"
                                        ":query A\n:sql\nselect 1\n"
                                        ":query B\n:right rcCustomers delete+edit\n:sql\nselect 2\n"
                                        ":default-right any\n"
                                        ":query C\n:sql\nselect 3\n"
                                        ":query D\n:right none\n:sql\nselect 4\n"
                                        ":query E\n:right rcSalesReview review\n:sql\nselect 5\n");
    const KzCatalogue c = KzCatalogue::parse(text, QStringLiteral("r.cat"));
    struct Case
    {
        const char *query;
        KzCallRight::Kind kind;
        // Each alternative between bars is one need: a class name and a mask of its bits. Bits
        // joined by + are summed into one mask, as in delete+edit, which gives 6.
        QList<KzCallRight::Need> needs;
        // What text() must write, which need not be what the file said: "delete+edit" comes back
        // as "edit+delete", because the mask keeps no order.
        const char *written;
    };
    const Case cases[] = {
        {"A",
         KzCallRight::Holders,
         {{QStringLiteral("rcCustomers"), 8}, {QStringLiteral("rcSearch"), 16}},
         "rcCustomers read | rcSearch system"},
        {"B", KzCallRight::Holders, {{QStringLiteral("rcCustomers"), 6}}, "rcCustomers edit+delete"},
        {"C", KzCallRight::AnyUser, {}, "any"},
        {"D", KzCallRight::Nobody, {}, "none"},
        {"E", KzCallRight::Holders, {{QStringLiteral("rcSalesReview"), 32}}, "rcSalesReview review"},
    };
    for (const Case &k : cases) {
        const KzCatalogueEntry *e = c.find(QString::fromLatin1(k.query));
        ASSERT_NE(e, nullptr) << k.query;
        EXPECT_EQ(e->right.kind, k.kind) << k.query;
        EXPECT_EQ(e->right.needs, k.needs) << k.query;
        EXPECT_EQ(e->right.text(), QString::fromLatin1(k.written)) << k.query;
    }
}

TEST(Catalogue, ScopesNameWhoseDataAPlaceholderHolds)
{
    // Query A and query B spell the user placeholder differently, &User_ID and &user_id, and each
    // must come back under the spelling used in its own entry.
    const QString text = QStringLiteral(":query A\n:right any\n:param &User_ID literal\n:scope &User_ID visible\n"
                                        ":param &Right_Module_ID literal\n:scope &Right_Module_ID group\n"
                                        ":sql\nselect * from T where U = &User_ID and G = &Right_Module_ID @where\n"
                                        ":query B\n:right rcUser system\n:param &user_id literal\n:scope &user_id any\n"
                                        ":param &Self literal\n:scope &Self user\n"
                                        ":sql\ndelete from T where U = &user_id and V = &Self\ngo\n");
    const KzCatalogue c = KzCatalogue::parse(text, QStringLiteral("s.cat"));
    const KzCatalogueEntry *a = c.find(QStringLiteral("A"));
    const KzCatalogueEntry *b = c.find(QStringLiteral("B"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->scopes,
              (KzScopeSpecs{{QStringLiteral("&User_ID"), KzScopeKind::VisibleUsers},
                            {QStringLiteral("&Right_Module_ID"), KzScopeKind::OwnGroup}}));
    // "any" is a valid scope for a placeholder and is kept as an explicit Unnarrowed entry, so it
    // differs from a placeholder with no :scope line.
    EXPECT_EQ(b->scopes,
              (KzScopeSpecs{{QStringLiteral("&user_id"), KzScopeKind::Unnarrowed},
                            {QStringLiteral("&Self"), KzScopeKind::OwnUser}}));
    // Turns each kind into its word and back. A new kind has to be added to this list to be
    // covered.
    for (KzScopeKind kind : {KzScopeKind::OwnUser, KzScopeKind::OwnGroup, KzScopeKind::VisibleUsers,
                             KzScopeKind::Unnarrowed, KzScopeKind::Customer, KzScopeKind::OwnUserName}) {
        // Has no value until kzScopeKindFromName fills it, so the call is an ASSERT and comes
        // before the comparison.
        KzScopeKind back;
        ASSERT_TRUE(kzScopeKindFromName(kzScopeKindName(kind), &back));
        EXPECT_EQ(back, kind);
    }
}

// A read's result can be bounded too: a column whose every row must lie in
// the scope, a right that waives the scopes, and columns only the holders of
// a right receive ("*" for every column not named).
TEST(Catalogue, ResultColumnsCarryTheirScopeAndRight)
{
    // A :scope name that begins with & bounds a placeholder, while one without it bounds a result
    // column. The two land in separate maps, scopes and rowScopes.
    const QString text = QStringLiteral(":query A\n:right any\n:scope Cust_ID customer\n:scope-waiver rcRight system\n"
                                        ":column * rcUser system\n:column User_Name any\n"
                                        ":param &Name literal\n:scope &Name user-name\n"
                                        ":sql\nselect * from T where N = &Name @where\n");
    const KzCatalogue c = KzCatalogue::parse(text, QStringLiteral("s.cat"));
    const KzCatalogueEntry *a = c.find(QStringLiteral("A"));
    ASSERT_TRUE(a);
    // Column names are stored in capitals, so Cust_ID is found as CUST_ID; placeholder names keep
    // their spelling, as &Name does below.
    EXPECT_EQ(a->rowScopes, (KzScopeSpecs{{QStringLiteral("CUST_ID"), KzScopeKind::Customer}}));
    EXPECT_EQ(a->scopes, (KzScopeSpecs{{QStringLiteral("&Name"), KzScopeKind::OwnUserName}}));
    EXPECT_EQ(a->scopeWaiver.text(), QStringLiteral("rcRight system"));
    EXPECT_EQ(a->columnRights.value(QStringLiteral("*")).text(), QStringLiteral("rcUser system"));
    // A column named for itself does not fall under "*": User_Name is open to any user although
    // the other columns need rcUser system. Lookups must use the capital form.
    EXPECT_EQ(a->columnRights.value(QStringLiteral("USER_NAME")).kind, KzCallRight::AnyUser);
}

// A catalogue that leaves an entry's right open, or names it wrongly, is not
// loaded: the message names the file and the line.
TEST(Catalogue, RefusesMissingOrMalformedRightsAndScopes)
{
    struct Case
    {
        const char *label;
        const char *text;
        // Taken as it stands, without the shift used for the malformed files above, because no
        // line is put in front of these texts.
        int line;
    };
    // A missing right and a scope for an undeclared placeholder are faults of the entry and are
    // reported at its :query; the others at the directive itself. "column twice" writes Cost and
    // cost, which are the same column because case is ignored. "result column without a bound"
    // uses any, which is allowed for a placeholder but not for a column.
    const Case cases[] = {
        {"no right and no default", ":query A\n:sql\nselect 1\n", 1},
        {"default only after the entry", ":query A\n:sql\nselect 1\n:default-right any\n:query B\n:sql\nselect 2\n", 1},
        {"default of another file does not count", ":query B\n:sql\nselect 2\n", 1},
        {"unknown bit", ":query A\n:right rcCustomers browse\n:sql\nselect 1\n", 2},
        {"class without bit", ":query A\n:right rcCustomers\n:sql\nselect 1\n", 2},
        {"not a class name", ":query A\n:right Customers read\n:sql\nselect 1\n", 2},
        {"empty alternative", ":query A\n:right rcCustomers read |\n:sql\nselect 1\n", 2},
        {"empty right", ":query A\n:right\n:sql\nselect 1\n", 2},
        {"right twice", ":query A\n:right any\n:right none\n:sql\nselect 1\n", 3},
        {"right after sql", ":query A\n:sql\nselect 1\n:right any\n", 4},
        {"malformed default", ":default-right everyone\n:query A\n:sql\nselect 1\n", 1},
        {"unknown scope kind", ":query A\n:right any\n:param &U literal\n:scope &U mine\n:sql\nselect &U\n", 4},
        {"scope of an undeclared placeholder", ":query A\n:right any\n:scope &U user\n:sql\nselect 1\n", 1},
        {"scope twice", ":query A\n:right any\n:param &U literal\n:scope &U user\n:scope &U group\n:sql\nselect &U\n",
         5},
        {"scope after sql", ":query A\n:right any\n:param &U literal\n:sql\nselect &U\n:scope &U user\n", 6},
        {"result column without a bound", ":query A\n:right any\n:scope User_ID any\n:sql\nselect 1 @where\n", 3},
        {"result column not an identifier", ":query A\n:right any\n:scope a.b customer\n:sql\nselect 1\n", 3},
        {"column right malformed", ":query A\n:right any\n:column Cost rcGoodsCost\n:sql\nselect 1\n", 3},
        {"column twice", ":query A\n:right any\n:column Cost any\n:column cost none\n:sql\nselect 1\n", 4},
        {"waiver for anyone", ":query A\n:right any\n:scope-waiver any\n:sql\nselect 1\n", 3},
        {"waiver twice",
         ":query A\n:right any\n:scope-waiver rcRight system\n:scope-waiver rcUser system\n"
         ":sql\nselect 1\n",
         4},
    };
    for (const Case &c : cases) {
        try {
            const QString text = QString::fromLatin1(c.text);
            if (QLatin1String(c.label) == QLatin1String("default of another file does not count"))
                KzCatalogue::parseAll({{"a.cat", QStringLiteral(":default-right any\n")}, {"bad.cat", text}});
            else
                KzCatalogue::parse(text, QStringLiteral("bad.cat"));
            ADD_FAILURE() << c.label << ": accepted";
        } catch (const KzError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("bad.cat 第 %1 行").arg(c.line)))
                << c.label << ": " << e.message().toStdString();
        }
    }
}
