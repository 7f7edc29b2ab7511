/*
 * Helpers for the price tracking tests, in two halves. The first works on the sandbox service: it
 * reads the recorded requests and the lines of its books, and posts bills over HTTP. The second
 * works on the screen: PriceTrackHost registers the module, opens the form in a tab, and finds and
 * drives its grids, selectors and dialogs with mouse and key events. A test makes a host, calls
 * open(), and then uses the other helpers, several of which poll with waitUntil() because loads
 * and dialogs finish later.
 */
#pragma once

#include "bill_form/bill_form_fixture.h"
#include "clock/clock.h"
#include "network/dio_utils.h"
#include "network/net_fixture.h"
#include "sandbox_books.h"
#include "sandbox_world.h"

#include <QDate>

namespace pricetrack {

using Json = nlohmann::ordered_json;
using billform::waitUntil;

inline constexpr int kShirt = 2051;     // the T-shirt T2401: specs 1 (件) and 2 (箱)
inline constexpr int kWholesaler = 2;  // 杭州四季青服饰批发部, a customer at level 3 (批发价)

inline const QString kList = QStringLiteral("report/price_track/list");
inline const QString kDetail = QStringLiteral("report/price_track/detail");
inline const QString kBill = QStringLiteral("report/price_track/bill");

inline SandboxWorld &world(TestSandbox &sb) { return SandboxWorld::of(sb.server()); }

inline QList<SandboxRequest> requestsOf(TestSandbox &sb, const QString &method, const QString &path) {
    QList<SandboxRequest> out;
    for (const auto &r : sb.server().requests())
        if (r.path == path && r.method == method)
            out << r;
    return out;
}

// A request's query as "key=value" items in the order sent, without the signature.
inline QStringList itemsOf(const SandboxRequest &r) {
    QStringList out;
    // The signature and the timestamp change from call to call, so leaving them out lets the rest
    // be compared with fixed text.
    for (const auto &[k, v] : r.query)
        if (k != QLatin1String("sign") && k != QLatin1String("timestamp"))
            out << k + u'=' + v;
    return out;
}

// The latest alive line of the books of a goods and bill type (and partner, when given), as the books hold it.
inline const SandboxBooks::Line *latestLine(TestSandbox &sb, int goodsId, int typeId, int tpId = 0,
                                            int specId = 0) {
    // A tpId or specId of 0 matches any. Null comes back when no line fits, so callers must check.
    const SandboxBooks::Line *found = nullptr;
    for (const SandboxBooks::Line &l : world(sb).books().lines()) {
        if (!l.alive || l.goodsId != goodsId || l.typeId != typeId || (tpId && l.tpId != tpId) ||
            (specId && l.specId != specId))
            continue;
        // With >= the later of two lines with an equal time wins, so a line booked in the same
        // instant as another still counts as the latest.
        if (!found || l.time >= found->time)
            found = &l;
    }
    return found;
}

// A posted bill of one SKU of a goods for a partner, sent over HTTP like the client sends it.
inline bool postLine(const SandboxWorld &w, int typeId, int tpId, int goodsId, int specId, double price,
                     double discount = 1.0, QDate day = Clock::today()) {
    // Takes the first size and colour of the spec with at least one piece in stock, since the bill
    // is for one. When none fits, both go out as 0.
    int size = 0, colour = 0;
    for (const SandboxStock::Sku &s : w.stock().skus(1, goodsId))
        if (s.key.specId == specId && s.qty >= 1) {
            size = s.key.sizeId;
            colour = s.key.colorId;
            break;
        }
    // Rounded to cents, as the same total goes into the bill and its goods: 19.99 at 0.85 is
    // 16.9915, then 1699.15, then 1699, so 16.99.
    const double total = std::round(price * discount * 100) / 100;
    const Json body{{"type_id", typeId}, {"status", 1}, {"date", day.toString(Qt::ISODate).toStdString()},
                    {"tp_id", tpId}, {"whse_id", 1}, {"owner_id", 2}, {"shop_id", 1}, {"final_total", total},
                    {"cash_money", 0.0}, {"total", total}, {"qty", 1.0},
                    {"goods", Json::array({{{"id", goodsId}, {"qty", 1.0}, {"total", total},
                                            {"item_list", Json::array({{{"spec_id", specId}, {"size_id", size},
                                                                        {"color_id", colour}, {"qty", 1.0},
                                                                        {"price", price}, {"discount", discount},
                                                                        {"unit_rate", 1.0}}})}}})}};
    FetchArgs post{.method = Method::POST, .url = QStringLiteral("bill/info"), .postParam = body};
    // Blocks until the reply is in, so the books can be read as soon as this returns; the bool is
    // the reply's ok().
    return QCoro::waitFor(DioUtils::instance().fetch<>(std::move(post))).ok();
}

} // namespace pricetrack

#include "forms/form_routes_list.h"
#include "forms/report/price/price_track_form.h"
#include "pages/report/price/price_track_edit_page.h"
#include "support/drive.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/click_item.h"
#include "widgets/tabBar/text_tab_bar.h"
#include "widgets/editor/super_selector.h"
#include "widgets/editor/text_editor.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid.h"
#include "widgets/list/lazy_list.h"

#include <QLineEdit>

namespace pricetrack {

inline QString cellText(FormGridController *c, int row, const QString &field) {
    const QList<MosraRowPtr> rows = c->rows();
    if (row >= rows.size())
        return QStringLiteral("<no row>");
    // A field with a column is shown as the column formats it; one without falls back to the raw
    // cell value, or to an empty string when there is no cell.
    const MosraCell *cell = rows[row]->cell(field);
    for (const MosraColumnPtr &col : c->columns())
        if (col->field == field)
            return col->formattedValueForDisplay(cell);
    return cell ? cell->value().toString() : QString();
}

inline SuperSelector *topSelector() {
    ModalRoute *top = ModalRoute::top();
    if (!top || !top->page())
        return nullptr;
    // findChild() looks only at descendants, so a page that is itself the selector has to be
    // tested first.
    if (auto *s = qobject_cast<SuperSelector *>(top->page()))
        return s;
    return top->page()->findChild<SuperSelector *>();
}

// The signed-in garment shop with its tab host.
struct PriceTrackHost : billform::BillFormHost {
    PriceTrackHost() {
        const Json m{{"id", 950},         {"name", "价格跟踪"}, {"form_names", "PriceTrackForm"},
                     {"power", true},     {"named_routes", true}};
        Firm::moduleList.insert(950, ModuleData::fromJson(m));
        QCoro::waitFor(Firm::loadBillConfig());
    }
    // The form as the route opens it (from the menu without arguments).
    PriceTrackForm *open(const Json &args = Json()) {
        QWidget *screen = FormRouteList::pageRoutes().value(QStringLiteral("/PriceTrackForm"))(
            args.is_null() ? RouteArgs() : RouteArgs(args));
        auto *form = qobject_cast<PriceTrackForm *>(screen);
        // The route gave another kind of widget; no tab has taken it yet, so it is deleted here
        // and null tells the caller.
        if (!form) {
            delete screen;
            return nullptr;
        }
        QCoro::waitFor(FormRoutes::newTab(form, QStringLiteral("PriceTrackForm")));
        waitIdle(form->gridController());
        waitIdle(form->detailController());
        return form;
    }
    // The first pause lets a load that is only queued begin; without it the grid could look idle
    // before it starts. False means it was still busy when the wait ran out.
    static bool waitIdle(FormGridController *grid) {
        QTest::qWait(20);
        const bool idle = waitUntil([grid] { return grid->isInited() && !grid->isLoading(); });
        QTest::qWait(20);
        return idle;
    }
    static QPoint cellCenter(FormGrid *g, int row, const QString &field) {
        MosraGrid *view = g->grid();
        MosraGridStateManager &sm = *view->stateManager();
        // The column is looked up by its position in the grid, because cellRect() takes a position
        // and not a field name. Only the first 80 are tried; a result of (-1, -1) means there is
        // no rectangle to click.
        int position = -1;
        for (int i = 0; i < 80 && position < 0; ++i)
            if (auto c = sm.columnAtPosition(i); c && c->field == field)
                position = i;
        const auto rect = view->cellRect(position, row);
        return rect ? rect->center().toPoint() : QPoint(-1, -1);
    }
    static void clickCell(FormGrid *g, int row, const QString &field) {
        const QPoint at = cellCenter(g, row, field);
        QVERIFY2(at.x() >= 0, qPrintable(field));
        QTest::mouseClick(g->grid(), Qt::LeftButton, {}, at);
        QTest::qWait(30);
    }
    static void doubleClick(FormGrid *g, int row, const QString &field) {
        const QPoint at = cellCenter(g, row, field);
        QVERIFY2(at.x() >= 0, qPrintable(field));
        QTest::mouseClick(g->grid(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(g->grid(), Qt::LeftButton, {}, at);
        QTest::qWait(30);
    }
    // Picks in the searching selector the first row found for `search`.
    static void pickSearched(QWidget *field, const QString &search) {
        drive::press(field);
        QVERIFY(waitUntil([] { return topSelector() && !topSelector()->isLoading(); }));
        SuperSelector *s = topSelector();
        s->searchField()->field()->setFocus();
        drive::typeText(s->searchField()->field(), search);
        // isLoading() can be false during the pause before a search starts, so that alone would
        // accept the unfiltered rows. The search text must also have caught up with the field.
        QVERIFY(waitUntil([s] {
            return !s->isLoading() && s->searchText() == s->searchField()->text() && !s->items().isEmpty();
        }, 5000));
        // Outlasts one more search delay, so a search still pending can't swap the rows between
        // taking row 0 and pressing it.
        QTest::qWait(SuperSelector::kSearchDelayMs + 50);
        QVERIFY(waitUntil([s] { return !s->isLoading() && !s->items().isEmpty(); }));
        QWidget *first = s->list()->rowWidget(0);
        QVERIFY(first);
        drive::press(first);
        QVERIFY(waitUntil([] { return !topSelector(); }));
    }
    // The editor open in the dialog on top, once its history came.
    static PriceTrackEditPage *editor() {
        // Searches the whole stack, so the editor is found even with another dialog over it; of
        // several, the last in stack order is returned. Null when none turned up in time.
        PriceTrackEditPage *page = nullptr;
        waitUntil([&page] {
            for (ModalRoute *r : ModalRoute::stack())
                if (auto *p = r->findChild<PriceTrackEditPage *>())
                    page = p;
            return page && page->historyLoaded();
        });
        return page;
    }
    static PriceTrackChangeDialog *changeDialog() {
        PriceTrackChangeDialog *d = nullptr;
        // Looks in the top route only, unlike editor(), and gives null when no such dialog appears
        // in time.
        waitUntil([&d] {
            d = ModalRoute::top() ? ModalRoute::top()->findChild<PriceTrackChangeDialog *>() : nullptr;
            return d != nullptr;
        });
        return d;
    }
    // Replaces a field's text as the user does: select all, type.
    static void retype(TextEditor *f, const QString &text) {
        f->field()->setFocus();
        f->field()->selectAll();
        QTest::keyClick(f->field(), Qt::Key_Backspace);
        drive::typeText(f->field(), text);
    }
    int requestsTo(const QString &method, const QString &path) { return int(requestsOf(sb, method, path).size()); }
};

} // namespace pricetrack
