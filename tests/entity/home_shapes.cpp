// What each home dashboard record holds when a key is missing; keys in order.
#include "record_shapes.h"

#include "entity/home/block_sale_entity.h"
#include "entity/home/cust_debt_entity.h"
#include "entity/home/customer_lost_entity.h"
#include "entity/home/desktop_total_entity.h"
#include "entity/home/goods_exp_warn_entity.h"
#include "entity/home/goods_rank_entity.h"
#include "entity/home/goods_stock_warn_entity.h"
#include "entity/home/message_entity.h"
#include "entity/home/money_account_entity.h"
#include "entity/home/my_performance_entity.h"
#include "entity/home/news_entity.h"
#include "entity/home/owner_sale_entity.h"
#include "entity/home/sale_trend_entity.h"
#include "entity/home/stock_ratio_entity.h"

namespace kelvo::test {

// Puts each reply's envelope row before the rows of the records inside it. Apart from the required
// image of a news item, a missing key gives null throughout these shapes; no row expects a zero,
// an empty text or an empty list as its default.
QList<RecordShape> homeShapes() {
    // Shared by the envelope rows below except that of SaleTrendEntity, which also has sum and
    // count after retCode and so writes out its own list. A key added here changes what is
    // expected of all the classes that share it.
    const Json envelope = nullShape({"data", "msg", "retCode"});
    // Used twice, for the items of lower_list and of upper_list. These are two separate classes
    // with the same keys in the same order, so a key added to just one of them needs a shape of
    // its own.
    const Json stockWarn = nullShape({"code", "id", "lower_limit", "name", "photo", "qty", "upper_limit", "whse_id",
                                      "whse_name"});
    // Not const like the two shapes above, because one key is changed after the null shape is
    // built. The order here is the final one; the change below does not move anything.
    Json news = nullShape({"article_id", "caption", "content", "create_time", "id", "image", "type", "url"});
    // A news item without an image key cannot be written back, whereas one without caption,
    // content or url simply holds null there. The key keeps its place between id and type.
    news["image"] = kRequired;
    // The pointer shows how a reply is built. "/data" is used where data is a single object, as
    // for BlockSaleData, and "/data/0" or "/data/1" where it is a list. "/data/sale_list/2" needs
    // at least three items in that list of the sample file. In StockRatioData, classId is in camel
    // case next to class_name, and both spellings must stay as they are.
    return {
        {recordKind<BlockSaleEntity>(), "home/block_sale.json", "", envelope},
        {recordKind<BlockSaleData>(), "home/block_sale.json", "/data",
         nullShape({"back_count", "back_total", "count", "qty", "total"})},
        {recordKind<DesktopTotalEntity>(), "home/desktop_total.json", "", envelope},
        {recordKind<DesktopTotalData>(), "home/desktop_total.json", "/data",
         nullShape({"balance_total", "pay_total", "receipt_total", "seven_pur_total", "seven_sale_total", "stock_qty",
                    "stock_total", "today_pur_total", "today_sale_total", "warn_count", "yesterday_pur_total",
                    "yesterday_sale_total"})},
        {recordKind<SaleTrendEntity>(), "home/sale_trend.json", "", nullShape({"data", "msg", "retCode", "sum", "count"})},
        {recordKind<SaleTrendData>(), "home/sale_trend.json", "/data/0",
         nullShape({"cash_money", "date", "id", "sale_total"})},
        {recordKind<MoneyAccountEntity>(), "home/money_account.json", "", envelope},
        {recordKind<MoneyAccountData>(), "home/money_account.json", "/data/0",
         nullShape({"pay_total", "receipt_total", "subject_code", "subject_name"})},
        {recordKind<MyPerformanceEntity>(), "home/my_performance.json", "", envelope},
        {recordKind<MyPerformanceData>(), "home/my_performance.json", "/data",
         nullShape({"sale_list", "sum_total"})},
        {recordKind<MyPerformanceDataSaleList>(), "home/my_performance.json",
         "/data/sale_list/2", nullShape({"date", "total"})},
        {recordKind<OwnerSaleEntity>(), "home/owner_sale.json", "", envelope},
        {recordKind<OwnerSaleData>(), "home/owner_sale.json", "/data/1", nullShape({"id", "name", "total"})},
        {recordKind<GoodsRankEntity>(), "home/goods_rank.json", "", envelope},
        {recordKind<GoodsRankData>(), "home/goods_rank.json", "/data/1",
         nullShape({"code", "id", "name", "photo", "qty", "total"})},
        {recordKind<StockRatioEntity>(), "home/stock_ratio.json", "", envelope},
        {recordKind<StockRatioData>(), "home/stock_ratio.json", "/data/0",
         nullShape({"classId", "class_name", "stock_qty", "stock_total", "whse_id", "whse_name"})},

        {recordKind<GoodsStockWarnEntity>(), "home/goods_stock_warn.json", "", envelope},
        {recordKind<GoodsStockWarnData>(), "home/goods_stock_warn.json", "/data",
         nullShape({"lower_list", "upper_list"})},
        {recordKind<GoodsStockWarnDataLowerList>(), "home/goods_stock_warn.json",
         "/data/lower_list/0", stockWarn},
        {recordKind<GoodsStockWarnDataUpperList>(), "home/goods_stock_warn.json",
         "/data/upper_list/0", stockWarn},
        {recordKind<GoodsExpWarnEntity>(), "home/goods_exp_warn.json", "", envelope},
        {recordKind<GoodsExpWarnData>(), "home/goods_exp_warn.json", "/data/0",
         nullShape({"batch_code", "exp_days", "expire_days", "goods_code", "goods_id", "goods_name", "goods_photo",
                    "prod_date", "stock_qty", "warn_days", "whse_id", "whse_name"})},
        {recordKind<CustDebtEntity>(), "home/cust_debt.json", "", envelope},
        {recordKind<CustDebtData>(), "home/cust_debt.json", "/data/0",
         nullShape({"debt", "id", "img", "name", "tel"})},
        {recordKind<CustomerLostEntity>(), "home/customer_lost.json", "", envelope},
        {recordKind<CustomerLostData>(), "home/customer_lost.json", "/data/1",
         nullShape({"create_time", "id", "img", "name", "tel"})},
        {recordKind<MessageEntity>(), "home/message.json", "", envelope},
        {recordKind<MessageData>(), "home/message.json", "/data/0",
         nullShape({"caption", "content", "create_time", "create_user_id", "firm_id", "id", "info_id", "info_table",
                    "read", "type"})},
        {recordKind<NewsEntity>(), "home/news.json", "", envelope},
        {recordKind<NewsData>(), "home/news.json", "/data/0", news},
    };
}

} // namespace kelvo::test
