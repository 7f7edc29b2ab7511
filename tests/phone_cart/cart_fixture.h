#pragma once

#include "phone_stock/phone_stock_fixture.h"

#include "model/bill/bill_model.h"
#include "model/bill/cart_goods.h"
#include "model/bill/rebuy_cart_model.h"
#include "model/tp_model.h"
#include "pages/bill/cart/bill_rebuy_page.h"
#include "pages/bill/cart/cart_batch_in.h"
#include "pages/bill/cart/cart_batch_out.h"
#include "pages/bill/cart/cart_chip.h"
#include "pages/bill/cart/cart_dress.h"
#include "pages/bill/cart/cart_normal.h"
#include "pages/bill/cart/cart_sheet_page.h"
#include "pages/bill/cart/cart_sn_input_page.h"
#include "sandbox_goods.h"
#include "support/ui_recorder.h"
#include "util/cart_theme.h"
#include "widgets/editor/number_editor.h"

// The phone cart sheet over the garment shop: bills of the sandbox, the
// re-buy page, and lines opened in the sheet as the page opens them.
namespace carttest {

using namespace phonetest;
using namespace phonestock;
using Json = nlohmann::ordered_json;

// The garment shop's hand-made goods.
constexpr int kTee = 2051;     // two specs (件, 箱 of 20), three colours, three sizes
constexpr int kJeans = 2052;   // one spec, two colours, four sizes
constexpr int kSocks = 2160;   // one spec, nothing else
constexpr int kSteamer = 2190; // serial numbers, five in 总仓
constexpr int kCustomer = 2;   // 杭州四季青服饰批发部

inline const Json &goodsJson(TestSandbox &sb, int id) {
    for (const Json &g : SandboxGoods::of(sb.server()).all())
        if (g.value("id", 0) == id)
            return g;
    qFatal("no goods %d", id);
}

// A new bill of a type for the customer (sales) or the default supplier.
inline std::unique_ptr<BM> newBill(int typeId, std::optional<int> tpId = std::nullopt) {
    // The bill types' names come after the sign-in: the line kinds are named from them.
    QTest::qWaitFor([] { return Firm::billConfigList.contains(4); }, kelvo::test::kPatienceMs);
    auto bm = std::make_unique<BM>();
    QCoro::waitFor(bm->newBillData(typeId, tpId));
    if (tpId)
        QCoro::waitFor(bm->changeTp(*QCoro::waitFor(TpModel::loadTp(*tpId))));
    return bm;
}

// A posted bill (a sale to the customer, or a purchase from the default
// supplier): 2 socks and 3 jeans of the first colour and size.
inline int postBill(TestSandbox &sb, int typeId = 4, int customer = kCustomer) {
    auto bm = typeId == 4 ? newBill(4, customer) : newBill(typeId);
    auto socks = QCoro::waitFor(bm->newCartGoods(false, kSocks));
    socks->findAddSku(SkuIds{{0, socks->defaultSpecId.value_or(0)}}, SkuNames{{0, socks->defaultSpecName}})->setQty(2);
    bm->addCartGoods(socks);
    const Json &j = goodsJson(sb, kJeans);
    auto jeans = QCoro::waitFor(bm->newCartGoods(false, kJeans));
    jeans->findAddSku(SkuIds{{0, j["specs"][0]["id"].get<int>()}, {1, j["size"][0]["id"].get<int>()}, {2, j["color"][0]["id"].get<int>()}},
                      SkuNames{{0, QString::fromStdString(j["specs"][0]["name"].get<std::string>())}})
        ->setQty(3);
    bm->addCartGoods(jeans);
    bm->refreshTotal();
    UiRecorder answers; // the save's questions, answered yes
    if (!QCoro::waitFor(bm->saveBill(1)))
        return 0;
    return bm->effectBill.id.value_or(0);
}

inline CartSheetPage *sheet() {
    ModalRoute *top = ModalRoute::top();
    return top && !top->isClosed() ? top->findChild<CartSheetPage *>() : nullptr;
}

inline CartSheetPage *waitForSheet() {
    CartSheetPage *s = nullptr;
    QTest::qWaitFor([&] { return (s = sheet()) != nullptr && s->isVisible(); }, kelvo::test::kPatienceMs);
    return s;
}

// A line of the goods opened in the sheet, as a card of the re-buy page opens it.
struct OpenLine {
    std::shared_ptr<CartGoods> line;
    CartSheetPage *page = nullptr;
};
inline OpenLine openLine(BM &bm, int goodsId) {
    OpenLine out;
    out.line = QCoro::waitFor(bm.newCartGoods(false, goodsId));
    if (!out.line)
        return out;
    (void)out.line->selectSku();
    out.page = waitForSheet();
    return out;
}

template <class Editor>
Editor *editorOf(CartSheetPage *page) {
    return page ? qobject_cast<Editor *>(page->editor()) : nullptr;
}

// Closes the sheet by its tick and waits for it to go.
inline bool closeSheet(CartSheetPage *page) {
    QPointer<ModalRoute> route = ModalRoute::of(page);
    drive::press(page->tickButton());
    return QTest::qWaitFor([&] { return !route || route->isClosed(); }, kelvo::test::kPatienceMs);
}

// Waits until a view the last redraw made is shown and placed, then presses it.
inline void tap(QWidget *w) {
    QVERIFY2(w, "nothing to press");
    QVERIFY(QTest::qWaitFor([w] { return w->isVisible() && w->width() > 0; }, kelvo::test::kPatienceMs));
    drive::press(w);
}
inline void pressMinus(QtyEditor *q) { tap(q->minusButton()); }
inline void pressPlus(QtyEditor *q) { tap(q->plusButton()); }
// Taps the quantity, types it into the dialog and presses OK.
inline bool stepperType(QtyEditor *q, const QString &text) {
    tap(q->qtyButton());
    return enterInDialog(text);
}

} // namespace carttest
