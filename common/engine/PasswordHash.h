#pragma once

#include <QString>

struct KzDeltaPacket;

// Stored passwords: salted PBKDF2-SHA256, written as
// "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>".
QString kzHashPassword(const QString &password);
// The same with a chosen work factor. Fewer iterations only where the stored
// text needs no strength: the throwaway databases of tests, whose logins
// would otherwise spend most of their time stretching a known password.
QString kzHashPassword(const QString &password, int iterations);
// False for a wrong password and for a stored text that is not such a hash.
bool kzVerifyPassword(const QString &password, const QString &stored);
// Makes ready what a check calls (a program that loads the crypto library on
// first use loads it here), so that a later check only stretches: for a
// worker thread before the first login on a database in process.
void kzPreparePasswordChecks();

// True for the operator row's password column (Right_UserRight_PassWord).
bool kzIsPasswordColumn(const QString &name);
// Hashes, in place, every password the delta's inserted and modified rows
// assign (kzHashPassword), so that every road stores what the login reads:
// the server's write guard and the local road both call it before a save.
void kzHashDeltaPasswords(KzDeltaPacket &delta);
