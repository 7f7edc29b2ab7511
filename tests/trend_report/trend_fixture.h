#pragma once

#include "bill_form/bill_form_fixture.h"
#include "forms/form_routes_list.h"
#include "forms/report/customer/customer_trend_form.h"
#include "forms/report/finance/sale_trend_form.h"
#include "forms/report/owner/performance_form.h"
#include "forms/report/report_charts.h"
#include "json/number_text.h"
#include "model/cust_total_model.h"
#include "util/date_utils.h"
#include "util/pub_function.h"

#include <QScrollBar>
#include "pages/report/customer/customer_trend_detail_page.h"
#include "pages/report/owner/performance_info_page.h"
#include "pages/report/sale_trend/sale_trend_detail_page.h"
#include "support/drive.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_scroll_controller.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid.h"
#include "widgets/list/list_accessories.h"
#include "widgets/text/super_rich_text.h"

namespace trendtest {

using kelvo::realQText;

using Json = nlohmann::ordered_json;
using billform::waitUntil;

// The limit lies just above one cent, so 10.00 and 10.01 count as equal in spite of floating point
// noise, while 10.00 and 10.02 do not.
inline bool sameMoney(double a, double b) { return std::abs(a - b) < 0.011; }

inline const QString kTime = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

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
    for (const auto &[k, v] : r.query)
        if (k != QLatin1String("sign") && k != QLatin1String("timestamp"))
            out << k + u'=' + v;
    return out;
}

// Driving a form grid: the cells where the user clicks, the scroll to its end.
struct GridDriver {
    // Not owned: the form keeps the grid, so a driver must not outlive it.
    FormGrid *grid;
    MosraGrid *view() const { return grid->grid(); }
    MosraGridStateManager &sm() const { return *view()->stateManager(); }
    void settle() const {
        // Flushing and waiting alternate, so changes made by events in one round are flushed in
        // the next.
        for (int i = 0; i < 4; ++i) {
            view()->flushChanges();
            QTest::qWait(2);
        }
    }
    // Looks through positions 0 to 63 and gives -1 for a field that has no column there.
    int pos(const QString &field) const {
        for (int i = 0; i < 64; ++i)
            if (auto c = sm().columnAtPosition(i); c && c->field == field)
                return i;
        return -1;
    }
    void doubleClick(const QString &field, int row) const {
        settle();
        // The rect is dereferenced at once, so the field and the row must exist.
        const QPoint at = view()->cellRect(pos(field), row)->center().toPoint();
        QTest::mouseClick(view(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view(), Qt::LeftButton, {}, at);
        QTest::qWait(20);
        settle();
    }
    void scrollToEnd() const {
        view()->flushChanges();
        // The end is read after the flush above, so it counts rows that were still pending.
        sm().scroll()->vertical->jumpTo(sm().scroll()->maxScrollVertical());
        settle();
    }
    QString shown(const QString &field, int row) const {
        const MosraColumnPtr c = sm().columnAtPosition(pos(field));
        const auto rows = grid->controller()->rows();
        if (!c || row >= rows.size())
            return QStringLiteral("<none>");
        return c->formattedValueForDisplay(rows[row]->cell(field));
    }
    double number(const QString &field, int row) const {
        const auto rows = grid->controller()->rows();
        // A missing row or cell reads as 0, so an expected 0 does not prove that the cell is
        // there.
        const MosraCell *cell = row < rows.size() ? rows[row]->cell(field) : nullptr;
        return cell ? cell->value().toDouble() : 0;
    }
};

// The signed-in garment shop with its tab host and the three report modules.
struct TrendHost : billform::BillFormHost {
    TrendHost() {
        int id = 940;
        for (const char *form : {"CustomerTrendForm", "SaleTrendForm", "PerformanceForm"}) {
            // The ids run 940, 941 and 942; the list is keyed by them, so they must differ from
            // each other.
            const Json m{{"id", id++}, {"name", form}, {"form_names", form}, {"power", true}, {"named_routes", true}};
            Firm::moduleList.insert(m["id"].get<int>(), ModuleData::fromJson(m));
        }
    }

    // The report as the left menu opens it, once its grid loaded.
    template <class Form>
    Form *open(const char *route) {
        QWidget *screen = FormRouteList::pageRoutes().value(QStringLiteral("/") + QLatin1String(route))(Json());
        auto *form = qobject_cast<Form *>(screen);
        // A screen of another type has no owner yet, so it is deleted here before null is
        // returned.
        if (!form) {
            delete screen;
            return nullptr;
        }
        QCoro::waitFor(FormRoutes::newTab(form, QLatin1String(route), {}));
        // The result of the wait is dropped, so a form that is not null may still lack its rows.
        waitIdle(form->gridController());
        return form;
    }
    static bool waitIdle(FormGridController *grid) {
        // Gives a reload that was just triggered time to begin; without it the idle state from
        // before the reload could pass.
        QTest::qWait(20);
        const bool idle = waitUntil([grid] { return grid->isInited() && !grid->isLoading(); });
        QTest::qWait(20);
        return idle;
    }
};

// The page of this type in a floating window, once shown.
template <class Page>
Page *floating(int ms = kelvo::test::kPatienceMs) {
    Page *page = nullptr;
    waitUntil([&page] {
        // The search does not stop at a match, so with two such pages the later one in the stack
        // wins.
        for (ModalRoute *r : ModalRoute::stack())
            if (auto *p = r->findChild<Page *>())
                page = p;
        return page != nullptr;
    }, ms);
    return page;
}

// A list page once its first load ended.
template <class Page>
bool loaded(Page *page) {
    // An empty list never gets a row, so `noMore` is what ends the wait for it.
    return page && waitUntil([page] { return !page->isLoading && (page->rowCount() > 0 || page->noMore); });
}

template <class W = SuperRichText>
QList<W *> named(QWidget *root, const char *name) {
    return root->findChildren<W *>(QString::fromUtf8(name));
}
inline QString textOf(QWidget *root, const char *name) {
    auto *t = root->findChild<SuperRichText *>(QString::fromUtf8(name));
    return t ? t->text() : QStringLiteral("<none>");
}

} // namespace trendtest
