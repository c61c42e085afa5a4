#pragma once

#include <initializer_list>

#include <QByteArray>
#include <QString>
#include <QStringList>

// Small routines that callers all over both programs rely on for exact results.
// Dates: KzDateUtils.h; bytes and hex: KzStreamUtils.h; mail headers and code
// pages: KzTextCodec.h; files and settings: KzFileUtils.h.

// --- Keys -------------------------------------------------------------------

// A new GUID as 36 upper-case characters without braces (8-4-4-4-12).
QString NewGUIDText();
// True when the text, put in braces if it holds no "{", is 38 characters long
// with "-" at its 10th, 15th, 20th and 25th characters. Other characters are
// not checked.
bool IsGUIDText(const QString &text);

// --- Numbers ----------------------------------------------------------------

// value * 10^digits rounded half to even, divided back; digits <= 0 rounds to
// a whole number.
double RoundDigits(double value, int digits);
// The text converts to a 32-bit integer (decimal, optional sign, blanks around).
bool IsInteger(const QString &text);
// Whether the bit `mask` (a power of two from 1 to 128) of `value` is set; false
// for a value of 0 or less and for any other mask.
bool IsBitSet(int value, int mask);
// The base-2 digits of the value, most significant first, and one blank
// ("101 " for 5, "0 " for 0). A negative value is written as its 32-bit
// two's complement.
QString IntToBinText(int value);

// The amount in Chinese capital money words ("壹拾元零伍分"). A text holding
// anything but digits and "." gives "ReadError!"; an empty text or one with
// two points raises KzError. Halves of a cent round away from zero.
QString AmountToCapital(const QString &text);
// 零 to 玖 for "0" to "9", an empty text for "."; KzError for anything else.
QString DigitToCapital(const QString &digit);
// The money unit of a digit counted from the right (1 分, 2 角, 3 none, 4 拾 ...).
QString MoneyUnitAt(int position);

// --- Texts ------------------------------------------------------------------

// Clears `list` and fills it with the pieces of `text` between the separators
// (matched exactly, any length). Pieces are not trimmed, two separators in a
// row give an empty piece, a trailing piece is added only when not empty, and
// an empty text gives no piece. An empty separator gives the whole text.
void SplitToStringList(const QString &separator, const QString &text, QStringList &list);
QStringList SplitToArray(const QString &separator, const QString &text);
// Names written as Latin-1 literals (query names, command names) as a list.
QStringList kzLatin1List(std::initializer_list<const char *> names);

// 1-based position of `pattern` in `text` at or after `start`, comparing the
// single-byte characters of code page 1251 without regard to case; 0 when
// either is empty, the pattern cannot fit, or it does not occur.
int PosTextFrom(const QByteArray &pattern, const QByteArray &text, int start);

// --- Addresses --------------------------------------------------------------

bool IsEmailAddress(const QString &text);
// False for the private and local prefixes "10.", "172.", "192.168.",
// "192.31.", "169.254." and "127.0.", true otherwise.
bool IsPublicAddress(const QString &address);

// --- Stored secrets ---------------------------------------------------------

// Reversible scrambling of short texts (UTF-8 bytes, two upper-case hex
// digits per byte) keyed by a 16-bit number that comes from a setting. It hides
// a text from a casual look and is no encryption: never use it for user
// passwords. UnscrambleText raises KzError for a text that is not hex pairs.
QString ScrambleText(const QString &text, quint16 key);
QString UnscrambleText(const QString &hexText, quint16 key);
