/*
 * Signs uploads to the SandboxCos store and deletes from it. Each handler passes every name
 * through isValidName before it asks the store to act on that name, and one bad name refuses the
 * whole request.
 */
#include "sandbox_cos.h"
#include "sandbox_server.h"

// Signatures for uploads to the object store, and deletions from it:
//   GET other/cos/sign       cos_name, method=PUT        -> {"sign": text}
//   GET other/cos/sign_list  cos_name_list (","), method -> {"sign": {name: text}}
//   DELETE other/cos/delete  {"cos_name_list": [names]}
void register_cos(SandboxServer &server) {
    SandboxCos &cos = SandboxCos::of(server);
    // This helper and the next capture nothing and are copied into the handlers, since the locals
    // of this function are gone when a request arrives.
    const auto badName = [](const QString &name) {
        return SandboxReply::refusal(QStringLiteral("对象名称不合法：") + name);
    };
    // True for anything but exactly PUT, an absent method included.
    const auto badMethod = [](const SandboxRequest &r) {
        return r.queryValue(QStringLiteral("method")) != QLatin1String("PUT");
    };
    server.route(QStringLiteral("GET"), QStringLiteral("other/cos/sign"), [&cos, badName, badMethod](const SandboxRequest &r) {
        if (badMethod(r))
            return SandboxReply::refusal(QStringLiteral("只能为上传签名"));
        const QString name = r.queryValue(QStringLiteral("cos_name"));
        if (!SandboxCos::isValidName(name))
            return badName(name);
        nlohmann::ordered_json data;
        data["sign"] = cos.sign(name, QStringLiteral("PUT")).toStdString();
        return SandboxReply::ok(data);
    });
    server.route(QStringLiteral("GET"), QStringLiteral("other/cos/sign_list"),
                 [&cos, badName, badMethod](const SandboxRequest &r) {
                     if (badMethod(r))
                         return SandboxReply::refusal(QStringLiteral("只能为上传签名"));
                     // split keeps empty parts, so an absent list yields one empty name and "a,,b"
                     // three names; the empty ones go through the same check.
                     const QStringList names = r.queryValue(QStringLiteral("cos_name_list")).split(QLatin1Char(','));
                     nlohmann::ordered_json signs = nlohmann::ordered_json::object();
                     for (const auto &name : names) {
                         if (!SandboxCos::isValidName(name))
                             return badName(name);
                         signs[name.toStdString()] = cos.sign(name, QStringLiteral("PUT")).toStdString();
                     }
                     nlohmann::ordered_json data;
                     data["sign"] = signs;
                     return SandboxReply::ok(data);
                 });
    server.route(QStringLiteral("DELETE"), QStringLiteral("other/cos/delete"), [&cos, badName](const SandboxRequest &r) {
        const auto body = r.jsonBody();
        // The tests run from left to right: the key is read only once it is known to exist.
        if (!body.is_object() || !body.contains("cos_name_list") || !body["cos_name_list"].is_array()
            || body["cos_name_list"].empty())
            return SandboxReply::refusal(QStringLiteral("缺少要删除的对象"));
        QStringList names;
        for (const auto &n : body["cos_name_list"]) {
            // An entry that is not text becomes an empty name and is judged as such.
            const QString name = n.is_string() ? QString::fromStdString(n.get<std::string>()) : QString();
            if (!SandboxCos::isValidName(name))
                return badName(name);
            names.append(name);
        }
        // Reached only when the whole list has passed, so a refused request deletes nothing.
        cos.remove(names);
        return SandboxReply::ok();
    });
}
