#pragma once

#include <QCollator>
#include <QString>

// The order of texts that the client's users expect: the Chinese collation of
// the zh_CN locale, so Chinese sorts by pinyin (阿, 北京, 长城, 中国) and Latin
// letters ignore case ("apple" and "Apple" tie, both before "Banana").
//
// Sorting makes one sort key per text and compares the keys, never the texts:
// a collator comparison costs about as much as making a key, and a sort makes
// n log n comparisons.
//
// The collation comes from ICU, which Qt uses when it was built with it (the
// Debian and Ubuntu Qt 6 packages are). A Qt without ICU falls back to the C
// library's strcoll, which orders Chinese by code point unless the zh_CN.UTF-8
// locale is installed; the tests of this unit show which one a build has.
namespace KzTextCollation {

// This thread's collator (collators are not safe to share between threads).
const QCollator &collator();

inline QCollatorSortKey sortKey(const QString &text)
{
    return collator().sortKey(text);
}
inline int compare(const QString &a, const QString &b)
{
    return collator().compare(a, b);
}

} // namespace KzTextCollation
