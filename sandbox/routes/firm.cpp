/*
 * Answers firm-level requests by laying the client's changes over stored data. The POST handlers
 * check the body and write into one FirmState, which the handlers share through a shared pointer;
 * the firm info and home block replies are built from copies of the data with those changes
 * applied, so a change shows in the next read. Handlers registered through forUser get the
 * account's user record first, and the request ends in noUser() when there is none. A new logo is
 * also checked against the object store that holds the pictures.
 */
#include "sandbox_cos.h"
#include "sandbox_data.h"
#include "sandbox_firm.h"
#include "sandbox_server.h"
#include "sandbox_world.h"

#include <QByteArray>
#include <QHash>
#include <memory>
#include <openssl/evp.h>

// The signed-in user's firm: its information, settings, defaults, bill types,
// attribute types, home blocks, licence and the firm-level changes.
namespace {

using Json = nlohmann::ordered_json;

// What the client has changed in this run.
struct FirmState {
    // Keys are those of the sys/firm/info reply, not of the request: the update route takes "name"
    // and stores it as "firm_name". firmInfo copies every key held here into its reply whichever
    // account asks, so a key added here appears there too.
    Json firm = Json::object();                // "logo", "firm_name", "tel"
    QHash<QString, QString> userNames;         // account → "user_name"
    // Empty until a trade is chosen; until then firmInfo keeps the trade of the data file or of
    // the user record. Like firm, it is not kept per account.
    std::optional<int> tradeId;
    QHash<QString, QList<int>> blockOrder;     // account → chosen home blocks
};

SandboxReply file(const char *name) { return SandboxReply::json(sandboxData(QString::fromLatin1(name))); }

// A missing key, a value that isn't text and a body that isn't an object all give "", so callers
// that must tell "missing" from "empty" test contains() first.
std::string text(const Json &body, const char *key) {
    return body.is_object() && body.contains(key) && body[key].is_string() ? body[key].get<std::string>()
                                                                          : std::string();
}

// AES-128-CBC with PKCS#7 of a Base64 text, as the client sends secrets.
std::optional<QString> decrypt(const QString &base64, const QString &key, const QString &iv) {
    const auto result = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray *decoded = &result.decoded;
    if (!result || decoded->isEmpty() || key.size() != 16 || iv.size() != 16)
        return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    QByteArray out(decoded->size() + 16, '\0');
    int n = 0, tail = 0;
    const QByteArray k = key.toLatin1(), v = iv.toLatin1();
    const auto *in = reinterpret_cast<const unsigned char *>(decoded->constData());
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    if (!ctx
        || EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, reinterpret_cast<const unsigned char *>(k.constData()),
                              reinterpret_cast<const unsigned char *>(v.constData())) != 1
        || EVP_DecryptUpdate(ctx.get(), o, &n, in, int(decoded->size())) != 1
        || EVP_DecryptFinal_ex(ctx.get(), o + n, &tail) != 1)
        return std::nullopt;
    out.truncate(n + tail);
    return QString::fromUtf8(out);
}

SandboxReply noUser() { return SandboxReply::refusal(QStringLiteral("账号不存在或已停用")); }

// sys/firm/info: the firm with the signed-in user's rights and scopes.
Json firmInfo(const FirmState &st, const QString &account, const Json &user) {
    // The reply is built in layers, each overwriting the one before: the data file, the user
    // record, the firm changes, the account's new user name, the chosen trade. Moving a layer up
    // would let older values hide what the client has just saved.
    Json info = sandboxData(QStringLiteral("other/firm_info.json")).at("data");
    // at() throws on a missing key, so each user record must hold all of these; keys that a record
    // may lack belong in the next loop, where the data file's value stays when the record has
    // none.
    for (const char *key : {"owner_id", "nick_name", "user_name", "avatar", "open_id", "shop_id", "shop_name", "admin",
                            "login", "view_cost_price", "modify_sale_price", "modify_bill", "view_other_bill",
                            "attr_list", "tp_label_list", "whse_list", "shop_list"})
        info[key] = user.at(key);
    for (const char *key : {"user_id", "firm_name", "firm_id", "trade_id", "trade_name"}) // a demo entry's or sister firm's own
        if (user.contains(key))
            info[key] = user[key];
    for (const auto &[key, value] : st.firm.items())
        info[key] = value;
    if (st.userNames.contains(account))
        info["user_name"] = st.userNames.value(account).toStdString();
    // Id and name are replaced together so they can't disagree. The lookup finds its record
    // because sys/firm/trade accepts only ids present in this same file.
    if (st.tradeId) {
        info["trade_id"] = *st.tradeId;
        const Json trade = sandboxFind(sandboxData(QStringLiteral("other/sys_trade.json")).at("data"), "id", *st.tradeId);
        info["trade_name"] = trade.value("name", std::string());
    }
    return info;
}

// other/config/default_bill_info: the default customer (the firm's walk-in
// customer), and the supplier, warehouse and staff member asked for, as the world holds them.
Json defaultBillInfo(const SandboxWorld &world, const SandboxRequest &r) {
    Json data = Json::object();
    // A missing or non-numeric query value becomes 0 and is looked up like any other id.
    const auto id = [&r](const char *key) { return r.queryValue(QString::fromLatin1(key)).toInt(); };
    // A record that isn't found leaves its key out of the reply altogether, rather than sending
    // null.
    const auto put = [&data](const char *key, const Json &record) {
        if (!record.is_null())
            data[key] = record;
    };
    put("customer", sandboxFind(world.partners().all(), "sys", true));
    const Json *supplier = world.partners().partner(id("default_spl_id"));
    // Partners share one list, so the id may name one of another type; only type 0 is accepted as
    // supplier here. A record without "type" reads as -1 and is left out.
    put("supplier", supplier && supplier->value("type", -1) == 0 ? *supplier : Json());
    put("warehouse", SandboxWorld::findIn(world.warehouses, id("default_whse_id")));
    put("owner", SandboxWorld::findIn(world.owners, id("default_owner_id")));
    return data;
}

Json blockList(const FirmState &st, const QString &account) {
    // Works on a copy, so one account's order doesn't leak into the next reply. An account that
    // has never saved an order gets the file's own sort_id values.
    Json blocks = sandboxData(QStringLiteral("base/block.json"));
    if (!st.blockOrder.contains(account))
        return blocks;
    const QList<int> order = st.blockOrder.value(account);
    for (auto &block : blocks["data"]) {
        // The position in the saved list becomes the sort_id, and blocks not chosen get null. With
        // [5, 2] saved, block 5 gets 0, block 2 gets 1 and the others null. A repeated id counts
        // at its first place, and a saved empty list turns every sort_id to null, unlike no saved
        // list at all.
        const qsizetype at = order.indexOf(block.value("id", 0));
        block["sort_id"] = at < 0 ? Json() : Json(int(at));
    }
    return blocks;
}

} // namespace

void register_firm(SandboxServer &server) {
    auto st = std::make_shared<FirmState>();
    const QString GET = QStringLiteral("GET"), POST = QStringLiteral("POST");
    // Routes that need the signed-in user of the firm.
    const auto forUser = [&server, st](const QString &method, const char *path,
                                       std::function<SandboxReply(const SandboxRequest &, const Json &)> handle) {
        // The user is looked up on each request, not at registration, so the handler sees the
        // record as it stands then. Only the world's address is captured, so the world has to live
        // as long as the routes do.
        server.route(method, QString::fromLatin1(path), [handle, world = &SandboxWorld::of(server)](const SandboxRequest &r) {
            const Json user = sandboxFirmUser(*world, r.account);
            return user.is_null() ? noUser() : handle(r, user);
        });
    };
    // The lambda keeps the bare pointer to the file name, so pass a string literal or other text
    // that outlives the server.
    const auto serve = [&server](const QString &method, const char *path, const char *name) {
        server.route(method, QString::fromLatin1(path), [name](const SandboxRequest &) { return file(name); });
    };

    forUser(GET, "sys/firm/info", [st](const SandboxRequest &r, const Json &user) {
        return SandboxReply::ok(firmInfo(*st, r.account, user));
    });
    // Registered directly, not through forUser, because the reply depends only on the world and
    // the query and needs no user record.
    server.route(GET, QStringLiteral("other/config/default_bill_info"),
                 [world = &SandboxWorld::of(server)](const SandboxRequest &r) {
                     return SandboxReply::ok(defaultBillInfo(*world, r));
                 });
    serve(GET, "sys/firm/goods_class", "other/sys_goods_class.json");
    // Registration offers the trades before anyone is signed in.
    server.route(GET, QStringLiteral("sys/login/trade"),
                 [](const SandboxRequest &) { return file("other/sys_trade.json"); }, SandboxServer::Access::signature);

    server.route(GET, QStringLiteral("home/block/list"),
                 [st](const SandboxRequest &r) { return SandboxReply::json(blockList(*st, r.account)); });
    // Replaces the account's whole order. The list is collected in full before it is stored, so
    // one bad id leaves the earlier order in place.
    server.route(POST, QStringLiteral("home/block/list"), [st](const SandboxRequest &r) {
        const Json body = r.jsonBody();
        if (!body.is_object() || !body.contains("id_list") || !body["id_list"].is_array())
            return SandboxReply::refusal(QStringLiteral("缺少 id_list"));
        QList<int> order;
        for (const auto &id : body["id_list"]) {
            if (!id.is_number_integer())
                return SandboxReply::refusal(QStringLiteral("id_list 只能是整数"));
            order.append(id.get<int>());
        }
        st->blockOrder.insert(r.account, order);
        return SandboxReply::ok();
    });

    // The demo firm's logo is in the object store from the start.
    SandboxCos &cos = SandboxCos::of(server);
    const Json &logo = sandboxData(QStringLiteral("other/firm_logo.json"));
    cos.store(QString::fromStdString(logo.at("name").get<std::string>()),
              QByteArray::fromBase64(QByteArray::fromStdString(logo.at("png_base64").get<std::string>())));

    // Only keys present in the body are changed; a body with none of them is accepted and changes
    // nothing.
    forUser(POST, "sys/firm/update", [st, &cos](const SandboxRequest &r, const Json &user) {
        const Json body = r.jsonBody();
        if (!body.is_object())
            return SandboxReply::refusal(QStringLiteral("需要 JSON 对象"));
        if (body.contains("logo")) {
            // A logo names a picture already stored in the firm's folder ("" takes it away).
            const QString name = QString::fromStdString(text(body, "logo"));
            // The firm id is taken from the merged info because a user record may have no firm_id
            // of its own, in which case the data file's id applies. For firm 12 the name must
            // begin with "firm/12/".
            const QString folder = QStringLiteral("firm/%1/").arg(firmInfo(*st, r.account, user).value("firm_id", 0));
            if (!name.isEmpty() && (!name.startsWith(folder) || !cos.contains(name)))
                return SandboxReply::refusal(QStringLiteral("logo图片不存在，请先上传图片"));
            st->firm["logo"] = name.toStdString();
        }
        if (body.contains("name")) {
            // A name that isn't text also reads as "" and is refused here, so firm_name can't
            // become empty.
            if (text(body, "name").empty())
                return SandboxReply::refusal(QStringLiteral("企业名称不能为空"));
            st->firm["firm_name"] = text(body, "name");
        }
        if (body.contains("tel"))
            st->firm["tel"] = text(body, "tel");
        // Kept per account, so renaming one user leaves the others' names alone.
        if (body.contains("user_name"))
            st->userNames.insert(r.account, QString::fromStdString(text(body, "user_name")));
        return SandboxReply::ok();
    });
    forUser(POST, "sys/firm/trade", [st](const SandboxRequest &r, const Json &user) {
        const Json body = r.jsonBody();
        // Stays Json so that a body of the wrong shape, a missing key and a value of the wrong
        // type all fail the one integer test below, before the lookup.
        const Json id = body.is_object() ? body.value("trade_id", Json()) : Json();
        if (!id.is_number_integer()
            || sandboxFind(sandboxData(QStringLiteral("other/sys_trade.json")).at("data"), "id", id).is_null())
            return SandboxReply::refusal(QStringLiteral("行业不存在"));
        st->tradeId = id.get<int>();
        return SandboxReply::ok();
    });
}
