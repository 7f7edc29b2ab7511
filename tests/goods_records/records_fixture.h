#pragma once

#include "media/media_fixture.h"
#include "model/price_level_model.h"
#include "network/net_fixture.h"
#include "sandbox_goods.h"
#include "support/toast_recorder.h"
#include "util/firm.h"
#include "util/ui_service.h"

#include <QStringList>
#include <QTest>
#include <nlohmann/json.hpp>

namespace recordstest {

using Json = nlohmann::ordered_json;
using Query = QList<QPair<QString, QString>>;

// Answers the core layer's questions from lists given beforehand and remembers them.
class AnswerUi : public UiPresenter {
public:
    AnswerUi() : previous_(UiService::presenter()) { UiService::setPresenter(this); }
    ~AnswerUi() override { UiService::setPresenter(previous_); }
    QCoro::Task<QStringList> openFiles(OpenFilesArgs) override { co_return QStringList(); }
    QCoro::Task<std::optional<QString>> saveFile(SaveFileArgs) override { co_return std::nullopt; }
    QCoro::Task<> showTips(QString title, QString content) override {
        tips.append(title + QLatin1Char('|') + content);
        co_return;
    }
    QCoro::Task<bool> confirm(QString message) override {
        confirms.append(message);
        co_return bool(confirmAnswer);
    }
    QCoro::Task<std::optional<QString>> askText(AskTextArgs args) override {
        asked.append(args);
        std::optional<QString> answer;
        if (!answers.isEmpty())
            answer = answers.takeFirst();
        co_return answer;
    }
    void showLoading(const QString &title) override { loading.append(title); }
    void closeLoading() override { ++closed; }

    bool confirmAnswer = false;
    QList<std::optional<QString>> answers;
    QList<AskTextArgs> asked;
    QStringList tips, confirms, loading;
    int closed = 0;

private:
    UiPresenter *previous_;
};

// The garment shop signed in against a fresh sandbox, with its settings, default
// unit and class, price levels and attribute types loaded.
struct Shop {
    mediatest::SignedIn signedIn;
    ToastRecorder toasts;
    Shop() {
        Firm::defaultUnit.reset();
        Firm::defaultGoodsClass.reset();
        Firm::data.attrIdList.clear();
        Firm::data.viewCostPrice = true;
        [] { QVERIFY(QCoro::waitFor(Firm::loadFirmConfig())); }();
        QCoro::waitFor(Firm::loadGoodsDefaultInfo());
        QCoro::waitFor(PriceLevelModel::loadPriceLevel());
        QCoro::waitFor(Firm::initAttrType());
        server().clearRequests();
    }
    SandboxServer &server() { return signedIn.sandbox.server(); }
    SandboxGoods &store() { return SandboxGoods::of(server()); }
    SandboxCos &cos() { return signedIn.cos(); }

    QList<SandboxRequest> sent(const QString &method, const QString &path) {
        QList<SandboxRequest> out;
        for (const auto &r : server().requests())
            if (r.method == method && r.path == path)
                out.append(r);
        return out;
    }
    int count(const QString &method, const QString &path) { return int(sent(method, path).size()); }
    Json lastBody(const QString &method, const QString &path) {
        const auto all = sent(method, path);
        return all.isEmpty() ? Json() : all.last().jsonBody();
    }
    // The query of the last such request without the signature the client adds.
    Query lastQuery(const QString &method, const QString &path) {
        const auto all = sent(method, path);
        if (all.isEmpty())
            return {};
        Query q = all.last().query;
        q.removeIf([](const auto &p) { return p.first == "timestamp" || p.first == "sign"; });
        return q;
    }
    void refuseNext(const QString &method, const QString &path, const QString &msg) {
        server().answerNext(method, path, SandboxReply::refusal(msg));
    }
    // A goods made over HTTP: its id.
    int createGoods(Json body) {
        RequestArgs<> args{.method = Method::POST, .url = QStringLiteral("base/goods/info"), .postParam = std::move(body)};
        const auto made = nettest::call(std::move(args));
        if (made.successes != 1 || !made.data)
            return 0;
        return (*made.data)["data"]["id"].get<int>();
    }
    // A plain goods of the firm's default unit and class named `name`.
    int createPlain(const QString &name, const QString &code, double price = 10) {
        return createGoods(Json{{"name", name.toStdString()},
                                {"code", code.toStdString()},
                                {"unit_id", *Firm::defaultUnit->id},
                                {"class_id", Firm::defaultGoodsClass->id.get()},
                                {"class_par_id", 0},
                                {"price", price},
                                {"price_list", {{std::to_string(Firm::defaultUnit->defaultSpecId.get()),
                                                 {{"2", price}}}}}});
    }
    // A unit of the store by its name; null when there is none.
    // The first unit of that name; with `spec`, the first that also has a spec of that name.
    const Json *unitNamed(const QString &name, const QString &spec = {}) {
        for (const auto &u : store().units())
            if (QString::fromStdString(u.value("name", std::string())) == name
                && (spec.isEmpty() || QString::fromStdString(u.value("spec_names", std::string())).contains(spec)))
                return &u;
        return nullptr;
    }
};

} // namespace recordstest
