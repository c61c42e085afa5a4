#include <QByteArray>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "common/engine/KzPbkdf2.h"
#include "common/types/KzError.h"

namespace {

QByteArray openSslPbkdf2(const QByteArray &password, const QByteArray &salt, int iterations, int length)
{
    QByteArray out(length, '\0');
    const int ok = PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                                     reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                                     iterations, EVP_sha256(), length, reinterpret_cast<unsigned char *>(out.data()));
    EXPECT_EQ(ok, 1);
    return out;
}

} // namespace

// Stored hashes made by the earlier derivation must still verify: every case
// gives OpenSSL's bytes, including keys longer than a block (hashed first),
// a key of exactly one block, an empty password and salt, and output that
// spans several blocks or ends inside one.
TEST(Pbkdf2, GivesOpenSslsBytes)
{
    struct Case
    {
        const char *what;
        QByteArray password;
        QByteArray salt;
        int iterations;
        int length;
    };
    const Case cases[] = {
        {"one round", "passwd", "salt", 1, 64},
        {"the login's form", "admin", QByteArray(16, '\x5a'), 1000, 32},
        {"empty password and salt", "", "", 3, 32},
        {"key of one block", QByteArray(64, 'k'), "s", 2, 32},
        {"key longer than a block", QByteArray(65, 'k'), "s", 2, 32},
        {"utf-8 password", QStringLiteral("密码 with '\"$").toUtf8(), "0123456789abcdef", 257, 20},
        {"three blocks, the last cut", "pw", "salt", 5, 70},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kzPbkdf2Sha256(c.password, c.salt, c.iterations, c.length).toHex(),
                  openSslPbkdf2(c.password, c.salt, c.iterations, c.length).toHex())
            << c.what;
}

// RFC 7914's vector for PBKDF2-HMAC-SHA256, independent of OpenSSL.
TEST(Pbkdf2, MatchesThePublishedVector)
{
    EXPECT_EQ(kzPbkdf2Sha256("passwd", "salt", 1, 64).toHex(),
              QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                         "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"));
}

TEST(Pbkdf2, RefusesAnImpossibleRequest)
{
    EXPECT_THROW(kzPbkdf2Sha256("pw", "salt", 0, 32), KzError);
    EXPECT_THROW(kzPbkdf2Sha256("pw", "salt", 1, 0), KzError);
}
