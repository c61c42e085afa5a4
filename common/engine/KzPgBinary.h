#pragma once

#include <QByteArray>
#include <libpq-fe.h>

// PostgreSQL values received in binary form. A result that carries bytes
// (bytea) is asked for in binary, so that a stored file comes as its own
// bytes instead of twice as many hex digits to decode. Every other column of
// such a result is turned back into the very text the server sends for it in
// text form, so that it is read exactly as before.

// PostgreSQL type OIDs of the built-in types read in binary form.
enum KzPgType : Oid {
    KzPgBool = 16,
    KzPgBytea = 17,
    KzPgName = 19,
    KzPgInt8 = 20,
    KzPgInt2 = 21,
    KzPgInt4 = 23,
    KzPgText = 25,
    KzPgOid = 26,
    KzPgBpchar = 1042,
    KzPgVarchar = 1043,
    KzPgDate = 1082,
    KzPgTime = 1083,
    KzPgTimestamp = 1114,
    KzPgNumeric = 1700,
};

// Whether a value of `type` in binary form is the same bytes as in text form
// (the texts: the server sends them in the client's encoding either way).
bool kzPgBinaryIsText(Oid type);

// Whether a value of `type` in binary form can be written as its text form
// (kzPgBinaryAsText). Types whose text depends on session settings (time
// zones, float digits) are not.
bool kzPgBinaryReadable(Oid type);

// The text PostgreSQL sends in text form (ISO dates, hex bytea) for the
// binary value `p`/`len` of `type`; false when the bytes are not a value of
// that type.
bool kzPgBinaryAsText(Oid type, const char *p, int len, QByteArray *text);
