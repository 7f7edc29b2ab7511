#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// The sandbox's demo accounts (data/login/accounts.json), read once. Tokens
// carry the account code, so any route can find the signed-in user's login
// record, firm and rights from SandboxRequest::account.
const nlohmann::ordered_json &sandboxAccountData();
// The login record of a registered or demo account code, as the sign-in returns it (no token).
std::optional<nlohmann::ordered_json> sandboxLoginRecord(const QString &accountCode);

// AES-128-CBC with PKCS#7 of a Base64 text, as the client's encryptStr sends it;
// none when the text is no such cipher text under the key and IV.
std::optional<QString> sandboxDecrypt(const QString &base64, const QString &key, const QString &iv);
