#pragma once

#include <QByteArray>

// PBKDF2 with HMAC-SHA256 (RFC 8018), the same bytes as OpenSSL's
// PKCS5_PBKDF2_HMAC. The key's inner and outer hash states are made once and
// copied for every round, so a round costs the two compressions it needs and
// nothing else: a login's 100,000 rounds were a tenth of the client's start,
// most of it spent setting up and copying OpenSSL's digest contexts.
// `length` bytes of key (1 to 64 * 32); throws KzError when it cannot derive.
QByteArray kzPbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, int length);
