#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "EngineTestDb.h"
#include "common/engine/KzSharedQueryTexts.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/sql/KzCatalogue.h"

namespace {

// A copy that shares no storage with `text`.
QString separateCopy(const QString &text)
{
    return QString(text.constData(), text.size());
}

const KzCatalogueEntry &someCatalogueEntry()
{
    return KzCatalogue::builtIn().entries().front();
}

} // namespace

TEST(SharedQueryTexts, EqualRowsGetOneSnapshotAndOtherRowsAnother)
{
    const int before = KzSharedQueryTexts::liveSnapshots();
    const KzQueryTexts rows{{QStringLiteral("Q_One"), {QStringLiteral("select 1"), QStringLiteral("select 1")}}};
    KzQueryTexts first = rows;
    KzQueryTexts second = rows;
    KzQueryTexts other{{QStringLiteral("Q_One"), {QStringLiteral("select 2"), QStringLiteral("select 2")}}};
    const auto a = KzSharedQueryTexts::share(std::move(first));
    const auto b = KzSharedQueryTexts::share(std::move(second));
    const auto c = KzSharedQueryTexts::share(std::move(other));
    EXPECT_EQ(a.get(), b.get());
    EXPECT_NE(a.get(), c.get());
    EXPECT_EQ(*a, rows);
    EXPECT_EQ(KzSharedQueryTexts::liveSnapshots(), before + 2);
}

TEST(SharedQueryTexts, SnapshotGoesWithItsLastHolder)
{
    const int before = KzSharedQueryTexts::liveSnapshots();
    auto held = KzSharedQueryTexts::share({{QStringLiteral("Q_Gone"), {QStringLiteral("a"), QStringLiteral("b")}}});
    EXPECT_EQ(KzSharedQueryTexts::liveSnapshots(), before + 1);
    held.reset();
    EXPECT_EQ(KzSharedQueryTexts::liveSnapshots(), before);
}

// Texts equal to the program's catalogue hold no copy of their own; a text the
// database changed keeps its own.
TEST(SharedQueryTexts, TextsEqualToTheCatalogueUseItsStrings)
{
    const KzCatalogueEntry &entry = someCatalogueEntry();
    const QString changed = entry.sqlText + QStringLiteral(" ");
    const auto shared = KzSharedQueryTexts::share(
        {{entry.name, {separateCopy(entry.sqlText), changed}},
         {QStringLiteral("Q_NotInCatalogue"), {QStringLiteral("select 3"), QStringLiteral("select 3")}}});
    const auto &texts = shared->value(entry.name);
    EXPECT_EQ(texts.first.constData(), entry.sqlText.constData());
    EXPECT_EQ(texts.second, changed);
    EXPECT_NE(texts.second.constData(), entry.text(KzDialect::SQLite).constData());
    EXPECT_EQ(shared->value(QStringLiteral("Q_NotInCatalogue")).first, QStringLiteral("select 3"));
}

class SharedQueryTextsEngineTest : public EngineKindTest
{
};

// The engines of a pool read the same table: they hold one copy of its texts
// between them, not one each.
TEST_P(SharedQueryTextsEngineTest, EnginesOnOneDatabaseShareOneCopyOfTheTexts)
{
    EngineTestDb db(GetParam(), EngineTestDb::Fresh);
    const KzCatalogueEntry &entry = someCatalogueEntry();
    const int before = KzSharedQueryTexts::liveSnapshots();
    std::vector<std::unique_ptr<TKzRemoteObject>> engines;
    for (int i = 0; i < 4; ++i) {
        engines.push_back(db.connect());
        EXPECT_EQ(engines.back()->GetSQLText(entry.name), entry.text(kzDialectOf(GetParam())));
    }
    EXPECT_EQ(KzSharedQueryTexts::liveSnapshots(), before + 1);
    // A reseed by one of them leaves the same rows, and so the same copy.
    engines.front()->ReSetSQLText();
    EXPECT_EQ(KzSharedQueryTexts::liveSnapshots(), before + 1);
    engines.clear();
    EXPECT_EQ(KzSharedQueryTexts::liveSnapshots(), before);
}

KZ_ENGINE_KINDS(SharedQueryTextsEngineTest);
