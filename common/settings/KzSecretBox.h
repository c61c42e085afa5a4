#pragma once

#include <QByteArray>
#include <QString>

// Seals stored secrets (database password, relay account) with AES-256-GCM
// under a random key kept in a file that only its owner may read. A sealed
// text is "kzenc1:" followed by base64 of nonce, cipher text and tag.
class KzSecretBox
{
public:
    // Reads the key file; creates it (owner-only, 32 random bytes) when absent.
    static KzSecretBox openOrCreate(const QString &keyFilePath);
    // Reads an existing key file. KzError when it is missing, damaged or
    // readable by others than its owner.
    static KzSecretBox open(const QString &keyFilePath);

    QString seal(const QString &plainText) const;
    // KzError when the text is not sealed, damaged, or sealed under another key.
    QString unseal(const QString &sealedText) const;

    static bool isSealed(const QString &text);

private:
    explicit KzSecretBox(QByteArray key) : m_key(std::move(key)) {}
    QByteArray m_key;
};
