/*
 * Turns text into a prefixed Base64 string encrypted with AES-256-GCM, and back. Both directions
 * take their key from loadKey, which reads the key file or creates it on first use, then caches
 * it. The folder set through setKeyFolder decides which key applies, so a value sealed under one
 * key file does not open under another. Failure comes back as a null string from seal and as no
 * value from unseal.
 */
#include "util/token_seal.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

constexpr int kKeyLen = 32;
constexpr int kNonceLen = 12;
constexpr int kTagLen = 16;
const QString kPrefix = QStringLiteral("sealed1:");

QString &keyFolder() {
    static QString folder;
    return folder;
}

// Loads the key, making it on first use. Empty on failure.
QByteArray loadKey() {
    static QByteArray cached;
    static QString cachedPath;
    const QString path = TokenSeal::keyFilePath();
    // The path is part of the cache test, so a changed key folder takes effect on the next call.
    if (!cached.isEmpty() && cachedPath == path)
        return cached;

    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray key = file.readAll();
        // A file of another length does not count as a key and is replaced below; values sealed
        // under a replaced key no longer open.
        if (key.size() == kKeyLen) {
            cached = key;
            cachedPath = path;
            return cached;
        }
    }
    QByteArray key(kKeyLen, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(key.data()), kKeyLen) != 1)
        return {};
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes aside and renames on commit, so a failed write leaves no half-written key
    // at the path.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    // Narrowed before the write, so that the key does not first land in a file with wider
    // permissions.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(key);
    if (!out.commit())
        return {};
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Cached only after the commit: a key that never reached the disk would seal values that no
    // later run could open.
    cached = key;
    cachedPath = path;
    return cached;
}

} // namespace

void TokenSeal::setKeyFolder(const QString &folder) { keyFolder() = folder; }

QString TokenSeal::keyFilePath() {
    QString folder = keyFolder();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/kelvo");
    return folder + QStringLiteral("/token.key");
}

bool TokenSeal::isSealed(const QString &text) { return text.startsWith(kPrefix); }

QString TokenSeal::seal(const QString &plain) {
    const QByteArray key = loadKey();
    if (key.isEmpty())
        return {};
    const QByteArray in = plain.toUtf8();
    QByteArray nonce(kNonceLen, '\0');
    RAND_bytes(reinterpret_cast<unsigned char *>(nonce.data()), kNonceLen);
    QByteArray out(in.size() + 16, '\0');
    QByteArray tag(kTagLen, '\0');

    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    int len = 0, total = 0;
    bool ok = ctx
        && EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceLen, nullptr) == 1
        && EVP_EncryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                              reinterpret_cast<const unsigned char *>(nonce.constData())) == 1
        && EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char *>(out.data()), &len,
                             reinterpret_cast<const unsigned char *>(in.constData()), int(in.size())) == 1;
    // Each call overwrites len, so the sum is kept in total, which also places the final call's
    // output.
    total = len;
    ok = ok && EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(out.data()) + total, &len) == 1;
    total += len;
    // The tag exists only once encryption has been finalised.
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagLen, tag.data()) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return {};
    out.truncate(total);
    // The layout is nonce, ciphertext, tag, and unseal cuts by the same lengths. GCM keeps the
    // text's length: "abc" gives 12 + 3 + 16 = 31 bytes, 44 Base64 characters, 52 with the prefix.
    return kPrefix + QString::fromLatin1((nonce + out + tag).toBase64());
}

std::optional<QString> TokenSeal::unseal(const QString &sealed) {
    if (!isSealed(sealed))
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(sealed.mid(kPrefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // Exactly 28 bytes is allowed: that is a sealed empty text, with no ciphertext between nonce
    // and tag.
    if (!decoded || decoded.decoded.size() < kNonceLen + kTagLen)
        return std::nullopt;
    const QByteArray &raw = decoded.decoded;
    const QByteArray key = loadKey();
    if (key.isEmpty())
        return std::nullopt;
    const QByteArray nonce = raw.left(kNonceLen);
    const QByteArray tag = raw.right(kTagLen);
    const QByteArray cipher = raw.mid(kNonceLen, raw.size() - kNonceLen - kTagLen);
    QByteArray out(cipher.size() + 16, '\0');

    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    int len = 0, total = 0;
    bool ok = ctx
        && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceLen, nullptr) == 1
        && EVP_DecryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                              reinterpret_cast<const unsigned char *>(nonce.constData())) == 1
        && EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char *>(out.data()), &len,
                             reinterpret_cast<const unsigned char *>(cipher.constData()), int(cipher.size())) == 1;
    total = len;
    // The tag has to be set before the final call, which compares it. Until that call succeeds the
    // decrypted bytes are unverified, so they are not returned earlier.
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagLen, const_cast<char *>(tag.constData())) == 1;
    ok = ok && EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(out.data()) + total, &len) == 1;
    total += len;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return std::nullopt;
    out.truncate(total);
    return QString::fromUtf8(out);
}
