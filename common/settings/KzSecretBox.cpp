/*
 * Encrypts texts with AES-256-GCM into printable strings and decrypts them again. A box gets its
 * key from readKey() when the key file exists, or from fresh random bytes that openOrCreate() also
 * writes to the file. seal() and unseal() share one byte layout, so a change to one needs the same
 * change in the other. Failures are thrown as KzError, and unseal() returns no text unless the tag
 * has matched.
 */
#include "common/settings/KzSecretBox.h"

#include "common/types/KzError.h"

#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

const QString kPrefix = QStringLiteral("kzenc1:");
constexpr int kKeySize = 32;
// OpenSSL's default nonce length for GCM is 12 bytes, so neither seal() nor unseal() sets it.
// Another size would need an extra control call in both, and texts already stored could no longer
// be read.
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The unique_ptr frees the context on every way out, also when a later step throws.
CipherCtx newCtx()
{
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        throw KzError(QStringLiteral("无法初始化加密组件"));
    return ctx;
}

QByteArray readKey(const QString &path)
{
    struct stat st
    {
    };
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &st) != 0)
        throw KzError(QStringLiteral("密钥文件 %1 不存在").arg(path));
    // One group or other bit is enough to refuse the file: mode 0640 leaves 0040 after the mask,
    // mode 0600 leaves 0. This is checked before the content is read.
    if (st.st_mode & (S_IRWXG | S_IRWXO))
        throw KzError(QStringLiteral("密钥文件 %1 的权限过宽，只允许其所有者读写（chmod 600）").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KzError(QStringLiteral("无法读取密钥文件 %1：%2").arg(path, file.errorString()));
    // trimmed() drops the line feed that openOrCreate() writes. fromBase64() skips characters it
    // does not know instead of failing, so the size check has to catch a text that does not give
    // 32 bytes.
    const QByteArray key = QByteArray::fromBase64(file.readAll().trimmed());
    if (key.size() != kKeySize)
        throw KzError(QStringLiteral("密钥文件 %1 已损坏").arg(path));
    return key;
}

} // namespace

KzSecretBox KzSecretBox::open(const QString &keyFilePath)
{
    return KzSecretBox(readKey(keyFilePath));
}

// An existing file goes through all checks of open() and is never replaced, since a new key could
// not unseal what the old one sealed.
KzSecretBox KzSecretBox::openOrCreate(const QString &keyFilePath)
{
    if (QFileInfo::exists(keyFilePath))
        return open(keyFilePath);

    QByteArray key(kKeySize, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(key.data()), kKeySize) != 1)
        throw KzError(QStringLiteral("无法生成密钥"));
    const QByteArray text = key.toBase64() + '\n';
    // Created owner-only from the start: never a moment in which others could read it.
    const int fd = ::open(QFile::encodeName(keyFilePath).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    // O_EXCL makes the call fail if the file has appeared since the check above, so a key written
    // by another process is not overwritten.
    if (fd < 0)
        throw KzError(QStringLiteral("无法创建密钥文件 %1").arg(keyFilePath));
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    if (!written) {
        // A partly written file is removed; otherwise the next start would find it and report a
        // damaged key.
        QFile::remove(keyFilePath);
        throw KzError(QStringLiteral("无法写入密钥文件 %1").arg(keyFilePath));
    }
    return KzSecretBox(key);
}

bool KzSecretBox::isSealed(const QString &text)
{
    return text.startsWith(kPrefix);
}

// Builds nonce, cipher text and tag in one buffer. GCM keeps the length of the text, so "abc"
// takes 12 + 3 + 16 = 31 bytes, which is 44 base64 characters after the 7 of the prefix.
QString KzSecretBox::seal(const QString &plainText) const
{
    const QByteArray plain = plainText.toUtf8();
    QByteArray out(kNonceSize + plain.size() + kTagSize, Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(out.data());
    // Each call needs a new nonce: GCM loses its protection when a nonce is used twice under one
    // key.
    if (RAND_bytes(nonce, kNonceSize) != 1)
        throw KzError(QStringLiteral("无法生成随机数"));
    CipherCtx ctx = newCtx();
    int len = 0;
    bool ok = EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                                 reinterpret_cast<const unsigned char *>(m_key.constData()), nonce)
        == 1;
    ok = ok
        && EVP_EncryptUpdate(ctx.get(), nonce + kNonceSize, &len,
                             reinterpret_cast<const unsigned char *>(plain.constData()), int(plain.size()))
            == 1;
    int finalLen = 0;
    ok = ok && EVP_EncryptFinal_ex(ctx.get(), nonce + kNonceSize + len, &finalLen) == 1;
    // The tag exists only after EncryptFinal, so this step must stay last.
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, nonce + kNonceSize + plain.size()) == 1;
    if (!ok)
        throw KzError(QStringLiteral("加密失败"));
    return kPrefix + QString::fromLatin1(out.toBase64());
}

QString KzSecretBox::unseal(const QString &sealedText) const
{
    if (!isSealed(sealedText))
        throw KzError(QStringLiteral("密文格式不正确"));
    const QByteArray raw = QByteArray::fromBase64(sealedText.mid(kPrefix.size()).toLatin1());
    // At least 28 bytes are needed. Exactly 28 is valid and is a sealed empty text.
    if (raw.size() < kNonceSize + kTagSize)
        throw KzError(QStringLiteral("密文已损坏"));
    const auto *bytes = reinterpret_cast<const unsigned char *>(raw.constData());
    const int cipherLen = int(raw.size()) - kNonceSize - kTagSize;
    QByteArray plain(cipherLen, Qt::Uninitialized);
    CipherCtx ctx = newCtx();
    int len = 0;
    int finalLen = 0;
    QByteArray tag = raw.right(kTagSize);
    bool ok = EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                                 reinterpret_cast<const unsigned char *>(m_key.constData()), bytes)
        == 1;
    ok = ok
        && EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()), &len, bytes + kNonceSize,
                             cipherLen)
            == 1;
    // The expected tag must be set before DecryptFinal, which compares it. Until then the
    // decrypted bytes are unverified, so they are not returned earlier.
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1;
    ok = ok && EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()) + len, &finalLen) == 1;
    if (!ok)
        throw KzError(QStringLiteral("密文无法解密：已损坏或密钥不符"));
    return QString::fromUtf8(plain.constData(), len + finalLen);
}
