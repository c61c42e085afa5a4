#pragma once

#include <QString>

// A text the test writes in UTF-8.
inline QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}
