#pragma once

#include "bill_form/bill_form_fixture.h"
#include "forms/form_routes_list.h"
#include "network/dio_utils.h"
#include "support/drive.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_scroll_controller.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid.h"

#include <QRegularExpression>

namespace replyfaults {

using Json = nlohmann::ordered_json;
using billform::waitUntil;

// What a bad reply does to the rows it spoils.
enum class Spoil { empty, missing, wrongKind, outOfRange, notADate };

inline QString spoilName(Spoil s) {
    switch (s) {
    case Spoil::empty: return QStringLiteral("empty");
    case Spoil::missing: return QStringLiteral("missing");
    case Spoil::wrongKind: return QStringLiteral("wrong kind");
    case Spoil::outOfRange: return QStringLiteral("out of range");
    case Spoil::notADate: return QStringLiteral("not a date");
    }
    return {};
}
inline const QList<Spoil> &allSpoils() {
    static const QList<Spoil> all{Spoil::empty, Spoil::missing, Spoil::wrongKind, Spoil::outOfRange, Spoil::notADate};
    return all;
}

inline bool looksLikeDate(const std::string &s) {
    static const QRegularExpression re(QStringLiteral("^[0-9]{4}-[0-9]{2}"));
    return re.match(QString::fromStdString(s)).hasMatch();
}

// One member's value spoiled; false when the member is to go.
inline bool spoilValue(Json &v, Spoil s) {
    switch (s) {
    case Spoil::empty:
        v = "";
        return true;
    case Spoil::missing: return false;
    case Spoil::wrongKind:
        if (v.is_number() || v.is_boolean())
            v = "abc";
        else if (v.is_string())
            v = Json{{"x", 1}};
        else if (v.is_null())
            v = Json::array({1});
        return true;
    case Spoil::outOfRange:
        if (v.is_number_integer())
            v = std::int64_t(9223372036854775807LL);
        else if (v.is_number_float())
            v = -1.7976931348623157e308;
        else if (v.is_string() && looksLikeDate(v.get<std::string>()))
            v = "2024-13-45 25:61:61";
        else if (v.is_string())
            v = "-99999999999999999999";
        return true;
    case Spoil::notADate:
        if (v.is_string())
            v = "昨天";
        return true;
    }
    return true;
}

// A row (an object in a list) with every plain member spoiled; nested lists and
// objects are spoiled the same way inside.
inline void spoilObject(Json &o, Spoil s);
inline void spoilLists(Json &v, Spoil s) {
    if (v.is_array()) {
        for (size_t i = 0; i < v.size(); ++i) {
            // Every other row spoiled, the rest as the service wrote them.
            if (i % 2 == 0 && v[i].is_object())
                spoilObject(v[i], s);
            else
                spoilLists(v[i], s);
        }
    } else if (v.is_object()) {
        for (auto &[k, m] : v.items())
            spoilLists(m, s);
    }
}
inline void spoilObject(Json &o, Spoil s) {
    Json out = Json::object();
    for (auto &[k, m] : o.items()) {
        Json v = m;
        if (v.is_array() || v.is_object()) {
            spoilLists(v, s);
            out[k] = v;
        } else if (spoilValue(v, s)) {
            out[k] = v;
        }
    }
    o = out;
}

// The reply's data spoiled: the rows of its lists, and the members of a summary object.
inline QByteArray spoiledBody(const QByteArray &body, Spoil s) {
    Json reply = Json::parse(body.toStdString(), nullptr, false);
    if (!reply.is_object() || !reply.contains("data"))
        return body;
    Json &data = reply["data"];
    if (data.is_object())
        spoilObject(data, s);
    else
        spoilLists(data, s);
    return QByteArray::fromStdString(reply.dump());
}

// Rows kept as written in the biggest list of a spoiled reply.
inline int intactRows(const QByteArray &body) {
    const Json reply = Json::parse(body.toStdString(), nullptr, false);
    int best = 0;
    std::function<void(const Json &)> walk = [&](const Json &v) {
        if (v.is_array()) {
            int objects = 0;
            for (const Json &r : v)
                objects += r.is_object();
            best = std::max(best, objects / 2);
            for (const Json &r : v)
                walk(r);
        } else if (v.is_object()) {
            for (const auto &[k, m] : v.items())
                walk(m);
        }
    };
    if (reply.is_object() && reply.contains("data"))
        walk(reply["data"]);
    return best;
}

inline bool isReportPath(const QString &path) {
    return path.startsWith(QLatin1String("report/")) || path.startsWith(QLatin1String("home/block/"));
}

// The signed-in garment shop with a module for each report screen opened.
struct ReportScreens : billform::BillFormHost {
    // The screen as the left menu opens it.
    QWidget *open(const QString &route, const Json &args) {
        const Json m{{"id", nextModule_++}, {"name", route.toStdString()}, {"form_names", route.toStdString()},
                     {"formArguments", args.is_null() ? Json::object() : args}, {"power", true}, {"named_routes", true}};
        Firm::moduleList.insert(m["id"].get<int>(), ModuleData::fromJson(m));
        auto builder = FormRouteList::pageRoutes().value(QStringLiteral("/") + route);
        if (!builder)
            return nullptr;
        QPointer<QWidget> screen = builder(args);
        if (!screen)
            return nullptr;
        QCoro::waitFor(FormRoutes::newTab(screen, route, {.arguments = args}));
        settle();
        return screen;
    }

    // No call under way and every grid loaded, twice over (a load may start another).
    static bool settle() {
        bool ok = true;
        for (int round = 0; round < 2; ++round) {
            ok = waitUntil([] {
                if (DioUtils::pendingCalls() != 0)
                    return false;
                for (QWidget *top : QApplication::topLevelWidgets())
                    for (FormGrid *g : top->findChildren<FormGrid *>())
                        if (g->controller() && g->controller()->isLoading())
                            return false;
                return true;
            }, 20000) && ok;
            QCoreApplication::processEvents();
        }
        return ok;
    }

    // Every window painted as it would be shown.
    static void paintAll() {
        try {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->isVisible())
                    (void)top->grab();
        } catch (const std::exception &e) {
            qWarning() << "painting threw:" << e.what(); // then the test fails on it
            throw;
        }
    }

    int nextModule_ = 9000;
};

// Each grid of a screen scrolled to its end and its first row double-clicked, as a user does.
inline void driveGrids(QWidget *screen) {
    for (FormGrid *g : screen->findChildren<FormGrid *>()) {
        MosraGrid *view = g->grid();
        if (!view || !view->isVisible() || g->controller()->rows().isEmpty())
            continue;
        view->flushChanges();
        MosraGridStateManager &sm = *view->stateManager();
        for (int col = 1; col < 2; ++col) {
            const auto rect = view->cellRect(col, 0);
            if (!rect || rect->isEmpty())
                continue;
            const QPoint at = rect->center().toPoint();
            try {
                QTest::mouseClick(view, Qt::LeftButton, {}, at);
                QTest::mouseDClick(view, Qt::LeftButton, {}, at);
            } catch (const std::exception &e) {
                qWarning() << "a double click threw:" << e.what();
                throw;
            }
            ReportScreens::settle();
            ReportScreens::paintAll();
        }
        if (!g)
            continue;
        view->flushChanges();
        sm.scroll()->vertical->jumpTo(sm.scroll()->maxScrollVertical());
        ReportScreens::settle();
        ReportScreens::paintAll();
    }
}

// The service's replies to the report calls made since request `from`, by path.
inline QHash<QString, SandboxRequest> reportCalls(SandboxServer &server, qsizetype from = 0) {
    QHash<QString, SandboxRequest> out;
    const QList<SandboxRequest> &all = server.requests();
    for (qsizetype i = from; i < all.size(); ++i)
        if (all[i].method == QLatin1String("GET") && isReportPath(all[i].path) && !out.contains(all[i].path))
            out.insert(all[i].path, all[i]);
    return out;
}

// The next answers of each report path armed with its spoiled reply, and taken back
// once a screen has had its fill.
struct SpoiledAnswers {
    static constexpr int kTimes = 50;
    SandboxServer &server;
    QHash<QString, SandboxRequest> calls;
    QHash<QString, QByteArray> bodies;
    qsizetype armedAt = 0;

    int arm(Spoil s) {
        int intact = 0;
        bodies.clear();
        for (auto it = calls.cbegin(); it != calls.cend(); ++it) {
            SandboxRequest again = it.value();
            const SandboxReply real = server.dispatch(again);
            SandboxReply reply;
            reply.body = spoiledBody(real.body, s);
            intact = std::max(intact, intactRows(reply.body));
            bodies.insert(it.key(), reply.body);
            server.answerNext(QStringLiteral("GET"), it.key(), reply, kTimes);
        }
        armedAt = server.requests().size();
        return intact;
    }
    // Answers left over go to requests of our own, so that the next round starts clean.
    void disarm() {
        QHash<QString, int> used;
        const QList<SandboxRequest> &all = server.requests();
        for (qsizetype i = armedAt; i < all.size(); ++i)
            used[all[i].path] += all[i].method == QLatin1String("GET");
        for (auto it = calls.cbegin(); it != calls.cend(); ++it)
            for (int n = used.value(it.key()); n < kTimes; ++n)
                (void)server.dispatch(it.value());
    }
};

inline void closeFloating() {
    for (ModalRoute *r : ModalRoute::stack())
        delete r;
}

// Rows of all the screen's grids (a statement splits one list over two).
inline int gridRows(QWidget *screen) {
    int rows = 0;
    for (FormGrid *g : screen->findChildren<FormGrid *>())
        rows += int(g->controller()->rows().size());
    return rows;
}

} // namespace replyfaults
