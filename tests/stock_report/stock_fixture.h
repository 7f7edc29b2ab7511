#pragma once

#include "staff/staff_fixture.h"
#include "clock/clock.h"

#include "forms/report/stock/stock_columns.h"

#include "sandbox_stock_report.h"
#include "sandbox_world.h"

#include <QDate>

namespace stocktest {

using Json = nlohmann::ordered_json;
using stafftest::FirmHost;
using stafftest::waitFor;

inline SandboxWorld &world(TestSandbox &sb) { return SandboxWorld::of(sb.server()); }

// A goods' stock in base units in one warehouse (0: all) of a stock store.
inline double baseQty(const SandboxWorld &w, const SandboxStock &stock, int goodsId, int whseId) {
    double qty = 0;
    for (const SandboxStock::Sku &s : stock.skus(whseId, goodsId))
        qty += s.qty * w.goods().unitRate(goodsId, s.key.specId);
    return sandboxStockTidy(qty);
}

// Every goods' stock in base units and its value over all warehouses, from the
// world's store and books, and how many goods hold stock.
struct WholeStock {
    double qty = 0, total = 0;
    qint64 held = 0;
};
inline WholeStock wholeStock(const SandboxWorld &w) {
    WholeStock out;
    for (const auto &g : w.goods().all()) {
        const int id = g.value("id", 0);
        if (!w.stock().holdsAny(0, id))
            continue;
        const double qty = baseQty(w, w.stock(), id, 0);
        out.qty += qty;
        out.total += sandboxStockValue(w, id, 0).total;
        out.held += qty != 0;
    }
    return out;
}

// The goods of the world with colours and sizes, stock in two warehouses or
// more and the most lines on posted bills.
inline int colourSizeGoods(const SandboxWorld &w) {
    QHash<int, int> lines;
    for (const Json &b : w.bills().documents())
        if (b.value("status", 0) >= 1)
            for (const Json &r : b.value("rows", Json::array()))
                ++lines[r.value("goods_id", 0)];
    int best = 0;
    for (const Json &g : w.goods().all()) {
        if (g.value("color", Json::array()).empty() || g.value("size", Json::array()).empty())
            continue;
        const int id = g.value("id", 0);
        QSet<int> whses;
        for (const SandboxStock::Sku &s : w.stock().skus(0, id))
            whses.insert(s.key.whseId);
        if (whses.size() >= 2 && (best == 0 || lines.value(id) > lines.value(best)))
            best = id;
    }
    return best;
}

// A goods kept in batches, or by serial number, with stock.
inline int trackedGoods(const SandboxWorld &w, const char *flag) {
    for (const Json &g : w.goods().all())
        if (g.value(flag, false) && !w.stock().skus(0, g.value("id", 0)).isEmpty())
            return g.value("id", 0);
    return 0;
}

// A query as "k=v&k=v".
inline QString joined(const custtest::Query &q) {
    QStringList parts;
    for (const auto &[k, v] : q)
        parts << k + "=" + v;
    return parts.join("&");
}

// The query of the last request to a path, without the signature.
inline custtest::Query lastQuery(TestSandbox &sb, const QString &path) {
    const auto sent = custtest::sent(sb, "GET", path);
    return sent.isEmpty() ? custtest::Query() : custtest::queryOf(sent.last());
}

// A sale of `qty` of the goods' first SKU in a warehouse, posted over HTTP.
inline bool postSale(int goodsId, int whseId, double qty, const SandboxWorld &w) {
    const Json &g = *w.goods().find(goodsId);
    const SandboxStock::Sku sku = w.stock().skus(whseId, goodsId).first();
    const Json body{{"type_id", 4}, {"status", 1}, {"date", Clock::today().toString(Qt::ISODate).toStdString()},
                    {"tp_id", 2}, {"whse_id", whseId}, {"owner_id", 2}, {"shop_id", 1}, {"final_total", qty * 100},
                    {"cash_money", 0.0}, {"total", qty * 100}, {"qty", qty},
                    {"goods", Json::array({{{"id", goodsId}, {"name", g.at("name")}, {"qty", qty}, {"total", qty * 100},
                                            {"item_list", Json::array({{{"spec_id", sku.key.specId},
                                                                        {"size_id", sku.key.sizeId},
                                                                        {"color_id", sku.key.colorId}, {"qty", qty},
                                                                        {"price", 100.0}, {"unit_rate", 1.0}}})}}})}};
    FetchArgs post{.method = Method::POST, .url = QStringLiteral("bill/info"), .postParam = body};
    const auto reply = QCoro::waitFor(DioUtils::instance().fetch<>(std::move(post)));
    return reply.ok();
}

} // namespace stocktest

#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_scroll_controller.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "support/gallery.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid.h"

namespace stocktest {

// Driving a form grid: the cells where the user clicks, the scroll to its end.
struct GridDriver {
    FormGrid *grid;
    MosraGrid *view() const { return grid->grid(); }
    MosraGridStateManager &sm() const { return *view()->stateManager(); }
    void settle() const {
        for (int i = 0; i < 4; ++i) {
            view()->flushChanges();
            QTest::qWait(2);
        }
    }
    int pos(const QString &field) const {
        for (int i = 0; i < 64; ++i)
            if (auto c = sm().columnAtPosition(i); c && c->field == field)
                return i;
        return -1;
    }
    QPoint cellCenter(const QString &field, int row) const {
        settle();
        return view()->cellRect(pos(field), row)->center().toPoint();
    }
    void doubleClick(const QString &field, int row) const {
        const QPoint at = cellCenter(field, row);
        QTest::mouseClick(view(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view(), Qt::LeftButton, {}, at);
        QTest::qWait(20);
        settle();
    }
    void scrollToEnd() const {
        view()->flushChanges();
        sm().scroll()->vertical->jumpTo(sm().scroll()->maxScrollVertical());
        settle();
    }
    // What a cell shows (its column's formatter included).
    QString shown(const QString &field, int row) const {
        const MosraColumnPtr c = sm().columnAtPosition(pos(field));
        const auto rows = grid->controller()->rows();
        if (!c || row >= rows.size())
            return QStringLiteral("<none>");
        return c->formattedValueForDisplay(rows[row]->cell(field));
    }
    bool columnShown(const QString &field) const { return pos(field) >= 0; }
};

// The tab page of this type, once the tab host holds it.
template <class Form>
Form *tabOf(FirmHost &h, int ms = kelvo::test::kPatienceMs) {
    Form *form = nullptr;
    waitFor([&] { return (form = h.main.win->findChild<Form *>()); }, ms);
    return form;
}

inline void shot(QWidget *w, const QString &name) {
    w->window()->resize(1440, 900);
    custscreen::shot(w, name, gallery::dir(QStringLiteral("stock")));
}

} // namespace stocktest
