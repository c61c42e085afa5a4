#pragma once

#include <QList>
#include <QString>

// The serial text of a product line: items separated by ",", each a serial
// number optionally followed by ";" and the number of units it stands for
// ("A1,B2;3" is one unit of A1 and three of B2). An item without a count, or
// with an empty one, stands for one unit; an empty text has no items.
struct KzSerialItem
{
    QString name;  // the text before ";", as written
    int count = 1; // the units the item stands for
};

// The items of a serial text, in the order written. A count that is not a
// whole number raises KzError naming the item, before anything else happens.
QList<KzSerialItem> kzSerialItems(const QString &serialText);

// The units a serial text stands for: the sum of its items' counts.
int Product_SerialNum(const QString &serialText);

// A serial number as a quoted literal of a list placeholder ('A1', quotes
// inside doubled), so that a quote in a name stays part of the name.
QString kzQuotedSerialName(const QString &name);
