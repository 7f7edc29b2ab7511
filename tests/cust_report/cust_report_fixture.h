#pragma once

#include "forms/report/customer/cust_total_info_form.h"
#include "forms/report/customer/cust_total_list_form.h"
#include "goods_report/goods_report_fixture.h"
#include "pages/report/customer/cust_report_filter.h"
#include "sandbox_partners.h"

namespace custrep {

using namespace goodsrep;

inline const QString kCustList = QStringLiteral("report/cust_sale/list");
inline const QString kCustInfo = QStringLiteral("report/cust_sale/info");
inline const QString kCustHistory = QStringLiteral("report/cust_sale/history");

// The customer's id and record by its name.
inline const Json *customerNamed(TestSandbox &sb, const QString &name) {
    for (const Json &p : world(sb).partners().all())
        if (p.value("type", 0) == 1 && QString::fromStdString(p.value("name", std::string())) == name)
            return &p;
    return nullptr;
}

// A customer's sales less returns in a period, straight from the books' lines.
inline LineSums customerSums(TestSandbox &sb, Period p, int tpId) {
    LineSums s;
    for (const SandboxBooks::Line &l : world(sb).books().lines())
        if (l.alive && l.tpId == tpId && (l.typeId == 4 || l.typeId == 5) && p.holds(l.day())) {
            const int sign = l.typeId == 5 ? -1 : 1;
            s.qty += sign * l.baseQty;
            s.amount += sign * l.amount;
            s.bills.insert(l.billId);
        }
    return s;
}

// The garment shop with its tab host and the customer sales module of the left menu.
struct CustReportHost : GoodsReportHost {
    CustReportHost() {
        const Json m{{"id", 313},
                     {"name", "客户销售汇总"},
                     {"form_names", "CustTotalListForm,CustTotalInfoForm"},
                     {"power", true},
                     {"named_routes", true}};
        Firm::moduleList.insert(313, ModuleData::fromJson(m));
    }

    // The report as the left menu opens it.
    CustTotalListForm *openReport() {
        QWidget *screen = FormRouteList::pageRoutes().value(QStringLiteral("/CustTotalListForm"))(Json::object());
        auto *form = qobject_cast<CustTotalListForm *>(screen);
        if (!form) {
            delete screen;
            return nullptr;
        }
        QCoro::waitFor(FormRoutes::newTab(form, QStringLiteral("CustTotalListForm"), {}));
        waitIdle(form->gridController());
        return form;
    }

    // Scrolls the grid to its end until every page is loaded.
    static bool loadAll(FormGrid *grid) {
        FormGridController *c = grid->controller();
        QWheelEvent wheel(QPointF(200, 200), grid->grid()->mapToGlobal(QPointF(200, 200)), QPoint(), QPoint(0, -120000),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        for (int i = 0; i < 200 && !c->isLastPage(); ++i) {
            QCoreApplication::sendEvent(grid->grid(), &wheel);
            QTest::qWait(30);
            waitIdle(c);
        }
        return c->isLastPage();
    }
};

// Opens the filter window by the form's button; the page once its labels are asked.
inline CustReportFilter *openFilter(CustTotalListForm *form) {
    drive::press(form->filterButton());
    CustReportFilter *page = nullptr;
    waitUntil([&page] {
        for (ModalRoute *r : ModalRoute::stack())
            if (auto *p = r->findChild<CustReportFilter *>())
                page = p;
        return page && page->isLoaded();
    });
    return page;
}

} // namespace custrep
