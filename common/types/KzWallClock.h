#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// Dates and times without a zone -- what the databases, data packets, the TCP
// wire and datasets carry -- are a calendar day and a time of day on the
// wall clock. The program holds every one of them as a QDateTime in Qt::UTC
// whose date() and time() are that wall clock. UTC has no skipped or repeated
// hours, so every day and every time of day is a valid value; in local time
// the days on which the clocks went forward at midnight (Asia/Shanghai
// 1949-05-01, America/Sao_Paulo 2018-11-04 ...) have no 00:00 and a QDateTime
// built from them is invalid.
//
// The rule: build such values with kzWallClock(); read them through date()
// and time() only, never through the instant (toMSecsSinceEpoch, toLocalTime,
// comparisons with a local QDateTime). Local time enters only where the
// program asks the machine for "now" (kzWallClockNow()).

// The wall clock `time` on `date`; invalid when either is invalid.
QDateTime kzWallClock(const QDate &date, const QTime &time = QTime(0, 0));
// The same date() and time() whatever the value's time spec -- also for a
// local QDateTime that is invalid because its time fell in a clock gap.
// Invalid when the value has no valid date and time (a default QDateTime).
QDateTime kzWallClock(const QDateTime &value);
// The machine's local date and time now, as a wall-clock value.
QDateTime kzWallClockNow();
// Reads `text` in `format` (QDateTime::fromString's) as a wall clock;
// invalid when it does not match.
QDateTime kzParseWallClock(const QString &text, const QString &format);
