#pragma once

// What the document editors' tests of every kind share: the cases of the
// editors' protocol asserted once here, each kind's suite naming how it
// stores a document and asks for the next number.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <functional>

// The next number of a kind numbered "<prefix>" and four digits follows the
// highest stored number of that prefix and length: other lengths, other
// prefixes and tails that are no numbers do not count, and numbers compare
// ignoring case. `clear` empties the kind's table, `store` stores a
// document under a key and a number, `next` is the editor's next number.
inline void kzExpectNextNumbers(const QString &prefix, const std::function<void()> &clear,
                                const std::function<void(const QString &id, const QString &number)> &store,
                                const std::function<QString()> &next)
{
    struct Case
    {
        QStringList stored;
        QString next;
    };
    const QString p = prefix;
    const QList<Case> cases = {
        {{}, p + QStringLiteral("0001")},
        {{p + QStringLiteral("0041")}, p + QStringLiteral("0042")},
        {{p + QStringLiteral("0041"), p + QStringLiteral("00999"), QStringLiteral("XX0500"), p + QStringLiteral("12A4"),
          p + QStringLiteral("041")},
         p + QStringLiteral("0042")},
        {{p + QStringLiteral("0041"), p.toLower() + QStringLiteral("0050")}, p + QStringLiteral("0051")},
    };
    int n = 0;
    for (const Case &c : cases) {
        clear();
        for (const QString &number : c.stored)
            store(QStringLiteral("N%1").arg(++n), number);
        EXPECT_EQ(next(), c.next) << c.stored.join(u',').toStdString();
    }
}
