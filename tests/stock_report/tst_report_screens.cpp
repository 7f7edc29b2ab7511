// The goods and stock report screens on the report frame: each follows a
// posted bill and F5, totals and counts its whole result before any
// scrolling, paints its figures whole in the large firm and exports its grid.
#include "stock_report/frame_checks.h"

#include "forms/report/bill/report_form_parts.h"
#include "forms/report/goods/goods_jxc_info_form.h"
#include "forms/report/goods/goods_jxc_list_form.h"
#include "forms/report/goods/goods_total_info_form.h"
#include "forms/report/stock/sn_track_form.h"
#include "forms/report/stock/stock_query_info_form.h"
#include "model/stock_model.h"
#include "sandbox_bills.h"
#include "sandbox_books.h"
#include "support/test_registry.h"
#include "util/pub_function.h"
#include "util/state_notify.h"
#include "widgets/editor/text_editor.h"
#include "widgets/text/super_rich_text.h"

#include <QApplication>
#include <QLineEdit>
#include <cmath>

namespace screentest {

using namespace framecheck;
using namespace stocktest;

using Line = SandboxBooks::Line;

enum class Screen { stockInfo, jxcList, jxcInfo, goodsSales, snTrack };

// The screen's total that a bill moves, with its whole result's row count
// (none where the count is not the point).
struct Whole {
    QString field;
    double value = 0;
    std::optional<qint64> count;
};

// A goods of many sales lately with stock to sell, and a warehouse whose first SKU holds two or more.
std::pair<int, int> busyGoods(const SandboxWorld &w) {
    const int since = int(Clock::today().addDays(-30).toJulianDay());
    QHash<int, int> lines;
    for (const Line &l : w.books().lines())
        if (l.alive && l.typeId == 4 && l.day() >= since)
            ++lines[l.goodsId];
    std::pair<int, int> best{0, 0};
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        if (best.first && lines.value(best.first) >= it.value())
            continue;
        for (const SandboxStock::Sku &s : w.stock().skus(0, it.key()))
            if (w.stock().skus(s.key.whseId, it.key()).first().qty >= 2) {
                best = {it.key(), s.key.whseId};
                break;
            }
    }
    return best;
}

// A line's effect on stock in base units; none for the types that move none.
std::optional<double> stockMove(const Line &l) {
    switch (l.typeId) {
    case 1: case 5: case 8: case 10: return l.baseQty;
    case 2: case 4: case 9: return -l.baseQty;
    case 7: return 0.0; // out of one warehouse, into another
    case 11: return l.product ? l.baseQty : -l.baseQty;
    default: return std::nullopt;
    }
}

// A serial number the electronics shop bought and sold, and the bills that carry it.
std::pair<QString, qint64> soldSerial(const SandboxWorld &w) {
    QHash<QString, QSet<int>> types;
    QHash<QString, QSet<int>> bills;
    for (const Json &bill : w.bills().documents())
        if (bill.value("status", 0) >= 1)
            for (const Json &row : bill.value("rows", Json::array()))
                for (const Json &d : row.value("details", Json::array()))
                    for (const QString &sn : SandboxBills::serialsOf(d)) {
                        types[sn].insert(bill.value("type_id", 0));
                        bills[sn].insert(bill.value("id", 0));
                    }
    for (auto it = types.cbegin(); it != types.cend(); ++it)
        if (it->contains(1) && it->contains(4))
            return {it.key(), bills.value(it.key()).size()};
    return {};
}

// One screen open in a tab, over its world, with what it is about.
struct Opened {
    QPointer<ReportFrame> form;
    const SandboxWorld *world = nullptr;
    int goods = 0, whse = 0;
    QString serial;
    QDate from, to; // the period shown

    // What the screen must total now, from the world's stores.
    Whole whole(Screen s) const {
        const SandboxWorld &w = *world;
        const int first = int(from.toJulianDay()), last = int(to.toJulianDay());
        switch (s) {
        case Screen::stockInfo: {
            double qty = 0;
            for (const SandboxStock::Sku &k : w.stock().skus(0, goods))
                qty += k.qty;
            return {QStringLiteral("qty"), qty, std::nullopt};
        }
        case Screen::jxcList: {
            QSet<int> held;
            for (const auto &[g, wh] : w.books().holdings())
                held.insert(g);
            double sold = 0;
            QSet<int> listed;
            for (const Line &l : w.books().lines()) {
                if (!l.alive || l.day() < first || l.day() > last || !held.contains(l.goodsId) || !stockMove(l))
                    continue;
                listed.insert(l.goodsId);
                if (l.typeId == 4 || l.typeId == 5)
                    sold += *stockMove(l);
            }
            return {QStringLiteral("sale_qty"), sold, qint64(listed.size())};
        }
        case Screen::jxcInfo: {
            double moved = 0;
            for (const Line &l : w.books().lines())
                if (l.alive && l.goodsId == goods && l.day() >= first && l.day() <= last && stockMove(l))
                    moved += *stockMove(l);
            return {QStringLiteral("qty"), moved, std::nullopt};
        }
        case Screen::goodsSales: {
            double qty = 0;
            QSet<int> bills;
            for (const Line &l : w.books().lines())
                if (l.alive && l.goodsId == goods && (l.typeId == 4 || l.typeId == 5)) {
                    qty += l.sign() * l.baseQty;
                    bills.insert(l.billId);
                }
            return {QStringLiteral("qty"), qty, qint64(bills.size())};
        }
        case Screen::snTrack:
            return {QString(), 0, soldSerial(w).second};
        }
        return {};
    }
};

// The sales of a goods in a period as the summary signs them (out of stock), from the books.
double soldOf(const SandboxWorld &w, int goods, const QDate &from, const QDate &to) {
    double sold = 0;
    for (const Line &l : w.books().lines())
        if (l.alive && l.goodsId == goods && (l.typeId == 4 || l.typeId == 5) && l.day() >= from.toJulianDay() &&
            l.day() <= to.toJulianDay())
            sold += *stockMove(l);
    return sold;
}

// The text of a head figure over its label as shown; empty when not shown.
QString headFigure(QWidget *form, const QString &label) {
    for (auto *f : form->findChildren<SuperRichText *>(QStringLiteral("figure")))
        if (f->isVisible() && f->text().endsWith(QStringLiteral("\n") + label))
            return f->text().section(QLatin1Char('\n'), 0, 0).remove(QStringLiteral("┋"));
    return {};
}

bool settled(ReportFrame *form) {
    return form && !form->controller()->isLoading() && !form->controller()->rows().isEmpty();
}

// Opens the screen in the window as its opener does; the serial screen asks its number by Enter.
Opened open(FirmHost &h, Screen s) {
    Opened o;
    o.world = &world(h.sb);
    const auto [goods, whse] = busyGoods(*o.world);
    o.goods = goods;
    o.whse = whse;
    o.from = report_form::defaultBegin().date();
    o.to = report_form::defaultEnd().date();
    const Json *g = o.world->goods().find(goods);
    const QString name = g ? QString::fromStdString(g->value("name", std::string())) : QString();
    switch (s) {
    case Screen::stockInfo:
        QCoro::waitFor(StockQueryInfoForm::open(goods, 0, name + QStringLiteral("库存详情")));
        o.form = tabOf<StockQueryInfoForm>(h);
        break;
    case Screen::jxcList:
        QCoro::waitFor(FormRoutes::inst().toNamed(QStringLiteral("GoodsJxcListForm")));
        o.form = tabOf<GoodsJxcListForm>(h);
        break;
    case Screen::jxcInfo: {
        const QList<GoodsJxcListData> rows = QCoro::waitFor(StockModel::getGoodsJxcList(
            report_form::defaultBegin(), report_form::defaultEnd(), goods, 1, 1));
        if (rows.isEmpty())
            return o;
        QCoro::waitFor(GoodsJxcInfoForm::open(rows.first(), report_form::defaultBegin(), report_form::defaultEnd()));
        o.form = tabOf<GoodsJxcInfoForm>(h);
        break;
    }
    case Screen::goodsSales: {
        auto *form = new GoodsTotalInfoForm({.totalType = QStringLiteral("销售"),
                                             .goodsId = goods,
                                             .name = name,
                                             .code = QString::fromStdString(g->value("code", std::string()))});
        QCoro::waitFor(GoodsTotalInfoForm::open(form, name));
        o.form = form;
        break;
    }
    case Screen::snTrack: {
        o.world = &SandboxWorld::of(h.sb.server(), SandboxWorld::Firm::electronics);
        o.serial = soldSerial(*o.world).first;
        QCoro::waitFor(FormRoutes::inst().toNamed(QStringLiteral("SnTrackForm")));
        auto *form = tabOf<SnTrackForm>(h);
        if (!form)
            return o;
        QLineEdit *field = form->editor()->field();
        drive::click(field);
        drive::typeText(field, o.serial);
        QTest::keyClick(field, Qt::Key_Return);
        o.form = form;
        break;
    }
    }
    waitFor([&] { return settled(o.form); }, 160000);
    return o;
}

// The account whose firm the screen shows.
QString accountOf(Screen s) { return s == Screen::snTrack ? QStringLiteral("13800138200") : QStringLiteral("13800138000"); }

// The request path of the screen's grid.
const char *pathOf(Screen s) {
    switch (s) {
    case Screen::stockInfo: return "report/stock/info";
    case Screen::jxcList: return "report/goods_jxc/list";
    case Screen::jxcInfo: return "report/goods_jxc/history";
    case Screen::goodsSales: return "report/goods_sale/history";
    case Screen::snTrack: return "bill/goods/sn_track";
    }
    return "";
}

// The shown total of a field, or none while the grid loads.
std::optional<double> shownTotal(ReportFrame *form, const QString &field) {
    if (!settled(form))
        return std::nullopt;
    const MosraColumnPtr c = columnOf(form->controller(), field);
    return c ? std::optional<double>(figure(form->grid()->grid()->footerText(*c))) : std::nullopt;
}

// A figure rounded to the places its column shows.
double shownRound(ReportFrame *form, const QString &field, double v) {
    const MosraColumnPtr c = columnOf(form->controller(), field);
    const double scale = std::pow(10.0, c->type->asDouble().decimalPoint);
    return std::round(v * scale) / scale;
}

void screens() {
    QTest::addColumn<Screen>("screen");
    QTest::newRow("stock of one goods") << Screen::stockInfo;
    QTest::newRow("purchase-sale-stock summary") << Screen::jxcList;
    QTest::newRow("purchase-sale-stock detail") << Screen::jxcInfo;
    QTest::newRow("goods sales detail") << Screen::goodsSales;
    QTest::newRow("serial numbers") << Screen::snTrack;
}

class TestReportScreens : public QObject {
    Q_OBJECT

    // The large firm's one sandbox and window, made by the first test that
    // needs it and kept to the class's end: making the firm is the slow part.
    std::unique_ptr<FirmHost> large_;
    FirmHost &largeFirm() {
        if (!large_) {
            TestSandbox::nextFirm = QStringLiteral("large");
            large_ = std::make_unique<FirmHost>();
            QCoro::waitFor(Firm::loadBillConfig());
            large_->main.win->resize(1280, 800);
        }
        return *large_;
    }

private Q_SLOTS:
    void init() {
        if (QTest::currentTestFunction() != QByteArrayLiteral("figuresPaintedWhole"))
            large_.reset();
    }
    void cleanupTestCase() { large_.reset(); }
    void cleanup() { MosraGrid::drawTextsPlainForTest(false); }

    // A bill posted elsewhere shows at once on the bill event, and the next
    // one after F5 pressed in a clicked cell; the serial screen asks again each time.
    void followsBillsAndF5_data() { screens(); }
    void followsBillsAndF5() {
        QFETCH(Screen, screen);
        FirmHost h(accountOf(screen));
        Opened o = open(h, screen);
        QVERIFY(o.form);
        const bool moves = screen != Screen::snTrack;
        QVERIFY(!moves || o.goods);
        const auto shows = [&] {
            const Whole w = o.whole(screen);
            return !moves || shownTotal(o.form, w.field) == std::optional(shownRound(o.form, w.field, w.value));
        };
        QVERIFY(shows());
        const double before = o.whole(screen).value;
        for (const bool byKey : {false, true}) {
            if (moves)
                QVERIFY(postSale(o.goods, o.whse, 1, *o.world));
            QVERIFY(!moves || o.whole(screen).value != before);
            const qsizetype asked = custtest::sent(h.sb, "GET", pathOf(screen)).size();
            if (byKey) {
                GridDriver grid{o.form->grid()};
                QString field;
                for (const MosraColumnPtr &c : o.form->controller()->columns())
                    if (!c->hide && !c->sys && field.isEmpty())
                        field = c->field;
                drive::click(grid.view(), Qt::LeftButton, {}, grid.cellCenter(field, 0));
                QVERIFY(QApplication::focusWidget());
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
            } else {
                StateNotify::inst().publish(kRefreshHomeBlock);
            }
            QTRY_VERIFY_WITH_TIMEOUT(custtest::sent(h.sb, "GET", pathOf(screen)).size() > asked, 60000);
            QTRY_VERIFY_WITH_TIMEOUT(settled(o.form) && shows(), 60000);
            // the detail's head follows too
            if (screen == Screen::jxcInfo)
                QTRY_COMPARE_WITH_TIMEOUT(headFigure(o.form, QStringLiteral("本期销售")),
                                          roundToQty(soldOf(*o.world, o.goods, o.from, o.to)), 60000);
        }
    }

    // Before any scrolling, the total row is the whole result's, from the
    // world's books and stores, and the last row counts the whole result.
    void totalsOfTheWholeResult_data() { screens(); }
    void totalsOfTheWholeResult() {
        QFETCH(Screen, screen);
        FirmHost h(accountOf(screen));
        Opened o = open(h, screen);
        QVERIFY(o.form);
        GridDriver grid{o.form->grid()};
        grid.settle();
        const Whole w = o.whole(screen);
        if (!w.field.isEmpty())
            QCOMPARE(shownTotal(o.form, w.field), std::optional(shownRound(o.form, w.field, w.value)));
        if (w.count) {
            QVERIFY(*w.count > 0);
            QCOMPARE(grid.view()->lastRowText(), QStringLiteral("  共%1条数据").arg(*w.count));
        }
        // the stock's ledger counts all its lines, of a page of 20 loaded
        if (auto *info = qobject_cast<StockQueryInfoForm *>(o.form.data())) {
            const auto lines = sandboxStockLedger(*o.world, o.goods, info->whseId()).size();
            QVERIFY(lines > 0);
            FormGridController *ledger = info->billController();
            QTRY_VERIFY_WITH_TIMEOUT(!ledger->isLoading() && !ledger->rows().isEmpty(), 60000);
            QTRY_COMPARE_WITH_TIMEOUT(info->billGrid()->grid()->lastRowText(), QStringLiteral("  共%1条数据").arg(lines),
                                      60000);
        }
    }

    // "导出excel" from a row's menu writes the grid as shown, with its total row.
    void exportIsTheGrid_data() { screens(); }
    void exportIsTheGrid() {
        QFETCH(Screen, screen);
        FirmHost h(accountOf(screen));
        Opened o = open(h, screen);
        QVERIFY(o.form);
        QString name;
        const QStringList wrong = exportMismatches(o.form->grid(), name);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 8).join(QStringLiteral("; "))));
        QCOMPARE(name, o.form->title() + QStringLiteral(".xlsx"));
    }

    // In the large firm at the window's size, every figure painted in the
    // rows shown and the total row is its whole text, goods numbers too; and
    // the serial numbers and bill numbers of the serial screen.
    void figuresPaintedWhole_data() {
        QTest::addColumn<Screen>("screen");
        QTest::addColumn<QStringList>("whole");
        const QStringList codes{QStringLiteral("goods_code")};
        QTest::newRow("stock of one goods") << Screen::stockInfo << codes;
        QTest::newRow("purchase-sale-stock summary") << Screen::jxcList << codes;
        QTest::newRow("purchase-sale-stock detail") << Screen::jxcInfo << codes;
        QTest::newRow("goods sales detail") << Screen::goodsSales << codes;
        // last: its own firm replaces the large one
        QTest::newRow("serial numbers") << Screen::snTrack << QStringList{QStringLiteral("sn_code"), QStringLiteral("code")};
    }
    void figuresPaintedWhole() {
        QFETCH(Screen, screen);
        QFETCH(QStringList, whole);
        MosraGrid::drawTextsPlainForTest(true);
        std::unique_ptr<FirmHost> own;
        if (screen == Screen::snTrack) {
            large_.reset();
            own = std::make_unique<FirmHost>(accountOf(screen));
            own->main.win->resize(1280, 800);
        }
        Opened o = open(own ? *own : largeFirm(), screen);
        QVERIFY(o.form);
        int checked = 0;
        const QStringList clipped = clippedTexts(o.form->grid(), whole, checked);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.mid(0, 8).join(QStringLiteral("; "))));
        QVERIFY(checked > 2);
        if (auto *info = qobject_cast<StockQueryInfoForm *>(o.form.data())) {
            QTRY_VERIFY_WITH_TIMEOUT(!info->billController()->isLoading() && !info->billController()->rows().isEmpty(),
                                     60000);
            QCOMPARE(clippedTexts(info->billGrid(), {QStringLiteral("bill_code")}, checked), QStringList());
        }
    }
};

} // namespace screentest

using screentest::TestReportScreens;
KELVO_TEST_CLASS(TestReportScreens);
#include "tst_report_screens.moc"
