// What each report record holds when a key is missing: null (optional), its
// default, or kRequired; keys in the record's order.
#include "record_shapes.h"

#include "entity/report/acnt_total_entity.h"
#include "entity/report/cash_account_entity.h"
#include "entity/report/cash_list_entity.h"
#include "entity/report/cash_total_entity.h"
#include "entity/report/cust_sale_history_entity.h"
#include "entity/report/cust_sale_info_entity.h"
#include "entity/report/cust_sale_list_entity.h"
#include "entity/report/customer_birthday_entity.h"
#include "entity/report/customer_trend_detail_entity.h"
#include "entity/report/customer_trend_entity.h"
#include "entity/report/finance_detail_entity.h"
#include "entity/report/finance_total_entity.h"
#include "entity/report/goods_jxc_info_entity.h"
#include "entity/report/goods_jxc_list_entity.h"
#include "entity/report/goods_pur_history_entity.h"
#include "entity/report/goods_pur_info_entity.h"
#include "entity/report/goods_pur_list_entity.h"
#include "entity/report/goods_sale_history_entity.h"
#include "entity/report/goods_sale_info_entity.h"
#include "entity/report/goods_sale_list_entity.h"
#include "entity/report/goods_stock_detail_entity.h"
#include "entity/report/goods_stock_distribute_entity.h"
#include "entity/report/performance_entity.h"
#include "entity/report/performance_info_entity.h"
#include "entity/report/price_track_bill_entity.h"
#include "entity/report/price_track_detail_entity.h"
#include "entity/report/price_track_list_entity.h"
#include "entity/report/report_bill_total_entity.h"
#include "entity/report/report_overall_total_entity.h"
#include "entity/report/sale_trend_detail_entity.h"
#include "entity/report/sn_track_entity.h"
#include "entity/report/statement_detail_entity.h"
#include "entity/report/statement_list_entity.h"
#include "entity/report/stock_batch_exp_entity.h"
#include "entity/report/stock_goods_batch_entity.h"
#include "entity/report/stock_goods_sn_entity.h"
#include "entity/report/stock_history_entity.h"
#include "entity/report/stock_info_entity.h"
#include "entity/report/stock_list_entity.h"
#include "entity/report/stock_warn_list_entity.h"
#include "entity/report/tp_acnt_bill_entity.h"

namespace kelvo::test {

namespace {

// The keys of a record, optional but for those given with their kind.
Json shapeOf(std::initializer_list<const char *> keys, const Json &kinds) {
    // Every key begins as null, so this step alone fixes which keys the shape has and in what
    // order they were given. `kinds` then needs to name just the exceptions: for GoodsSaleListData
    // the six keys count, ls, profit, qty, total and bills go in, one exception for ls comes
    // after, and the other five remain optional.
    Json shape = nullShape(keys);
    // Assigning to a key that is already there replaces its null and leaves its place alone, so
    // the order inside `kinds` has no effect. A key that appears in `kinds` but not in `keys` is
    // not rejected: it is added to the shape as a further key, so a misspelt exception leaves the
    // intended key optional and brings in one that the record does not have. A null in `kinds`
    // gives the same result as leaving the key out.
    for (auto it = kinds.begin(); it != kinds.end(); ++it)
        shape[it.key()] = it.value();
    // The finished object is later split again by value: requiredOf collects the keys equal to
    // kRequired, defaultsOf those that are neither null nor kRequired, and null keys go into
    // neither. For PerformanceData that gives seven required keys, no defaults, and `id` in
    // neither group. For StockInfoData it gives no required keys and the defaults sum_qty 0.0,
    // sum_total 0.0 and whse_list [].
    return shape;
}

// A page's envelope that also tells the whole result's sums and count.
const Json kPageEnvelope = nullShape({"data", "msg", "retCode", "sum", "count"});

} // namespace

// Builds the table a ShapedFamilyTest can be constructed with. An entry can serve twice: replyRows
// takes those with an empty pointer, one for each whole reply, and kindRows takes those whose
// shape is not null, so an envelope listed here gives a row in both. Leaving out an envelope
// therefore also removes its file from the reply rows, while leaving out an inner record removes
// only that record's kind row. Entries are visited in table order, which is also the order in
// which the rows are made.
QList<RecordShape> reportShapes() {
    // A short local name for the marker, so that long lists of required keys stay readable. It has
    // to remain equal to kRequired, because requiredOf and defaultsOf recognise a required member
    // by comparing values; with any other text, the marker would be taken for an ordinary default.
    const Json R = kRequired;
    // Each reply starts with its envelope, followed by the records inside it from the outside in.
    // Pointers ending in /0 use a list's first item, so that list must not be empty in the sample:
    // the batch record at /data/whse_list/0/detail/0/batch_list/0 needs an item in all three
    // lists. A list member may default to [] or be null, as whse_list and bill_list show, so copy
    // neither by habit. Doubles are written 0.0, since 0 prints differently.
    // GoodsSaleHistoryEntity spells out its envelope because it mixes three required keys with an
    // optional sum and count, which none of the shared envelopes does.
    return {
        {recordKind<StockListEntity>(), "report/stock_list.json", "", kPageEnvelope},
        {recordKind<StockListData>(), "report/stock_list.json", "/data/0",
         nullShape({"code", "def_price", "id", "name", "photo", "barcode", "stock_qty", "stock_price", "stock_total",
                    "unit_name", "update_time"})},

        {recordKind<StockWarnListEntity>(), "report/stock_warn_list.json", "", kPageEnvelope},
        {recordKind<StockWarnListData>(), "report/stock_warn_list.json", "/data/0",
         nullShape({"code", "id", "lower_limit", "name", "photo", "qty", "upper_limit", "whse_id", "whse_name",
                    "unit_name"})},

        {recordKind<StockHistoryEntity>(), "report/stock_history.json", "", kPageEnvelope},
        {recordKind<StockHistoryData>(), "report/stock_history.json", "/data/0",
         nullShape({"bill_id", "bill_type_id", "bill_type_name", "comment", "summary", "firm_id", "goods_id", "id",
                    "owner_id", "price", "profit", "qty", "time", "total", "tp_id", "whse_id", "bill_date", "bill_code",
                    "type_id"})},

        {recordKind<StockInfoEntity>(), "report/stock_info.json", "", kOptionalEnvelope},
        {recordKind<StockInfoData>(), "report/stock_info.json", "/data",
         shapeOf({"batch_state", "color_count", "exp_days", "exp_state", "goods_id", "goods_code", "goods_name",
                  "goods_photo", "size_count", "spec_count", "sum_qty", "sum_total", "unit_name", "unit_type",
                  "sn_state", "warn_days", "upper_limit", "lower_limit", "whse_list"},
                 {{"sum_qty", 0.0}, {"sum_total", 0.0}, {"whse_list", Json::array()}})},
        {recordKind<StockInfoDataWhseList>(), "report/stock_info.json", "/data/whse_list/0",
         shapeOf({"detail", "price", "qty", "total", "whse_id", "whse_name"}, {{"detail", Json::array()}})},
        {recordKind<StockInfoDataWhseListDetail>(), "report/stock_info.json", "/data/whse_list/0/detail/0",
         shapeOf({"batch_list", "sn_list", "color_id", "color_name", "firm_id", "goods_id", "id", "price", "qty",
                  "size_id", "size_name", "spec_id", "spec_name", "total", "unit_rate", "whse_id"},
                 {{"batch_list", Json::array()},
                  {"sn_list", Json::array()},
                  {"color_id", R},
                  {"color_name", ""},
                  {"goods_id", R},
                  {"id", R},
                  {"price", 0.0},
                  {"qty", 0.0},
                  {"size_id", R},
                  {"spec_id", R},
                  {"total", 0.0},
                  {"whse_id", R}})},
        {recordKind<StockInfoDataWhseListDetailBatchList>(), "report/stock_info.json",
         "/data/whse_list/0/detail/0/batch_list/0",
         nullShape(
             {"code", "detail_id", "exp_date", "firm_id", "id", "price", "prod_date", "qty", "total", "warn_date"})},
        {recordKind<StockInfoDataWhseListDetailSnList>(), "report/stock_info.json",
         "/data/whse_list/0/detail/0/sn_list/0", nullShape({"detail_id", "firm_id", "sn_code"})},

        {recordKind<StockBatchExpEntity>(), "report/stock_batch_exp.json", "", kPageEnvelope},
        {recordKind<StockBatchExpData>(), "report/stock_batch_exp.json", "/data/0",
         nullShape({"batch_code", "exp_days", "goods_code", "goods_id", "goods_name", "goods_photo", "price",
                    "prod_date", "qty", "sum_qty", "sum_total", "total", "warn_days", "whse_id", "whse_name"})},

        {recordKind<StockGoodsSnEntity>(), "report/stock_goods_sn.json", "", kOptionalEnvelope},

        {recordKind<SnTrackEntity>(), "report/sn_track.json", "", kPageEnvelope},
        {recordKind<SnTrackData>(), "report/sn_track.json", "/data/0",
         nullShape({"code", "create_time", "goods_name", "id", "sn_code", "tp_name", "type_id", "whse_ex_name",
                    "whse_name"})},

        {recordKind<StatementListEntity>(), "report/statement_list.json", "", kPageEnvelope},
        {recordKind<StatementListData>(), "report/statement_list.json", "/data/0",
         nullShape({"account_time", "bill_count", "bill_total", "bill_type_id", "comment", "create_time", "debt",
                    "discount", "id", "level_id", "name", "status", "sys", "tel", "type"})},

        {recordKind<StatementDetailEntity>(), "report/statement_detail.json", "", kOptionalEnvelope},
        {recordKind<StatementDetailData>(), "report/statement_detail.json", "/data",
         nullShape({"bill_list", "curr_debt", "curr_money", "curr_total", "prev_debt"})},
        {recordKind<StatementDetailDataBillList>(), "report/statement_detail.json", "/data/bill_list/0",
         shapeOf({"cash_money", "code", "date", "comment", "summary", "debt_money", "detail", "final_total",
                  "group_key", "id", "qty", "sum_cash_money", "sum_final_total", "type_id"},
                 {{"detail", Json::array()}})},
        {recordKind<StatementDetailDataBillListDetail>(), "report/statement_detail.json", "/data/bill_list/0/detail/0",
         nullShape({"code", "name", "qty", "cash", "total"})},

        {recordKind<ReportBillTotalEntity>(), "report/report_bill_total.json", "", kPageEnvelope},
        {recordKind<ReportBillTotalData>(), "report/report_bill_total.json", "/data/0",
         nullShape({"bill_code",    "bill_id", "cart_total", "date",       "goods_code",  "goods_id",
                    "goods_name",   "profit",  "qty",        "shop_id",    "shop_name",   "sum_round",
                    "total",        "tp_id",   "tp_name",    "type_id",    "unit_name",   "whse_ex_id",
                    "whse_ex_name", "whse_id", "whse_name",  "owner_name", "goods_photo", "owner_id"})},

        {recordKind<ReportOverallTotalEntity>(), "report/report_overall_total.json", "", kPageEnvelope},
        {recordKind<ReportOverallTotalData>(), "report/report_overall_total.json", "/data/0",
         nullShape({"bill_code",
                    "bill_id",
                    "class_name",
                    "date",
                    "goods_code",
                    "goods_id",
                    "goods_name",
                    "owner_name",
                    "pay_total",
                    "pur_back_qty",
                    "pur_back_total",
                    "pur_qty",
                    "pur_total",
                    "receipt_total",
                    "round_total",
                    "sale_back_qty",
                    "sale_back_total",
                    "sale_profit",
                    "sale_qty",
                    "sale_total",
                    "shop_id",
                    "shop_name",
                    "stock_adjust_qty",
                    "stock_package_qty",
                    "stock_package_total",
                    "stock_total",
                    "stock_trans_qty",
                    "stock_trans_total",
                    "tp_id",
                    "tp_name",
                    "type_id",
                    "unit_name",
                    "whse_id",
                    "whse_name",
                    "attr_name",
                    "owner_id",
                    "stock_adjust_total",
                    "pur_round_total",
                    "sale_round_total"})},

        {recordKind<PriceTrackListEntity>(), "report/price_track_list.json", "", kPageEnvelope},
        {recordKind<PriceTrackListData>(), "report/price_track_list.json", "/data/0",
         nullShape({"goods_code", "goods_id", "goods_name", "goods_photo", "pur_price", "sale_price"})},

        {recordKind<PriceTrackDetailEntity>(), "report/price_track_detail.json", "", kPageEnvelope},
        {recordKind<PriceTrackDetailData>(), "report/price_track_detail.json", "/data/0",
         shapeOf({"detail", "goods_code", "goods_id", "goods_name", "goods_photo", "tp_id", "tp_img", "tp_name",
                  "tp_tel", "level_id", "level_name", "tp_type", "update_time"},
                 {{"detail", Json::array()}})},
        {recordKind<PriceTrackDetailDataDetail>(), "report/price_track_detail.json", "/data/0/detail/0",
         nullShape({"discount", "final_price", "price", "spec_id", "spec_name"})},

        {recordKind<PriceTrackBillEntity>(), "report/price_track_bill.json", "", kOptionalEnvelope},
        {recordKind<PriceTrackBillData>(), "report/price_track_bill.json", "/data/0",
         nullShape({"account_time", "code", "comment", "final_total", "id", "type_id", "price", "discount"})},

        {recordKind<GoodsSaleListEntity>(), "report/goods_sale_list.json", "", kOptionalEnvelope},
        {recordKind<GoodsSaleListData>(), "report/goods_sale_list.json", "/data",
         shapeOf({"count", "ls", "profit", "qty", "total", "bills"}, {{"ls", Json::array()}})},
        {recordKind<GoodsSaleListDataL>(), "report/goods_sale_list.json", "/data/ls/0",
         nullShape({"code", "count", "id", "name", "photo", "price", "profit", "qty", "total", "unit_name"})},

        {recordKind<GoodsSaleInfoEntity>(), "report/goods_sale_info.json", "", kOptionalEnvelope},
        {recordKind<GoodsSaleInfoData>(), "report/goods_sale_info.json", "/data",
         nullShape({"back_count", "back_qty", "back_total", "detail", "id", "price", "profit", "sale_count", "sale_qty",
                    "sale_total", "stock_qty"})},
        {recordKind<GoodsSaleInfoDataDetail>(), "report/goods_sale_info.json", "/data/detail/0",
         nullShape({"color_name", "id", "price", "qty", "size_name", "spec_name", "total"})},

        {recordKind<GoodsSaleHistoryEntity>(), "report/goods_sale_history.json", "",
         Json{{"data", kRequired}, {"msg", kRequired}, {"retCode", kRequired}, {"sum", nullptr}, {"count", nullptr}}},
        {recordKind<GoodsSaleHistoryData>(), "report/goods_sale_history.json", "/data/0",
         shapeOf({"date", "id", "profit", "qty", "total", "tp_id", "tp_name", "type_id", "summary"}, {{"date", R},
                                                                                                      {"id", R},
                                                                                                      {"profit", R},
                                                                                                      {"qty", R},
                                                                                                      {"total", R},
                                                                                                      {"tp_id", R},
                                                                                                      {"tp_name", R},
                                                                                                      {"type_id", R}})},

        {recordKind<GoodsPurListEntity>(), "report/goods_pur_list.json", "", kOptionalEnvelope},
        {recordKind<GoodsPurListData>(), "report/goods_pur_list.json", "/data",
         shapeOf({"count", "ls", "qty", "total", "bills"}, {{"ls", Json::array()}})},
        {recordKind<GoodsPurListDataLs>(), "report/goods_pur_list.json", "/data/ls/0",
         nullShape({"code", "count", "id", "name", "photo", "price", "qty", "total", "unit_name"})},

        {recordKind<GoodsPurInfoEntity>(), "report/goods_pur_info.json", "", kOptionalEnvelope},
        {recordKind<GoodsPurInfoData>(), "report/goods_pur_info.json", "/data",
         nullShape({"back_count", "back_qty", "back_total", "detail", "id", "price", "pur_count", "pur_qty",
                    "pur_total", "stock_qty"})},
        {recordKind<GoodsPurInfoDataDetail>(), "report/goods_pur_info.json", "/data/detail/0",
         nullShape({"color_name", "id", "price", "qty", "size_name", "spec_name", "total"})},

        {recordKind<GoodsPurHistoryEntity>(), "report/goods_pur_history.json", "", kPageEnvelope},
        {recordKind<GoodsPurHistoryData>(), "report/goods_pur_history.json", "/data/0",
         nullShape({"date", "id", "qty", "total", "tp_id", "tp_name", "type_id"})},

        {recordKind<GoodsJxcListEntity>(), "report/goods_jxc_list.json", "", kPageEnvelope},
        {recordKind<GoodsJxcListData>(), "report/goods_jxc_list.json", "/data/0",
         shapeOf({"goods_code", "goods_id", "goods_name", "unit_name", "photo", "pur_qty", "pur_total", "sale_qty",
                  "sale_total", "up_qty", "up_total", "adj_qty", "adj_total", "trans_qty", "trans_total"},
                 {{"pur_qty", 0.0},
                  {"pur_total", 0.0},
                  {"sale_qty", 0.0},
                  {"sale_total", 0.0},
                  {"up_qty", 0.0},
                  {"up_total", 0.0},
                  {"adj_qty", 0.0},
                  {"adj_total", 0.0},
                  {"trans_qty", 0.0},
                  {"trans_total", 0.0}})},

        {recordKind<GoodsJxcInfoEntity>(), "report/goods_jxc_info.json", "", kPageEnvelope},
        {recordKind<GoodsJxcInfoData>(), "report/goods_jxc_info.json", "/data/0",
         nullShape({"date", "id", "qty", "total", "tp_id", "tp_name", "type_id", "summary"})},

        {recordKind<CustSaleListEntity>(), "report/cust_sale_list.json", "", kOptionalEnvelope},
        {recordKind<CustSaleListData>(), "report/cust_sale_list.json", "/data",
         shapeOf({"count", "ls", "qty", "total", "profit", "bills"}, {{"ls", Json::array()}})},
        {recordKind<CustSaleListDataLs>(), "report/cust_sale_list.json", "/data/ls/0",
         nullShape({"count", "id", "img", "name", "price", "qty", "tel", "total", "profit"})},

        {recordKind<CustSaleInfoEntity>(), "report/cust_sale_info.json", "", kOptionalEnvelope},
        {recordKind<CustSaleInfoData>(), "report/cust_sale_info.json", "/data",
         nullShape({"back_count", "back_qty", "back_total", "debt", "detail", "id", "price", "profit", "sale_count",
                    "sale_qty", "sale_total"})},
        {recordKind<CustSaleInfoDataDetail>(), "report/cust_sale_info.json", "/data/detail/0",
         nullShape({"color_name", "id", "price", "qty", "size_name", "spec_name", "total"})},

        {recordKind<CustSaleHistoryEntity>(), "report/cust_sale_history.json", "", kOptionalEnvelope},
        {recordKind<CustSaleHistoryData>(), "report/cust_sale_history.json", "/data/0",
         nullShape({"date", "id", "qty", "total", "profit", "tp_id", "tp_name", "type_id", "summary"})},

        {recordKind<CustomerTrendEntity>(), "report/customer_trend.json", "", kOptionalEnvelope},
        {recordKind<CustomerTrendData>(), "report/customer_trend.json", "/data/0",
         shapeOf({"Lazy_count", "all_count", "date", "new_count", "new_trade_count", "trade_count"},
                 {{"Lazy_count", 0.0},
                  {"all_count", 0.0},
                  {"date", ""},
                  {"new_count", 0.0},
                  {"new_trade_count", 0.0},
                  {"trade_count", 0.0}})},

        {recordKind<CustomerTrendDetailEntity>(), "report/customer_trend_detail.json", "", kOptionalEnvelope},
        {recordKind<CustomerTrendDetailData>(), "report/customer_trend_detail.json", "/data/0",
         nullShape({"create_time", "final_total", "id", "img", "name", "recent_date", "tel"})},

        {recordKind<CustomerBirthdayEntity>(), "report/customer_birthday.json", "", kOptionalEnvelope},
        {recordKind<CustomerBirthdayData>(), "report/customer_birthday.json", "/data/0",
         nullShape({"birthday", "id", "img", "name", "tel"})},

        {recordKind<PerformanceEntity>(), "report/performance.json", "", kOptionalEnvelope},
        {recordKind<PerformanceData>(), "report/performance.json", "/data/0",
         shapeOf({"back_total", "id", "name", "profit", "return_money", "sale_bill_count", "sale_qty", "sale_total"},
                 {{"back_total", R},
                  {"name", R},
                  {"profit", R},
                  {"return_money", R},
                  {"sale_bill_count", R},
                  {"sale_qty", R},
                  {"sale_total", R}})},

        {recordKind<PerformanceInfoEntity>(), "report/performance_info.json", "", kOptionalEnvelope},
        {recordKind<PerformanceInfoData>(), "report/performance_info.json", "/data",
         nullShape({"bill_list", "goods_list", "tp_list"})},
        {recordKind<PerformanceInfoDataBillList>(), "report/performance_info.json", "/data/bill_list/0",
         nullShape({"id", "type_id", "profit", "qty", "total", "account_time", "tp_id", "tp_name"})},
        {recordKind<PerformanceInfoDataGoodsList>(), "report/performance_info.json", "/data/goods_list/0",
         nullShape({"code", "id", "name", "total"})},
        {recordKind<PerformanceInfoDataTpList>(), "report/performance_info.json", "/data/tp_list/0",
         nullShape({"id", "name", "tel", "total"})},

        {recordKind<SaleTrendDetailEntity>(), "report/sale_trend_detail.json", "", kOptionalEnvelope},
        {recordKind<SaleTrendDetailData>(), "report/sale_trend_detail.json", "/data/0",
         nullShape({"cart_total", "cash_money", "code", "date", "id", "qty", "type_id", "summary"})},

        {recordKind<FinanceTotalEntity>(), "report/finance_total.json", "", kOptionalEnvelope},
        {recordKind<FinanceTotalData>(), "report/finance_total.json", "/data/0",
         nullShape({"shop_id", "subject_code", "subject_name", "total"})},

        {recordKind<FinanceDetailEntity>(), "report/finance_detail.json", "", kPageEnvelope},
        {recordKind<FinanceDetailData>(), "report/finance_detail.json", "/data/0",
         nullShape({"bill_id", "bill_type_id", "comment", "create_time", "firm_id", "id", "shop_id", "subject_code",
                    "subject_name", "shop_name", "total", "tp_id", "bill_date"})},

        {recordKind<CashTotalEntity>(), "report/cash_total.json", "", kOptionalEnvelope},
        {recordKind<CashTotalData>(), "report/cash_total.json", "/data",
         nullShape({"pay_total", "receipt_total", "total"})},

        {recordKind<CashListEntity>(), "report/cash_list.json", "", kPageEnvelope},
        {recordKind<CashListData>(), "report/cash_list.json", "/data/0",
         nullShape({"balance", "bill_date", "pay_total", "receipt_total", "shop_id", "shop_name", "subject_code",
                    "subject_name"})},

        {recordKind<CashAccountEntity>(), "report/cash_account.json", "", kOptionalEnvelope},
        {recordKind<CashAccountData>(), "report/cash_account.json", "/data/0",
         nullShape(
             {"bill_date", "pay_total", "receipt_total", "shop_id", "subject_code", "subject_name", "shop_name"})},

        {recordKind<TpAcntBillEntity>(), "report/tp_acnt_bill.json", "", kOptionalEnvelope},
        {recordKind<TpAcntBillData>(), "report/tp_acnt_bill.json", "/data/0",
         shapeOf(
             {"cash_money", "code", "date", "final_total", "id", "settle", "status", "type_id", "write_money",
              "un_total", "select"},
             {{"cash_money", 0.0}, {"final_total", 0.0}, {"write_money", 0.0}, {"un_total", 0.0}, {"select", false}})},

        {recordKind<AcntTotalEntity>(), "report/acnt_total.json", "", kOptionalEnvelope},
        {recordKind<AcntTotalData>(), "report/acnt_total.json", "/data",
         nullShape({"acnt_count", "acnt_total", "bill_count", "bill_total", "debt"})},

        {recordKind<GoodsStockDetailEntity>(), "report/goods_stock_detail.json", "", kOptionalEnvelope},
        {recordKind<GoodsStockDetailData>(), "report/goods_stock_detail.json", "/data/0",
         nullShape(
             {"color_id", "firm_id", "goods_id", "id", "price", "qty", "size_id", "spec_id", "total", "whse_id"})},

        {recordKind<GoodsStockDistributeEntity>(), "report/goods_stock_distribute.json", "", kOptionalEnvelope},
        {recordKind<GoodsStockDistributeData>(), "report/goods_stock_distribute.json", "/data/0",
         nullShape({"price", "qty", "total", "whse_id", "whse_name"})},

        {recordKind<StockGoodsBatchEntity>(), "report/stock_goods_batch.json", "", kOptionalEnvelope},
        {recordKind<StockGoodsBatchData>(), "report/stock_goods_batch.json", "/data/0",
         shapeOf({"code", "id", "input_qty", "price", "prod_date", "qty", "spec_id", "total"},
                 {{"code", ""}, {"id", R}, {"input_qty", R}, {"prod_date", ""}, {"qty", R}})},
    };
}

} // namespace kelvo::test
