/*
 * Turns lines of "key = text" into a list of key and text pairs, and gathers the built-in files
 * into one list that is built once. Each file is parsed by itself, which catches keys repeated
 * inside it; the gathering step then catches keys repeated across files. The first error throws
 * KzError, so no partial list is returned.
 */
#include "common/schema/KzSchema.h"

#include <QSet>

#include <algorithm>

#include "common/schema/KzSchemaText.h"
#include "common/types/KzError.h"

QList<KzUiText> kzParseUiTexts(const QString &text, const QString &sourceName)
{
    QString body = text;
    // trimmed() does not remove a byte order mark, so it would hide a leading "#" or become an
    // invisible part of the first key.
    if (body.startsWith(QChar(0xFEFF)))
        body.remove(0, 1);
    QStringList lines = body.split(u'\n');
    for (QString &line : lines) {
        // Block lines are kept verbatim and ">>>" is compared exactly, so a leftover carriage
        // return would matter in both.
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    // Always throws, so the code after a failed check can rely on it: left(eq) never sees -1.
    auto fail = [&](int line, const QString &reason) {
        throw KzError(KzSchemaText::location(sourceName, line, reason));
    };

    QList<KzUiText> texts;
    QSet<QString> keys;
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        const QString &line = lines[i];
        const QString trimmed = line.trimmed();
        // "#" marks a comment only at the start of a line; "a = b # c" keeps "b # c" as its text.
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        // The first "=" splits, so "a = x=y" gives key "a" and text "x=y".
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            fail(lineNo, QStringLiteral("expected \"key = text\""));
        const QString key = line.left(eq).trimmed();
        const bool keyOk = !key.isEmpty() && std::none_of(key.begin(), key.end(), [](QChar c) { return c.isSpace(); });
        if (!keyOk)
            fail(lineNo, QStringLiteral("\"%1\" is not a valid key").arg(key));
        if (keys.contains(key))
            fail(lineNo, QStringLiteral("key %1 given twice").arg(key));
        QString value = line.mid(eq + 1).trimmed();
        QString textValue;
        if (value == u"<<<") {
            // Block form: the lines up to a line holding only ">>>" are the
            // text, kept verbatim and joined by line feeds.
            QStringList block;
            int j = i + 1;
            // Blank lines, "#" lines and backslashes have no special meaning here, and an indented
            // ">>>" does not close the block.
            for (; j < lines.size() && lines[j] != u">>>"; ++j)
                block << lines[j];
            if (j >= lines.size())
                fail(lineNo, QStringLiteral("text of key %1 has no closing \">>>\" line").arg(key));
            textValue = block.join(u'\n');
            // Leaves i on the closing line, and the loop's ++i moves past it.
            i = j;
        } else if (!KzSchemaText::unescape(value, &textValue)) {
            fail(lineNo, QStringLiteral("bad escape in the text of key %1").arg(key));
        }
        keys.insert(key);
        texts << KzUiText{key, textValue};
    }
    return texts;
}

QList<KzUiText> kzDefaultUiTexts()
{
    // If the initialiser throws, the static stays unset and the next call tries again.
    static const QList<KzUiText> texts = [] {
        QList<KzUiText> all;
        QSet<QString> keys;
        for (const auto &[name, text] : KzSchemaText::readBuiltinFolder(QStringLiteral(":/kz/uitexts"))) {
            for (const KzUiText &t : kzParseUiTexts(text, name)) {
                if (keys.contains(t.key))
                    throw KzError(QStringLiteral("%1: key %2 is already given by another file").arg(name, t.key));
                keys.insert(t.key);
                all << t;
            }
        }
        return all;
    }();
    return texts;
}
