#pragma once

#include <QDateTime>
#include <QString>

// A local time written "yyyy-MM-dd HH:mm".
inline QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm"));
}
