#pragma once

#include "entity/other/firm_entity.h"
#include "entity/other/search_code_entity.h"
#include "entity/other/version_entity.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// What a sign-in, registration or demo sign-in hands to LoginModel::LoginProcess.
// `code` is present for every way in but the demo.
struct LoginResult {
    std::optional<QString> code;     // the account code as typed
    std::optional<QString> password; // as typed; empty or absent for a code sign-in
    std::optional<QString> name;     // the firm name of a registration
    std::optional<FirmEntity> data;  // the reply when the server accepted
    std::optional<int> retCode;      // the server's code, or the failure code
    std::optional<QString> msg;      // the failure text (set only on failure)
};

// The account calls of the service. All static; the only state is the zone
// and when codes were sent.
class LoginModel {
public:
    LoginModel() = delete;

    static bool matchedTel(const QString &text);
    static bool matchedEmail(const QString &text);
    // At least 6 characters with an ASCII letter and a digit; no upper limit.
    static bool matchedPassword(const QString &text);

    static QCoro::Task<std::optional<VersionData>> versionInfo();
    // None when the call failed; a record without id for a code nobody has.
    static QCoro::Task<std::optional<SearchCodeData>> searchCode(QString code);
    static QCoro::Task<std::optional<QString>> getMainCode();
    // Points the HTTP client at the account's zone ("globle_zone/" for an empty code).
    static QCoro::Task<> setAvailableZone(QString code);
    static QCoro::Task<> postDeviceInfo();

    // Asks "有他人正在用您的账号\n强制登录吗？" when the account is in use elsewhere.
    static QCoro::Task<LoginResult> loginApp(QString code, QString password, std::optional<QString> smsCode = {});
    static QCoro::Task<LoginResult> loginDemo(qint64 tradeId);
    static QCoro::Task<LoginResult> registerApp(QString code, QString password, QString name, qint64 tradeId,
                                                bool setPass);
    static QCoro::Task<bool> resetPassword(QString code, QString password);
    // Type "login", "register", "reset_password" or "restore"; false when nothing was sent.
    static QCoro::Task<bool> sendVerifyCode(QString code, QString type);
    // 0 valid, -1 expired, -2 wrong, another code for other failures; none when
    // the texts were refused before sending.
    static QCoro::Task<std::optional<int>> verifySmsCode(QString code, QString smsCode, QString type);
    // True when the service cancelled the firm; a refusal has shown its message.
    static QCoro::Task<bool> cancelRegister(QString reason);

    // Turns a sign-in reply into the signed-in state; true when the caller
    // shall open the main screen. Every false after a reply has been told.
    static QCoro::Task<bool> LoginProcess(LoginResult result);

    // Whether a code of this type went to this account within the resend
    // block (60 s for a mobile number, 120 s for an e-mail address). Keyed by
    // account and type, so one account's code never unblocks another's form.
    static bool codeSent(const QString &account, const QString &type);
    static void clearCodeSentForTest();

    static inline std::optional<QString> zone;

    // The base URL for a zone path.
    static QString baseUrlFor(const QString &zonePath);
};
