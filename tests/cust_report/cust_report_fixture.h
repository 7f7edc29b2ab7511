#pragma once

#include "forms/report/customer/cust_total_info_form.h"
#include "forms/report/customer/cust_total_list_form.h"
#include "goods_report/goods_report_fixture.h"
#include "pages/report/customer/cust_report_filter.h"
#include "network/dio_utils.h"
#include "sandbox_partners.h"
#include "util/date_utils.h"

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

// A posted sale of one piece to a customer on a day, sent by the signed-in client.
inline bool postSaleTo(TestSandbox &sb, int tpId, const QDate &day, double total) {
    const Json &g = world(sb).goods().all().back();
    const int spec = g.at("default_spec_id").get<int>();
    const int size = g.at("size").empty() ? 0 : g.at("size")[0].at("id").get<int>();
    const int colour = g.at("color").empty() ? 0 : g.at("color")[0].at("id").get<int>();
    Json body{{"type_id", 4}, {"status", 1}, {"date", day.toString(Qt::ISODate).toStdString()},
              {"tp_id", tpId}, {"whse_id", 1}, {"owner_id", 2}, {"shop_id", 1}, {"final_total", total},
              {"cash_money", total}, {"total", total}, {"qty", 1.0},
              {"goods", Json::array({{{"id", g.at("id")}, {"name", g.at("name")}, {"qty", 1.0}, {"total", total},
                                      {"item_list", Json::array({{{"spec_id", spec}, {"size_id", size},
                                                                  {"color_id", colour}, {"qty", 1.0},
                                                                  {"price", total}, {"unit_rate", 1.0}}})}}})}};
    FetchArgs args{.method = Method::POST, .url = QStringLiteral("bill/info"), .postParam = std::move(body)};
    return QCoro::waitFor(DioUtils::instance().fetch<>(std::move(args))).ok();
}

// Customers with a sale from `from` to today: as many as `count`, those
// without one given one today.
inline bool customersWithSales(TestSandbox &sb, const QDate &from, int count) {
    const QDate today = Clock::today();
    const Period p{from, today};
    QSet<int> selling;
    for (const SandboxBooks::Line &l : world(sb).books().lines())
        if (l.alive && l.typeId == 4 && p.holds(l.day()))
            selling.insert(l.tpId);
    QList<int> others;
    for (const Json &c : world(sb).partners().all())
        if (c.value("type", 0) == 1 && !selling.contains(c.value("id", 0)))
            others << c.value("id", 0);
    for (int i = 0; selling.size() < count && i < others.size(); ++i) {
        if (!postSaleTo(sb, others[i], today, 88.0))
            return false;
        selling.insert(others[i]);
    }
    return selling.size() >= count;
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
