#pragma once

#include <QString>
#include <optional>

// Seals short secrets (the token pair) for the preference file: AES-256-GCM
// under a random per-user key kept in a file only the user can read.
class TokenSeal {
public:
    TokenSeal() = delete;

    // Folder of the key file; defaults to the user's config folder.
    static void setKeyFolder(const QString &folder);
    static QString keyFilePath();

    static QString seal(const QString &plain);
    // Absent when the text is not a sealed value or fails authentication.
    static std::optional<QString> unseal(const QString &sealed);
    static bool isSealed(const QString &text);
};
