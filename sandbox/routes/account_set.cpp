#include "sandbox_accounts.h"
#include "clock/clock.h"
#include "sandbox_firm.h"
#include "sandbox_server.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <QDateTime>
#include <memory>

// The firm's account set on the server:
//   GET  sys/firm/get_backup  the backups' names, newest first (at most five are kept)
//   POST sys/firm/backup      {"suffix"}: a copy of the firm's bills, stock and partner ledger
//   POST sys/firm/restore     {"file_name"}: that copy back (administrators only)
//   POST sys/firm/init        {"code"}: bills, stock and finance data gone, master data kept
//                             (administrators only; the code is the firm's main account)
// Backup names begin with the time they were made, "yyyyMMdd_HHmmss".
namespace {

using Json = nlohmann::ordered_json;

struct Backup {
    QString name;
    std::shared_ptr<const SandboxWorld> copy;
};

struct AccountSet {
    QList<Backup> backups; // newest first
};

constexpr int kKeptBackups = 5;

QString stampOf(const QDateTime &at) { return at.toString(QStringLiteral("yyyyMMdd_HHmmss")); }

bool isAdmin(const SandboxWorld &world, const QString &account) {
    const Json user = sandboxFirmUser(world, account);
    return user.is_object() && user.value("admin", false);
}

SandboxReply notAdmin(const char *what) {
    return SandboxReply::refusal(QStringLiteral("只有管理员才能") + QString::fromUtf8(what));
}

// The firm's main account: the smallest code among its administrators, as sys/login/main_code gives it.
QString mainAccount(const QString &account) {
    const auto me = sandboxLoginRecord(account);
    if (!me)
        return QString();
    const int firm = me->value("firm_id", 0);
    QString main;
    for (const auto &a : sandboxAccountData().value("accounts", Json::array())) {
        const Json record = a.value("record", Json::object());
        const QString code = QString::fromStdString(a.value("code", std::string()));
        if (record.value("firm_id", -1) == firm && record.value("admin", false) && (main.isEmpty() || code < main))
            main = code;
    }
    return main;
}

} // namespace

void register_account_set(SandboxServer &server) {
    auto set = std::make_shared<AccountSet>();
    SandboxWorld &world = SandboxWorld::of(server);
    // Three weekly backups of the firm as generated, made at 02:30 (they share the
    // process's generated firm; the large firm is made for one sandbox and has none).
    const SandboxWorld::Firm firm = SandboxWorld::firmNamed(server.options().firm);
    if (firm != SandboxWorld::Firm::large) {
        const std::shared_ptr<const SandboxWorld> start(&SandboxWorld::prototype(firm), [](const SandboxWorld *) {});
        const QDate today = Clock::today();
        for (int weeks = 1; weeks <= 3; ++weeks)
            set->backups.append(
                {stampOf(QDateTime(today.addDays(-7 * weeks + 6), QTime(2, 30))) + QStringLiteral("_8000.bak"), start});
    }

    server.route(QStringLiteral("GET"), QStringLiteral("sys/firm/get_backup"), [set](const SandboxRequest &) {
        Json out = Json::array();
        for (const Backup &b : set->backups)
            out.push_back(b.name.toStdString());
        return SandboxReply::ok(out);
    });
    server.route(QStringLiteral("POST"), QStringLiteral("sys/firm/backup"), [set, &world](const SandboxRequest &r) {
        const QString suffix = sandbox_json::textOf(r.jsonBody(), "suffix");
        if (suffix.isEmpty() || suffix.size() > 4)
            return SandboxReply::refusal(QStringLiteral("备份校验码不正确"));
        QString name = stampOf(Clock::now()) + QLatin1Char('_') + suffix + QStringLiteral(".bak");
        for (int n = 2; std::any_of(set->backups.cbegin(), set->backups.cend(), [&](const Backup &b) { return b.name == name; }); ++n)
            name = stampOf(Clock::now()) + QLatin1Char('_') + suffix + QStringLiteral("_%1.bak").arg(n);
        set->backups.prepend({name, std::make_shared<SandboxWorld>(world)});
        while (set->backups.size() > kKeptBackups)
            set->backups.removeLast();
        return SandboxReply::ok();
    });
    server.route(QStringLiteral("POST"), QStringLiteral("sys/firm/restore"), [set, &world](const SandboxRequest &r) {
        if (!isAdmin(world, r.account))
            return notAdmin("还原账套");
        const QString name = sandbox_json::textOf(r.jsonBody(), "file_name");
        for (const Backup &b : set->backups)
            if (b.name == name) {
                world.takeBusinessOf(*b.copy);
                return SandboxReply::ok();
            }
        return SandboxReply::refusal(QStringLiteral("备份文件不存在：") + name);
    });
    server.route(QStringLiteral("POST"), QStringLiteral("sys/firm/init"), [&server, &world](const SandboxRequest &r) {
        if (!isAdmin(world, r.account))
            return notAdmin("初始化账套");
        const auto code = sandboxDecrypt(sandbox_json::textOf(r.jsonBody(), "code"), server.options().aesKey,
                                         server.options().aesIv);
        const QString main = mainAccount(r.account);
        if (!code || main.isEmpty() || *code != main)
            return SandboxReply::refusal(QStringLiteral("手机号码不正确"));
        world.clearBusiness();
        return SandboxReply::ok();
    });
}
