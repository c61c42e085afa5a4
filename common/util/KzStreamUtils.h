#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// Every byte as two upper-case hex digits, in order; empty for no bytes.
QString StreamToHex(const QByteArray &stream);

// False when the text is empty or there is no stream. Otherwise the stream is
// resized to half the text's length (an odd last digit is ignored) and filled
// from the pairs of hex digits (either case) in order, up to the first pair
// that is not hex; the bytes after that pair are left zero. Then true.
bool HexToStream(const QString &text, QByteArray *stream);

// A byte array variant (OLE VT_ARRAY | VT_UI1, bounds 0..n-1).
QVariant BytesToVariant(const QByteArray &bytes);
// The bytes of a byte array variant; a list of whole numbers 0..255 is also
// read. Unassigned and null give no bytes; anything else raises KzError.
QByteArray VariantToBytes(const QVariant &value);
