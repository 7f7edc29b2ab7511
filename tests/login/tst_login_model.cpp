/*
 * Calls the account functions of LoginModel without a login screen and checks their results
 * against the requests the sandbox received, the messages shown and the data saved. A sign-in runs
 * in steps: setAvailableZone() picks the base address, loginApp() or loginDemo() returns a
 * LoginResult, and LoginProcess() turns it into a signed-in state or a notice. init() forgets the
 * device and clears the request log before each test and data row, but passwords and codes held by
 * the server outlive it. Tests that change or depend on those build a new sandbox. ToastRecorder
 * and UiRecorder catch what would otherwise appear on screen.
 */
#include "util/device_utils.h"
#include "login_fixture.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "support/ui_recorder.h"
#include "util/app_config.h"
#include "util/credential_store.h"
#include "util/firm.h"
#include "sandbox_world.h"

#include <QFile>
#include <QTest>

// The account calls over HTTP against the sandbox.
class TestLoginModel : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSandbox> sb;

    // The zone has to be chosen first, because loginApp() goes to whatever base address is set at
    // the time. The zone request also lands in the log, which is why tests look requests up by
    // path.
    LoginResult login(const QString &code, const QString &password) {
        QCoro::waitFor(LoginModel::setAvailableZone(code));
        return QCoro::waitFor(LoginModel::loginApp(code, password));
    }

private Q_SLOTS:
    void initTestCase() {
        QCoro::waitFor(ENV::initEnvironment());
        sb = std::make_unique<TestSandbox>();
    }
    // Qt Test calls this before each data row too, so "no request was sent" can be checked as an
    // empty list.
    void init() {
        forgetDevice();
        sb->server().clearRequests();
    }

    // Rows sit on both sides of a limit: 10, 11 and 12 digits for a number, 5 and 6 characters for
    // a password. The 25-character row shows that a long password is accepted, and the last row
    // that letters outside ASCII do not count as letters.
    void patterns_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("tel");
        QTest::addColumn<bool>("email");
        QTest::addColumn<bool>("password");
        QTest::newRow("mobile") << "13800138000" << true << false << false;
        QTest::newRow("mobile 19x") << "19912345678" << true << false << false;
        QTest::newRow("12x is no mobile") << "12800138000" << false << false << false;
        QTest::newRow("10 digits") << "1380013800" << false << false << false;
        QTest::newRow("12 digits") << "138001380001" << false << false << false;
        QTest::newRow("e-mail") << "boss@kelvo-demo.cn" << false << true << false;
        QTest::newRow("e-mail sub") << "a.b_c@mail.kelvo.com.cn" << false << true << false;
        QTest::newRow("e-mail no dot") << "boss@kelvo" << false << false << false;
        QTest::newRow("letters only") << "abcdef" << false << false << false;
        QTest::newRow("digits only") << "123456" << false << false << false;
        QTest::newRow("5 mixed") << "abc12" << false << false << false;
        QTest::newRow("6 mixed") << "abc123" << false << false << true;
        QTest::newRow("25 mixed") << "abcdefghij1234567890abcde" << false << false << true;
        QTest::newRow("non-ASCII letters") << "密码密码12" << false << false << false;
    }
    void patterns() {
        QFETCH(QString, text);
        QFETCH(bool, tel);
        QFETCH(bool, email);
        QFETCH(bool, password);
        // All three patterns are tried on each text, so one that slips into a second class is
        // caught as well.
        QCOMPARE(LoginModel::matchedTel(text), tel);
        QCOMPARE(LoginModel::matchedEmail(text), email);
        QCOMPARE(LoginModel::matchedPassword(text), password);
    }

    void zoneLookup() {
        // A reference into the shared options, so the comparisons below see each change of zone
        // without fetching it again.
        QString &base = DioUtils::instance().getDio().options().baseUrl;
        const QString host = AppConfig::current().apiHost;
        QCoro::waitFor(LoginModel::setAvailableZone(demo::admin));
        // The address is host, zone and version in that order. The zone brings its own trailing
        // slash: "cn_east/" followed by "v1/".
        QCOMPARE(base, host + "cn_east/v1/");
        QCOMPARE(LoginModel::zone.value_or(""), QString("cn_east/"));
        // the sign-in that follows goes to that zone
        sb->server().clearRequests();
        QCoro::waitFor(LoginModel::searchCode(demo::admin));
        QCOMPARE(sb->server().requests().last().zone, QString("cn_east/"));

        // an empty code goes back to the default zone at once, without a request
        sb->server().clearRequests();
        QCoro::waitFor(LoginModel::setAvailableZone(QString()));
        QCOMPARE(base, host + "globle_zone/v1/");
        QVERIFY(sb->server().requests().isEmpty());

        // a reply without "data": no zone path at all
        sb->server().answerNext("GET", "sys/register/available_zone", SandboxReply::json({{"retCode", 0}, {"msg", ""}}));
        // With no zone in the reply the middle part drops out, leaving the host directly followed
        // by "v1/".
        QCoro::waitFor(LoginModel::setAvailableZone(demo::admin));
        QCOMPARE(base, host + "v1/");
        // The base address outlives this test, so the default zone is put back for the tests that
        // follow.
        QCoro::waitFor(LoginModel::setAvailableZone(QString()));
    }

    void searchCode_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("registered");
        QTest::addColumn<bool>("setPassword");
        QTest::newRow("with password") << demo::admin << true << true;
        QTest::newRow("e-mail with password") << demo::adminEmail << true << true;
        QTest::newRow("without password") << demo::noPassword << true << false;
        QTest::newRow("unregistered") << demo::unregistered << false << false;
    }
    void searchCode() {
        QFETCH(QString, code);
        QFETCH(bool, registered);
        QFETCH(bool, setPassword);
        const auto found = QCoro::waitFor(LoginModel::searchCode(code));
        QVERIFY(found);
        // A found id is what marks an account as registered; an unregistered one still gives a
        // result, just without an id.
        QCOMPARE(found->id.has_value(), registered);
        // Read for unregistered accounts too, so setPassword has to be filled in that case as
        // well, with false.
        QCOMPARE(*found->setPassword, setPassword);
    }

    // An empty result means the look-up failed, which callers must keep apart from an unregistered
    // account. The service's message is toasted by the call itself.
    void searchCodeFailureIsNull() {
        ToastRecorder toasts;
        sb->server().answerNext("GET", "sys/login/search_code", SandboxReply::refusal("服务繁忙，请稍后再试"));
        QVERIFY(!QCoro::waitFor(LoginModel::searchCode(demo::admin)));
        QCOMPARE(toasts.texts(), QStringList{"服务繁忙，请稍后再试"});
    }

    // The form of the account picks the channel: a number goes to the SMS path under "tel", an
    // address to the e-mail path under "email". The purpose travels as "type" on both.
    void sendCodeByChannel_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("key");
        QTest::newRow("mobile") << demo::noPassword << "login" << "sys/login/sms_code" << "tel";
        QTest::newRow("e-mail") << demo::adminEmail << "reset_password" << "sys/login/email_code" << "email";
        QTest::newRow("register") << demo::unregistered << "register" << "sys/login/sms_code" << "tel";
    }
    void sendCodeByChannel() {
        QFETCH(QString, account);
        QFETCH(QString, type);
        QFETCH(QString, path);
        QFETCH(QString, key);
        // Asked before and after the send, which ties the change to this one call.
        QVERIFY(!LoginModel::codeSent(account, type));
        QVERIFY(QCoro::waitFor(LoginModel::sendVerifyCode(account, type)));
        const auto sent = requestsTo(*sb, path);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].queryValue(key), account);
        QCOMPARE(sent[0].queryValue("type"), type);
        QVERIFY(LoginModel::codeSent(account, type));
    }

    // A code sent for one account and purpose blocks only that one.
    void codeBlockIsPerAccountAndPurpose() {
        // An earlier test has already sent a code for the same account and purpose, so this one
        // starts with a server that knows of none.
        sb = std::make_unique<TestSandbox>();
        QVERIFY(QCoro::waitFor(LoginModel::sendVerifyCode(demo::noPassword, "login")));
        QVERIFY(LoginModel::codeSent(demo::noPassword, "login"));
        // The first check below changes the account and the second the purpose; either difference
        // is enough to make it a separate code.
        QVERIFY(!LoginModel::codeSent(demo::admin, "login"));
        QVERIFY(!LoginModel::codeSent(demo::noPassword, "reset_password"));
    }

    void refusedSendBlocksNothing() {
        ToastRecorder toasts;
        // a code for registration of a registered number is refused
        QVERIFY(!QCoro::waitFor(LoginModel::sendVerifyCode(demo::admin, "register")));
        QCOMPARE(toasts.texts(), QStringList{"该账号已注册，请直接登录"});
        // The mark is set by a successful send, so the user can try again at once after a refusal.
        QVERIFY(!LoginModel::codeSent(demo::admin, "register"));
        // neither a number nor an address: nothing is sent
        QVERIFY(!QCoro::waitFor(LoginModel::sendVerifyCode("12345", "login")));
        // The one request is the refused registration. The text that is neither a number nor an
        // address added none.
        QCOMPARE(requestsTo(*sb, "sys/login/sms_code").size(), 1);
    }

    // Three outcomes: 0 for the right code, -2 for a wrong one, -1 when the server holds no code
    // for the account. The last row types the right text and still gets -1.
    void verifyCode_data() {
        QTest::addColumn<bool>("send");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("result");
        QTest::newRow("right") << true << demo::code << 0;
        QTest::newRow("wrong") << true << "9999" << -2;
        QTest::newRow("never sent") << false << demo::code << -1;
    }
    void verifyCode() {
        QFETCH(bool, send);
        QFETCH(QString, typed);
        QFETCH(int, result);
        sb = std::make_unique<TestSandbox>(); // codes sent by earlier rows are forgotten
        if (send)
            QVERIFY(QCoro::waitFor(LoginModel::sendVerifyCode(demo::noPassword, "login")));
        // Compared as an optional, so a call that brought no answer cannot pass for one of the
        // numbers.
        QCOMPARE(QCoro::waitFor(LoginModel::verifySmsCode(demo::noPassword, typed, "login")), std::optional<int>(result));
    }

    // Three and five characters lie on either side of the required four. The last row has a code
    // of the right length, so the account alone is the reason for its refusal.
    void verifyRefusesBadTextsWithoutRequest_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("notice");
        QTest::newRow("3 characters") << demo::noPassword << "123" << "验证码输入不正确";
        QTest::newRow("5 characters") << demo::noPassword << "12345" << "验证码输入不正确";
        QTest::newRow("bad account") << "abc" << "1234" << "注册账号格式不正确，请输入有效的手机号或邮箱地址";
    }
    void verifyRefusesBadTextsWithoutRequest() {
        QFETCH(QString, account);
        QFETCH(QString, typed);
        QFETCH(QString, notice);
        UiRecorder dialogs;
        // No value means the server was not asked, unlike the numbered results of a real check.
        // The reason comes as a notice, not as a toast.
        QCOMPARE(QCoro::waitFor(LoginModel::verifySmsCode(account, typed, "login")), std::nullopt);
        QCOMPARE(dialogs.notices, QStringList{notice});
        QVERIFY(requestsTo(*sb, "sys/login/verify_sms_code").isEmpty());
    }

    // The sandbox, like a sound service, sets a password only after a code
    // was checked for that very account.
    void resetNeedsCodeVerifiedForThatAccount() {
        // Needs a server on which no code has been checked yet, as the first reset has to be
        // refused for that reason.
        sb = std::make_unique<TestSandbox>();
        ToastRecorder toasts;
        QVERIFY(!QCoro::waitFor(LoginModel::resetPassword(demo::admin, "newpass1")));
        QCOMPARE(toasts.texts(), QStringList{"请先获取并验证验证码"});
        // This refusal stays on screen for five seconds.
        QCOMPARE(toasts.shown.last().durationMs, 5000);

        // a code checked for another account does not count
        QVERIFY(QCoro::waitFor(LoginModel::sendVerifyCode(demo::adminEmail, "reset_password")));
        // The check succeeds, but for the e-mail account. The reset tried next is for the other
        // account and must still be refused.
        QCOMPARE(QCoro::waitFor(LoginModel::verifySmsCode(demo::adminEmail, demo::code, "reset_password")), 0);
        QVERIFY(!QCoro::waitFor(LoginModel::resetPassword(demo::admin, "newpass1")));

        QVERIFY(QCoro::waitFor(LoginModel::sendVerifyCode(demo::admin, "reset_password")));
        QCOMPARE(QCoro::waitFor(LoginModel::verifySmsCode(demo::admin, demo::code, "reset_password")), 0);
        // the service's own rule for the new password
        QVERIFY(!QCoro::waitFor(LoginModel::resetPassword(demo::admin, "short")));
        // Succeeds without a new code, so the refusal of "short" did not use up the check. A
        // successful reset does, as the next call shows.
        QVERIFY(QCoro::waitFor(LoginModel::resetPassword(demo::admin, "newpass1")));
        // the check is used up
        QVERIFY(!QCoro::waitFor(LoginModel::resetPassword(demo::admin, "other22")));
        // the body carried the pair encrypted, never in clear
        const auto body = requestsTo(*sb, "sys/login/reset_password").last().body;
        // Searched in the raw body, so neither the account nor the password can hide in some
        // unexpected field.
        QVERIFY(!body.contains("newpass1") && !body.contains(demo::admin.toUtf8()));

        // Signing in proves the change from outside: the new password is taken and the old one is
        // refused with -1.
        QCOMPARE(login(demo::admin, "newpass1").retCode, 1);
        QCOMPARE(login(demo::admin, demo::adminPassword).retCode, -1);
        // The password was changed on this server, and later tests sign in with the original one.
        sb = std::make_unique<TestSandbox>();
    }

    void loginBody() {
        // A fixed id gives the body check below a known value to compare with.
        DeviceUtils::deviceMap()["deviceId"] = "test-device";
        const auto r = login(demo::admin, demo::adminPassword);
        QCOMPARE(r.retCode, 1);
        // The reply and the record inside it can each be missing, so both are tested before being
        // read. replyWithoutRecordIsTold() covers the second case.
        QVERIFY(r.data && r.data->data);
        QCOMPARE(*r.data->data->code, demo::admin);
        // The result carries the typed account and password along, since LoginProcess() is given
        // nothing else from which to save them.
        QCOMPARE(r.code.value(), demo::admin);
        QCOMPARE(r.password.value(), demo::adminPassword);
        const auto body = requestsTo(*sb, "sys/login/app").last().jsonBody();
        QVERIFY(body["device"] == "DESKTOP");
        QVERIFY(body["device_id"] == "test-device");
        // A sign-in by password leaves the field out altogether. codeLoginWithoutPassword() checks
        // the reverse.
        QVERIFY(!body.contains("sms_code"));
        const std::string sent = body.dump();
        QVERIFY(sent.find(demo::adminPassword.toStdString()) == std::string::npos);
        QVERIFY(sent.find(demo::admin.toStdString()) == std::string::npos);
    }

    void refusedLogin_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("msg");
        QTest::newRow("wrong password") << demo::admin << "wrong123" << "账号或密码错误";
        QTest::newRow("unregistered") << demo::unregistered << "abc123" << "账号不存在，请先注册";
        QTest::newRow("no password yet") << demo::noPassword << "abc123" << "该账号尚未设置密码，请使用验证码登录";
    }
    void refusedLogin() {
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(QString, msg);
        UiRecorder dialogs;
        auto r = login(code, password);
        // Any negative number is a refusal. The rows are told apart by their message, not by an
        // exact number.
        QVERIFY(r.retCode < 0);
        QCOMPARE(r.msg.value(), msg);
        // loginApp() just returns the refusal; showing it is the work of LoginProcess(). The
        // notice must therefore appear once, not twice.
        QVERIFY(!QCoro::waitFor(LoginModel::LoginProcess(r)));
        QCOMPARE(dialogs.notices, QStringList{msg});
        QVERIFY(savedAccounts().isEmpty());
        // A refused sign-in leaves no token, so nothing later can mistake the user for signed in.
        QVERIFY(!SpUtil::getString("accessToken"));
    }

    void forcedLogin_data() {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("declined") << false;
    }
    void forcedLogin() {
        QFETCH(bool, confirm);
        sb = std::make_unique<TestSandbox>(); // the staff account is in use elsewhere again
        UiRecorder dialogs;
        // The recorder answers the question in the user's place, and has to be set before the
        // sign-in that asks it.
        dialogs.answer = confirm;
        const auto r = login(demo::staff, demo::staffPassword);
        QCOMPARE(dialogs.questions, QStringList{"有他人正在用您的账号\n强制登录吗？"});
        const auto sent = requestsTo(*sb, "sys/login/app");
        // The first request goes out in both rows. A confirmed question adds a second one, a
        // declined question adds none.
        QCOMPARE(sent.size(), confirm ? 2 : 1);
        if (confirm) {
            auto first = sent[0].jsonBody();
            auto second = sent[1].jsonBody();
            QVERIFY(!first.contains("force"));
            QVERIFY(second["force"] == true);
            // With "force" removed both bodies must be equal, so the repeat sends the same
            // account, password and device and adds nothing but the flag.
            second.erase("force");
            QVERIFY(second == first);
            QCOMPARE(r.retCode, 1);
            // The message of the first, refused attempt must not be left in the result of the
            // successful one.
            QVERIFY(!r.msg);
        } else {
            // Declining leaves the original refusal in place, and LoginProcess() shows it like any
            // other.
            QCOMPARE(r.retCode, -5);
            QVERIFY(!QCoro::waitFor(LoginModel::LoginProcess(r)));
            QCOMPARE(dialogs.notices, QStringList{"该账号已在其他设备登录"});
        }
    }

    void codeLoginWithoutPassword() {
        sb = std::make_unique<TestSandbox>();
        QVERIFY(QCoro::waitFor(LoginModel::sendVerifyCode(demo::noPassword, "login")));
        const auto r = QCoro::waitFor(LoginModel::loginApp(demo::noPassword, QString(), demo::code));
        QCOMPARE(r.retCode, 1);
        const auto body = requestsTo(*sb, "sys/login/app").last().jsonBody();
        QVERIFY(body["sms_code"] == demo::code.toStdString());
        // The field is absent, not empty, so the server cannot take it for a sign-in with an empty
        // password.
        QVERIFY(!body.contains("password"));
    }

    void savedAccountsNewestFirstAtMostThree() {
        UiRecorder dialogs;
        const QList<QPair<QString, QString>> signIns{{demo::admin, demo::adminPassword},
                                                     {demo::adminEmail, demo::adminPassword},
                                                     {demo::staff, demo::staffPassword},
                                                     {demo::admin, demo::adminPassword}};
        // The list after each sign-in. The fourth is by an account already in third place: it
        // moves to the front, the others keep their order and no duplicate appears.
        const QList<QStringList> after{{demo::admin},
                                       {demo::adminEmail, demo::admin},
                                       {demo::staff, demo::adminEmail, demo::admin},
                                       {demo::admin, demo::staff, demo::adminEmail}};
        for (int i = 0; i < signIns.size(); ++i) {
            QVERIFY(QCoro::waitFor(LoginModel::LoginProcess(login(signIns[i].first, signIns[i].second))));
            QCOMPARE(savedAccounts(), after[i]);
        }
        // Beyond the list, a sign-in has to leave the remember flag, the device record, a token
        // and the firm's data behind.
        QVERIFY(SpUtil::getBool("rememberState"));
        QVERIFY(SpUtil::getObject("device"));
        QVERIFY(!SpUtil::getString("accessToken").value_or("").isEmpty());
        QCOMPARE(*Firm::data.code, demo::admin);
        // remembered passwords live apart from the preferences, sealed
        QCOMPARE(CredentialStore::password(demo::admin).value_or(""), demo::adminPassword);
        // The files are read from disk as bytes, so a password in clear would be found whatever
        // field it was stored under.
        QFile prefs(SpUtil::filePath());
        QVERIFY(prefs.open(QIODevice::ReadOnly));
        QVERIFY(!prefs.readAll().contains(demo::adminPassword.toUtf8()));
        QFile creds(CredentialStore::filePath());
        QVERIFY(creds.open(QIODevice::ReadOnly));
        QVERIFY(!creds.readAll().contains(demo::adminPassword.toUtf8()));
        QVERIFY(dialogs.notices.isEmpty());
    }

    void fourthAccountDropsOldestAndItsPassword() {
        UiRecorder dialogs;
        // The list runs from newest to oldest, so the last entry is the one to go. It gets a
        // stored password beforehand to show that this goes with it.
        SpUtil::putObjectList("accountList", QList<nlohmann::ordered_json>{{{"code", "13700000001"}}, {{"code", "13700000002"}}, {{"code", "13700000003"}}});
        CredentialStore::putPassword("13700000003", "old123");
        QVERIFY(QCoro::waitFor(LoginModel::LoginProcess(login(demo::admin, demo::adminPassword))));
        // The new account takes the first place and the list stays at three.
        QCOMPARE(savedAccounts(), (QStringList{demo::admin, "13700000001", "13700000002"}));
        QVERIFY(!CredentialStore::password("13700000003"));
    }

    void demoLeavesSavedAccountsAlone() {
        UiRecorder dialogs;
        SpUtil::putObjectList("accountList", QList<nlohmann::ordered_json>{nlohmann::ordered_json{{"code", demo::admin.toStdString()}}});
        // A normal sign-in sets this flag to true, so starting from false shows whether the demo
        // touches it.
        SpUtil::putBool("rememberState", false);
        auto r = QCoro::waitFor(LoginModel::loginDemo(1));
        QCOMPARE(r.retCode, 1);
        // The demo result carries no account, so LoginProcess() has none to add to the saved list.
        QVERIFY(!r.code);
        // The whole body is compared, so any further field would fail the test: trade and device
        // are all that is sent.
        QVERIFY(requestsTo(*sb, "sys/login/demo").last().jsonBody()
                == (nlohmann::ordered_json{{"trade_id", 1}, {"device", "DESKTOP"}}));
        QVERIFY(QCoro::waitFor(LoginModel::LoginProcess(r)));
        QVERIFY(Firm::data.demo);
        QCOMPARE(savedAccounts(), QStringList{demo::admin});
        QVERIFY(!SpUtil::getBool("rememberState"));
        // The demo is still a real session: its token is saved even though the account list stays
        // as it was.
        QCOMPARE(SpUtil::getString("accessToken").value_or(""), Firm::data.token->token.value());
    }

    // Each trade's demo entry opens that trade's demo firm, with its goods kept as the trade needs.
    void demoOfEachTradeEntersItsFirm_data() {
        // Each row says whether the trade's firm tracks batches and serial numbers. Garment uses
        // neither, food and household use batches, electronics uses serials.
        QTest::addColumn<int>("trade");
        QTest::addColumn<bool>("batches");
        QTest::addColumn<bool>("serials");
        QTest::newRow("garment") << 1 << false << false;
        QTest::newRow("food") << 2 << true << false;
        QTest::newRow("electronics") << 3 << false << true;
        QTest::newRow("household") << 4 << true << false;
    }
    void demoOfEachTradeEntersItsFirm() {
        QFETCH(int, trade);
        QFETCH(bool, batches);
        QFETCH(bool, serials);
        UiRecorder dialogs;
        const auto r = QCoro::waitFor(LoginModel::loginDemo(trade));
        QCOMPARE(r.retCode, 1);
        QVERIFY(QCoro::waitFor(LoginModel::LoginProcess(r)));
        QVERIFY(Firm::data.demo);
        QCOMPARE(*Firm::data.tradeId, trade);
        // Picks the sandbox's own data for the expected firm, so its name is compared with the
        // source and not with a copied text. Trade 1 falls through to the last case.
        const SandboxWorld &world = SandboxWorld::of(sb->server(), trade == 2   ? SandboxWorld::Firm::food
                                                                   : trade == 3 ? SandboxWorld::Firm::electronics
                                                                   : trade == 4 ? SandboxWorld::Firm::household
                                                                                : SandboxWorld::Firm::garment);
        QCOMPARE(Firm::data.firmName, world.firmName);
        QVERIFY(world.goods().all().size() >= 20);
        // a sister firm holds none of the garment shop's hand-written goods
        const bool hasTee = std::any_of(world.goods().all().begin(), world.goods().all().end(),
                                        [](const auto &g) { return g.value("code", std::string()) == "T2401"; });
        // The product is found for trade 1 and must be missing for 2, 3 and 4, which shows that
        // the firms do not share one stock of goods.
        QCOMPARE(hasTee, trade == 1);
        QVERIFY(Firm::config);
        // These switches come from the loaded firm settings, so LoginProcess() must have filled
        // Firm::config by the time it returns.
        QCOMPARE(*Firm::config->openBatch, batches);
        QCOMPARE(*Firm::config->openSn, serials);
    }

    void demoOfUnknownTradeIsRefused() {
        // loginDemo() returns the refusal without showing it, and LoginProcess() tells it, just as
        // with a refused account sign-in.
        UiRecorder dialogs;
        const auto r = QCoro::waitFor(LoginModel::loginDemo(99));
        QVERIFY(!QCoro::waitFor(LoginModel::LoginProcess(r)));
        QCOMPARE(dialogs.notices, QStringList{"该行业的体验账套正在准备中，请先体验其他行业"});
    }

    // A sign-in the service takes with retCode 0 keeps the user on the login
    // screen, and says so.
    void acceptedWithoutEntryIsTold() {
        UiRecorder dialogs;
        auto r = login(demo::admin, demo::adminPassword);
        QVERIFY(r.data && r.data->data);
        // Takes a real, complete reply and changes the code alone, so the code is the single
        // reason why entry is denied.
        r.retCode = 0;
        QVERIFY(!QCoro::waitFor(LoginModel::LoginProcess(r)));
        // The token is saved even though the call returns false, so a stored token alone does not
        // mean that the user has entered.
        QVERIFY(!SpUtil::getString("accessToken").value_or("").isEmpty());
        QCOMPARE(dialogs.notices.size(), 1);
        QVERIFY(!dialogs.notices[0].isEmpty());
    }

    void replyWithoutRecordIsTold() {
        UiRecorder dialogs;
        LoginResult r;
        r.code = demo::admin;
        r.retCode = 1;
        r.data = FirmEntity{};
        // The code says success but the record is missing. LoginProcess() has to test for the
        // record before using it, and must save no account in this case.
        QVERIFY(!QCoro::waitFor(LoginModel::LoginProcess(r)));
        QCOMPARE(dialogs.notices.size(), 1);
        QVERIFY(savedAccounts().isEmpty());
    }

    void deviceReportAndVersion() {
        QCoro::waitFor(LoginModel::postDeviceInfo());
        const auto body = requestsTo(*sb, "sys/login/device").last().jsonBody();
        QVERIFY(body.contains("device") && body.contains("os"));
        QVERIFY(body["ver"] == "3.0.0");
        const auto v = QCoro::waitFor(LoginModel::versionInfo());
        QVERIFY(v);
        QCOMPARE(v->ver, QString("3.0.0"));
        const auto q = requestsTo(*sb, "sys/login/version").last();
        QCOMPARE(q.queryValue("name"), QString("Kelvo进销存"));
        // The name sent for the system here is "other", next to the program's name and its own
        // version.
        QCOMPARE(q.queryValue("os"), QString("other"));
        QCOMPARE(q.queryValue("ver"), QString("3.0.0"));
        // a failed check says nothing
        ToastRecorder toasts;
        sb->server().answerNext("GET", "sys/login/version", SandboxReply::refusal("服务繁忙"));
        // Unlike a failed account look-up, which toasts the server's message, this failure comes
        // back as an empty result and nothing more.
        QVERIFY(!QCoro::waitFor(LoginModel::versionInfo()));
        QVERIFY(toasts.shown.isEmpty());
    }

    void mainCode() {
        UiRecorder dialogs;
        // The sign-in comes first because getMainCode() takes no account: it answers for the one
        // signed in. Entered by e-mail address, it gives the main account instead of the address.
        QVERIFY(QCoro::waitFor(LoginModel::LoginProcess(login(demo::adminEmail, demo::adminPassword))));
        QCOMPARE(QCoro::waitFor(LoginModel::getMainCode()).value_or(""), demo::admin);
    }
};

KELVO_TEST_CLASS(TestLoginModel);
#include "tst_login_model.moc"
