/*
 * Gives the goods report tests a signed-in sandbox shop, ways to open the report and its filter as
 * a user would, and readers for grid cells and for the requests the sandbox server received.
 * Expected figures are summed from the sandbox's book lines instead of the report's replies, so a
 * test can hold one against the other. GoodsReportHost has to exist before a form is opened,
 * because its constructor enters the report modules and loads the attribute types. Loading is
 * awaited by polling, and a lookup that finds nothing mostly answers with a null, a zero or a
 * marker value.
 */
#pragma once

#include "bill_form/bill_form_fixture.h"
#include "forms/form_routes_list.h"
#include "forms/report/goods/goods_total_info_form.h"
#include "forms/report/goods/goods_total_list_form.h"
#include "model/goods_total_model.h"
#include "pages/report/goods/goods_report_filter.h"
#include "sandbox_books.h"
#include "sandbox_world.h"
#include "support/drive.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid.h"

#include <QDate>

namespace goodsrep {

using Json = nlohmann::ordered_json;
using billform::waitUntil;

inline const QString kSaleList = QStringLiteral("report/goods_sale/list");
inline const QString kPurList = QStringLiteral("report/goods_pur/list");
inline const QString kSaleInfo = QStringLiteral("report/goods_sale/info");
inline const QString kPurInfo = QStringLiteral("report/goods_pur/info");
inline const QString kSaleHistory = QStringLiteral("report/goods_sale/history");
inline const QString kPurHistory = QStringLiteral("report/goods_pur/history");

// Matches the whole path, so a prefix finds nothing. The server's order is kept; check for an
// empty result before calling first() or last() on it when a request may not have been sent.
inline QList<SandboxRequest> requestsOf(TestSandbox &sb, const QString &path) {
    QList<SandboxRequest> out;
    for (const auto &r : sb.server().requests())
        if (r.path == path)
            out << r;
    return out;
}

// A request's query as "key=value" items in the order sent, without the signature.
inline QStringList itemsOf(const SandboxRequest &r) {
    QStringList out;
    // The timestamp is dropped too, since a clock value could not be matched against a fixed
    // expected list.
    for (const auto &[k, v] : r.query)
        if (k != QLatin1String("sign") && k != QLatin1String("timestamp"))
            out << k + u'=' + v;
    return out;
}

// Text as the column formats it, hidden columns included. A field with no column falls back to the
// raw cell value, or to an empty string without a cell. A row past the end yields a marker, so a
// comparison fails readably instead of indexing out of range.
inline QString cellText(FormGridController *c, int row, const QString &field) {
    const QList<MosraRowPtr> rows = c->rows();
    if (row >= rows.size())
        return QStringLiteral("<no row>");
    const MosraCell *cell = rows[row]->cell(field);
    for (const MosraColumnPtr &col : c->columns())
        if (col->field == field)
            return col->formattedValueForDisplay(cell);
    return cell ? cell->value().toString() : QString();
}
// A field that has no column counts as not shown, just like a hidden one.
inline bool shown(FormGridController *c, const QString &field) {
    for (const MosraColumnPtr &col : c->columns())
        if (col->field == field)
            return !col->hide;
    return false;
}
// A missing cell and a value that is not a number both give 0, so 0 alone does not prove that the
// cell exists.
inline double numberIn(const MosraRowPtr &row, const char *field) {
    const MosraCell *cell = row->cell(QLatin1String(field));
    return cell ? cell->value().toDouble() : 0;
}

inline SandboxWorld &world(TestSandbox &sb) { return SandboxWorld::of(sb.server()); }

// Julian days of a period, both included.
struct Period {
    // With first equal to last the period holds that single day; with first after last it holds
    // none.
    QDate first, last;
    bool holds(int day) const { return day >= first.toJulianDay() && day <= last.toJulianDay(); }
};

// What the posted lines of the types add up to, signed returns against sales,
// counted here straight from the books' lines.
struct LineSums {
    // A set, so a bill with several lines counts once; bills of returns are in it as well. A sale
    // of 5 for 50 and a return of 2 for 20 on another bill give qty 3, amount 30 and two bills.
    double qty = 0, amount = 0;
    QSet<int> bills;
};
// A goodsId of 0 means all goods. type and back must differ, or every line would be subtracted.
inline LineSums sumLines(TestSandbox &sb, Period p, int type, int back, int goodsId = 0) {
    LineSums s;
    for (const SandboxBooks::Line &l : world(sb).books().lines()) {
        if (!l.alive || (l.typeId != type && l.typeId != back) || !p.holds(l.day()))
            continue;
        if (goodsId && l.goodsId != goodsId)
            continue;
        const int sign = l.typeId == back ? -1 : 1;
        s.qty += sign * l.baseQty;
        s.amount += sign * l.amount;
        s.bills.insert(l.billId);
    }
    return s;
}

// The signed-in garment shop with its tab host and the two goods report modules.
struct GoodsReportHost : billform::BillFormHost {
    GoodsReportHost() {
        // The modules get the fixed ids 900 for 进货 and 901 for 销售.
        int id = 900;
        for (const char *kind : {"进货", "销售"}) {
            const Json m{{"id", id++},
                         {"name", std::string(kind) + "汇总"},
                         {"form_names", "GoodsTotalListForm,GoodsTotalInfoForm"},
                         {"formArguments", {{"totalType", kind}}},
                         {"power", true},
                         {"named_routes", true}};
            Firm::moduleList.insert(m["id"].get<int>(), ModuleData::fromJson(m));
        }
        QCoro::waitFor(Firm::initAttrType());
    }

    // The report of a kind as the left menu opens it.
    GoodsTotalListForm *openList(const QString &kind) {
        const Json args{{"totalType", kind.toStdString()}};
        QWidget *screen = FormRouteList::pageRoutes().value(QStringLiteral("/GoodsTotalListForm"))(args);
        // A screen of another type has no tab owning it yet, so it is deleted here and the caller
        // gets null.
        auto *form = qobject_cast<GoodsTotalListForm *>(screen);
        if (!form) {
            delete screen;
            return nullptr;
        }
        QCoro::waitFor(FormRoutes::newTab(form, QStringLiteral("GoodsTotalListForm"), {.arguments = args}));
        waitIdle(form->gridController());
        return form;
    }
    template <class Form>
    Form *currentTab() const {
        return qobject_cast<Form *>(tabs->page(tabs->currentIndex()));
    }
    static bool waitIdle(FormGridController *grid) {
        // The first pause lets a load that is only queued begin; without it the grid could look
        // idle before it has asked for anything. The second lets events that follow the load run.
        // The result is false when the wait gave up.
        QTest::qWait(20);
        const bool idle = waitUntil([grid] { return grid->isInited() && !grid->isLoading(); });
        QTest::qWait(20);
        return idle;
    }
    static QPoint cellCenter(FormGrid *g, int row, const QString &field) {
        MosraGrid *view = g->grid();
        MosraGridStateManager &sm = *view->stateManager();
        // Searches by position because a column is addressed on screen by its place, not its
        // field. Only positions 0 to 79 are tried, and a cell without a rectangle gives (-1, -1).
        int position = -1;
        for (int i = 0; i < 80 && position < 0; ++i)
            if (auto c = sm.columnAtPosition(i); c && c->field == field)
                position = i;
        const auto rect = view->cellRect(position, row);
        return rect ? rect->center().toPoint() : QPoint(-1, -1);
    }
    static void doubleClick(FormGrid *g, int row, const QString &field) {
        const QPoint at = cellCenter(g, row, field);
        // QVERIFY2 leaves only this helper: the test is marked failed, but the caller's next
        // statement still runs.
        QVERIFY2(at.x() >= 0, qPrintable(field));
        QTest::mouseClick(g->grid(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(g->grid(), Qt::LeftButton, {}, at);
        QTest::qWait(30);
    }
};

// Opens the filter window by the form's button; the page once its attributes loaded.
inline GoodsReportFilter *openFilter(GoodsTotalListForm *form) {
    drive::press(form->filterButton());
    GoodsReportFilter *page = nullptr;
    // The whole stack is walked, so the match furthest along it wins. If the wait runs out, the
    // result is null or a page whose attributes are still loading.
    waitUntil([&page] {
        for (ModalRoute *r : ModalRoute::stack())
            if (auto *p = r->findChild<GoodsReportFilter *>())
                page = p;
        return page && page->isLoaded();
    });
    return page;
}

} // namespace goodsrep
