/*
 * Describes the shared phone lists as PhoneListKind values and registers a route for each. A route
 * builder first runs the kind's check and title, so that bad arguments throw before a page exists,
 * then makes a PhoneListPage on the kind. The page calls load for its rows, which are records
 * turned into JSON, and open for a pressed card; true from open or add makes it load again.
 * kinds() builds the descriptions once and keeps them for the whole run, because the builders and
 * pages point into that list.
 */
#include "pages/list/phone_lists.h"

#include "model/bill/subject_model.h"
#include "forms/base/warehouse/shop_list_form.h"
#include "forms/form_stand_ins.h"
#include "forms/mall/promote_list_form.h"
#include "forms/report/goods/goods_jxc_list_form.h"
#include "model/attr_model.h"
#include "model/cust_info_model.h"
#include "model/cust_list_model.h"
#include "model/cust_total_model.h"
#include "model/finance_model.h"
#include "model/goods_class_model.h"
#include "model/goods_list_model.h"
#include "model/goods_total_model.h"
#include "model/mall_model.h"
#include "model/owner_model.h"
#include "model/price_level_model.h"
#include "model/report_model.h"
#include "model/shop_model.h"
#include "model/sku_model.h"
#include "model/stock_model.h"
#include "model/supplier_list_model.h"
#include "model/unit_model.h"
#include "model/warehouse_model.h"
#include "pages/base/attribute/attr_info_page.h"
#include "pages/base/customer/customer_info_page.h"
#include "pages/base/goods/goods_edit_page.h"
#include "pages/base/goods/goods_info_page.h"
#include "pages/base/goods/goods_share_page.h"
#include "pages/base/owner/owner_info_page.h"
#include "pages/base/sku/sku_info_page.h"
#include "pages/base/subject/subject_info_page.h"
#include "pages/base/supplier/supplier_info_page.h"
#include "pages/base/unit/unit_info_page.h"
#include "pages/base/warehouse/warehouse_info_page.h"
#include "pages/list/phone_list_page.h"
#include "entity/mall/share_list_entity.h"
#include "pages/mall/promote/coupon_info_page.h"
#include "pages/report/goods/goods_sale_list_page.h"
#include "pages/report/stock/stock_query_info_page.h"
#include "json/json_convert.h"
#include "util/date_utils.h"
#include "util/firm.h"
#include "util/theme.h"
#include "widgets/dialog/input_dialog.h"
#include "widgets/dialog/loading_dialog.h"
#include "widgets/text/super_rich_text.h"

namespace phone_lists {
namespace {

using Json = nlohmann::ordered_json;
using Reply = std::optional<PhoneListReply>;
using LoadTask = QCoro::Task<Reply>;

// Turns records into rows in their order. The totals stay unset, so the page adds up the rows
// unless the caller fills them in. An empty list gives a reply without rows, which is not the
// nullopt of a failed load.
template <class T>
PhoneListReply rowsOf(const QList<T> &list) {
    PhoneListReply r;
    r.rows.reserve(list.size());
    for (const T &record : list)
        r.rows.append(record.toJson());
    return r;
}

std::optional<int> intIn(const Json &row, const char *key) {
    const auto it = row.find(key);
    if (it == row.end() || it->is_null())
        return std::nullopt;
    const std::optional<double> v = JsonConvert::convert<double>(*it);
    return v ? std::optional<int>(int(*v)) : std::nullopt;
}

// Takes strings only: a number under the key gives an empty text here, whereas
// PhoneListPage::fieldText would format it.
QString textIn(const Json &row, const char *key) {
    const auto it = row.find(key);
    return it != row.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Accepts a flag as a boolean or as a number: true and 1 are set, while false, 0, null and an
// absent key are not.
bool flagIn(const Json &row, const char *key) {
    const auto it = row.find(key);
    if (it == row.end() || it->is_null())
        return false;
    if (it->is_boolean())
        return it->get<bool>();
    return intIn(row, key).value_or(0) != 0;
}

QString fixed(const char *text) { return QString::fromUtf8(text); }
// The lambda keeps the pointer and not the text, so it must be given a string literal or something
// that lives as long.
std::function<QString(const RouteArgs &)> titled(const char *text) {
    return [text](const RouteArgs &) { return QString::fromUtf8(text); };
}

// The ways of the yes/no and state cells of the desktop grids.
PhoneListField onOff(const char *key, const char *label = "") {
    // One of the two words is shown in any case; an absent flag reads 停用. Compare mark, which is
    // silent when the flag is not set.
    return {.key = key, .label = label, .text = [key](const Json &row) {
                return flagIn(row, key) ? QStringLiteral("启用") : QStringLiteral("停用");
            }};
}
// Without the flag the text is empty, and the card then leaves it out. Both pointers are kept in
// the lambda, so they have to be literals.
PhoneListField mark(const char *key, const char *shown) {
    return {.key = key, .text = [key, shown](const Json &row) { return flagIn(row, key) ? fixed(shown) : QString(); }};
}

// The lookup runs when a card is drawn or searched, so it uses the bill types the firm has at that
// moment. An unknown type or one without a name gives an empty text, and the card shows nothing
// for it.
QString billTypeName(const Json &row) {
    const auto it = Firm::billConfigList.constFind(intIn(row, "type_id").value_or(0));
    return it == Firm::billConfigList.constEnd() ? QString() : it->typeName.value_or(QString());
}

// JSON has no date type, so a period is handed to another page as text, to the second.
QString dateTime(const QDateTime &t) { return timeToStr(t, QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// The bill screen ends the loading notice when it shows.
QCoro::Task<bool> openBill(const Json &row) {
    // Both numbers are read before the first co_await. The row is a reference to a parameter of
    // the calling lambda, which is gone as soon as this coroutine first suspends.
    const std::optional<int> type = intIn(row, "type_id"), id = intIn(row, "id");
    if (!type || !id)
        co_return false;
    LoadingDialog::showToast(QStringLiteral("正在加载单据信息..."));
    // A braced list of pairs that each begin with a string becomes a JSON object, here with the
    // keys typeId and billId.
    auto opening = Routes::inst().toNamed(QStringLiteral("BillInfoPage"), Json{{"typeId", *type}, {"billId", *id}});
    co_await std::move(opening);
    // False whatever happened on the bill screen, so the list is not loaded again.
    co_return false;
}

// Takes the id by value, so no row has to live while the goods page is open. A row without an id
// opens nothing. A record handed back by the page counts as a change and reloads the list.
QCoro::Task<bool> openGoods(std::optional<int> id) {
    if (!id)
        co_return false;
    auto showing = GoodsInfoPage::open({.id = *id});
    const std::optional<GoodsListData> back = co_await std::move(showing);
    co_return back.has_value();
}

// The row is read before the co_await, as in openBill, since the caller's copy does not live
// longer.
QCoro::Task<bool> openPromote(const char *editor, const Json &row) {
    std::optional<qint64> id;
    // Read here as a 64-bit integer, because intIn goes through double and int. Without an integer
    // id the editor is opened with none.
    if (const auto it = row.find("id"); it != row.end() && it->is_number_integer())
        id = it->get<qint64>();
    auto editing = Routes::inst().to(FormStandIns::promoteInfoPage(fixed(editor), id));
    const std::any result = co_await std::move(editing);
    // The result is a std::any that may be empty; the list reloads only if a saved record can be
    // read from it.
    co_return PromoteListForm::savedRecord(result).has_value();
}

// The title starts with the short name of the bill type: with 销售 it reads 销售汇总统计. For an unknown
// type only the fixed part is left. A missing typeId throws, which the route builder relies on
// when it calls the title.
QString billTotalTitle(const RouteArgs &a) {
    const auto it = Firm::billConfigList.constFind(routeArg::reqInt(a, "typeId"));
    const QString name = it == Firm::billConfigList.constEnd() ? QString() : it->shortName.value_or(QString());
    return name + QStringLiteral("汇总统计");
}

// The title argument alone picks the report: exactly 利润表 is income and expense, any other title is
// assets and liabilities. Changing that text at a caller therefore changes what is loaded.
bool isProfit(const RouteArgs &a) { return routeArg::reqText(a, "title") == QStringLiteral("利润表"); }

// A total whose label is sent beside it ("收入" or "资产").
PhoneListField labelled(const char *key) {
    // The label is looked up in the totals under the key plus "_label", so "left" takes its name
    // from "left_label". The field's own label stays empty, otherwise syncTotal would put a second
    // one in front.
    return {.key = key, .text = [key](const Json &totals) {
                const std::string label = std::string(key) + "_label";
                return textIn(totals, label.c_str()) + QStringLiteral(" ") + PhoneListPage::fieldText({key, "", 't'}, totals);
            }};
}

// ---- the lists

PhoneListKind goodsList(const char *route, bool mall) {
    // The mall list and the goods list load the same goods in the same way; only the route, the
    // title and the small lines differ.
    return {
        .route = route,
        .title = titled(mall ? "商城商品管理" : "货品资料"),
        .searchHint = QStringLiteral("输入货号，名称，条码等查找"),
        .load = [](PhoneListPage *page, int p) -> LoadTask {
            // The model is a local of the coroutine, so it lives in the frame until the load it
            // started has ended.
            GoodsListModel model;
            model.searchWord = page->search();
            auto loading = model.loadPageData(p, page->pageSize, {.getPrice = true, .showClass = true});
            const QList<GoodsListData> goods = co_await std::move(loading);
            PhoneListReply r;
            // The rows come from gridRow and not from toJson, so the keys in the fields below have
            // to be ones that gridRow writes.
            for (const GoodsListData &g : goods)
                r.rows.append(GoodsListModel::gridRow(g));
            co_return r;
        },
        .lines = mall ? QList<PhoneListField>{{.key = "code"}, mark("on_shelves", "已上架")}
                      : QList<PhoneListField>{{.key = "code"}, {.key = "barcode"}, {.key = "class_name"}},
        .figures = {{"def_price", "零售价", 'p'}, {"stock_qty", "库存", 'q'}, {"unit_name", "单位"}},
        .totals = {{"stock_qty", "库存", 'q'}},
        .open = [](PhoneListPage *, Json row) { return openGoods(intIn(row, "id")); },
        .add = [](PhoneListPage *) -> QCoro::Task<bool> {
            // Opens the editor without a record, which is how a new one is entered. The page calls
            // this when the route carries addFlag; closing without a saved record gives false and
            // no reload.
            auto editing = GoodsEditPage::open({});
            const std::optional<GoodsListData> saved = co_await std::move(editing);
            co_return saved.has_value();
        },
    };
}

// Designated initialisers must follow the order of the members in PhoneListKind. A load that
// brings the whole list needs pageSize 0, or the page would go on asking for more; a request that
// takes no search needs searchSent false, or typing would only repeat the same request. Routes
// have to differ, as find() stops at the first match.
QList<PhoneListKind> makeKinds() {
    QList<PhoneListKind> k;
    k << goodsList("GoodsListPage", false) << goodsList("MallGoodsListPage", true);

    // 均价 and 金额 are of kind 'c', so without the right to cost prices they are masked on the cards
    // and in the total line alike.
    k << PhoneListKind{
        .route = "StockQueryPage",
        .title = titled("库存查询"),
        .searchHint = QStringLiteral("输入货号，名称，条码等查找"),
        .load = [](PhoneListPage *page, int p) -> LoadTask {
            auto loading = StockModel::loadStockList(0, p, page->pageSize, page->search(), true, QStringLiteral("id"), 0);
            co_return rowsOf(co_await std::move(loading));
        },
        .lines = {{.key = "code"}, {.key = "barcode"}},
        .figures = {{"stock_qty", "库存", 'q'}, {"stock_price", "均价", 'c'}, {"stock_total", "金额", 'c'}},
        .totals = {{"stock_qty", "库存", 'q'}, {"stock_total", "金额", 'c'}},
        .open = [](PhoneListPage *, Json row) -> QCoro::Task<bool> {
            // The stock page only shows figures, so the answer is false and the list stays as it
            // is.
            auto opening = Routes::inst().to(new StockQueryInfoPage(intIn(row, "id").value_or(0), 0));
            co_await std::move(opening);
            co_return false;
        },
    };

    // A class with sub-classes opens them; one without is renamed, as the desktop list does.
    k << PhoneListKind{
        .route = "GoodsClassListPage",
        .title = [](const RouteArgs &a) { return routeArg::optText(a, "title").value_or(QStringLiteral("货品分类")); },
        .check = [](const RouteArgs &a) { (void)routeArg::optInt(a, "parId"); },
        .pageSize = 0,
        .searchSent = false,
        .load = [](PhoneListPage *page, int) -> LoadTask {
            // Without parId the list starts at 0, the top level; each level below is the same
            // route opened again with the id of the class.
            auto loading = GoodsClassModel::loadItemList(routeArg::optInt(page->args(), "parId").value_or(0));
            co_return rowsOf(co_await std::move(loading));
        },
        .lines = {{.key = "son_count", .text = [](const Json &row) {
                       // A class without sub-classes gives an empty text and so no line on its
                       // card.
                       const int n = intIn(row, "son_count").value_or(0);
                       return n > 0 ? QStringLiteral("%1 个子类").arg(n) : QString();
                   }}},
        .open = [](PhoneListPage *, Json row) -> QCoro::Task<bool> {
            const int id = intIn(row, "id").value_or(0);
            // A positive son_count means going down a level, on a new page of this same list with
            // the class name as its title. The list underneath is not loaded again on return.
            if (intIn(row, "son_count").value_or(0) > 0) {
                auto opening = Routes::inst().toNamed(QStringLiteral("GoodsClassListPage"),
                                                      Json{{"parId", id}, {"title", textIn(row, "name").toStdString()}});
                co_await std::move(opening);
                co_return false;
            }
            auto asking = showInputDialog(textView(QStringLiteral("请输入分类名称"), TST::primary()),
                                          {.autoSelection = false, .crossAxisAlignment = CrossAxisAlignment::start,
                                           .iniValue = textIn(row, "name"), .maxLength = 20, .textAlign = Qt::AlignLeft});
            const std::optional<QString> name = co_await std::move(asking);
            // A cancelled dialog gives nullopt; that and a blank name both end here without a
            // request.
            if (!name || name->trimmed().isEmpty())
                co_return false;
            auto saving = GoodsClassModel::editClass(id, *name);
            co_return co_await std::move(saving);
        },
    };

    // Two arguments are required: check reads parCode and the title function reads title. As the
    // route builder calls both, a missing one throws there and not in the middle of a load.
    k << PhoneListKind{
        .route = "SubjectListPage",
        .title = [](const RouteArgs &a) { return routeArg::reqText(a, "title"); },
        .check = [](const RouteArgs &a) { (void)routeArg::reqText(a, "parCode"); },
        .pageSize = 0,
        .searchSent = false,
        .load = [](PhoneListPage *page, int) -> LoadTask {
            const QString parCode = routeArg::reqText(page->args(), "parCode");
            // The settlement accounts are asked for without "sys", as the desktop list asks.
            const std::optional<QString> sys =
                parCode == QLatin1String("10") ? std::nullopt : std::optional<QString>(QStringLiteral("0"));
            // loadSubjectList leaves its result in model.items, which may be read only after the
            // await.
            SubjectModel model;
            auto loading = model.loadSubjectList(parCode, sys);
            co_await std::move(loading);
            PhoneListReply r;
            for (const auto &item : model.items) {
                Json row = item->toJson();
                // Written out so that the key is there even when the record has no value: the 系统
                // mark on the card and the open function below both read it.
                row["sys"] = item->sys.value_or(false);
                r.rows.append(std::move(row));
            }
            co_return r;
        },
        .lines = {{.key = "code", .label = "科目代码"}, mark("sys", "系统")},
        .open = [](PhoneListPage *page, Json row) -> QCoro::Task<bool> {
            SubjectItem item;
            item.code = textIn(row, "code");
            item.name = textIn(row, "name");
            item.sys = flagIn(row, "sys");
            auto editing = Routes::inst().to(new SubjectInfoPage(item, routeArg::reqText(page->args(), "parCode")));
            const std::any result = co_await std::move(editing);
            // any_cast on a pointer gives null, and does not throw, when the result is empty or of
            // another type, as for an editor left without saving.
            co_return std::any_cast<SubjectItem>(&result) != nullptr;
        },
    };

    k << PhoneListKind{
        .route = "ShopListPage",
        .title = titled("店铺资料"),
        .pageSize = 0,
        .searchSent = false,
        .load = [](PhoneListPage *, int) -> LoadTask { co_return rowsOf(co_await ShopModel::loadList()); },
        .lines = {mark("sys", "系统")},
        .open = [](PhoneListPage *, Json row) -> QCoro::Task<bool> {
            // A row is the record's own JSON, so fromJson gives the record back for the editor
            // without another request. The other kinds whose rows come from rowsOf use the same
            // way back.
            auto posting = ShopListForm::postShopInfo(ShopListData::fromJson(row));
            const std::optional<ShopListData> saved = co_await std::move(posting);
            co_return saved.has_value();
        },
    };

    // load sets no totals, so 累计应收 is added up from the rows loaded so far; the total line says
    // how many these are and changes its wording once the last page is in.
    k << PhoneListKind{
        .route = "CustomerListPage",
        .title = titled("客户资料"),
        .searchHint = QStringLiteral("输入电话，名称等查找"),
        .load = [](PhoneListPage *page, int p) -> LoadTask {
            CustListModel model;
            auto loading = model.loadCustomerList(p, page->pageSize, page->search());
            co_return rowsOf(co_await std::move(loading));
        },
        .lines = {{.key = "tel"}, {.key = "level_name"}, {.key = "owner_name", .label = "业务员"}},
        .figures = {{"ini_debt", "期初应收", 't'}, {"debt", "累计应收", 't'}},
        .totals = {{"debt", "累计应收", 't'}},
        .open = [](PhoneListPage *, Json row) -> QCoro::Task<bool> {
            // The page is created for this one opening and handed to the router. A CustomerData in
            // the result means a change, and the list loads again; any other result leaves it.
            auto editing = Routes::inst().to(new CustomerInfoPage(CustomerData::fromJson(row), true));
            const std::any result = co_await std::move(editing);
            co_return std::any_cast<CustomerData>(&result) != nullptr;
        },
    };

    k << PhoneListKind{
        .route = "SupplierListPage",
        .title = titled("供应商资料"),
        .searchHint = QStringLiteral("输入电话，名称等查找"),
        .load = [](PhoneListPage *page, int p) -> LoadTask {
            SupplierListModel model;
            // The search text and page size travel in the argument struct, which is moved into the
            // call; the page number goes beside it.
            SupplierLoadArgs args{.pageSize = page->pageSize, .searchStr = page->search()};
            auto loading = model.loadList(p, std::move(args));
            co_return rowsOf(co_await std::move(loading));
        },
        .lines = {{.key = "tel"}, {.key = "comment"}},
        .figures = {{"ini_debt", "期初应付", 't'}, {"debt", "累计应付", 't'}},
        .totals = {{"debt", "累计应付", 't'}},
        .open = [](PhoneListPage *, Json row) -> QCoro::Task<bool> {
            auto editing = Routes::inst().to(new SupplierInfoPage(SupplierData::fromJson(row), true));
            const std::any result = co_await std::move(editing);
            co_return std::any_cast<SupplierData>(&result) != nullptr;
        },
    };

    // pageSize 0 and searchSent false belong together here: one request brings all rows and the
    // page then narrows them itself, without asking again.
    k << PhoneListKind{
        .route = "OwnerListPage",
        .title = titled("员工资料"),
        .pageSize = 0,
        .searchSent = false,
        .load = [](PhoneListPage *, int) -> LoadTask { co_return rowsOf(co_await OwnerModel::loadList()); },
        .lines = {{.key = "code", .label = "账号"}, {.key = "shop_name"}, {.key = "tel"}, mark("admin", "管理员")},
        .open = [](PhoneListPage *, Json row) -> QCoro::Task<bool> {
            // The info page already answers with a bool, so it is passed on as it is.
            auto editing = OwnerInfoPage::open(OwnerData::fromJson(row));
            co_return co_await std::move(editing);
        },
    };

    k << PhoneListKind{
        .route = "WarehouseListPage",
        .title = titled("仓库资料"),
        .pageSize = 0,
        .searchSent = false,
        .load = [](PhoneListPage *, int) -> LoadTask { co_return rowsOf(co_await WarehouseModel::loadList()); },
        .lines = {{.key = "tel"}, onOff("status")},
        .open = [](PhoneListPage *, Json row) -> QCoro::Task<bool> {
            auto editing = WarehouseInfoPage::open(WhseData::fromJson(row));
            const std::optional<WhseData> saved = co_await std::move(editing);
            co_return saved.has_value();
        },
    };

    k << PhoneListKind{
        .route = "UnitListPage",
        .title = titled("计量单位"),
        .load = [](PhoneListPage *page, int p) -> LoadTask {
            // searchSent keeps its default, so a new search asks for page 1 again with the text as
            // q.
            auto loading = UnitModel::loadList(p, {.pageSize = page->pageSize, .q = page->search()});
            co_return rowsOf(co_await std::move(loading));
        },
        .lines = {{.key = "unit_type", .text = [](const Json &row) { return UnitModel::typeName(intIn(row, "unit_type")); }},
                  {.key = "spec_names"}},
        .open = [](PhoneListPage *, Json row) -> QCoro::Task<bool> {
            auto editing = UnitInfoPage::open(InfoAction::EDIT, UnitData::fromJson(row));
            const std::optional<UnitData> saved = co_await std::move(editing);
            co_return saved.has_value();
        },
    };

    // The typeId argument runs through the whole kind: it names the title, filters the request and
    // is handed to the editor. check makes sure of it before the page exists, so load and open can
    // read it again without a fallback.
    k << PhoneListKind{
        .route = "SkuListPage",
        .title = [](const RouteArgs &a) { return SkuType::nameOf(routeArg::reqInt(a, "typeId")) + QStringLiteral("组"); },
        .check = [](const RouteArgs &a) { (void)routeArg::reqInt(a, "typeId"); },
        .searchSent = false,
        .load = [](PhoneListPage *page, int p) -> LoadTask {
            auto loading = SkuModel::loadGroupList(p, page->pageSize, routeArg::reqInt(page->args(), "typeId"));
            co_return rowsOf(co_await std::move(loading));
        },
        .titleKey = "group_name",
        .lines = {{.key = "sku_str"}},
        .open = [](PhoneListPage *page, Json row) -> QCoro::Task<bool> {
            const int typeId = routeArg::reqInt(page->args(), "typeId");
            auto editing = SkuInfoPage::open(SkuGroupData::fromJson(row), InfoAction::EDIT, typeId, SkuType::nameOf(typeId));
            co_return co_await std::move(editing);
        },
    };

    k << PhoneListKind{
        .route = "AttrListPage",
        .title = titled("辅助属性"),
        .searchSent = false,
        .load = [](PhoneListPage *page, int p) -> LoadTask {
            auto loading = AttrModel::loadAttrType(p, page->pageSize);
            co_return rowsOf(co_await std::move(loading));
        },
        .lines = {{.key = "attr_names"}, mark("multi", "多选属性")},
        .open = [](PhoneListPage *, Json row) -> QCoro::Task<bool> {
            // The edit action goes with the record rebuilt from the row; the bool that comes back
            // decides on the reload.
            auto editing = AttrInfoPage::open(InfoAction::EDIT, AttrTypeData::fromJson(row));
            co_return co_await std::move(editing);
        },
    };

    // The firm's levels as signed in: the desktop list asks nothing either.
    k << PhoneListKind{
        .route = "PriceLevelPage",
        .title = titled("报价类型"),
        .pageSize = 0,
        .searchSent = false,
        .load = [](PhoneListPage *, int) -> LoadTask { co_return rowsOf(Firm::priceLevelList); },
        .lines = {mark("sys", "系统")},
        .open = [](PhoneListPage *, Json row) -> QCoro::Task<bool> {
            // After a save the reload runs load again, which copies Firm::priceLevelList as it
            // stands at that moment.
            auto posting = PriceLevelModel::postLevel(PriceLevelData::fromJson(row));
            const std::optional<PriceLevelData> saved = co_await std::move(posting);
            co_return saved.has_value();
        },
    };

    // Totals by day, as the desktop report starts.
    k << PhoneListKind{
        .route = "BillTotalPage",
        .title = billTotalTitle,
        .check = [](const RouteArgs &a) { (void)routeArg::reqInt(a, "typeId"); },
        .searchSent = false,
        .periodDays = 30,
        .load = [](PhoneListPage *page, int p) -> LoadTask {
            // The period is the one fixed when the page was made. Grouping by date gives the rows
            // their day, which is why "date" is the title key. The kind has no open function, so
            // its cards cannot be pressed.
            BillTotalArgs args{.page = p,
                               .pageSize = page->pageSize,
                               .typeId = routeArg::reqInt(page->args(), "typeId"),
                               .startTime = page->begin(),
                               .endTime = page->end(),
                               .grouping = {.grpDate = true}};
            auto loading = ReportModel::billTotal(std::move(args));
            co_return rowsOf(co_await std::move(loading));
        },
        .titleKey = "date",
        .figures = {{"qty", "数量", 'q'}, {"total", "金额", 't'}, {"sum_round", "优惠", 't'},
                    {"cart_total", "成交金额", 't'}, {"profit", "利润", 't'}},
        .totals = {{"qty", "数量", 'q'}, {"cart_total", "成交金额", 't'}, {"profit", "利润", 't'}},
    };

    k << PhoneListKind{
        .route = "OverallTotalPage",
        .title = titled("经营综合统计"),
        .searchSent = false,
        .periodDays = 30,
        .load = [](PhoneListPage *page, int p) -> LoadTask {
            OverallTotalArgs args{.page = p, .pageSize = page->pageSize, .startTime = page->begin(), .endTime = page->end()};
            // The days are the cards here too: without the grouping by date the title key would
            // have nothing to show.
            args.grouping.grpDate = true;
            args.showSale = true;
            auto loading = ReportModel::overallTotal(std::move(args));
            co_return rowsOf(co_await std::move(loading));
        },
        .titleKey = "date",
        .figures = {{"sale_qty", "销售数量", 'q'}, {"sale_total", "销售金额", 't'}, {"sale_profit", "销售利润", 't'},
                    {"sale_back_qty", "退货数量", 'q'}, {"sale_back_total", "退货金额", 't'}},
        .totals = {{"sale_total", "销售金额", 't'}, {"sale_profit", "销售利润", 't'}},
    };

    k << PhoneListKind{
        .route = "CustTotalListPage",
        .title = titled("客户销售统计"),
        .searchHint = QStringLiteral("输入电话，名称等找"),
        .periodDays = 30,
        .load = [](PhoneListPage *page, int p) -> LoadTask {
            CustTotalModel model;
            // getCustSaleList has no period among its arguments, so the period has to be in
            // drawerData before the call.
            model.drawerData.startTime = page->begin();
            model.drawerData.endTime = page->end();
            auto loading = model.getCustSaleList(p, page->pageSize, page->search());
            const std::optional<CustSaleListData> data = co_await std::move(loading);
            // No data is a failed load and must not look like an empty list, so nullopt is
            // returned.
            if (!data)
                co_return std::nullopt;
            PhoneListReply r = rowsOf(data->ls);
            // The whole reply becomes the totals, so the total line shows its figures over the
            // full result and not a sum of loaded rows. The key "count" is therefore labelled 笔数
            // on a card but 客户 in the total.
            r.totals = data->toJson();
            co_return r;
        },
        .lines = {{.key = "tel"}},
        .figures = {{"count", "笔数", 'n'}, {"qty", "数量", 'q'}, {"price", "均价", 'p'}, {"total", "金额", 't'},
                    {"profit", "利润", 't'}},
        .totals = {{"count", "客户", 'n'}, {"qty", "数量", 'q'}, {"total", "金额", 't'}},
        .open = [](PhoneListPage *, Json row) -> QCoro::Task<bool> {
            const std::optional<int> id = intIn(row, "id");
            if (!id)
                co_return false;
            // A row holds sales figures and not the customer's record, so the record is fetched by
            // id before its page can open. If it cannot be had, nothing opens.
            auto loading = CustInfoModel::loadCustomerInfo(*id);
            const std::optional<CustomerData> customer = co_await std::move(loading);
            if (!customer)
                co_return false;
            auto editing = Routes::inst().to(new CustomerInfoPage(*customer, true));
            co_await std::move(editing);
            co_return false;
        },
    };

    // 销售 has its own phone screen; this is the purchases' list.
    k << PhoneListKind{
        .route = "GoodsTotalListPage",
        .title = [](const RouteArgs &a) { return QStringLiteral("货品") + routeArg::reqText(a, "totalType") + QStringLiteral("统计"); },
        .check = [](const RouteArgs &a) { (void)routeArg::reqText(a, "totalType"); },
        .searchHint = QStringLiteral("输入货号，名称等找"),
        .load = [](PhoneListPage *page, int p) -> LoadTask {
            // Asks for purchases whatever totalType says; that argument only shapes the title
            // here. addRoutes sends the type 销售 to another page, so it does not come to this load
            // through the route.
            GoodsTotalModel model;
            auto loading = model.getGoodsPurchaseList(p, page->pageSize, page->search());
            const std::optional<GoodsPurListData> data = co_await std::move(loading);
            if (!data)
                co_return std::nullopt;
            PhoneListReply r = rowsOf(data->ls);
            // As with the customer totals, the figures of the reply itself serve the total line;
            // "count" reads 笔数 on a card and 货品 in the total.
            r.totals = data->toJson();
            co_return r;
        },
        .lines = {{.key = "code"}, {.key = "unit_name"}},
        .figures = {{"count", "笔数", 'n'}, {"qty", "数量", 'q'}, {"price", "单价", 'p'}, {"total", "金额", 't'}},
        .totals = {{"count", "货品", 'n'}, {"qty", "数量", 'q'}, {"total", "金额", 't'}},
        .open = [](PhoneListPage *, Json row) { return openGoods(intIn(row, "id")); },
    };

    k << PhoneListKind{
        .route = "GoodsJxcListPage",
        .title = titled("进销存综合统计"),
        .searchHint = QStringLiteral("输入货号名称等找"),
        .periodDays = 30,
        .load = [](PhoneListPage *page, int p) -> LoadTask {
            auto loading = StockModel::getGoodsJxcList(page->begin(), page->end(), std::nullopt, p, page->pageSize,
                                                       page->search());
            const QList<GoodsJxcListData> rows = co_await std::move(loading);
            PhoneListReply r;
            // rowOf builds the row, so the field keys below, such as final_qty, have to be the
            // ones it writes.
            for (const GoodsJxcListData &d : rows)
                r.rows.append(GoodsJxcListForm::rowOf(d));
            co_return r;
        },
        .titleKey = "goods_name",
        .lines = {{.key = "goods_code"}, {.key = "unit_name"}},
        .figures = {{"up_qty", "期初", 'q'}, {"pur_qty", "进货", 'q'}, {"sale_qty", "销售", 'q'},
                    {"final_qty", "结存", 'q'}, {"final_total", "结存金额", 't'}},
        .totals = {{"final_qty", "结存", 'q'}, {"final_total", "结存金额", 't'}},
        .open = [](PhoneListPage *page, Json row) -> QCoro::Task<bool> {
            // The detail page gets the whole row and the same period as the list, so both speak of
            // the same days.
            auto opening = Routes::inst().toNamed(QStringLiteral("GoodsJxcInfoPage"),
                                                  Json{{"jxcData", row},
                                                       {"startDate", dateTime(page->begin()).toStdString()},
                                                       {"endDate", dateTime(page->end()).toStdString()}});
            co_await std::move(opening);
            co_return false;
        },
    };

    // Nothing is asked for before a serial number is typed.
    k << PhoneListKind{
        .route = "SnTrackPage",
        .title = titled("序列号跟踪"),
        .searchHint = QStringLiteral("输入序列号查询"),
        .load = [](PhoneListPage *page, int p) -> LoadTask {
            auto loading = StockModel::snTrackList(p, page->pageSize, page->search());
            co_return rowsOf(co_await std::move(loading));
        },
        .titleKey = "sn_code",
        .lines = {{.key = "goods_name"}, {.key = "type_id", .text = billTypeName}, {.key = "code"},
                  {.key = "create_time"}, {.key = "whse_name"}, {.key = "tp_name"}},
        .open = [](PhoneListPage *, Json row) { return openBill(row); },
    };

    // Income then expense (assets then liabilities), each subject opening its ledger.
    k << PhoneListKind{
        .route = "FinancePage",
        .title = [](const RouteArgs &a) { return routeArg::reqText(a, "title"); },
        .check = [](const RouteArgs &a) { (void)routeArg::reqText(a, "title"); },
        .pageSize = 0,
        .searchSent = false,
        .periodDays = 365,
        .load = [](PhoneListPage *page, int) -> LoadTask {
            // Decides once which pair of lists and which totals are used, so the rows and the
            // total line cannot belong to different reports.
            const bool profit = isProfit(page->args());
            FinanceModel model;
            FinanceModel::TotalArgs args{.startTime = page->begin(), .endTime = page->end()};
            auto querying = model.getFinanceTotal(std::move(args));
            // Any other outcome counts as a failed load; the lists of the model are read only
            // after this test.
            if (co_await std::move(querying) != FinanceModel::Outcome::shown)
                co_return std::nullopt;
            PhoneListReply r;
            // Each row is marked with its group, because both groups end up in one list and the
            // card has to tell them apart. Rows are appended, so the order of the two calls below
            // is the order on screen.
            const auto add = [&r](const QList<FinanceTotalData> &list, const char *group) {
                for (const FinanceTotalData &s : list) {
                    Json row = s.toJson();
                    row["group"] = group;
                    r.rows.append(std::move(row));
                }
            };
            add(profit ? model.incomeList : model.assetList, profit ? "收入" : "资产");
            add(profit ? model.expenseList : model.liabilityList, profit ? "支出" : "负债");
            // Neutral keys with their labels beside them let the same three total fields serve
            // both reports: for 利润表 "left" is the income with the label 收入, otherwise the assets
            // with 资产.
            r.totals = Json{{"left", profit ? model.incomeTotal : model.assetTotal},
                            {"left_label", profit ? "收入" : "资产"},
                            {"right", profit ? model.expenseTotal : model.liabilityTotal},
                            {"right_label", profit ? "支出" : "负债"},
                            {"net", profit ? model.profit : model.equity},
                            {"net_label", profit ? "利润" : "所有者权益"}};
            co_return r;
        },
        .titleKey = "subject_name",
        .lines = {{.key = "group"}, {.key = "subject_code"}},
        .figures = {{"total", "金额", 't'}},
        .totals = {labelled("left"), labelled("right"), labelled("net")},
        .open = [](PhoneListPage *page, Json row) -> QCoro::Task<bool> {
            // A subject without an amount has no ledger lines.
            if (JsonConvert::convert<double>(row.value("total", Json())).value_or(0) == 0)
                co_return false;
            // Going through FinanceTotalData and back passes on the record's own fields without
            // the group added in load.
            Json data = FinanceTotalData::fromJson(row).toJson();
            auto opening = Routes::inst().toNamed(QStringLiteral("FinanceDetailPage"),
                                                  Json{{"data", data},
                                                       {"startTime", dateTime(page->begin()).toStdString()},
                                                       {"endTime", dateTime(page->end()).toStdString()}});
            co_await std::move(opening);
            co_return false;
        },
    };

    k << PhoneListKind{
        .route = "CouponListPage",
        .title = titled("优惠券管理"),
        .searchSent = false,
        .load = [](PhoneListPage *page, int p) -> LoadTask {
            auto loading = MallModel::getCouponList(p, page->pageSize, 2);
            co_return rowsOf(co_await std::move(loading));
        },
        .lines = {{.key = "begin_date", .text = [](const Json &row) {
                       // The field has its own text, so begin_date is not read through the key;
                       // the function joins both dates into one range.
                       return textIn(row, "begin_date") + QStringLiteral(" 至 ") + textIn(row, "end_date");
                   }},
                  mark("expire", "已过期")},
        .figures = {{"reach", "满多少元", 't'}, {"reduce", "抵扣元", 't'}, {"stock", "发放张数", 'n'},
                    {"tp_count", "已领张数", 'n'}},
        .open = [](PhoneListPage *, Json row) -> QCoro::Task<bool> {
            auto editing = Routes::inst().to(new CouponInfoPage(CouponListData::fromJson(row)));
            const std::any result = co_await std::move(editing);
            // Two things are tested: that the result is a bool at all and that it is true. An
            // empty result or a false one leaves the list as it is.
            const bool *saved = std::any_cast<bool>(&result);
            co_return saved && *saved;
        },
    };

    // Makes the kind for the three promotion lists, which share cards and tap and differ in route,
    // title, editor and request. The first three arguments are kept as pointers, so they must be
    // literals.
    const auto scheme = [](const char *route, const char *title, const char *editor,
                           std::function<QCoro::Task<QList<Json>>(int, int)> fetch) {
        return PhoneListKind{
            .route = route,
            .title = titled(title),
            .searchSent = false,
            .load = [fetch](PhoneListPage *page, int p) -> LoadTask {
                // fetch is a copy inside the load function, which lives in the static list of
                // kinds, so it is still there for each later page and reload.
                auto loading = fetch(p, page->pageSize);
                PhoneListReply r;
                r.rows = co_await std::move(loading);
                co_return r;
            },
            .lines = {{.key = "begin_date", .text = [](const Json &row) {
                           return textIn(row, "begin_date") + QStringLiteral(" 至 ") + textIn(row, "end_date");
                       }},
                      onOff("status")},
            .open = [editor](PhoneListPage *, Json row) { return openPromote(editor, row); },
        };
    };
    // Adapts a request for typed records to one for JSON rows, so that scheme needs a single
    // signature for all three. The task is taken by value and so stays alive in this coroutine's
    // frame while it is awaited.
    const auto asRows = [](auto loading) -> QCoro::Task<QList<Json>> {
        co_return rowsOf(co_await std::move(loading)).rows;
    };
    // asRows is captured by value because these lambdas run long after makeKinds has returned and
    // its locals are gone.
    k << scheme("LimitListPage", "限时折扣管理", "LimitInfoPage",
                [asRows](int p, int n) { return asRows(MallModel::getLimitList(p, n)); });
    k << scheme("ReachListPage", "满额促销", "ReachInfoPage",
                [asRows](int p, int n) { return asRows(MallModel::getReachList(p, n)); });
    k << scheme("SpecialListPage", "特价促销", "SpecialInfoPage",
                [asRows](int p, int n) { return asRows(MallModel::getSpecialList(p, n)); });

    k << PhoneListKind{
        .route = "ShareListPage",
        .title = titled("分享管理"),
        .searchSent = false,
        .load = [](PhoneListPage *page, int p) -> LoadTask {
            auto loading = MallModel::getShareList(p, page->pageSize);
            co_return rowsOf(co_await std::move(loading));
        },
        .titleKey = "create_time",
        .lines = {{.key = "owner_name", .label = "分享人"},
                  {.key = "share_type", .text = [](const Json &row) {
                       const std::optional<int> type = intIn(row, "share_type");
                       // The missing type stays missing through the change to 64 bits, so
                       // shareTypeText is told of it and does not get a 0.
                       return shareTypeText(type ? std::optional<qint64>(*type) : std::nullopt);
                   }},
                  {.key = "names"}, {.key = "tips"}},
        .figures = {{"count", "商品款数", 'n'}},
        .open = [](PhoneListPage *, Json row) -> QCoro::Task<bool> {
            const ShareListData share = ShareListData::fromJson(row);
            GoodsShareArgs args{.idList = PromoteListForm::shareGoodsIds(share)};
            // The scene id is set only if the share has an id of its own; otherwise the default in
            // the arguments stands.
            if (share.id)
                args.sceneId = int(*share.id);
            args.codeImage = share.codeImage;
            auto opening = Routes::inst().to(new GoodsSharePage(std::move(args)));
            co_await std::move(opening);
            // Opening a share again changes no row of this list, so it does not reload.
            co_return false;
        },
    };
    return k;
}

} // namespace

// Built on the first call and not changed afterwards, so the addresses of its elements stay valid
// for the route builders and pages. The firm's data is read inside the callbacks and not while
// building, so it does not matter whether this first runs before or after signing in.
const QList<PhoneListKind> &kinds() {
    static const QList<PhoneListKind> all = makeKinds();
    return all;
}

// The name is compared exactly and without the leading slash that addRoutes puts in front; nullptr
// means that no shared list has this route.
const PhoneListKind *find(const QString &route) {
    for (const PhoneListKind &k : kinds())
        if (route == QLatin1String(k.route))
            return &k;
    return nullptr;
}

void addRoutes(RouteTable &table) {
    for (const PhoneListKind &k : kinds()) {
        // The builder keeps this pointer to the element in the static list, not a copy, and the
        // page it makes refers to the same element.
        const PhoneListKind *kind = &k;
        // The title is built once here and thrown away, just for its checks: for SubjectListPage a
        // missing "title" then throws before the page is made. check and title run for each
        // opening, as the arguments differ each time.
        table.insert(QLatin1Char('/') + QLatin1String(k.route), [kind](const RouteArgs &a) -> QWidget * {
            if (kind->check)
                kind->check(a);
            (void)kind->title(a);
            return new PhoneListPage(*kind, a);
        });
    }
    // The sales totals of the goods have their phone screen.
    const RouteBuilder list = table.value(QStringLiteral("/GoodsTotalListPage"));
    table.insert(QStringLiteral("/GoodsTotalListPage"), [list](const RouteArgs &a) -> QWidget * {
        // Reading totalType throws when it is missing, whichever page would follow. 销售 goes to its
        // own page, and other types pass on to the shared list with the same arguments.
        if (routeArg::reqText(a, "totalType") == QStringLiteral("销售"))
            return new GoodsSaleListPage(false);
        return list(a);
    });
}

} // namespace phone_lists
