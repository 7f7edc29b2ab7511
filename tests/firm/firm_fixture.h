#pragma once

#include "network/net_fixture.h"
#include "support/json_fixtures.h"
#include "support/toast_recorder.h"
#include "util/env.h"
#include "util/firm.h"

#include <QStringList>
#include <QTest>

namespace firmtest {

using Json = nlohmann::ordered_json;

inline const QString kAdmin = QStringLiteral("13800138000");
inline const QString kStaff = QStringLiteral("13800138001"); // limited to warehouse 2, no cost price

// Forgets what an earlier test loaded.
inline void resetFirm() {
    Firm::data = FirmData();
    Firm::config.reset();
    Firm::mallConfig.reset();
    Firm::moduleList.clear();
    Firm::billConfigList.clear();
    Firm::priceLevelList.clear();
    Firm::defaultPriceLevel.reset();
    Firm::attrTypeList.clear();
    Firm::tradeList.clear();
    Firm::defaultCustomer.reset();
    Firm::defaultSupplier.reset();
    Firm::defaultWarehouse.reset();
    Firm::defaultOwner.reset();
    Firm::defaultUnit.reset();
    Firm::defaultGoodsClass.reset();
}

// A signed-in user of the garment firm against a fresh sandbox, as the login
// leaves it: tokens kept and the login record in Firm::data.
struct FirmSandbox {
    TestSandbox sb;
    ToastRecorder toasts;

    explicit FirmSandbox(const QString &account = kAdmin) {
        ENV::isDesktopApp = true;
        resetFirm();
        nettest::signIn(sb, account);
        Json record{{"code", account.toStdString()}, {"firm_id", 10001}, {"shop_id", 1}, {"shop_name", "总店"},
                    {"trade_id", 1}, {"trade_name", "服装鞋帽"}, {"admin", account == kAdmin}, {"login", true}};
        Firm::data = FirmData::fromJson(record);
    }

    SandboxServer &server() { return sb.server(); }
    QStringList paths() const {
        QStringList out;
        for (const auto &r : const_cast<TestSandbox &>(sb).server().requests())
            out.append(r.path);
        return out;
    }
    const SandboxRequest *lastRequest(const QString &path) {
        const auto &all = server().requests();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (it->path == path)
                return &*it;
        return nullptr;
    }
    void answer(const QString &method, const QString &path, const Json &reply) {
        server().answerNext(method, path, SandboxReply::json(reply));
    }
    // Waits until the loads started without waiting have ended.
    bool settle() { return QTest::qWaitFor([] { return DioUtils::pendingCalls() == 0; }, kelvo::test::kPatienceMs); }
};

// The sandbox's firm information reply with some members replaced.
inline Json firmInfoWith(const Json &changes) {
    Json reply = kelvo::test::loadSandboxData(QStringLiteral("other/firm_info.json"));
    for (const auto &[key, value] : changes.items())
        reply["data"][key] = value;
    return reply;
}

} // namespace firmtest
