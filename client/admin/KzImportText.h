#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The text forms of values an import reads from outside sources.

// The shortest plain C-locale form of a number (no exponent).
QString kzImportNumberText(double value);

// A text an outside source gave as bytes (a narrow or binary column of an
// ODBC source), decoded in the source's character set: "" means automatic,
// UTF-8 when the bytes are valid UTF-8 and GB18030 (which holds GBK and
// GB2312) otherwise; any other name is that set. A text is refused (`ok`
// false) when its bytes are not valid in the set, and when it holds a
// control character other than tab, line feed and carriage return: a NUL
// would cut it short wherever it is shown or stored.
struct KzSourceText
{
    QString text;
    bool ok = true;
};
KzSourceText kzDecodeSourceText(QByteArrayView bytes, const QString &charset);

// Whether this system can decode the named set ("" too: automatic).
bool kzKnownCharset(const QString &charset);

// Whether a text the source gave already decoded may be taken: no control
// characters other than tab, line feed and carriage return.
bool kzAcceptableSourceText(QStringView text);
