#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>

#include "EngineTestDb.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/sql/KzCatalogue.h"
#include "common/sql/KzWhereBuilder.h"
#include "common/types/KzError.h"

class CatalogueRunTest : public EngineKindTest
{
};

namespace {

// A value that fits a placeholder's declared kind.
QVariant sampleValue(const KzPlaceholderSpec &declared)
{
    switch (declared.kind) {
    case KzPlaceholderKind::QuotedLiteral: return QStringLiteral("'x'");
    case KzPlaceholderKind::QuotedList: return QStringLiteral("'a','b'");
    case KzPlaceholderKind::Integer: return 1;
    case KzPlaceholderKind::Identifier: return declared.choices.isEmpty() ? QString() : declared.choices.first();
    case KzPlaceholderKind::LikePattern: return QStringLiteral("x");
    case KzPlaceholderKind::WhereFragment: return QVariantList{QVariantList{}, QVariantList{}};
    case KzPlaceholderKind::Number: return 1.5;
    case KzPlaceholderKind::LikeText: return QStringLiteral("x%_\\'");
    }
    return {};
}

// Placeholders whose statement reads a structured text take a value of
// that shape.
QVariant sampleValue(const QString &query, const QString &name, const KzPlaceholderSpec &declared)
{
    if (query == u"ProductManagerDMForm_UpdateCosts" && name == u"&Costs")
        return QStringLiteral("'[[\"x\",1.5]]'"); // [Product_ID, cost] pairs in JSON
    if (query == u"DM_Client_LockSerialValues" && name == u"&Series")
        return QStringLiteral("'[\"a\",\"b\"]'"); // lock names in JSON
    return sampleValue(declared);
}

// A text that writes runs as a statement whether or not its author closed
// it with a "go" line: an unclosed write must fail here, not for the user.
bool isStatement(const QString &text)
{
    static const QRegularExpression goLine(QStringLiteral("(^|\\n)go(\\r?\\n|$)"));
    static const QRegularExpression writes(QStringLiteral("^\\s*(insert|update|delete|create|drop|alter)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    return goLine.match(text).hasMatch() || writes.match(text).hasMatch();
}

} // namespace

// Every query of the program's catalogue runs on an empty main database;
// statements (every write among them) run once inside a unit of work that
// is rolled back.
TEST_P(CatalogueRunTest, EveryCatalogueEntryRunsOnAnEmptyDatabase)
{
    EngineTestDb db(GetParam(), EngineTestDb::Fresh);
    auto ro = db.connect();
    const KzDialect dialect = ro->dialect();
    QStringList failures;
    for (const KzCatalogueEntry &e : KzCatalogue::builtIn().entries()) {
        QStringList names = e.placeholders.keys();
        // Longer names first, so that no name replaces the start of another.
        std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
            return a.size() != b.size() ? a.size() > b.size() : a < b;
        });
        QVariantList values;
        for (const QString &n : names)
            values << sampleValue(e.name, n, e.placeholders.value(n));
        try {
            ro->BeginWork();
            if (isStatement(e.text(dialect)))
                ro->ExecSQL(e.name, {}, {}, names.join(u','), values, QString());
            else
                ro->GetData(e.name, {}, {}, names.join(u','), values);
            ro->RollbackWork();
        } catch (const KzError &err) {
            ro->RollbackWork();
            failures << e.name + QStringLiteral(": ") + err.message();
        }
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
}

KZ_ENGINE_KINDS(CatalogueRunTest);
