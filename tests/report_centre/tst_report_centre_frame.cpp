// The bill totals, the overall totals and the two trends on the report frame:
// they follow posted bills and F5, their total row and count are the whole
// result's as the books give it, their figures are painted whole in the large
// firm, and their export is the grid.
#include "stock_report/frame_checks.h"
#include "stock_report/stock_fixture.h"

#include "forms/report/bill/bill_total_form.h"
#include "forms/report/bill/overall_total_form.h"
#include "forms/report/customer/customer_trend_form.h"
#include "forms/report/finance/sale_trend_form.h"
#include "model/excel/xlsx_reader.h"
#include "sandbox_bills.h"
#include "support/test_registry.h"
#include "support/ui_recorder.h"
#include "util/state_notify.h"
#include "widgets/button/switch_button.h"
#include "widgets/overlay/overlay_entry_sheet.h"

#include <QApplication>
#include <QSet>
#include <QTemporaryDir>

using namespace stocktest;
using framecheck::figure;
using framecheck::shownRound;

namespace reportframetest {

constexpr QSize kWindow(1280, 800);

enum class Screen { billTotals, overallTotals, saleTrend, customerTrend };

QString dayOf(const Json &record, const char *key) {
    return QString::fromStdString(record.value(key, std::string())).left(10);
}

// The posted bills of these types on the days from `from` to today.
QList<const Json *> postedBills(const SandboxWorld &w, const QList<int> &types, QDate from) {
    QList<const Json *> out;
    const QString first = from.toString(Qt::ISODate), last = Clock::today().toString(Qt::ISODate);
    for (const Json &b : w.bills().stored()) {
        const QString day = dayOf(b, "date");
        if (types.contains(b.value("type_id", 0)) && b.value("status", 0) >= 1 && day >= first && day <= last)
            out << &b;
    }
    return out;
}

// The days, and the goods of each day, the bills hold.
qsizetype dayGoods(const QList<const Json *> &bills) {
    QSet<QString> groups;
    for (const Json *b : bills)
        for (const Json &row : b->value("rows", Json::array()))
            groups.insert(dayOf(*b, "date") + u'/' + QString::number(row.value("goods_id", 0)));
    return groups.size();
}

double finalTotals(const QList<const Json *> &bills) {
    double sum = 0;
    for (const Json *b : bills)
        sum += b->value("final_total", 0.0);
    return sum;
}

MosraColumnPtr columnOf(FormGridController *c, const QString &field) {
    for (const MosraColumnPtr &col : c->columns())
        if (col->field == field)
            return col;
    return nullptr;
}

// What a screen shows and what the stores say it must.
struct Whole {
    double total = 0; // under the screen's checked column
    qint64 count = 0;
};

struct Opened {
    ReportFrame *form = nullptr;
    QString path;  // the report's route
    QString field; // the column whose total is checked
};

// The screen opened as its tab, grouped by goods where it groups: a result of many pages.
Opened open(Screen s, FirmHost &h) {
    h.main.win->resize(kWindow);
    Opened o;
    switch (s) {
    case Screen::billTotals:
        o = {new BillTotalForm(4), QStringLiteral("report/center/bill"), QStringLiteral("cart_total")};
        QCoro::waitFor(FormRoutes::newTab(o.form, QStringLiteral("BillTotalForm"), {.arguments = Json{{"typeId", 4}}}));
        break;
    case Screen::overallTotals:
        o = {new OverallTotalForm, QStringLiteral("report/center/overall"), QStringLiteral("sale_total")};
        QCoro::waitFor(FormRoutes::newTab(o.form, QStringLiteral("OverallTotalForm")));
        break;
    case Screen::saleTrend:
        o = {new SaleTrendForm, QStringLiteral("home/block/sale_trend"), QStringLiteral("sale_total")};
        QCoro::waitFor(FormRoutes::newTab(o.form, QStringLiteral("SaleTrendForm")));
        break;
    case Screen::customerTrend:
        o = {new CustomerTrendForm, QStringLiteral("home/block/cust_trend"), QStringLiteral("new_count")};
        QCoro::waitFor(FormRoutes::newTab(o.form, QStringLiteral("CustomerTrendForm")));
        break;
    }
    FormGridController *c = o.form->controller();
    const auto loaded = [c] { return c->isInited() && !c->isLoading() && !c->rows().isEmpty(); };
    waitFor(loaded, 160000);
    CheckBoxList *dims = s == Screen::billTotals      ? static_cast<BillTotalForm *>(o.form)->dimensions()
                         : s == Screen::overallTotals ? static_cast<OverallTotalForm *>(o.form)->dimensions()
                                                      : nullptr;
    if (dims) {
        ExCheckBox *goods = dims->boxes().value(s == Screen::billTotals ? 5 : 6);
        drive::press(goods->button() ? static_cast<QWidget *>(goods->button()) : goods);
        waitFor([&] { return loaded() && columnOf(c, QStringLiteral("goods_name")) && !columnOf(c, QStringLiteral("goods_name"))->hide; }, 160000);
    }
    return o;
}

// The whole result from the stores, as the screen opened by `open` must total it.
Whole wholeOf(Screen s, const SandboxWorld &w) {
    const QDate today = Clock::today();
    switch (s) {
    case Screen::billTotals: {
        const auto sales = postedBills(w, {4}, today.addDays(-30));
        return {finalTotals(sales), dayGoods(sales)};
    }
    case Screen::overallTotals: {
        const QDate from = today.addDays(-30);
        return {finalTotals(postedBills(w, {4}, from)), dayGoods(postedBills(w, {4, 5}, from))};
    }
    case Screen::saleTrend:
        return {finalTotals(postedBills(w, {4}, today.addDays(-364))), 365};
    case Screen::customerTrend: {
        // the customers made in the twelve months up to this one's end
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(-11);
        const QDate last = QDate(today.year(), today.month(), 1).addMonths(1).addDays(-1);
        qint64 made = 0;
        for (const Json &p : w.partners().all()) {
            const QString day = dayOf(p, "create_time");
            made += p.value("type", 0) == 1 && !p.value("sys", false) && !day.isEmpty()
                    && day >= first.toString(Qt::ISODate) && day <= last.toString(Qt::ISODate);
        }
        return {double(made), 12};
    }
    }
    return {};
}

void addScreens() {
    QTest::addColumn<Screen>("screen");
    QTest::newRow("bill totals") << Screen::billTotals;
    QTest::newRow("overall totals") << Screen::overallTotals;
    QTest::newRow("sale trend") << Screen::saleTrend;
    QTest::newRow("customer trend") << Screen::customerTrend;
}

} // namespace reportframetest

using namespace reportframetest;

class TestReportCentreFrame : public QObject {
    Q_OBJECT

    // The large firm, made once for the class's large-firm checks.
    std::unique_ptr<FirmHost> large_;

private Q_SLOTS:
    void cleanupTestCase() { large_.reset(); }
    void cleanup() { MosraGrid::drawTextsPlainForTest(false); }

    // F5 in a clicked cell, or the event a posted bill sends, loads the screen
    // again: its total row then holds the sale posted meanwhile.
    void followsBillsAndF5_data() {
        QTest::addColumn<Screen>("screen");
        QTest::addColumn<bool>("byKey");
        const std::pair<const char *, Screen> screens[] = {{"bill totals", Screen::billTotals},
                                                           {"overall totals", Screen::overallTotals},
                                                           {"sale trend", Screen::saleTrend},
                                                           {"customer trend", Screen::customerTrend}};
        for (const auto &[name, s] : screens) {
            QTest::addRow("%s, F5", name) << s << true;
            QTest::addRow("%s, bill event", name) << s << false;
        }
    }
    void followsBillsAndF5() {
        QFETCH(Screen, screen);
        QFETCH(bool, byKey);
        FirmHost h;
        const Opened o = open(screen, h);
        FormGridController *c = o.form->controller();
        SandboxWorld &w = world(h.sb);
        int goods = 0, whse = 0;
        for (const Json &g : w.goods().all())
            for (const SandboxStock::Sku &sku : w.stock().skus(0, g.value("id", 0)))
                if (!goods && sku.qty >= 1) {
                    goods = g.value("id", 0);
                    whse = sku.key.whseId;
                }
        QVERIFY(goods);
        QVERIFY(postSale(goods, whse, 1, w));
        const qsizetype loads = custtest::sent(h.sb, "GET", o.path).size();
        GridDriver grid{o.form->grid()};
        if (byKey) {
            drive::click(grid.view(), Qt::LeftButton, {}, grid.cellCenter(QStringLiteral("date"), 0));
            QVERIFY(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        } else {
            StateNotify::inst().publish(kRefreshHomeBlock);
        }
        QTRY_VERIFY_WITH_TIMEOUT(custtest::sent(h.sb, "GET", o.path).size() > loads && !c->isLoading()
                                     && !c->rows().isEmpty(),
                                 60000);
        const MosraColumnPtr col = columnOf(c, o.field);
        QVERIFY(col);
        QTRY_COMPARE_WITH_TIMEOUT(figure(grid.view()->footerText(*col)), shownRound(*col, wholeOf(screen, w).total), 60000);
    }

    // Before any scrolling, the total row is the whole result's as the stores
    // give it, and the last row counts every row of the result.
    void totalsOfTheWholeResult_data() { addScreens(); }
    void totalsOfTheWholeResult() {
        QFETCH(Screen, screen);
        FirmHost h;
        const Opened o = open(screen, h);
        FormGridController *c = o.form->controller();
        GridDriver grid{o.form->grid()};
        grid.settle();
        const Whole want = wholeOf(screen, world(h.sb));
        // the paged ones show one page of many sales
        if (screen != Screen::customerTrend) {
            QVERIFY(want.total > 0);
            QVERIFY2(c->rows().size() < want.count, qPrintable(QString::number(c->rows().size())));
        }
        const MosraColumnPtr col = columnOf(c, o.field);
        QVERIFY(col);
        QCOMPARE(figure(grid.view()->footerText(*col)), shownRound(*col, want.total));
        QCOMPARE(grid.view()->lastRowText(), QStringLiteral("  共%1条数据").arg(want.count));
    }

    // "导出excel" from the grid's menu writes the grid as shown, its total row too.
    void exportIsTheGrid_data() { addScreens(); }
    void exportIsTheGrid() {
        QFETCH(Screen, screen);
        FirmHost h;
        UiRecorder dialogs;
        QTemporaryDir dir;
        dialogs.savePath = dir.filePath(QStringLiteral("out.xlsx"));
        const Opened o = open(screen, h);
        GridDriver grid{o.form->grid()};
        drive::click(grid.view(), Qt::RightButton, {}, grid.cellCenter(QStringLiteral("date"), 1));
        QWidget *entry = nullptr;
        FormGridController *c = o.form->controller();
        QTRY_VERIFY_WITH_TIMEOUT(c->menuSheet()->card() &&
                                     (entry = c->menuSheet()->card()->findChild<QWidget *>(QStringLiteral("导出excel"))),
                                 60000);
        drive::press(entry);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(*dialogs.savePath), 60000);
        QCOMPARE(dialogs.suggested.last(), o.form->title() + QStringLiteral(".xlsx"));
        const auto sheet = XlsxReader::readFirstSheetFile(*dialogs.savePath);
        QVERIFY(sheet);
        const QStringList wrong = framecheck::sheetDiffers(*sheet, o.form->grid());
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 5).join(u'\n')));
    }

    // In the large firm at the window's size, every figure (and goods number)
    // painted in the rows shown and the total row is its whole text.
    void figuresPaintedWhole_data() { addScreens(); }
    void figuresPaintedWhole() {
        QFETCH(Screen, screen);
        MosraGrid::drawTextsPlainForTest(true);
        if (!large_) {
            TestSandbox::nextFirm = QStringLiteral("large");
            large_ = std::make_unique<FirmHost>();
            QCoro::waitFor(Firm::loadBillConfig());
        }
        const Opened o = open(screen, *large_);
        int checked = 0;
        const QStringList clipped = framecheck::clippedTexts(o.form->grid(), {QStringLiteral("goods_code")}, checked);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.mid(0, 5).join(u'\n')));
        QVERIFY(checked > 10);
    }
};

KELVO_TEST_CLASS(TestReportCentreFrame);
#include "tst_report_centre_frame.moc"
