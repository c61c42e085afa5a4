/*
 * Builds the zh_CN collator once per thread, on that thread's first call, and returns the same
 * const instance from then on.
 */
#include "common/dataset/KzTextCollation.h"

#include <QLocale>

const QCollator &KzTextCollation::collator()
{
    thread_local const QCollator instance = [] {
        QCollator c(QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(false);
        c.setIgnorePunctuation(false);
        return c;
    }();
    return instance;
}
