#pragma once

#include <QString>
#include <optional>

// The remembered password of each saved account, kept apart from the
// preference store: sealed (see TokenSeal) in a file of its own that only the
// user can read, keyed by account code.
class CredentialStore {
public:
    CredentialStore() = delete;

    static void putPassword(const QString &account, const QString &password);
    static std::optional<QString> password(const QString &account);
    static void remove(const QString &account);
    static QString filePath();
};
