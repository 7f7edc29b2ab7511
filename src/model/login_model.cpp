/*
 * Takes an account from typed text to a stored session. loginApp, loginDemo and registerApp each
 * build a body and leave the reply to postLogin, which fills the LoginResult that LoginProcess
 * turns into Firm::data, saved tokens and remembered accounts. setAvailableZone changes the HTTP
 * client's base URL, so it belongs before the calls meant for that zone. sendVerifyCode writes the
 * table of resend blocks that codeSent reads.
 */
#include "model/login_model.h"

#include "network/dio_utils.h"
#include "util/app_config.h"
#include "util/credential_store.h"
#include "util/device_utils.h"
#include "util/env.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/sp_util.h"
#include "util/toast.h"
#include "util/ui_service.h"
#include "util/upgrade_util.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>

namespace {

using Json = nlohmann::ordered_json;

// "account|type" -> when the resend block ends (ms since the epoch).
QHash<QString, qint64> &codeBlocks() {
    static QHash<QString, qint64> blocks;
    return blocks;
}

QString blockKey(const QString &account, const QString &type) { return account + QLatin1Char('|') + type; }

QString deviceWord() { return ENV::isDesktopApp ? QStringLiteral("DESKTOP") : QStringLiteral("APP"); }

// A missing key and a value that is not a string both give an empty text.
std::string deviceText(const char *key) {
    const Json &m = DeviceUtils::deviceMap();
    auto it = m.find(key);
    return it != m.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Posts a sign-in body and records the outcome in the result.
QCoro::Task<> postLogin(QString url, Json body, LoginResult &result) {
    // The toast is off because the failure text travels in the result for LoginProcess to show.
    // The result is a reference held across the wait, so it must outlive this task.
    FetchArgs args{.method = Method::POST, .url = url, .postParam = std::move(body), .toastFailure = false};
    auto reply = co_await DioUtils::instance().fetch<FirmEntity>(std::move(args));
    if (reply.ok()) {
        result.data = std::move(reply.data);
        result.retCode = reply.code;
        // Each outcome clears the other's field, so a forced second sign-in keeps no text from the
        // refused first one.
        result.msg.reset();
    } else if (reply.failure) {
        result.data.reset();
        result.retCode = reply.failure->code.value_or(-9999);
        result.msg = reply.failure->msg.value_or(QString());
    }
    Toast::cancelToast();
}

} // namespace

// Eleven digits starting with 13 to 19; a text starting with 12 or one with spaces or a country
// prefix fails.
bool LoginModel::matchedTel(const QString &text) {
    static const QRegularExpression re(QStringLiteral(
        "^((13[0-9])|(14[0-9])|(15[0-9])|(16[0-9])|(17[0-9])|(18[0-9])|(19[0-9]))\\d{8}$"));
    return re.match(text).hasMatch();
}

// Needs a dot after the @ and a last label of 2 to 6 characters: b.co passes there, b.c does not.
bool LoginModel::matchedEmail(const QString &text) {
    static const QRegularExpression re(
        QStringLiteral("^[a-zA-Z0-9_.-]+@[a-zA-Z0-9-]+(\\.[a-zA-Z0-9-]+)*\\.[a-zA-Z0-9]{2,6}$"));
    return re.match(text).hasMatch();
}

bool LoginModel::matchedPassword(const QString &text) {
    // Searched anywhere in the text, so longer passwords pass too.
    static const QRegularExpression re(QStringLiteral("(?=.*[0-9])(?=.*[a-zA-Z]).{6,20}"));
    return re.match(text).hasMatch();
}

// The zone path brings its own trailing slash: "globle_zone/" gives the host followed by
// globle_zone/v1/, an empty path the host followed by v1/.
QString LoginModel::baseUrlFor(const QString &zonePath) {
    return AppConfig::current().apiHost + zonePath + QStringLiteral("v1/");
}

// The one version check, shared with the update offer.
QCoro::Task<std::optional<VersionData>> LoginModel::versionInfo() {
    auto asking = UpgradeUtil::versionInfo();
    co_return co_await asking;
}

QCoro::Task<std::optional<SearchCodeData>> LoginModel::searchCode(QString code) {
    FetchArgs args{.url = QStringLiteral("sys/login/search_code"), .getParam = QueryParams{{QStringLiteral("code"), code}}};
    const auto reply = co_await DioUtils::instance().fetch<SearchCodeEntity>(std::move(args));
    if (!reply.ok())
        co_return std::nullopt;
    if (auto found = reply.payload())
        co_return found;
    // An accepted call without a record still counts as an answer, so both flags are set to false;
    // none is kept for a failed call.
    SearchCodeData none;
    none.setPassword = false;
    none.sys = false;
    co_return none;
}

QCoro::Task<std::optional<QString>> LoginModel::getMainCode() {
    FetchArgs args{.url = QStringLiteral("sys/login/main_code")};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    // The const operator[] below needs the key to exist, so contains has to be asked first. A
    // missing "data" gives none, one that cannot be read as text gives an empty string.
    if (!reply.data || !reply.data->is_object() || !reply.data->contains("data"))
        co_return std::nullopt;
    co_return JsonConvert::asT<QString>((*reply.data)["data"]).value_or(QString());
}

// An empty code sets the base URL at once, without a request, and leaves zone as it was. Otherwise
// both are set together in the success handler.
QCoro::Task<> LoginModel::setAvailableZone(QString code) {
    if (code.isEmpty()) {
        DioUtils::instance().getDio().options().baseUrl = baseUrlFor(QStringLiteral("globle_zone/"));
        co_return;
    }
    RequestArgs<> args{
        .method = Method::GET,
        .url = QStringLiteral("sys/register/available_zone"),
        .getParam = QueryParams{{QStringLiteral("code"), code}},
        .onSuccess =
            [](std::optional<Json> reply, int) {
                QString z;
                if (reply && reply->is_object() && reply->contains("data"))
                    z = JsonConvert::asT<QString>((*reply)["data"]).value_or(QString());
                zone = z;
                DioUtils::instance().getDio().options().baseUrl = baseUrlFor(z);
            },
    };
    co_await DioUtils::instance().requestNetwork(std::move(args));
}

QCoro::Task<> LoginModel::postDeviceInfo() {
    // The device map has to be ready before the body below reads it through deviceText.
    co_await DeviceUtils::init();
    RequestArgs<> args{
        .method = Method::POST,
        .url = QStringLiteral("sys/login/device"),
        .postParam = Json{{"device", deviceText("manufacturer")},
                          {"os", deviceText("osVer")},
                          {"ver", ENV::packageInfo.version.toStdString()}},
        .onSuccess = [](std::optional<Json>, int) {},
    };
    co_await DioUtils::instance().requestNetwork(std::move(args));
}

// A non-empty password wins over the SMS code, and only one of them is sent. The result keeps the
// password as typed for LoginProcess to store.
QCoro::Task<LoginResult> LoginModel::loginApp(QString code, QString password, std::optional<QString> smsCode) {
    LoginResult result;
    result.code = code;
    result.password = password;
    Toast::show(QStringLiteral("正在登录，请稍后..."), {.duration = 5000});
    Json body;
    body["device"] = deviceWord().toStdString();
    body["code"] = encryptStr(code).toStdString();
    body["device_id"] = deviceText("deviceId");
    if (!password.isEmpty())
        body["password"] = encryptStr(password).toStdString();
    else if (smsCode)
        body["sms_code"] = smsCode->toStdString();
    // The body is passed as a copy, because the forced attempt below sends it again.
    co_await postLogin(QStringLiteral("sys/login/app"), body, result);
    // Only -5 brings up the question. If the user declines, the result still holds -5, and
    // LoginProcess stops at its first check.
    if (result.retCode == -5 && co_await UiService::confirm(QStringLiteral("有他人正在用您的账号\n强制登录吗？"))) {
        body["force"] = true;
        co_await postLogin(QStringLiteral("sys/login/app"), body, result);
    }
    co_return result;
}

// Leaves code unset, which makes LoginProcess skip the remembered accounts and the stored
// password.
QCoro::Task<LoginResult> LoginModel::loginDemo(qint64 tradeId) {
    LoginResult result;
    Toast::show(QStringLiteral("正在登录，请稍后..."));
    Json body{{"trade_id", tradeId}, {"device", deviceWord().toStdString()}};
    co_await postLogin(QStringLiteral("sys/login/demo"), std::move(body), result);
    co_return result;
}

QCoro::Task<LoginResult> LoginModel::registerApp(QString code, QString password, QString name, qint64 tradeId,
                                                 bool setPass) {
    LoginResult result;
    result.code = code;
    result.name = name;
    result.password = password;
    Toast::show(QStringLiteral("正在创建帐套，请稍后..."), {.duration = 10000});
    Json body;
    body["code"] = encryptStr(code).toStdString();
    body["password"] = encryptStr(password).toStdString();
    body["name"] = name.toStdString();
    body["trade_id"] = tradeId;
    body["device"] = deviceWord().toStdString();
    body["device_id"] = deviceText("deviceId");
    body["os_ver"] = deviceText("osVer");
    body["manufacturer"] = deviceText("manufacturer");
    body["version"] = ENV::packageInfo.version.toStdString();
    body["set_pass"] = setPass;
    co_await postLogin(QStringLiteral("sys/register/firm"), std::move(body), result);
    co_return result;
}

// Both values go into one JSON text that is encrypted as a whole, whereas the sign-in bodies
// encrypt field by field. The failure text is shown here.
QCoro::Task<bool> LoginModel::resetPassword(QString code, QString password) {
    const Json info{{"code", code.toStdString()}, {"password", password.toStdString()}};
    FetchArgs args{.method = Method::POST,
                   .url = QStringLiteral("sys/login/reset_password"),
                   .postParam = Json{{"info", encryptStr(QString::fromStdString(info.dump())).toStdString()}},
                   .toastFailure = false};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    if (reply.failure)
        Toast::show(reply.failure->msg.value_or(QString()), {.duration = 5000});
    co_return reply.ok();
}

// The kind of account decides the path, the query parameter's name and the length of the block. A
// send that ends at 1,000,000 ms blocks a mobile number until 1,060,000 and an e-mail address
// until 1,120,000.
QCoro::Task<bool> LoginModel::sendVerifyCode(QString code, QString type) {
    const bool tel = matchedTel(code);
    if (!tel && !matchedEmail(code))
        co_return false;
    FetchArgs args{.url = tel ? QStringLiteral("sys/login/sms_code") : QStringLiteral("sys/login/email_code"),
                   .getParam = QueryParams{{tel ? QStringLiteral("tel") : QStringLiteral("email"), code},
                                           {QStringLiteral("type"), type}}};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    const bool sent = reply.ok();
    // The block runs from the end of a successful send; a failed one blocks nothing.
    if (sent)
        codeBlocks().insert(blockKey(code, type),
                            QDateTime::currentMSecsSinceEpoch() + (tel ? 60 : 120) * 1000);
    co_return sent;
}

// The comparison is strict, so the block is over at its very end time. An expired entry stays in
// the table until a new send replaces it.
bool LoginModel::codeSent(const QString &account, const QString &type) {
    auto it = codeBlocks().constFind(blockKey(account, type));
    return it != codeBlocks().constEnd() && QDateTime::currentMSecsSinceEpoch() < it.value();
}

void LoginModel::clearCodeSentForTest() { codeBlocks().clear(); }

QCoro::Task<std::optional<int>> LoginModel::verifySmsCode(QString code, QString smsCode, QString type) {
    if (!matchedTel(code) && !matchedEmail(code)) {
        co_await UiService::showTips(QString(), QStringLiteral("注册账号格式不正确，请输入有效的手机号或邮箱地址"));
        co_return std::nullopt;
    }
    if (smsCode.size() != 4) {
        co_await UiService::showTips(QString(), QStringLiteral("验证码输入不正确"));
        co_return std::nullopt;
    }
    FetchArgs args{.url = QStringLiteral("sys/login/verify_sms_code"),
                   .getParam = QueryParams{{QStringLiteral("user_code"), code},
                                           {QStringLiteral("sms_code"), smsCode},
                                           {QStringLiteral("sms_type"), type}},
                   .toastFailure = false};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    if (reply.ok())
        co_return reply.code;
    if (reply.failure)
        co_return reply.failure->code.value_or(-9999);
    co_return std::nullopt;
}

QCoro::Task<bool> LoginModel::cancelRegister(QString reason) {
    FetchArgs args{.method = Method::POST,
                   .url = QStringLiteral("sys/register/cancel_register"),
                   .postParam = Json{{"reason", 0}, {"reason_tips", reason.toStdString()}}};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    co_return reply.ok();
}

// The order matters: a negative or missing code and an empty reply are refused before anything is
// stored; then come the firm record, the remembered account, the tokens and the configuration.
// Only code 1 ends in true; a 0 passes the first check and is turned away after the load.
QCoro::Task<bool> LoginModel::LoginProcess(LoginResult result) {
    const int code = result.retCode.value_or(-9999);
    if (code < 0) {
        co_await UiService::showTips(QString(), result.msg.value_or(QString()));
        co_return false;
    }
    if (!result.data || !result.data->data) {
        // Nothing to sign in with: say so instead of going on with an empty record.
        Toast::cancelToast();
        co_await UiService::showTips(QString(), QStringLiteral("登录失败：服务器没有返回账号信息，请稍后重试"));
        co_return false;
    }
    Toast::show(QStringLiteral("正在进入系统..."), {.duration = 20000});
    Firm::data = *result.data->data;

    // Here code is just a flag: the account remembered is the one in the server's record, not the
    // typed text.
    if (result.code) {
        const QString me = *Firm::data.code;
        QList<Json> accounts = SpUtil::getObjectList(QStringLiteral("accountList")).value_or(QList<Json>());
        // The type is tested first because value() throws on anything but an object. Removing the
        // old entry before prepending keeps the account from appearing twice, newest first.
        accounts.removeIf([&me](const Json &m) {
            return m.is_object() && JsonConvert::asT<QString>(m.value("code", Json())).value_or(QString()) == me;
        });
        accounts.prepend(Json{{"code", me.toStdString()}});
        // With A, B, C stored, D gives D, A, B, C, and C goes along with its password. B again
        // gives B, A, C and drops nothing.
        while (accounts.size() > 3) {
            const Json dropped = accounts.takeLast();
            if (auto c = JsonConvert::asT<QString>(dropped.value("code", Json())))
                CredentialStore::remove(*c);
        }
        SpUtil::putObjectList(QStringLiteral("accountList"), accounts);
        CredentialStore::putPassword(me, result.password.value_or(QString()));
        SpUtil::putBool(QStringLiteral("rememberState"), true);
        SpUtil::putObject(QStringLiteral("device"), DeviceUtils::deviceMap());
    }
    // Without tokens in the record, empty texts are stored, so those of an earlier sign-in do not
    // stay behind.
    const auto token = Firm::data.token.value_or(FirmDataToken{});
    SpUtil::putString(QStringLiteral("accessToken"), token.token.value_or(QString()));
    SpUtil::putString(QStringLiteral("refreshToken"), token.refreshToken.value_or(QString()));

    const bool loaded = co_await Firm::initConfigData();
    if (!loaded) {
        Toast::cancelToast();
        co_await UiService::showTips(QString(), QStringLiteral("账套信息加载失败，请检查网络后重新登录"));
        co_return false;
    }
    if (code != 1) {
        // The service took the sign-in but did not let us in: never stay silent.
        Toast::cancelToast();
        const QString msg = result.data->msg.value_or(QString());
        const QString told = msg.isEmpty() ? QStringLiteral("登录未完成，请稍后重新登录") : msg;
        co_await UiService::showTips(QString(), told);
        co_return false;
    }
    co_return true;
}
