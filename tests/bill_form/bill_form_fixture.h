#pragma once

#include "bill/bill_save_fixture.h"
#include "forms/bill/common/bill_head_state_image.h"
#include "forms/bill/goods_bill_form.h"
#include "forms/form_routes_list.h"
#include "sandbox_goods.h"
#include "support/gallery.h"
#include "support/toast_recorder.h"
#include "support/ui_recorder.h"
#include "util/bill_theme.h"
#include "util/env.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/routes/form_routes.h"
#include "widgets/routes/form_tab_host.h"
#include "widgets/routes/preparing_page.h"
#include "widgets/text/super_rich_text.h"
#include "widgets/shell/toast_host.h"
#include "widgets/widget_helpers.h"

#include <QDir>
#include <QLabel>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <memory>

namespace billform {

using Json = nlohmann::ordered_json;

// Every goods bill type and the bill centre as modules the user may open.
inline void useBillModules() {
    Firm::moduleList.clear();
    int id = 1;
    for (int type = 1; type <= 12; ++type) {
        const Json m{{"id", id}, {"name", Firm::billConfigList.value(type).typeName.value_or(QString()).toStdString()},
                     {"form_names", "GoodsBillForm"}, {"formArguments", {{"typeId", type}}}, {"power", true},
                     {"named_routes", true}};
        Firm::moduleList.insert(id++, ModuleData::fromJson(m));
    }
    const Json centre{{"id", id}, {"name", "单据中心"}, {"form_names", "BillListForm"}, {"power", true},
                      {"named_routes", true}};
    Firm::moduleList.insert(id, ModuleData::fromJson(centre));
}

// A goods of the sandbox's catalogue that fits, read from its store.
inline const Json &goodsWhere(TestSandbox &sb, const std::function<bool(const Json &)> &fits) {
    for (const Json &g : SandboxGoods::of(sb.server()).all())
        if (fits(g))
            return g;
    qFatal("the sandbox holds no such goods");
}
inline const Json &colourGoods(TestSandbox &sb) {
    return goodsWhere(sb, [](const Json &g) { return !g["color"].empty() && !g["size"].empty(); });
}
inline const Json &batchGoods(TestSandbox &sb) {
    return goodsWhere(sb, [](const Json &g) { return g.value("batch_state", false) && g["specs"].size() >= 2; });
}
inline const Json &serialGoods(TestSandbox &sb) {
    return goodsWhere(sb, [](const Json &g) { return g.value("sn_state", false); });
}
inline const Json &plainGoods(TestSandbox &sb) {
    return goodsWhere(sb, [](const Json &g) {
        return g["color"].empty() && g["size"].empty() && !g.value("batch_state", false) && !g.value("sn_state", false);
    });
}
inline int idOf(const Json &j) { return j["id"].get<int>(); }
inline QString nameOf(const Json &j) { return QString::fromStdString(j["name"].get<std::string>()); }

// The signed-in firm, a shown main window with its tab host and toast layer,
// the dialogs answered by a recorder, and the sandbox behind it all.
class BillFormHost {
public:
    explicit BillFormHost(const QString &account = QStringLiteral("13800138000")) : win(std::make_unique<QWidget>()) {
        ENV::isDesktopApp = true;
        nettest::signIn(sb, account);
        billtest::setGarmentShop();
        Firm::data.admin = true;
        Firm::data.modifyBill = true;
        Firm::data.viewCostPrice = true;
        Firm::data.tradeId = 1; // garments: colour × size lines get their grid
        TpData customer;
        customer.id = 1;
        customer.name = QStringLiteral("零售客户");
        Firm::defaultCustomer = customer;
        FormRouteList::install();
        (void)FormRoutes::inst();
        useBillModules();
        win->resize(1280, 800);
        auto *l = new QVBoxLayout(win.get());
        l->setContentsMargins(0, 0, 0, 0);
        tabs = new FormTabHost(new QLabel(QStringLiteral("首页")));
        l->addWidget(tabs);
        toastHost = new ToastHost(win.get());
        Toast::setPresenter(&toasts); // the recorder, not the host, hears the toasts
        DialogHost::setWindow(win.get());
        win->show();
        (void)QTest::qWaitForWindowExposed(win.get(), kelvo::test::kPatienceMs);
    }
    ~BillFormHost() {
        for (ModalRoute *r : ModalRoute::stack())
            delete r;
        DialogHost::setWindow(nullptr);
    }

    // Opens the bill form of a type through the navigator and waits for its load.
    GoodsBillForm *open(int typeId, GoBillArgs args = {}) {
        QCoro::waitFor(FormRoutes::goBillForm(typeId, std::move(args)));
        GoodsBillForm *form = current();
        if (!form)
            return nullptr;
        QPointer<GoodsBillForm> f(form);
        (void)QTest::qWaitFor([&] { return !(f && f->loadCount() == 0); }, kelvo::test::kPatienceMs);
        if (!f)
            return nullptr;
        // The grids load their rows once laid out.
        (void)QTest::qWaitFor([&] { return !(f && !f->gridController->isInited()); }, kelvo::test::kPatienceMs);
        QTest::qWait(20);
        return f;
    }
    GoodsBillForm *current() const {
        return qobject_cast<GoodsBillForm *>(tabs->page(tabs->currentIndex()));
    }
    QStringList tabTexts() const {
        QStringList out;
        for (int i = 0; i < tabs->count(); ++i)
            out << tabs->tabText(i);
        return out;
    }
    SandboxBills &bills() { return SandboxBills::of(sb.server()); }

    TestSandbox sb;
    ToastRecorder toasts;
    UiRecorder dialogs;
    std::unique_ptr<QWidget> win;
    FormTabHost *tabs;
    ToastHost *toastHost;
};

// The host's window as a PNG file under `dir`, for people to look at. The
// loading notices end through the toast layer, which the recorder stands for.
inline void saveShot(BillFormHost &h, const QString &dir, const QString &name) {
    h.toastHost->cancelAll();
    QTest::qWait(80);
    QDir().mkpath(dir);
    const QImage img = h.win->grab().toImage();
    QVERIFY(!img.isNull());
    QVERIFY(img.save(dir + "/" + name + ".png"));
}

// ---- Bills of the demo firm, saved over HTTP as the client saves them

inline std::shared_ptr<CartGoods> addLine(BM &bm, int goodsId, bool expand = false) {
    return QCoro::waitFor(bm.findAddGoods(expand, 0, goodsId));
}

// A SKU of the line in spec, size and colour (0 where the goods has none).
inline GoodsSku *addSku(CartGoods &line, int specId, int sizeId, int colorId, double qty, QString size = {},
                        QString color = {}) {
    SkuIds key{{SkuKey::spec, specId}, {SkuKey::size, sizeId}, {SkuKey::color, colorId}};
    QString specName;
    for (const auto &s : line.specList)
        if (s.id.raw() == specId)
            specName = s.name;
    SkuNames names{{SkuKey::spec, specName}, {SkuKey::size, size}, {SkuKey::color, color}};
    GoodsSku *sku = line.findAddSku(key, names);
    sku->setQty(qty);
    return sku;
}

inline void addBatch(GoodsSku &sku, const QString &code, const QString &date, double qty) {
    GoodsBatch *b = sku.findAddBatch(code, date);
    b->setQty(qty);
    sku.setQty(sku.sumBatchQty());
}

inline int firstSpec(const Json &goods) { return goods["specs"][0]["id"].get<int>(); }

// Two SKUs of a goods in colours and sizes.
inline void addColourLine(TestSandbox &sb, BM &bm, double qty = 3) {
    const Json &g = colourGoods(sb);
    auto line = addLine(bm, idOf(g));
    for (int i = 0; i < 2; ++i)
        addSku(*line, firstSpec(g), idOf(g["size"][i]), idOf(g["color"][0]), qty + i, nameOf(g["size"][i]),
               nameOf(g["color"][0]));
}

// A batch goods in two specs: one batch on the first, three on the second.
inline void addBatchLine(TestSandbox &sb, BM &bm) {
    const Json &g = batchGoods(sb);
    auto line = addLine(bm, idOf(g));
    GoodsSku *first = addSku(*line, g["specs"][0]["id"].get<int>(), 0, 0, 0);
    addBatch(*first, QStringLiteral("P2501"), QStringLiteral("2025-01-05"), 12);
    GoodsSku *second = addSku(*line, g["specs"][1]["id"].get<int>(), 0, 0, 0);
    addBatch(*second, QStringLiteral("P2502"), QStringLiteral("2025-02-01"), 1);
    addBatch(*second, QStringLiteral("P2503"), QStringLiteral("2025-03-01"), 2);
    addBatch(*second, QStringLiteral("P2504"), QStringLiteral("2025-04-01"), 3);
}

// Saves a bill built by `fill` with the status; its id on the service.
inline int saveBill(int typeId, int status, const std::function<void(BM &)> &fill, std::optional<int> tpId = {}) {
    BM bm;
    QCoro::waitFor(bm.newBillData(typeId, tpId));
    fill(bm);
    bm.refreshTotal();
    if (!QCoro::waitFor(bm.saveBill(status)))
        return 0;
    return bm.effectBill.id.value_or(0);
}

// The posted sale to 杭州四季青服饰批发部 of colour × size lines.
inline int postedSale(TestSandbox &sb, int status = 1) {
    return saveBill(4, status, [&](BM &bm) { addColourLine(sb, bm); }, 2);
}
// The purchase draft with a batch line.
inline int purchaseDraft(TestSandbox &sb) {
    return saveBill(1, 0, [&](BM &bm) { addBatchLine(sb, bm); });
}
// An assembly: one material out, one product in.
inline int assembly(TestSandbox &sb, int status = 1) {
    return saveBill(11, status, [&](BM &bm) {
        addColourLine(sb, bm, 2);
        const Json &p = plainGoods(sb);
        auto product = addLine(bm, idOf(p), true);
        addSku(*product, firstSpec(p), 0, 0, 5);
    });
}

// Puts the bill's lines into the goods grid again, as a reload does.
inline void showLines(GoodsBillForm *f) {
    f->bm.refreshTotal();
    QCoro::waitFor(f->gridController->buildGridData());
}

// ---- What the form shows

inline QList<Json> rowsOf(FormGridController *c) {
    QList<Json> out;
    for (const MosraRowPtr &r : c->rows())
        out << gridRowMap(*r);
    return out;
}
inline QStringList captions(QWidget *row) {
    QStringList out;
    for (auto *b : row->findChildren<ExIconButton *>())
        if (auto *t = qobject_cast<SuperRichText *>(b->textWidget()); t && b->isVisibleTo(row))
            out << t->text();
    return out;
}
inline ExIconButton *button(BillFormState *f, const QString &caption) { return buttonWithText(f->buttonRow(), caption); }
inline bool columnShown(FormGridController *c, const QString &field) {
    for (const MosraColumnPtr &col : c->columns())
        if (col->field == field)
            return !col->hide;
    return false;
}
inline QString currentField(FormGridController *c) {
    MosraGridStateManager *sm = c->stateManager();
    return sm && sm->currentCell() && sm->currentCell()->hasColumn() ? sm->currentCell()->column().field : QString();
}
inline int currentRow(FormGridController *c) {
    MosraGridStateManager *sm = c->stateManager();
    return sm && sm->currentRowIdx() ? *sm->currentRowIdx() : -1;
}
// The top dialog's button of this text, pressed.
inline bool pressDialogButton(const QString &text) {
    (void)QTest::qWaitFor([&] { return !(!ModalRoute::top()); }, kelvo::test::kPatienceMs);
    ModalRoute *top = ModalRoute::top();
    if (!top)
        return false;
    ExIconButton *b = buttonWithText(top, text);
    if (!b)
        return false;
    clickButton(b);
    return true;
}
// Waits until `done` holds (or a few seconds passed).
inline bool waitUntil(const std::function<bool()> &done, int ms = kelvo::test::kPatienceMs) {
    for (int waited = 0; waited < ms; waited += 10) {
        if (done())
            return true;
        QTest::qWait(10);
    }
    return done();
}

} // namespace billform
