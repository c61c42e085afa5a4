#include "client/core/KzDatabaseFailure.h"

#include <QStringList>
#include <QtGlobal>

#include "client/core/KzUiText.h"

namespace {

// PostgreSQL starts its messages with the severity, in English or in the
// server's language; SQLite's and the raised texts of triggers are English.
bool startsWithSeverity(const QString &message)
{
    static const QStringList severities = {
        QStringLiteral("ERROR:"), QStringLiteral("FATAL:"), QStringLiteral("PANIC:"),
        QStringLiteral("错误:"),  QStringLiteral("错误："), QStringLiteral("致命错误:"),
    };
    for (const QString &s : severities)
        if (message.startsWith(s))
            return true;
    return false;
}

} // namespace

bool kzIsDatabaseText(const QString &message)
{
    const QString text = message.trimmed();
    if (text.isEmpty())
        return false;
    // Every text of the system is Chinese; the databases' own words start
    // with a Latin letter (or PostgreSQL's severity word).
    const QChar first = text.front();
    return (first.unicode() < 0x80 && first.isLetter()) || startsWithSeverity(text);
}

bool kzIsDuplicateKeyText(const QString &message)
{
    return message.contains(QLatin1String("UNIQUE constraint failed"))
        || message.contains(QLatin1String("duplicate key value violates unique constraint"))
        || message.contains(QStringLiteral("重复键违反唯一约束"));
}

void kzRaiseIfDatabaseText(const KzError &failure, const QString &generalKey)
{
    if (!kzIsDatabaseText(failure.message()))
        return;
    qWarning("KzClient: database: %s", qUtf8Printable(failure.message()));
    const KzDatabaseFailure::Kind kind = kzIsDuplicateKeyText(failure.message()) ? KzDatabaseFailure::Kind::DuplicateKey
                                                                                 : KzDatabaseFailure::Kind::Other;
    QString text = kzUiText(generalKey);
    if (text.isEmpty())
        text = kzDefaultUiText(generalKey);
    throw KzDatabaseFailure(kind, text, failure.message());
}

void kzSaveWithExistsText(const std::function<void()> &save, const QString &existsKey)
{
    try {
        save();
    } catch (const KzDatabaseFailure &e) {
        if (e.kind() != KzDatabaseFailure::Kind::DuplicateKey)
            throw;
        throw KzDatabaseFailure(e.kind(), kzUiText(existsKey), e.engineText());
    }
}
