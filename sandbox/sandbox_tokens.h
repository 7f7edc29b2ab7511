#pragma once

#include <QHash>
#include <QString>
#include <optional>

// The sandbox's sign-in state: access tokens with their account and expiry,
// refresh tokens with their account. Sign-in issues a pair; "sys/token/refresh"
// trades a refresh token for a new access token.
class SandboxTokens {
public:
    struct Pair {
        QString accessToken;
        QString refreshToken;
    };

    static constexpr qint64 defaultLifeMs = 2 * 3600 * 1000;

    Pair issue(const QString &account, qint64 lifeMs = defaultLifeMs);
    // The account of a known access token that has not expired.
    std::optional<QString> accountOf(const QString &accessToken) const;
    // A new access token for a known refresh token; the old access token stops working.
    std::optional<QString> refresh(const QString &accessToken, const QString &refreshToken);
    // Test hook: the token stops working at once.
    void expire(const QString &accessToken);

private:
    struct Access {
        QString account;
        qint64 expiresAt = 0;
    };
    QString newToken() const;

    QHash<QString, Access> access_;
    QHash<QString, QString> refresh_; // refresh token -> account
};
