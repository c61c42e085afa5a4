#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The UI texts as every unit of the client reads them, without knowing which
// module serves them. The UI-text module installs its lookup as the source
// when it is created and removes it when it goes; until then (start-up
// messages) and on worker threads the program's built-in default texts answer.

// A lookup of one key; may raise KzError (a key missing from the server).
using KzUiTextSource = std::function<QString(const QString &key)>;

// Installs the source (an empty one removes it).
void kzSetUiTextSource(KzUiTextSource source);
bool kzHasUiTextSource();

// The text of a key: the installed source on the main thread, otherwise the
// built-in default; empty when the default texts lack the key.
QString kzUiText(const QString &key);
// The same for a key written in the code.
inline QString kzUiText(const char *key)
{
    return kzUiText(QString::fromLatin1(key));
}
// The built-in default text of a key; empty when there is none.
QString kzDefaultUiText(const QString &key);

// Fills the "%s" of a text in order (the UI texts' placeholder); surplus
// arguments are ignored, surplus placeholders stay.
QString kzFormatS(QString pattern, const QStringList &args);
