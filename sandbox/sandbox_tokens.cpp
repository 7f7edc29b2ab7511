/*
 * Keeps sign-in tokens in two hashes, one for access tokens with an expiry time and one for
 * refresh tokens. Expiry is checked when a token is looked up, with no timer behind it.
 */
#include "sandbox_tokens.h"

#include <QDateTime>
#include <QRandomGenerator>

// Four 64-bit numbers make 64 hex digits; the padding keeps leading zeros, so the length is fixed.
QString SandboxTokens::newToken() const {
    QString out;
    for (int i = 0; i < 4; ++i)
        out += QString::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, QLatin1Char('0'));
    return out;
}

SandboxTokens::Pair SandboxTokens::issue(const QString &account, qint64 lifeMs) {
    Pair p{newToken(), newToken()};
    access_.insert(p.accessToken, {account, QDateTime::currentMSecsSinceEpoch() + lifeMs});
    refresh_.insert(p.refreshToken, account);
    return p;
}

std::optional<QString> SandboxTokens::accountOf(const QString &accessToken) const {
    auto it = access_.constFind(accessToken);
    if (it == access_.constEnd() || it->expiresAt <= QDateTime::currentMSecsSinceEpoch())
        return std::nullopt;
    return it->account;
}

std::optional<QString> SandboxTokens::refresh(const QString &accessToken, const QString &refreshToken) {
    auto it = refresh_.constFind(refreshToken);
    if (refreshToken.isEmpty() || it == refresh_.constEnd())
        return std::nullopt;
    const QString account = *it;
    access_.remove(accessToken);
    const QString token = newToken();
    access_.insert(token, {account, QDateTime::currentMSecsSinceEpoch() + defaultLifeMs});
    return token;
}

// An expiry of 0 lies before any current time, so accountOf refuses the token from now on. An
// unknown token is ignored.
void SandboxTokens::expire(const QString &accessToken) {
    auto it = access_.find(accessToken);
    if (it != access_.end())
        it->expiresAt = 0;
}
