#pragma once

#include <QString>

#include <functional>

#include "common/types/KzError.h"

// Failures whose text is the database's own words (the engine's message, the
// SQL that failed) never reach the user: the one mapping below turns them
// into the system's texts and writes the words to the log.

// A data call the database refused. Its message is the UI text to show; the
// database's words are in engineText() (and were logged).
class KzDatabaseFailure : public KzError
{
public:
    enum class Kind { DuplicateKey, Other };
    KzDatabaseFailure(Kind kind, const QString &userText, const QString &engineText)
        : KzError(userText), m_kind(kind), m_engineText(engineText)
    {
    }
    Kind kind() const { return m_kind; }
    const QString &engineText() const { return m_engineText; }

private:
    Kind m_kind;
    QString m_engineText;
};

// The message is the words of a database (SQLite's or PostgreSQL's, with or
// without the statement), not a text of the system.
bool kzIsDatabaseText(const QString &message);
// A database's words saying that a unique key would be stored twice.
bool kzIsDuplicateKeyText(const QString &message);

// The one mapping of a failed data call: when the failure's text is the
// database's words, they are logged and a KzDatabaseFailure with the text of
// `generalKey` is raised instead; a text of the system returns (the caller
// raises its failure on). A module with an "already exists" text of its own
// gives it with kzSaveWithExistsText.
void kzRaiseIfDatabaseText(const KzError &failure, const QString &generalKey);

// Runs a save; a duplicate key refused by the database is reported with the
// module's own "already exists" text (a UI-text key).
void kzSaveWithExistsText(const std::function<void()> &save, const QString &existsKey);
