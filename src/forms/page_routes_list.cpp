#include "forms/page_routes_list.h"

#include "forms/form_routes_list.h"
#include "pages/base/customer/wx_customer_apply_page.h"
#include "pages/bill/bill_info_page.h"
#include "pages/bill/bill_list_page.h"
#include "pages/config/bill_config_page.h"
#include "pages/config/feedback_page.h"
#include "pages/config/help_center_page.h"
#include "pages/config/sys_backup_page.h"
#include "pages/config/sys_config_page.h"
#include "pages/mall/mall_config_page.h"
#include "pages/list/phone_lists.h"
#include "pages/mall/mall_desktop_page.h"
#include "pages/mall/mall_goods_design_page.h"
#include "pages/mall/mall_home_design_page.h"
#include "pages/mall/mall_license_page.h"
#include "pages/mall/mall_qr_code_page.h"
#include "pages/mall/mall_selection_design_page.h"
#include "pages/mall/mall_shop_info_page.h"
#include "pages/mall/promote/points_info_page.h"
#include "pages/report/customer/customer_trend_page.h"
#include "pages/report/finance/finance_cash_page.h"
#include "pages/report/finance/finance_detail_page.h"
#include "pages/report/goods/goods_jxc_info_page.h"
#include "pages/report/owner/performance_page.h"
#include "pages/report/price/price_track_page.h"
#include "pages/report/sale_trend/sale_trend_page.h"
#include "pages/report/statement/statement_list_page.h"
#include "pages/report/stock/batch_exp_query_page.h"
#include "pages/report/stock/stock_query_info_page.h"
#include "pages/report/stock/stock_warn_list_page.h"
#include "util/date_utils.h"
#include "pages/unknown_page.h"
#include "util/toast.h"
#include "widgets/routes/preparing_page.h"

using nlohmann::ordered_json;

namespace {
ordered_json argumentsOf(const RouteArgs &a) { return a && a->is_object() ? *a : ordered_json::object(); }

// A page not built yet: a stand-in of its name holding what it was opened with.
RouteBuilder standIn(const char *page) {
    return [page](const RouteArgs &a) -> QWidget * { return new PreparingPage(QString::fromUtf8(page), argumentsOf(a)); };
}

template <class Page>
RouteBuilder plain() {
    return [](const RouteArgs &) -> QWidget * { return new Page(); };
}

RouteTable makeTable() {
    RouteTable t;
    t.insert("/notfound", plain<UnknownPage>());
    t.insert("/SysConfigPage", plain<SysConfigPage>());
    t.insert("/BillConfigPage", plain<BillConfigPage>());
    t.insert("/SysBackupPage", plain<SysBackupPage>());
    t.insert("/AccountInitPage", plain<AccountInitPage>());
    t.insert("/FeedBackPage", plain<FeedBackPage>());
    t.insert("/HelpCenterPage", plain<HelpCenterPage>());
    t.insert("/StatementListPage", plain<StatementListPage>());
    t.insert("/FinanceCashPage", plain<FinanceCashPage>());
    t.insert("/BillListPage", plain<BillListPage>());
    t.insert("/MallDesktopPage", plain<MallDesktopPage>());
    // The mall's module icons open these without arguments.
    t.insert("/MallHomeDesignPage", plain<MallHomeDesignPage>());
    t.insert("/MallGoodsDesignPage", plain<MallGoodsDesignPage>());
    t.insert("/MallSelectionDesignPage", plain<MallSelectionDesignPage>());
    t.insert("/MallConfigPage", plain<MallConfigPage>());
    t.insert("/MallShopInfoPage", plain<MallShopInfoPage>());
    t.insert("/MallQrCodePage", plain<MallQrCodePage>());
    t.insert("/PointsInfoPage", plain<PointsInfoPage>());
    // "收款开通" opens it to submit the documents; the mall settings open it themselves, in either mode.
    t.insert("/MallLicensePage", [](const RouteArgs &) -> QWidget * { return new MallLicensePage(true); });
    t.insert("/CustomerTrendPage", plain<CustomerTrendPage>());
    t.insert("/SaleTrendPage", plain<SaleTrendPage>());
    t.insert("/PerformancePage", plain<PerformancePage>());
    // {"data": the subject, "startTime", "endTime", "shopId"}, each but the subject optional.
    t.insert("/FinanceDetailPage", [](const RouteArgs &a) -> QWidget * {
        const ordered_json read = argumentsOf(a);
        const auto data = read.find("data");
        const FinanceTotalData subject =
            data != read.end() && data->is_object() ? FinanceTotalData::fromJson(*data) : FinanceTotalData{};
        return new FinanceDetailPage(subject, readTime(routeArg::optText(a, "startTime")),
                                     readTime(routeArg::optText(a, "endTime")), routeArg::optInt(a, "shopId"));
    });
    // The stock pages by their constructors' names; a module icon opens the
    // warnings and the batches without arguments: every warning, every batch.
    // Without a goods the stock page says there is none and closes.
    t.insert("/StockQueryInfoPage", [](const RouteArgs &a) -> QWidget * {
        return new StockQueryInfoPage(routeArg::optInt(a, "goodsId").value_or(0), routeArg::optInt(a, "whseId"));
    });
    t.insert("/StockWarnListPage", [](const RouteArgs &a) -> QWidget * {
        return new StockWarnListPage(routeArg::optText(a, "warnType").value_or(QString()));
    });
    t.insert("/BatchExpQueryPage", [](const RouteArgs &a) -> QWidget * {
        return new BatchExpQueryPage(routeArg::optInt(a, "expState").value_or(0));
    });
    t.insert("/GoodsJxcInfoPage", [](const RouteArgs &a) -> QWidget * {
        // Without a goods row the page asks for nothing.
        const ordered_json read = argumentsOf(a);
        const auto data = read.find("jxcData");
        return new GoodsJxcInfoPage(
            data != read.end() && data->is_object() ? GoodsJxcListData::fromJson(*data) : GoodsJxcListData{},
            readTime(routeArg::optText(a, "startDate")).value_or(QDateTime()),
            readTime(routeArg::optText(a, "endDate")).value_or(QDateTime()));
    });
    t.insert("/PriceTrackPage", [](const RouteArgs &a) -> QWidget * {
        return new PriceTrackPage(routeArg::optInt(a, "goodsId"), routeArg::optInt(a, "tpId"));
    });
    // Opened with or without {apply: true}; the page reads no argument.
    t.insert("/WxCustomerApplyPage", plain<WxCustomerApplyPage>());
    // A bill by type and id; the module icons open the same screen by their own names.
    for (const char *name : {"/BillInfoPage", "/GoodsBillPage", "/MoneyBillPage", "/ExpenseBillPage"})
        t.insert(QString::fromLatin1(name), [](const RouteArgs &a) -> QWidget * {
            return new BillInfoPage(routeArg::reqInt(a, "typeId"), routeArg::optInt(a, "billId"));
        });
    // The lists without a phone screen of their own share one.
    phone_lists::addRoutes(t);
    // Pages of later versions: one name a line, so a page that lands leaves by removing its line.
    for (const char *s : {
             "MallBillListPage",
         })
        t.insert(QLatin1Char('/') + QString::fromUtf8(s), standIn(s));
    return t;
}
} // namespace

const RouteTable &PageRouteList::pageRoutes() {
    static const RouteTable table = makeTable();
    return table;
}

void PageRouteList::install() {
    FormRouteList::install();
    Routes::routesList = pageRoutes();
}
