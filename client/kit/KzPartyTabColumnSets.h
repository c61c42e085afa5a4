#pragma once

#include <QList>
#include <QString>

#include "client/kit/KzColumnRows.h"

// The detail-tab column sets every party window (customers, suppliers,
// channels) shows alike, in their order, with the customers' captions: a
// party's contacts and activities live in the same tables whoever the party
// is. Each window decides whether its tab edits in place (the supplier and
// channel windows mark them read-only).

// Name, sex, birthday, department, function, the eight phone and message
// channels, main contact, address, two custom texts, two custom dates, two
// custom selects, memo.
QList<KzColumnRow> kzContactTabColumns();
// Title, end, colour, location, message, start, state, contact, six custom
// texts, four custom selects, two custom dates, the user.
QList<KzColumnRow> kzActivityTabColumns();
// File name, size, modification time, uploader.
QList<KzColumnRow> kzDocumentTabColumns();
// Who handed over, the former owner, the date, the new owner, the reason;
// the date and reason fields carry the party table's name.
QList<KzColumnRow> kzMoveTabColumns(const QString &dateField, const QString &reasonField);
