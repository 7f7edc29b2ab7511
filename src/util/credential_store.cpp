/*
 * Keeps one sealed password per account in an INI file. Each operation opens the file anew, and
 * both writing and removing sync before they return, so the next call reads the current state from
 * disk.
 */
#include "util/credential_store.h"

#include "util/token_seal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {
// Account codes hold "@" and "."; a hex key is safe in any INI.
QString keyOf(const QString &account) {
    // "a@b" becomes "passwords/614062".
    return QStringLiteral("passwords/") + QString::fromLatin1(account.toUtf8().toHex());
}

// QSettings can be neither copied nor moved; returning the temporary builds it directly in the
// caller's variable.
QSettings open() {
    const QString path = CredentialStore::filePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    return QSettings(path, QSettings::IniFormat);
}

void restrict() {
    QFile::setPermissions(CredentialStore::filePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
} // namespace

QString CredentialStore::filePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/kelvo/credentials.ini");
}

void CredentialStore::putPassword(const QString &account, const QString &password) {
    const QString sealed = TokenSeal::seal(password);
    // An empty seal stores nothing, and an entry saved earlier stays.
    if (sealed.isEmpty())
        return;
    QSettings s = open();
    s.setValue(keyOf(account), sealed);
    s.sync();
    // Comes after sync(), as the file must exist before its permissions can be set.
    restrict();
}

std::optional<QString> CredentialStore::password(const QString &account) {
    QSettings s = open();
    const QVariant v = s.value(keyOf(account));
    if (!v.isValid())
        return std::nullopt;
    return TokenSeal::unseal(v.toString());
}

void CredentialStore::remove(const QString &account) {
    QSettings s = open();
    s.remove(keyOf(account));
    s.sync();
}
