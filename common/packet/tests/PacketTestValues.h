#pragma once

// Values and views the packet tests share.

#include "common/types/KzMoney.h"

#include <QByteArray>
#include <QVariant>

#include <string>

// A currency cell of `units` ten-thousandths.
inline QVariant money(qint64 units)
{
    return QVariant::fromValue(KzMoney::fromUnits(units));
}

// Bytes as spaced hex pairs, for a readable failure message.
inline std::string hex(const QByteArray &bytes)
{
    return bytes.toHex(' ').toStdString();
}
