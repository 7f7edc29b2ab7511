#pragma once

#include "phone/phone_fixture.h"
#include "clock/clock.h"

#include "model/stock_model.h"
#include "pages/report/stock/stock_query_info_page.h"
#include "sandbox/books_http.h"
#include "sandbox_stock.h"
#include "sandbox_stock_report.h"
#include "sandbox_world.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "widgets/editor/text_editor.h"
#include "widgets/routes/preparing_page.h"
#include "widgets/text/super_rich_text.h"

#include <QLineEdit>
#include <QSet>
#include <QTest>

// The phone stock pages over the sandbox: the worlds' goods that show each
// case, the requests as sent and the input dialog as the user types in it.
namespace phonestock {

using namespace phonetest;
using Json = nlohmann::ordered_json;

// The firm's decimals for the pure calculations (2 each, no end zeros).
inline void useDecimals() {
    FirmDataConfig config;
    config.decimalQty = 2;
    config.decimalPrice = 2;
    config.decimalTotal = 2;
    config.decimalEndZero = false;
    Firm::config = config;
}

// "key=value" in the order sent, without the signature.
inline QString queryOf(const SandboxRequest &r) {
    QStringList out;
    for (const auto &[k, v] : r.query)
        if (k != "sign" && k != "timestamp")
            out << k + u'=' + v;
    return out.join(u'&');
}

inline QList<Json> bodiesTo(TestSandbox &sb, const QString &path) {
    QList<Json> out;
    for (const SandboxRequest &r : requestsTo(sb, path))
        out.append(Json::parse(r.body.toStdString(), nullptr, false));
    return out;
}

// A goods' stock in base units in one warehouse (0: all) of a stock store.
inline double baseQty(const SandboxWorld &w, const SandboxStock &stock, int goodsId, int whseId) {
    double qty = 0;
    for (const SandboxStock::Sku &s : stock.skus(whseId, goodsId))
        qty += s.qty * w.goods().unitRate(goodsId, s.key.specId);
    return sandboxStockTidy(qty);
}
inline double stockOf(const SandboxWorld &w, int goodsId, int whseId) { return baseQty(w, w.stock(), goodsId, whseId); }
inline double openingOf(const SandboxWorld &w, int goodsId, int whseId) {
    return baseQty(w, w.openingStock(), goodsId, whseId);
}

inline QSet<int> warehousesOf(const SandboxWorld &w, int goodsId) {
    QSet<int> out;
    for (const SandboxStock::Sku &s : w.stock().skus(0, goodsId))
        if (s.qty != 0)
            out.insert(s.key.whseId);
    return out;
}

// The goods with colours and sizes in two warehouses or more, the most bill lines first.
inline int multiWarehouseGoods(const SandboxWorld &w) {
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
        if (warehousesOf(w, id).size() >= 2 && (best == 0 || lines.value(id) > lines.value(best)))
            best = id;
    }
    return best;
}

// A colour and size of a goods in a spec of one base unit, as a bill line names it.
inline books_http::Sku skuOf(const SandboxWorld &w, int goodsId) {
    const Json *g = w.goods().find(goodsId);
    if (!g)
        return {};
    const auto firstId = [](const Json &list) { return list.is_array() && !list.empty() ? list[0].value("id", 0) : 0; };
    int spec = g->value("default_spec_id", 0);
    if (w.goods().unitRate(goodsId, spec) != 1.0)
        for (const Json &s : g->value("specs", Json::array()))
            if (s.value("unit_rate", 1.0) == 1.0) {
                spec = s.value("id", 0);
                break;
            }
    return {goodsId, spec, firstId(g->value("size", Json::array())), firstId(g->value("color", Json::array()))};
}

// Today's purchase and sale of the goods, posted by the signed-in client: its ledger and
// its history then hold both kinds of bill whatever the day's world has.
inline bool tradeToday(const SandboxWorld &w, int goodsId) {
    const books_http::Sku sku = skuOf(w, goodsId);
    return sku.goodsId && books_http::post(QStringLiteral("bill/info"), books_http::billBody(1, sku, 6, 20, Clock::today())).ok
           && books_http::post(QStringLiteral("bill/info"), books_http::billBody(4, sku, 2, 45, Clock::today())).ok;
}

// A goods with stock in exactly one warehouse.
inline int singleWarehouseGoods(const SandboxWorld &w) {
    for (const Json &g : w.goods().all()) {
        const int id = g.value("id", 0);
        if (warehousesOf(w, id).size() == 1 && stockOf(w, id, 0) > 0)
            return id;
    }
    return 0;
}

// A goods kept in batches ("batch_state") or by serial number ("sn_state"), with stock.
inline int trackedGoods(const SandboxWorld &w, const char *flag) {
    for (const Json &g : w.goods().all())
        if (g.value(flag, false) && !w.stock().skus(0, g.value("id", 0)).isEmpty())
            return g.value("id", 0);
    return 0;
}

inline int warehouseNamed(const SandboxWorld &w, const char *name) {
    for (const Json &whse : w.warehouses)
        if (whse.value("name", std::string()) == name)
            return whse.value("id", 0);
    return 0;
}

// The stock page opened as its openers open it, once its record and first ledger page are in.
inline StockQueryInfoPage *openStock(PhoneApp &app, int goodsId, std::optional<int> whseId) {
    auto opening = Routes::inst().to(new StockQueryInfoPage(goodsId, whseId));
    StockQueryInfoPage *page = waitForPage<StockQueryInfoPage>(app);
    if (page)
        QTest::qWaitFor([page] { return page->infoLoads() > 0 && !page->isLoading && page->rowCount() > 0; }, kelvo::test::kPatienceMs);
    return page;
}

inline TextEditor *inputEditor() {
    TextEditor *editor = nullptr;
    QTest::qWaitFor([&] { return ModalRoute::top() && (editor = ModalRoute::top()->findChild<TextEditor *>()); }, kelvo::test::kPatienceMs);
    return editor;
}

// Types into the input dialog on top, then OK (or cancel).
inline bool enterInDialog(const QString &text, bool ok = true) {
    TextEditor *editor = inputEditor();
    if (!editor)
        return false;
    QLineEdit *field = editor->field();
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    drive::typeText(field, text);
    ModalRoute *route = ModalRoute::top();
    drive::press(route->findChild<QWidget *>(ok ? QStringLiteral("okButton") : QStringLiteral("cancelButton")));
    return QTest::qWaitFor([&] { return ModalRoute::top() != route; }, kelvo::test::kPatienceMs);
}

inline QString dialogText() {
    TextEditor *editor = inputEditor();
    return editor ? editor->text() : QString();
}

// Whether the dialog on top has a text that begins with `text`.
inline bool dialogTitleShows(const QString &text) {
    return QTest::qWaitFor(
        [&] {
            if (!ModalRoute::top())
                return false;
            for (auto *t : ModalRoute::top()->findChildren<SuperRichText *>())
                if (t->text().startsWith(text))
                    return true;
            return false;
        }, kelvo::test::kPatienceMs);
}

// The staff account without the cost right, taking over its other session.
inline bool signInStaff(PhoneApp &app) {
    LoginPage *p = app.login();
    if (!p || !QTest::qWaitFor([p] { return p->started() == 1; }, kelvo::test::kPatienceMs))
        return false;
    clearEditor(p->accountEditor());
    typeInto(p->accountEditor(), demo::staff);
    if (!QTest::qWaitFor([p] { return p->buttonText() == QStringLiteral("登录"); }, kelvo::test::kPatienceMs))
        return false;
    typeInto(p->passwordEditor(), demo::staffPassword);
    drive::press(p->mainButton());
    QTest::qWaitFor(
        [&] {
            if (app.home())
                return true;
            if (ModalRoute::top() && ModalRoute::top()->findChild<ConfirmDialog *>()) {
                answerConfirm(true);
                return false;
            }
            return false;
        }, kelvo::test::kPatienceMs);
    return app.home() != nullptr && !Firm::data.viewCostPrice.get();
}

} // namespace phonestock
