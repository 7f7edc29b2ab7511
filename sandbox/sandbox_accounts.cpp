/*
 * Holds two sources of sign-in data: the account file, read once and cached, and the firms
 * registered while the server runs, kept by account code in a hash. sandboxLoginRecord searches
 * only the file, so a firm made by add is found through firmOf instead. add builds a firm from the
 * starter records, puts its own ids and names over them and stores it last. Decryption stands
 * apart and shares no state with the rest.
 */
#include "sandbox_accounts.h"
#include "clock/clock.h"

#include "sandbox_data.h"
#include "sandbox_server.h"

#include <QDateTime>
#include <QFile>
#include <memory>
#include <openssl/evp.h>

// The static is filled on the first call. A file that is missing, unparsable or no JSON object
// gives an empty object, and that result is kept for the run as well.
const nlohmann::ordered_json &sandboxAccountData() {
    static const nlohmann::ordered_json data = [] {
        QFile f(sandboxDataDir() + QStringLiteral("/login/accounts.json"));
        if (!f.open(QIODevice::ReadOnly))
            return nlohmann::ordered_json::object();
        const QByteArray bytes = f.readAll();
        // The last argument turns parse exceptions off; bad text gives a discarded value, which
        // is_object then rejects.
        auto doc = nlohmann::ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
        return doc.is_object() ? doc : nlohmann::ordered_json::object();
    }();
    return data;
}

std::optional<nlohmann::ordered_json> sandboxLoginRecord(const QString &accountCode) {
    const std::string code = accountCode.toStdString();
    const auto &data = sandboxAccountData();
    // "accounts" is searched first, so its record wins when a code is in both lists. The contains
    // check must come first, as operator[] on a const object needs the key to exist.
    for (const char *list : {"accounts", "demo"}) {
        if (!data.contains(list))
            continue;
        for (const auto &a : data[list])
            if (a.contains("record") && a["record"].value("code", std::string()) == code)
                return a["record"];
    }
    return std::nullopt;
}

// Key and IV are measured in UTF-8 bytes and must be 16 each, the key and block size of AES-128; a
// non-ASCII character takes more than one.
std::optional<QString> sandboxDecrypt(const QString &base64, const QString &key, const QString &iv) {
    const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray k = key.toUtf8();
    const QByteArray v = iv.toUtf8();
    if (!decoded || decoded.decoded.isEmpty() || k.size() != 16 || v.size() != 16)
        return std::nullopt;
    const QByteArray &cipher = decoded.decoded;
    // EVP_DecryptUpdate may write up to one block more than its input, hence the 16 spare bytes.
    QByteArray plain(cipher.size() + 16, Qt::Uninitialized);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    auto *out = reinterpret_cast<unsigned char *>(plain.data());
    int written = 0;
    int last = 0;
    // The chain stops at the first failure, so no step runs on a null or uninitialised context.
    // The final step checks the padding and fails when it is malformed.
    const bool ok = ctx
                    && EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr,
                                          reinterpret_cast<const unsigned char *>(k.constData()),
                                          reinterpret_cast<const unsigned char *>(v.constData())) == 1
                    && EVP_DecryptUpdate(ctx.get(), out, &written,
                                         reinterpret_cast<const unsigned char *>(cipher.constData()),
                                         int(cipher.size())) == 1
                    && EVP_DecryptFinal_ex(ctx.get(), out + written, &last) == 1;
    if (!ok)
        return std::nullopt;
    // The two counts add up to the text without its padding: 32 cipher bytes that hold 20 bytes of
    // text give 16 and then 4.
    plain.resize(written + last);
    return QString::fromUtf8(plain);
}

namespace {

// The starter texts name the account as "{code}".
nlohmann::ordered_json withAccount(nlohmann::ordered_json value, const std::string &code) {
    if (value.is_string() && value.get<std::string>() == "{code}")
        return code;
    // Goes down through arrays and objects and replaces whole string values only; keys and longer
    // texts that contain the mark stay.
    if (value.is_structured())
        for (auto &item : value)
            item = withAccount(item, code);
    return value;
}

} // namespace

SandboxNewFirms::SandboxNewFirms(SandboxServer &server) : QObject(&server) {}

SandboxNewFirms::~SandboxNewFirms() = default;

// A new object becomes a child of the server through its constructor, so the next call finds it
// here instead of making a second one.
SandboxNewFirms &SandboxNewFirms::of(SandboxServer &server) {
    auto *firms = server.findChild<SandboxNewFirms *>(QString(), Qt::FindDirectChildrenOnly);
    return firms ? *firms : *new SandboxNewFirms(server);
}

// The starter's parts are read with at(), which throws when one is missing. As the hash is filled
// last, a throw leaves no half-built firm, though the two ids may be used up.
nlohmann::ordered_json SandboxNewFirms::add(const QString &account, const QString &name, const Json &trade,
                                            bool setPassword) {
    const Json starter = withAccount(sandboxData(QStringLiteral("register/starter.json")), account.toStdString());
    const Json &user = starter.at("user");
    const int firmId = nextFirmId_++;
    const int userId = nextUserId_++;
    const std::string code = account.toStdString();
    // An account without "@" counts as a phone number and also fills tel.
    const bool phone = !account.contains(QLatin1Char('@'));

    Firm f;
    f.info = starter.at("firm");
    // User fields replace firm fields of the same name; the ids and names set below replace both,
    // so they have to come after this loop.
    for (const auto &[key, value] : user.items())
        f.info[key] = value;
    f.info["firm_id"] = firmId;
    f.info["firm_name"] = name.toStdString();
    f.info["tel"] = phone ? code : std::string();
    f.info["trade_id"] = trade.value("id", 0);
    f.info["trade_name"] = trade.value("name", std::string());
    f.info["create_time"] = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();

    f.login = Json{{"code", code}, {"firm_id", firmId}, {"firm_name", f.info["firm_name"]}, {"logo", ""},
                   {"tel", f.info["tel"]}, {"owner_id", user.at("owner_id")}, {"reg_type", f.info["reg_type"]},
                   {"shop_id", user.at("shop_id")}, {"shop_name", user.at("shop_name")},
                   {"trade_id", f.info["trade_id"]}, {"trade_name", f.info["trade_name"]},
                   {"admin", true}, {"login", true}, {"user_id", userId},
                   {"modify_bill", true}, {"modify_sale_price", true}, {"user_name", user.at("user_name")},
                   {"view_cost_price", true}, {"view_other_bill", true}, {"set_password", setPassword},
                   {"attrIdList", Json::array()}, {"tpLabelIdList", Json::array()},
                   {"whseIdList", Json::array()}, {"shopIdList", Json::array()}, {"demo", false}};

    // The demo firm's settings with the starter records as defaults.
    f.config = sandboxData(QStringLiteral("other/config_system.json")).at("data");
    for (const auto &[key, value] : starter.at("config").items())
        f.config[key] = value;
    // Set after the starter settings, so that neither they nor the defaults can leave another
    // firm's id here.
    f.config["firm_id"] = firmId;
    f.owners = starter.at("owners");
    for (auto &o : f.owners)
        o["user_id"] = userId;
    f.warehouses = starter.at("warehouses");
    for (auto &w : f.warehouses)
        w["firm_id"] = firmId;
    f.partners = starter.at("partners");
    // Registering the same account again replaces its earlier firm, under new ids.
    firms_.insert(account, f);
    return f.login;
}

// The pointer goes into the hash, and a later add may move the entries, so it must not be kept
// across one.
SandboxNewFirms::Firm *SandboxNewFirms::firmOf(const QString &account) {
    auto it = firms_.find(account);
    return it == firms_.end() ? nullptr : &*it;
}

const SandboxNewFirms::Firm *SandboxNewFirms::firmOf(const QString &account) const {
    auto it = firms_.constFind(account);
    return it == firms_.constEnd() ? nullptr : &*it;
}
