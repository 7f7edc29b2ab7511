/*
 * Keeps a table of sandbox accounts in memory and answers the requests that sign users in,
 * register firms and change passwords. register_login loads one LoginState and shares it among the
 * handlers, so a code sent by one request can be checked by a later one. The order of calls
 * matters: sendCode notes the time of sending, verify_sms_code turns a matching code into an entry
 * in verified, and registration, cancellation and a reset without the account's own token require
 * such an entry and clear it on success. Successful sign-ins end in signedIn, which adds fresh
 * tokens to a copy of the account's record.
 */
#include "sandbox_values.h"
#include "sandbox_accounts.h"
#include "sandbox_data.h"
#include "sandbox_server.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <memory>

// The account endpoints: zone look-up, account look-up, verification codes,
// sign-in by password, by code and into a demo firm, registration, password
// reset, device report and version. Account codes and passwords arrive
// encrypted as the client's encryptStr makes them.
namespace {

using Json = nlohmann::ordered_json;
using sandbox_json::textOf;

constexpr qint64 kCodeLifeMs = 5 * 60 * 1000;      // a sent code can be checked this long
constexpr qint64 kVerifiedLifeMs = 10 * 60 * 1000; // a checked code allows a reset this long
// Shortest wait before one address may ask for the same type of code again; each type has its own
// clock.
constexpr qint64 kResendMs = 60 * 1000;

// One row of the account table, which is keyed by the account code. The record is the JSON that
// goes to the client at sign-in; password and sessionDevice are kept beside it and so do not
// travel with it.
struct Account {
    // Empty means the account has no password: search_code then reports set_password as false, and
    // a password sign-in is refused with the advice to use a code.
    std::optional<QString> password;
    QString zone;
    Json record;
    QString sessionDevice; // the device signed in with this account last
};

// Filled once by loadState while the routes are registered, then changed in memory by the
// handlers. In sent and verified a missing key reads as 0, which stands for "never".
struct LoginState {
    QHash<QString, Account> accounts;
    QHash<QString, qint64> sent;     // "account|type" -> when the code went out
    QHash<QString, qint64> verified; // "account|type" -> when it was checked
    QString code;                    // the one code the sandbox sends
    QString defaultZone;
    QSet<int> cancelledFirms;        // firms cancelled in this run: their accounts sign in no more
};

// Wall-clock milliseconds. The times in sent and verified come from here, so they can be
// subtracted from each other and compared with the limits above.
qint64 now() { return QDateTime::currentMSecsSinceEpoch(); }

// Accepts exactly eleven digits: a 1, then a digit from 3 to 9, then nine more. A number starting
// with 12, or one with a country prefix, fails.
bool isTel(const QString &s) {
    static const QRegularExpression re(QStringLiteral("^1[3-9]\\d{9}$"));
    return re.match(s).hasMatch();
}
bool isEmail(const QString &s) {
    static const QRegularExpression re(
        QStringLiteral("^[a-zA-Z0-9_.-]+@[a-zA-Z0-9-]+(\\.[a-zA-Z0-9-]+)*\\.[a-zA-Z0-9]{2,6}$"));
    return re.match(s).hasMatch();
}
bool goodPassword(const QString &s) {
    static const QRegularExpression re(QStringLiteral("(?=.*[0-9])(?=.*[a-zA-Z]).{6,20}"));
    return re.match(s).hasMatch();
}

// Builds the table from the account data, with a default for each missing field. When two entries
// carry the same code the later one replaces the earlier, because QHash::insert overwrites.
std::shared_ptr<LoginState> loadState() {
    auto st = std::make_shared<LoginState>();
    const Json &data = sandboxAccountData();
    st->code = QString::fromStdString(data.value("verify_code", std::string("1234")));
    st->defaultZone = QString::fromStdString(data.value("default_zone", std::string("globle_zone/")));
    if (data.contains("accounts"))
        for (const auto &a : data["accounts"]) {
            Account acc;
            // A missing or non-string password leaves the optional empty, which differs from an
            // empty password: the account can then sign in by code but not by password.
            if (a.contains("password") && a["password"].is_string())
                acc.password = QString::fromStdString(a["password"].get<std::string>());
            acc.zone = QString::fromStdString(a.value("zone", std::string()));
            acc.record = a.value("record", Json::object());
            // An entry with "other_device" starts as if it were already signed in elsewhere, so
            // its first sign-in from a different device gets the -5 refusal unless it is forced.
            acc.sessionDevice = QString::fromStdString(a.value("other_device", std::string()));
            st->accounts.insert(QString::fromStdString(a.value("code", std::string())), acc);
        }
    return st;
}

// Joins account and type into one map key, as in "A|login". recentlyVerified and forgetVerified
// search by the part up to and including the bar, so the account must stay in front.
QString key(const QString &account, const QString &type) { return account + QLatin1Char('|') + type; }

// `account` is whom the token speaks for: the user himself, or for a demo firm its administrator.
SandboxReply signedIn(SandboxServer &server, const Json &record, const QString &account = QString()) {
    // An empty account means the record's own code. The demo route passes its "token_account"
    // here, so the token can name a different account from the record.
    const auto pair = server.tokens().issue(account.isEmpty() ? QString::fromStdString(record.value("code", std::string()))
                                                              : account);
    // Works on a copy, so the token pair never ends up in the record kept in the account table.
    Json data = record;
    data["token"] = Json{{"token", pair.accessToken.toStdString()}, {"refresh_token", pair.refreshToken.toStdString()}};
    Json env;
    env["retCode"] = 1;
    env["msg"] = "";
    env["data"] = data;
    return SandboxReply::json(env);
}

// Sends the code by SMS or e-mail: the address must fit the channel and the
// purpose (registration only for new accounts, every other kind only for
// registered ones), and one address gets one code of a kind a minute.
SandboxReply sendCode(LoginState &st, const QString &to, const QString &type, bool sms) {
    if (sms ? !isTel(to) : !isEmail(to))
        return SandboxReply::refusal(sms ? QStringLiteral("手机号格式不正确") : QStringLiteral("邮箱地址格式不正确"));
    static const QStringList types{QStringLiteral("login"), QStringLiteral("register"),
                                   QStringLiteral("reset_password"), QStringLiteral("restore")};
    if (!types.contains(type))
        return SandboxReply::refusal(QStringLiteral("验证码类型不正确"));
    // Registration and the other types need opposite answers here: a known address may not
    // register, and an unknown one may not sign in, reset or restore.
    const bool known = st.accounts.contains(to);
    if (type == QLatin1String("register") && known)
        return SandboxReply::refusal(QStringLiteral("该账号已注册，请直接登录"));
    if (type != QLatin1String("register") && !known)
        return SandboxReply::refusal(QStringLiteral("该账号尚未注册"));
    // 0 means no code of this type went to this address. Otherwise a request 50,000 ms after the
    // last is refused, since that is below 60,000, and one after exactly 60,000 ms goes through.
    const qint64 last = st.sent.value(key(to, type), 0);
    if (last && now() - last < kResendMs)
        return SandboxReply::refusal(QStringLiteral("验证码发送过于频繁，请稍后再试"));
    // Overwrites the earlier time, so a repeated request also restarts the five minutes in which
    // checkCode accepts the code. Refused requests return before this and leave the old time
    // alone.
    st.sent.insert(key(to, type), now());
    return SandboxReply::ok();
}

// 0 valid, -1 expired (or never sent), -2 wrong.
int checkCode(LoginState &st, const QString &account, const QString &type, const QString &code) {
    // The time is looked up by account and type together, so a code requested for "register" does
    // not count for "login". Age is tested before the text: a wrong code that is also too old
    // gives -1, not -2. At exactly 300,000 ms the code is still accepted.
    const qint64 sentAt = st.sent.value(key(account, type), 0);
    if (!sentAt || now() - sentAt > kCodeLifeMs)
        return -1;
    return code == st.code ? 0 : -2;
}

// Looks for a check of any type for this account, and therefore has to scan the map instead of
// building one key. The bar in the prefix keeps account "ab" from matching an entry of "abc".
bool recentlyVerified(const LoginState &st, const QString &account) {
    for (auto it = st.verified.constBegin(); it != st.verified.constEnd(); ++it)
        if (it.key().startsWith(account + QLatin1Char('|')) && now() - it.value() <= kVerifiedLifeMs)
            return true;
    return false;
}

// The strict counterpart of recentlyVerified: the check must have been made for this very type.
// Cancelling a firm uses it with "restore".
bool verifiedFor(const LoginState &st, const QString &account, const QString &type) {
    const qint64 at = st.verified.value(key(account, type), 0);
    return at && now() - at <= kVerifiedLifeMs;
}

// The firm's main account: the smallest code of its administrators (a mobile number before an e-mail).
QString mainCodeOf(const LoginState &st, int firm) {
    QString main;
    // The hash has no useful order, so the whole table is scanned and the smallest matching key
    // kept. The default of -1 keeps records without a firm_id from matching firm 0. The result is
    // empty when the firm has no administrator.
    for (auto it = st.accounts.constBegin(); it != st.accounts.constEnd(); ++it)
        if (it->record.value("firm_id", -1) == firm && it->record.value("admin", false)
            && (main.isEmpty() || it.key() < main))
            main = it.key();
    return main;
}

// Tests the firm and not the account, so one cancellation covers each account whose record has
// that firm_id.
bool cancelled(const LoginState &st, const Json &record) {
    return st.cancelledFirms.contains(record.value("firm_id", 0));
}

SandboxReply cancelledRefusal() { return SandboxReply::refusal(QStringLiteral("该商户已注销，账号无法再登录")); }

// The account whose bearer token a request carries, on routes that do not require one.
std::optional<QString> bearerAccount(SandboxServer &server, const SandboxRequest &r) {
    // The header must start with exactly "Bearer ", including the space; anything else gives
    // nullopt, which the reset route treats as not signed in.
    const QString auth = r.headers.value(QStringLiteral("authorization"));
    const QString bearer = QStringLiteral("Bearer ");
    return auth.startsWith(bearer) ? server.tokens().accountOf(auth.mid(bearer.size())) : std::nullopt;
}

// Drops the account's checks of all types once one has been used, so the next registration, reset
// or cancellation needs a new one. erase returns the following iterator, which lets the loop go on
// after a removal without touching the erased entry.
void forgetVerified(LoginState &st, const QString &account) {
    for (auto it = st.verified.begin(); it != st.verified.end();)
        it = it.key().startsWith(account + QLatin1Char('|')) ? st.verified.erase(it) : std::next(it);
}

} // namespace

void register_login(SandboxServer &server) {
    auto st = loadState();
    const auto sig = SandboxServer::Access::signature;
    // Reads the key and IV from the server's options at each call. It holds the server by
    // reference, as do several handlers below, so the server must outlive its routes.
    const auto decrypt = [&server](const QString &cipher) {
        return sandboxDecrypt(cipher, server.options().aesKey, server.options().aesIv);
    };

    server.route(
        QStringLiteral("GET"), QStringLiteral("sys/register/available_zone"),
        [st](const SandboxRequest &r) {
            // An unknown account, or a known one without a zone, gets the default zone, so this
            // route never refuses and does not tell whether the account exists.
            const QString code = r.queryValue(QStringLiteral("code"));
            const auto it = st->accounts.constFind(code);
            const QString zone = it != st->accounts.constEnd() && !it->zone.isEmpty() ? it->zone : st->defaultZone;
            return SandboxReply::ok(zone.toStdString());
        },
        sig);

    server.route(
        QStringLiteral("GET"), QStringLiteral("sys/login/search_code"),
        [st](const SandboxRequest &r) {
            // An unknown account is a normal answer here, with null ids, and not a refusal; the
            // client can tell it from a registered one by those nulls.
            const auto it = st->accounts.constFind(r.queryValue(QStringLiteral("code")));
            if (it == st->accounts.constEnd())
                return SandboxReply::ok(Json{{"firm_id", nullptr}, {"id", nullptr}, {"set_password", false}, {"sys", false}});
            return SandboxReply::ok(Json{{"firm_id", it->record.value("firm_id", 0)},
                                         {"id", it->record.value("user_id", 0)},
                                         {"set_password", it->password.has_value()},
                                         {"sys", it->record.value("admin", false)}});
        },
        sig);

    server.route(
        QStringLiteral("GET"), QStringLiteral("sys/login/sms_code"),
        [st](const SandboxRequest &r) {
            return sendCode(*st, r.queryValue(QStringLiteral("tel")), r.queryValue(QStringLiteral("type")), true);
        },
        sig);
    server.route(
        QStringLiteral("GET"), QStringLiteral("sys/login/email_code"),
        [st](const SandboxRequest &r) {
            return sendCode(*st, r.queryValue(QStringLiteral("email")), r.queryValue(QStringLiteral("type")), false);
        },
        sig);

    server.route(
        QStringLiteral("GET"), QStringLiteral("sys/login/verify_sms_code"),
        [st](const SandboxRequest &r) {
            const QString account = r.queryValue(QStringLiteral("user_code"));
            const QString type = r.queryValue(QStringLiteral("sms_type"));
            switch (checkCode(*st, account, type, r.queryValue(QStringLiteral("sms_code")))) {
            // Stores the moment of the check under the same account and type as the sent code.
            // This entry is what registration, reset and cancellation look up; sign-in by code
            // does not need it, since it calls checkCode itself.
            case 0: st->verified.insert(key(account, type), now()); return SandboxReply::ok();
            case -1: return SandboxReply::refusal(QStringLiteral("验证码已过期，请重新获取验证码"), -1);
            default: return SandboxReply::refusal(QStringLiteral("验证码不正确"), -2);
            }
        },
        sig);

    server.route(
        QStringLiteral("POST"), QStringLiteral("sys/login/app"),
        [st, &server, decrypt](const SandboxRequest &r) {
            const Json body = r.jsonBody();
            const auto code = decrypt(textOf(body, "code"));
            if (!code)
                return SandboxReply::refusal(QStringLiteral("登录信息无法解密"));
            auto it = st->accounts.find(*code);
            if (it == st->accounts.end())
                return SandboxReply::refusal(QStringLiteral("账号不存在，请先注册"));
            // A body with both fields is judged by its password alone; the code is looked at only
            // when "password" is absent.
            if (body.contains("password")) {
                const auto password = decrypt(textOf(body, "password"));
                if (!it->password)
                    return SandboxReply::refusal(QStringLiteral("该账号尚未设置密码，请使用验证码登录"));
                // A password that cannot be decrypted gets the same answer as a wrong one. The
                // line above has made sure that the stored password exists before it is read here.
                if (!password || *password != *it->password)
                    return SandboxReply::refusal(QStringLiteral("账号或密码错误"));
            } else if (body.contains("sms_code")) {
                const int check = checkCode(*st, *code, QStringLiteral("login"), textOf(body, "sms_code"));
                if (check == -1)
                    return SandboxReply::refusal(QStringLiteral("验证码已过期，请重新获取验证码"), -1);
                if (check == -2)
                    return SandboxReply::refusal(QStringLiteral("验证码不正确"), -2);
            } else {
                return SandboxReply::refusal(QStringLiteral("请输入密码"));
            }
            // Firm and account status are tested after the password or code, so a caller with
            // wrong credentials gets the credential refusal and not the account's state.
            if (cancelled(*st, it->record))
                return cancelledRefusal();
            if (!it->record.value("login", false))
                return SandboxReply::refusal(QStringLiteral("该账号已被停用，请联系管理员"));
            const QString device = textOf(body, "device_id");
            const bool force = body.is_object() && body.value("force", false);
            // Refuses when another device holds the session, unless the client sends force. An
            // empty sessionDevice counts as free, and the same device may sign in again at will.
            // For example, with "d1" stored, "d2" gets -5 and "d2" with force takes over.
            if (!it->sessionDevice.isEmpty() && it->sessionDevice != device && !force)
                return SandboxReply::refusal(QStringLiteral("该账号已在其他设备登录"), -5);
            // Changed only after the last refusal, so a failed attempt leaves the earlier device
            // in place.
            it->sessionDevice = device;
            return signedIn(server, it->record);
        },
        sig);

    server.route(
        QStringLiteral("POST"), QStringLiteral("sys/login/demo"),
        [&server](const SandboxRequest &r) {
            const Json body = r.jsonBody();
            // A missing or non-integer trade_id becomes -1, while a demo entry without one reads
            // as -2 below. The two defaults differ on purpose of the comparison: two missing
            // values must not count as a match.
            const int trade = body.is_object() && body.contains("trade_id") && body["trade_id"].is_number_integer()
                                  ? body["trade_id"].get<int>()
                                  : -1;
            const Json &data = sandboxAccountData();
            if (data.contains("demo"))
                for (const auto &d : data["demo"])
                    if (d.value("trade_id", -2) == trade)
                        return signedIn(server, d["record"],
                                        QString::fromStdString(d.value("token_account", std::string())));
            return SandboxReply::refusal(QStringLiteral("该行业的体验账套正在准备中，请先体验其他行业"));
        },
        sig);

    server.route(
        QStringLiteral("POST"), QStringLiteral("sys/register/firm"),
        [st, &server, decrypt](const SandboxRequest &r) {
            const Json body = r.jsonBody();
            const auto code = decrypt(textOf(body, "code"));
            const auto password = decrypt(textOf(body, "password"));
            if (!code || !password)
                return SandboxReply::refusal(QStringLiteral("注册信息无法解密"));
            if (st->accounts.contains(*code))
                return SandboxReply::refusal(QStringLiteral("该账号已注册，请直接登录"));
            // An account never checked reads as 0, and 0 plus ten minutes lies far in the past, so
            // it is refused by the same comparison. A check made at 1,000,000 ms is good up to and
            // including 1,600,000.
            if (st->verified.value(key(*code, QStringLiteral("register")), 0) + kVerifiedLifeMs < now())
                return SandboxReply::refusal(QStringLiteral("请先验证手机验证码"));
            // Without set_pass the password is neither tested for strength nor stored, and the new
            // account signs in by code until a reset gives it one.
            const bool setPass = body.is_object() && body.value("set_pass", false);
            if (setPass && !goodPassword(*password))
                return SandboxReply::refusal(QStringLiteral("密码必须包含字母、数字，至少6个字符"));
            const QString name = textOf(body, "name");
            if (name.trimmed().isEmpty())
                return SandboxReply::refusal(QStringLiteral("商户名称不能为空"));
            // A missing trade_id is looked up as null. The trade has to be known before the firm
            // is added below, because the new record is made from it.
            const Json trade = sandboxFind(sandboxData(QStringLiteral("other/sys_trade.json")).at("data"), "id",
                                           body.value("trade_id", Json()));
            if (trade.is_null())
                return SandboxReply::refusal(QStringLiteral("行业不存在"));
            Account acc;
            if (setPass)
                acc.password = *password;
            acc.zone = r.zone.isEmpty() ? st->defaultZone : r.zone; // where it was registered
            acc.sessionDevice = textOf(body, "device_id");
            // The firm is added after the last refusal, so a rejected registration creates
            // nothing. The record that comes back is both stored in the table, for later sign-ins,
            // and returned to the client now.
            acc.record = SandboxNewFirms::of(server).add(*code, name, trade, setPass);
            st->accounts.insert(*code, acc);
            forgetVerified(*st, *code);
            return signedIn(server, acc.record);
        },
        sig);

    // A reset needs a code checked for this very account a short while ago, or
    // the bearer token of that same account (a signed-in user changing his own).
    server.route(
        QStringLiteral("POST"), QStringLiteral("sys/login/reset_password"),
        [st, decrypt, &server](const SandboxRequest &r) {
            const auto info = decrypt(textOf(r.jsonBody(), "info"));
            // With exceptions turned off, malformed JSON gives a discarded value instead of
            // throwing; text that failed to decrypt gives null.
            const Json parsed = info ? Json::parse(info->toStdString(), nullptr, false) : Json();
            const QString code = textOf(parsed, "code");
            const QString password = textOf(parsed, "password");
            if (code.isEmpty())
                return SandboxReply::refusal(QStringLiteral("参数错误"));
            auto it = st->accounts.find(code);
            if (it == st->accounts.end())
                return SandboxReply::refusal(QStringLiteral("该账号尚未注册"));
            const auto signedInAs = bearerAccount(server, r);
            const bool own = signedInAs && *signedInAs == code;
            // Together with the next test this refuses everyone who has neither the account's own
            // token nor a recent check. The two differ in the message: this one is for a user
            // signed in as somebody else, the next for a caller without a recognised token.
            if (!own && signedInAs && !recentlyVerified(*st, code))
                return SandboxReply::refusal(QStringLiteral("只能修改当前登录账号的密码"));
            if (!own && !recentlyVerified(*st, code))
                return SandboxReply::refusal(QStringLiteral("请先获取并验证验证码"));
            if (!goodPassword(password))
                return SandboxReply::refusal(QStringLiteral("密码必须包含字母、数字，至少6个字符"));
            it->password = password;
            // Keeps the flag in the stored record in step with the new password, since signedIn
            // sends that record to the client.
            it->record["set_password"] = true;
            forgetVerified(*st, code);
            return SandboxReply::ok();
        },
        sig);

    server.route(
        QStringLiteral("POST"), QStringLiteral("sys/login/device"),
        [](const SandboxRequest &r) {
            // Nothing is stored: a JSON object as the body is the whole test, and sessionDevice is
            // left to the sign-in and registration routes.
            return r.jsonBody().is_object() ? SandboxReply::ok() : SandboxReply::refusal(QStringLiteral("参数错误"));
        },
        sig);

    server.route(QStringLiteral("GET"), QStringLiteral("sys/login/main_code"), [st](const SandboxRequest &r) {
        // An account without a sign-in record falls back to firm 0, and the refusal follows if
        // that firm has no administrator.
        const auto me = sandboxLoginRecord(r.account);
        const QString main = mainCodeOf(*st, me ? me->value("firm_id", 0) : 0);
        return main.isEmpty() ? SandboxReply::refusal(QStringLiteral("没有找到主账号"))
                              : SandboxReply::ok(main.toStdString());
    });

    // Only an administrator, with a "restore" code checked for the firm's main
    // account a short while ago, and a reason. The firm's accounts are refused afterwards.
    server.route(QStringLiteral("POST"), QStringLiteral("sys/register/cancel_register"), [st](const SandboxRequest &r) {
        const auto me = st->accounts.constFind(r.account);
        if (me == st->accounts.constEnd())
            return SandboxReply::refusal(QStringLiteral("账号不存在或已停用"));
        if (!me->record.value("admin", false))
            return SandboxReply::refusal(QStringLiteral("只有管理员才能注销商户"));
        const int firm = me->record.value("firm_id", 0);
        const QString main = mainCodeOf(*st, firm);
        // The check belongs to the firm's main account, which need not be the administrator who
        // sends the request: with administrators "A" and "B", a request from "B" still needs the
        // entry "A|restore".
        if (main.isEmpty() || !verifiedFor(*st, main, QStringLiteral("restore")))
            return SandboxReply::refusal(QStringLiteral("请先获取并验证主账号的验证码"));
        const Json body = r.jsonBody();
        if (textOf(body, "reason_tips").trimmed().isEmpty())
            return SandboxReply::refusal(QStringLiteral("请输入注销原因"));
        // The accounts stay in the table, so search_code still finds them; it is the test in
        // sys/login/app that turns them away.
        st->cancelledFirms.insert(firm);
        forgetVerified(*st, main);
        return SandboxReply::ok();
    });
}
