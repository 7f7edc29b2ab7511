/*
 * Maps route names to the functions that build their screens, and hands that table and the bill
 * editors to the router. A builder reads the arguments its screen needs at the moment the route is
 * opened, not when the table is made. Bill editors take a second step: their route looks the
 * editor up by name and checks the type id before building it. install() connects all this and has
 * to run before a route can be opened through the router.
 */
#include "forms/form_routes_list.h"

#include "forms/base/excel/excel_goods_form.h"
#include "forms/base/excel/excel_tp_form.h"
#include "forms/base/owner/owner_list_form.h"
#include "forms/base/price_level_form.h"
#include "forms/base/subject/subject_list_form.h"
#include "forms/base/tp/customer_list_form.h"
#include "forms/base/tp/supplier_list_form.h"
#include "forms/base/warehouse/shop_list_form.h"
#include "forms/base/warehouse/warehouse_list_form.h"
#include "forms/bill/bill_list_form.h"
#include "forms/base/attr/attr_list_form.h"
#include "forms/base/goods/goods_list_form.h"
#include "forms/base/goods_class/goods_class_list_form.h"
#include "forms/mall/promote_list_form.h"
#include "forms/base/sku/sku_list_form.h"
#include "forms/base/sku/unit_list_form.h"
#include "forms/bill/expense_bill_form.h"
#include "forms/bill/goods_bill_form.h"
#include "forms/bill/money_bill_form.h"
#include "forms/report/finance/finance_cash_form.h"
#include "forms/report/finance/finance_form.h"
#include "forms/report/finance/sale_trend_form.h"
#include "forms/report/customer/customer_trend_form.h"
#include "forms/report/owner/performance_form.h"
#include "forms/report/goods/goods_jxc_list_form.h"
#include "forms/report/stock/batch_exp_query_form.h"
#include "forms/report/stock/sn_track_form.h"
#include "forms/report/stock/stock_query_form.h"
#include "forms/report/stock/stock_warn_list_form.h"
#include "forms/report/bill/bill_total_form.h"
#include "forms/report/bill/overall_total_form.h"
#include "forms/report/statement/statement_list_form.h"
#include "forms/report/goods/goods_total_list_form.h"
#include "forms/report/customer/cust_total_list_form.h"
#include "forms/report/price/price_track_form.h"
#include "model/goods_info_model.h"
#include "pages/base/customer/wx_customer_apply_page.h"
#include "pages/base/unit/unit_info_page.h"
#include "pages/mall/mall_config_page.h"
#include "pages/mall/mall_goods_design_page.h"
#include "pages/mall/mall_home_design_page.h"
#include "pages/mall/mall_qr_code_page.h"
#include "pages/mall/mall_selection_design_page.h"
#include "pages/mall/mall_shop_info_page.h"
#include "pages/mall/promote/points_info_page.h"
#include "pages/config/bill_config_page.h"
#include "pages/config/feedback_page.h"
#include "pages/config/sys_backup_page.h"
#include "pages/config/sys_config_page.h"
#include "pages/config/help_center_page.h"
#include "pages/unknown_page.h"
#include "print/print_report_form.h"
#include "widgets/routes/preparing_page.h"

using nlohmann::ordered_json;

namespace {
// An absent value leaves the key out altogether instead of storing null, so the object holds just
// the arguments that were given.
void put(ordered_json &j, const char *key, const std::optional<int> &v) {
    if (v)
        j[key] = *v;
}

// The double braces make an object, not an array: a list of pairs that each start with a string is
// read by the JSON library as keys and values. With "typeId" given as 13 the result is {"typeId":
// 13}.
ordered_json reqIntArg(const RouteArgs &a, const char *key) { return {{key, routeArg::reqInt(a, key)}}; }

// The editors of a bill: "typeId" required, "billId" and (where read) "tpId" optional.
ordered_json billArgs(const RouteArgs &a, bool withTp) {
    // typeId goes in first and has no default; editorRoute relies on it being there when it takes
    // it out again as an int.
    ordered_json j = reqIntArg(a, "typeId");
    put(j, "billId", routeArg::optInt(a, "billId"));
    if (withTp)
        put(j, "tpId", routeArg::optInt(a, "tpId"));
    return j;
}

// A bill editor for the types it serves, with the arguments it reads.
RouteBuilder editorRoute(const char *screen, int firstType, int lastType, bool withTp) {
    // The builder keeps the bare pointer screen, not a copy of the text, so the name must outlive
    // the table. The string literals passed in makeTable do.
    return [screen, firstType, lastType, withTp](const RouteArgs &a) -> QWidget * {
        const QString name = QString::fromUtf8(screen);
        const ordered_json read = billArgs(a, withTp);
        // The lookup happens at each opening, not while the table is built, which lets install()
        // set the table before the editors. An unknown name gives an empty function, caught by the
        // test below.
        const BillFormBuilder editor = FormRoutes::billFormBuilders.value(name);
        const int typeId = read["typeId"].get<int>();
        if (!editor || typeId < firstType || typeId > lastType)
            return new PreparingPage(name, read);
        // Without withTp the partner is passed as nullopt even if the call carries a "tpId", in
        // step with billArgs, which leaves it out too.
        return editor(BillFormArgs{.typeId = typeId,
                                   .billId = routeArg::optInt(a, "billId"),
                                   .tpId = withTp ? routeArg::optInt(a, "tpId") : std::nullopt});
    };
}

// Makes the whole table in one go. Each builder returns a new widget without giving it a parent,
// so the code that opens the route has to take it over. Opening a route twice builds two separate
// screens.
RouteTable makeTable() {
    RouteTable t;
    t.insert("/notfound", [](const RouteArgs &) -> QWidget * { return new UnknownPage(); });
    t.insert("/GoodsListForm",
             [](const RouteArgs &a) -> QWidget * { return new GoodsListForm(routeArg::reqInt(a, "mall")); });
    t.insert("/StockQueryForm", [](const RouteArgs &) -> QWidget * { return new StockQueryForm(); });
    t.insert("/GoodsClassListForm", [](const RouteArgs &) -> QWidget * { return new GoodsClassListForm(); });
    t.insert("/StockWarnListForm", [](const RouteArgs &) -> QWidget * { return new StockWarnListForm(); });
    // Built with its one whole-number argument at 0, whatever the call gives.
    t.insert("/BatchExpQueryForm", [](const RouteArgs &) -> QWidget * { return new BatchExpQueryForm(0); });
    t.insert("/SnTrackForm", [](const RouteArgs &) -> QWidget * { return new SnTrackForm(); });
    t.insert("/GoodsJxcListForm", [](const RouteArgs &) -> QWidget * { return new GoodsJxcListForm(); });
    t.insert("/CouponListForm", [](const RouteArgs &) -> QWidget * { return new CouponListForm(); });
    t.insert("/LimitListForm", [](const RouteArgs &) -> QWidget * { return new LimitListForm(); });
    t.insert("/ReachListForm", [](const RouteArgs &) -> QWidget * { return new ReachListForm(); });
    t.insert("/SpecialListForm", [](const RouteArgs &) -> QWidget * { return new SpecialListForm(); });
    t.insert("/ShareListForm", [](const RouteArgs &) -> QWidget * { return new ShareListForm(); });
    t.insert("/MallHomeDesignPage", [](const RouteArgs &) -> QWidget * { return new MallHomeDesignPage(); });
    t.insert("/MallShopInfoPage", [](const RouteArgs &) -> QWidget * { return new MallShopInfoPage(); });
    t.insert("/PointsInfoPage", [](const RouteArgs &) -> QWidget * { return new PointsInfoPage(); });
    t.insert("/MallConfigPage", [](const RouteArgs &) -> QWidget * { return new MallConfigPage(); });
    t.insert("/MallQrCodePage", [](const RouteArgs &) -> QWidget * { return new MallQrCodePage(); });
    t.insert("/MallGoodsDesignPage", [](const RouteArgs &) -> QWidget * { return new MallGoodsDesignPage(); });
    t.insert("/MallSelectionDesignPage", [](const RouteArgs &) -> QWidget * { return new MallSelectionDesignPage(); });
    t.insert("/FeedBackPage", [](const RouteArgs &) -> QWidget * { return new FeedBackPage(); });
    t.insert("/SysConfigPage", [](const RouteArgs &) -> QWidget * { return new SysConfigPage(); });
    t.insert("/BillConfigPage", [](const RouteArgs &) -> QWidget * { return new BillConfigPage(); });
    t.insert("/SysBackupPage", [](const RouteArgs &) -> QWidget * { return new SysBackupPage(); });
    t.insert("/AccountInitPage", [](const RouteArgs &) -> QWidget * { return new AccountInitPage(); });
    t.insert("/WarehouseListForm", [](const RouteArgs &) -> QWidget * { return new WarehouseListForm(); });
    t.insert("/ShopListForm", [](const RouteArgs &) -> QWidget * { return new ShopListForm(); });
    t.insert("/OwnerListForm", [](const RouteArgs &) -> QWidget * { return new OwnerListForm(); });
    t.insert("/AttrListForm", [](const RouteArgs &) -> QWidget * { return new AttrListForm(); });
    t.insert("/HelpCenterPage", [](const RouteArgs &) -> QWidget * { return new HelpCenterPage(); });
    t.insert("/UnitListForm", [](const RouteArgs &) -> QWidget * { return new UnitListForm(); });
    // The list depends on its type, so typeId is required here; there is no default list to fall
    // back on.
    t.insert("/SkuListForm",
             [](const RouteArgs &a) -> QWidget * { return new SkuListForm(routeArg::reqInt(a, "typeId")); });
    t.insert("/BillTotalForm",
             [](const RouteArgs &a) -> QWidget * { return new BillTotalForm(routeArg::reqInt(a, "typeId")); });
    // From the menu without a goods; from a goods list row with its "goodsId".
    t.insert("/PriceTrackForm", [](const RouteArgs &a) -> QWidget * {
        // A call without "goodsId" passes nullopt on, so the form itself has to cope with having
        // no goods chosen.
        return new PriceTrackForm(routeArg::optInt(a, "goodsId"));
    });
    t.insert("/OverallTotalForm", [](const RouteArgs &) -> QWidget * { return new OverallTotalForm(); });
    t.insert("/CustomerTrendForm", [](const RouteArgs &) -> QWidget * { return new CustomerTrendForm(); });
    t.insert("/SaleTrendForm", [](const RouteArgs &) -> QWidget * { return new SaleTrendForm(); });
    t.insert("/PerformanceForm", [](const RouteArgs &) -> QWidget * { return new PerformanceForm(); });
    t.insert("/GoodsTotalListForm", [](const RouteArgs &a) -> QWidget * {
        return new GoodsTotalListForm(routeArg::reqText(a, "totalType"));
    });
    t.insert("/CustTotalListForm", [](const RouteArgs &) -> QWidget * { return new CustTotalListForm(); });
    t.insert("/StatementListForm",
             [](const RouteArgs &a) -> QWidget * { return new StatementListForm(routeArg::reqInt(a, "tpType")); });
    // Both texts are required: the code of the parent subject and the title come from the caller,
    // and neither is derived from the other.
    t.insert("/SubjectListForm", [](const RouteArgs &a) -> QWidget * {
        return new SubjectListForm(routeArg::reqText(a, "parCode"), routeArg::reqText(a, "title"));
    });
    t.insert("/ExcelGoodsForm", [](const RouteArgs &) -> QWidget * { return new ExcelGoodsForm(); });
    // An absent title gives the supplier layout (any title but "客户" does), named as such.
    t.insert("/ExcelTpForm", [](const RouteArgs &a) -> QWidget * {
        return new ExcelTpForm(routeArg::optText(a, "title").value_or(QStringLiteral("供应商")));
    });
    // The title is required and taken out here, and the full arguments go along as well, so the
    // form can read further ones itself. "/FinanceCashForm" gets just the full arguments.
    t.insert("/FinanceForm", [](const RouteArgs &a) -> QWidget * { return new FinanceForm(routeArg::reqText(a, "title"), a); });
    t.insert("/FinanceCashForm", [](const RouteArgs &a) -> QWidget * { return new FinanceCashForm(a); });
    // Each bill route opens its editor for the types it serves; a wrong type
    // (or a run without the editors installed) gets the stand-in.
    t.insert("/GoodsBillForm", editorRoute("GoodsBillForm", 1, 12, true));
    // The three bill ranges, 1 to 12, 13 to 14 and 15 to 16, adjoin without overlapping, so a type
    // id from 1 to 16 has exactly one editor route. Moving one bound means moving its neighbour
    // too.
    t.insert("/MoneyBillForm", editorRoute("MoneyBillForm", 13, 14, true));
    // The false means that a partner given in the call is not read for this editor.
    t.insert("/ExpenseBillForm", editorRoute("ExpenseBillForm", 15, 16, false));
    t.insert("/CustomerListForm", [](const RouteArgs &) -> QWidget * { return new CustomerListForm(); });
    t.insert("/SupplierListForm", [](const RouteArgs &) -> QWidget * { return new SupplierListForm(); });
    t.insert("/PriceLevelForm", [](const RouteArgs &) -> QWidget * { return new PriceLevelForm(); });
    // Opened with or without {apply: true}; the page reads no argument.
    t.insert("/WxCustomerApplyPage", [](const RouteArgs &) -> QWidget * { return new WxCustomerApplyPage(); });
    // Its arguments are read as it needs them; a wrong kind throws like the others.
    t.insert("/BillListForm", [](const RouteArgs &a) -> QWidget * {
        // The three filters are independent of each other; one that is absent stays nullopt and is
        // not turned into 0, which would be a value of its own.
        return new BillListForm({.billStatus = routeArg::optInt(a, "billStatus"),
                                 .billSource = routeArg::optInt(a, "billSource"),
                                 .billSettle = routeArg::optInt(a, "billSettle")});
    });
    return t;
}
} // namespace

const RouteTable &FormRouteList::pageRoutes() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls cost nothing.
    static const RouteTable table = makeTable();
    return table;
}

const QHash<QString, BillFormBuilder> &FormRouteList::billForms() {
    // The editors not listed yet open goBillForm's own stand-in page.
    static const QHash<QString, BillFormBuilder> editors{
        {QStringLiteral("GoodsBillForm"), [](const BillFormArgs &args) -> QWidget * { return new GoodsBillForm(args); }},
        {QStringLiteral("MoneyBillForm"), [](const BillFormArgs &args) -> QWidget * { return new MoneyBillForm(args); }},
        {QStringLiteral("ExpenseBillForm"), [](const BillFormArgs &args) -> QWidget * { return new ExpenseBillForm(args); }},
    };
    return editors;
}

// Fills the shared places that the router, the bill routes and the goods model read from. Call it
// once at start, before the first screen is opened. Running it again sets the same tables and the
// same unit editor anew.
void FormRouteList::install() {
    Routes::routesList = pageRoutes();
    FormRoutes::billFormBuilders = billForms();
    // The goods editor's unit actions open the unit editor, a screen the model cannot name.
    GoodsInfoModel::setUnitEditor(&UnitInfoPage::open);
    PrintReportForm::install();
}
