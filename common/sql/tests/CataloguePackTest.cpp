/*
 * Checks that a catalogue survives the trip through its packed bytes, and that bytes which do not
 * hold a whole, valid catalogue are refused. One test compares the built-in catalogue with a fresh
 * parse of its files. The others pack the small catalogue written out in sample() and unpack it
 * unchanged, with one right removed, cut short, lengthened or with its first byte altered. The
 * equality tests go through expectSameEntries, which pairs entries by position, so their order
 * counts too.
 */
#include "common/sql/KzCatalogue.h"
#include "common/sql/KzCataloguePack.h"
#include "common/types/KzError.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Compares field by field, so a field added to KzCatalogueEntry goes unchecked until it gets a
// line here. The size check is an ASSERT because the loop reads actual.entries() at each expected
// index; a failed ASSERT leaves just this helper, not the calling test.
void expectSameEntries(const KzCatalogue &actual, const KzCatalogue &expected)
{
    EXPECT_EQ(actual.version(), expected.version());
    ASSERT_EQ(actual.entries().size(), expected.entries().size());
    for (qsizetype i = 0; i < expected.entries().size(); ++i) {
        const KzCatalogueEntry &a = actual.entries()[i];
        const KzCatalogueEntry &e = expected.entries()[i];
        SCOPED_TRACE(e.name.toStdString());
        EXPECT_EQ(a.name, e.name);
        EXPECT_EQ(a.sqlText, e.sqlText);
        EXPECT_EQ(a.accessText, e.accessText);
        EXPECT_EQ(a.placeholders, e.placeholders);
        EXPECT_EQ(a.sourceName, e.sourceName);
        EXPECT_EQ(a.line, e.line);
        EXPECT_EQ(a.right.kind, e.right.kind);
        EXPECT_EQ(a.right.needs, e.right.needs);
        EXPECT_EQ(a.scopes, e.scopes);
        EXPECT_EQ(a.rowScopes, e.rowScopes);
        EXPECT_EQ(a.scopeWaiver.kind, e.scopeWaiver.kind);
        EXPECT_EQ(a.scopeWaiver.needs, e.scopeWaiver.needs);
        ASSERT_EQ(a.columnRights.keys().size(), e.columnRights.keys().size());
        // With equal sizes, walking the expected keys is enough: a stray key in actual leaves some
        // expected key without a partner, and value() then returns a default-built right for the
        // comparison.
        for (auto it = e.columnRights.cbegin(); it != e.columnRights.cend(); ++it) {
            EXPECT_EQ(a.columnRights.value(it.key()).kind, it.value().kind) << it.key().toStdString();
            EXPECT_EQ(a.columnRights.value(it.key()).needs, it.value().needs) << it.key().toStdString();
        }
        // Compares addresses, not contents: find must lead to the very element that entries()
        // holds at this position.
        EXPECT_EQ(actual.find(e.name), &a);
    }
}

// One entry of each form a packed entry must carry.
KzCatalogue sample()
{
    return KzCatalogue::parse(QStringLiteral(":version 20260101\n"
                                             ":default-right rcCustomers read | rcSearch system\n"
                                             ":query Pack_Like\n"
                                             ":param &User_ID literal\n"
                                             ":scope &User_ID visible\n"
                                             ":param &kw like\n"
                                             ":param &Order identifier Cust_Name, c.Cust_RegTime\n"
                                             ":sql\n"
                                             "select * from Customer c @where and c.User_ID=&User_ID"
                                             " and Cust_Name like '%&kw%' order by &Order\n"
                                             ":query Pack_Own_Sqlite\n"
                                             ":right rcCustomers delete+edit\n"
                                             ":sql\n"
                                             "delete from T\ngo\n"
                                             ":sqlite\n"
                                             "delete from T where 1=1\ngo\n"
                                             ":query Pack_Any\n"
                                             ":right any\n"
                                             ":sql\n"
                                             "select 1\n"
                                             ":query Pack_Rows\n"
                                             ":right any\n"
                                             ":param &User_Name literal\n"
                                             ":scope &User_Name user-name\n"
                                             ":scope Cust_ID customer\n"
                                             ":scope-waiver rcRight system\n"
                                             ":column Product_Cost rcGoodsCost system\n"
                                             ":column * rcUser system\n"
                                             ":sql\n"
                                             "select * from Customer where User_Name = &User_Name\n"),
                              QStringLiteral("99-pack.cat"));
}

} // namespace

// The programs read the form the build packed; it must be exactly what the
// files parse to today (a stale pack would seed old texts and check old rights).
TEST(CataloguePack, BuiltInIsThePackedFormOfTheFiles)
{
    EXPECT_TRUE(QFile::exists(QString::fromLatin1(kzPackedCatalogueResource)));
    expectSameEntries(KzCatalogue::builtIn(), KzCatalogue::parseBuiltInFiles());
}

TEST(CataloguePack, UnpacksWhatItPacked)
{
    const KzCatalogue parsed = sample();
    expectSameEntries(KzCatalogue::unpack(KzCatalogue::pack(parsed.entries(), parsed.version())), parsed);
    // Two separate parses of the same text must pack to identical bytes, so the packed form may
    // not depend on anything but the content.
    EXPECT_EQ(KzCatalogue::pack(parsed.entries(), parsed.version()),
              KzCatalogue::pack(sample().entries(), parsed.version()));
}

// However the catalogue is read, an entry without a right stops the load,
// naming its file and line.
TEST(CataloguePack, RefusesAnEntryWithoutARight)
{
    // Works on a copy of the list. Index 1 is Pack_Own_Sqlite, the second query in the text, and
    // its right is reset to a default-built one.
    QList<KzCatalogueEntry> entries = sample().entries();
    entries[1].right = KzCallRight();
    try {
        KzCatalogue::unpack(KzCatalogue::pack(entries, QStringLiteral("20260101")));
        FAIL() << "an entry without a right was loaded";
    } catch (const KzError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("99-pack.cat"))) << e.message().toStdString();
        // The line travels inside the packed bytes, so the message can say 第 10 行 although no text
        // is parsed here.
        EXPECT_TRUE(e.message().contains(QStringLiteral("第 %1 行").arg(entries[1].line)));
        EXPECT_TRUE(e.message().contains(QStringLiteral("Pack_Own_Sqlite")));
    }
}

TEST(CataloguePack, RefusesDamagedBytes)
{
    const KzCatalogue parsed = sample();
    const QByteArray packed = KzCatalogue::pack(parsed.entries(), parsed.version());
    // Tries each proper prefix, from no bytes at all up to one byte short.
    for (qsizetype cut = 0; cut < packed.size(); ++cut)
        EXPECT_THROW(KzCatalogue::unpack(packed.left(cut)), KzError) << "cut at " << cut;
    EXPECT_THROW(KzCatalogue::unpack(packed + QByteArray(1, '\0')), KzError);
    QByteArray otherMagic = packed;
    // Flipping one bit guarantees a first byte that differs from the real one, whatever that is.
    otherMagic[0] = char(otherMagic[0] ^ 0x20);
    EXPECT_THROW(KzCatalogue::unpack(otherMagic), KzError);
}
