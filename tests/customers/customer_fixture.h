#pragma once

#include "bill/bill_fixture.h"
#include "model/price_level_model.h"
#include "network/net_fixture.h"
#include "support/toast_recorder.h"
#include "support/ui_recorder.h"
#include "sandbox_world.h"

#include <QList>
#include <QPair>
#include <QTest>
#include <nlohmann/json.hpp>

namespace custtest {

using Json = nlohmann::ordered_json;
using Query = QList<QPair<QString, QString>>;

// The dialogs of UiService with the confirm questions recorded and answered
// from a queue (no answer left: yes).
class Ui : public UiRecorder {
public:
    QCoro::Task<bool> confirm(QString message) override {
        questions.append(message);
        co_return answers.isEmpty() ? true : answers.takeFirst();
    }
    QStringList questions;
    QList<bool> answers;
};

// A signed-in firm with its price levels loaded (retail the default).
inline void startFirm(TestSandbox &sb) {
    nettest::signIn(sb);
    billtest::setFirmDecimals();
    billtest::setUser();
    QCoro::waitFor(PriceLevelModel::loadPriceLevel());
}

// The requests of one method and path, in order.
inline QList<SandboxRequest> sent(TestSandbox &sb, const QString &method, const QString &path) {
    QList<SandboxRequest> out;
    for (const auto &r : sb.server().requests())
        if (r.method == method && r.path == path)
            out.append(r);
    return out;
}

// A request's query without the signature the client adds.
inline Query queryOf(const SandboxRequest &r) {
    Query q = r.query;
    q.removeIf([](const auto &p) { return p.first == "timestamp" || p.first == "sign"; });
    return q;
}

inline QString js(const Json &j) { return QString::fromStdString(j.dump()); }

inline Json bodyOf(const SandboxRequest &r) { return Json::parse(r.body.toStdString()); }

// The customer of this id as the service holds it now.
inline Json storedCustomer(TestSandbox &sb, int id) {
    const Json *p = SandboxPartners::of(sb.server()).partner(id);
    return p ? *p : Json();
}

} // namespace custtest
