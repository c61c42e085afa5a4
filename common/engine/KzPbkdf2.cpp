/*
 * Derives key bytes from a password by chaining HMAC-SHA256 rounds and folding them together, one
 * 32-byte block at a time. KeyStates hashes the password's two pads once, and each HMAC then
 * continues from copies of those states, so the rounds never go back to the password.
 */
#include "common/engine/KzPbkdf2.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <cstring>

#include "common/types/KzError.h"

// The plain SHA-256 calls are what this derivation needs: hash states that
// can be copied as values. OpenSSL 3 marks them deprecated, not removed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

constexpr int kBlockBytes = 64;
constexpr int kDigestBytes = SHA256_DIGEST_LENGTH;

// The states after the key's inner and outer pad: what every HMAC of the key begins with.
struct KeyStates
{
    SHA256_CTX inner;
    SHA256_CTX outer;

    explicit KeyStates(const QByteArray &key)
    {
        // The zeros pad a short key to the full block. A 65-byte key is first hashed to 32 bytes,
        // while one of exactly 64 is used as it is.
        unsigned char block[kBlockBytes] = {};
        if (key.size() > kBlockBytes)
            SHA256(reinterpret_cast<const unsigned char *>(key.constData()), size_t(key.size()), block);
        else if (!key.isEmpty())
            std::memcpy(block, key.constData(), size_t(key.size()));
        unsigned char pad[kBlockBytes];
        for (int i = 0; i < kBlockBytes; ++i)
            pad[i] = block[i] ^ 0x36;
        SHA256_Init(&inner);
        SHA256_Update(&inner, pad, kBlockBytes);
        for (int i = 0; i < kBlockBytes; ++i)
            pad[i] = block[i] ^ 0x5c;
        SHA256_Init(&outer);
        SHA256_Update(&outer, pad, kBlockBytes);
        // A plain memset of a buffer that is not read again may be optimized away.
        OPENSSL_cleanse(block, sizeof block);
        OPENSSL_cleanse(pad, sizeof pad);
    }
    ~KeyStates()
    {
        OPENSSL_cleanse(&inner, sizeof inner);
        OPENSSL_cleanse(&outer, sizeof outer);
    }
    KeyStates(const KeyStates &) = delete;
    KeyStates &operator=(const KeyStates &) = delete;

    void hmac(const unsigned char *message, size_t size, unsigned char out[kDigestBytes]) const
    {
        // The message is fully absorbed before `out` is written, so both may be the same buffer,
        // as the round loop below relies on.
        SHA256_CTX context = inner;
        SHA256_Update(&context, message, size);
        SHA256_Final(out, &context);
        context = outer;
        SHA256_Update(&context, out, kDigestBytes);
        SHA256_Final(out, &context);
    }
};

} // namespace

QByteArray kzPbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, int length)
{
    if (iterations < 1 || length < 1 || length > 64 * kDigestBytes)
        throw KzError(QStringLiteral("密码加密失败！"));
    const KeyStates key(password);
    QByteArray out;
    out.reserve(length);
    QByteArray first = salt;
    // Room for the block number, which each pass rewrites in big-endian order, counting from 1.
    first.append(4, '\0');
    for (quint32 block = 1; out.size() < length; ++block) {
        unsigned char *index = reinterpret_cast<unsigned char *>(first.data()) + salt.size();
        index[0] = static_cast<unsigned char>(block >> 24);
        index[1] = static_cast<unsigned char>(block >> 16);
        index[2] = static_cast<unsigned char>(block >> 8);
        index[3] = static_cast<unsigned char>(block);
        unsigned char u[kDigestBytes];
        unsigned char t[kDigestBytes];
        key.hmac(reinterpret_cast<const unsigned char *>(first.constData()), size_t(first.size()), u);
        std::memcpy(t, u, kDigestBytes);
        // Starts at 1 because the HMAC over salt and block number was the first round; with one
        // iteration the loop does not run.
        for (int round = 1; round < iterations; ++round) {
            key.hmac(u, kDigestBytes, u);
            for (int i = 0; i < kDigestBytes; ++i)
                t[i] ^= u[i];
        }
        // The last block is cut to fit: a length of 40 takes 32 bytes, then 8.
        out.append(reinterpret_cast<const char *>(t), qMin(kDigestBytes, int(length - out.size())));
        OPENSSL_cleanse(u, sizeof u);
        OPENSSL_cleanse(t, sizeof t);
    }
    return out;
}

#pragma GCC diagnostic pop
