/*
 * Parses a serial text into items and derives the unit total from them, so counting units raises
 * the same error for a malformed count as listing the items does.
 */
#include "client/core/KzSerialText.h"

#include <QRegularExpression>

#include "client/core/KzUiText.h"
#include "common/types/KzError.h"

namespace {

// An optional sign and decimal digits, blanks around allowed.
bool parseCount(const QString &text, int *count)
{
    static const QRegularExpression whole(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
    if (!whole.match(text).hasMatch())
        return false;
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // Digits that pass the pattern can still exceed the int range; the conversion then fails and
    // the caller's count stays untouched.
    if (ok)
        *count = value;
    return ok;
}

} // namespace

QList<KzSerialItem> kzSerialItems(const QString &serialText)
{
    QList<KzSerialItem> items;
    if (serialText.isEmpty())
        return items;
    // Empty parts are kept: "A1,,B2" gives three items, the middle one with an empty name and a
    // count of one.
    for (const QString &item : serialText.split(u',')) {
        const qsizetype semicolon = item.indexOf(u';');
        KzSerialItem parsed;
        parsed.name = semicolon < 0 ? item : item.left(semicolon);
        if (semicolon >= 0) {
            QString countText = item.mid(semicolon + 1);
            // Only the part up to a further ";" is the count.
            if (const qsizetype next = countText.indexOf(u';'); next >= 0)
                countText.truncate(next);
            // "B2;" skips parsing and keeps the default of one; "B2;3;x" has been cut to "3" by
            // now.
            if (!countText.isEmpty() && !parseCount(countText, &parsed.count))
                throw KzError(kzUiText(QStringLiteral("Product_AddForm_SerialCountNotInteger"))
                                  .replace(QStringLiteral("%s"), item));
        }
        items.append(parsed);
    }
    return items;
}

int Product_SerialNum(const QString &serialText)
{
    int sum = 0;
    for (const KzSerialItem &item : kzSerialItems(serialText))
        sum += item.count;
    return sum;
}

QString kzQuotedSerialName(const QString &name)
{
    QString quoted = name;
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}
