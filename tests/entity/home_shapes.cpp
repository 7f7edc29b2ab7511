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

QList<RecordShape> homeShapes() {
    const Json envelope = nullShape({"data", "msg", "retCode"});
    const Json stockWarn = nullShape({"code", "id", "lower_limit", "name", "photo", "qty", "upper_limit", "whse_id",
                                      "whse_name"});
    Json news = nullShape({"article_id", "caption", "content", "create_time", "id", "image", "type", "url"});
    news["image"] = kRequired;
    return {
        {"BlockSaleEntity", &rewrite<BlockSaleEntity>, "home/block_sale.json", "", envelope},
        {"BlockSaleData", &rewrite<BlockSaleData>, "home/block_sale.json", "/data",
         nullShape({"back_count", "back_total", "count", "qty", "total"})},
        {"DesktopTotalEntity", &rewrite<DesktopTotalEntity>, "home/desktop_total.json", "", envelope},
        {"DesktopTotalData", &rewrite<DesktopTotalData>, "home/desktop_total.json", "/data",
         nullShape({"balance_total", "pay_total", "receipt_total", "seven_pur_total", "seven_sale_total", "stock_qty",
                    "stock_total", "today_pur_total", "today_sale_total", "warn_count", "yesterday_pur_total",
                    "yesterday_sale_total"})},
        {"SaleTrendEntity", &rewrite<SaleTrendEntity>, "home/sale_trend.json", "", envelope},
        {"SaleTrendData", &rewrite<SaleTrendData>, "home/sale_trend.json", "/data/0",
         nullShape({"cash_money", "date", "id", "sale_total"})},
        {"MoneyAccountEntity", &rewrite<MoneyAccountEntity>, "home/money_account.json", "", envelope},
        {"MoneyAccountData", &rewrite<MoneyAccountData>, "home/money_account.json", "/data/0",
         nullShape({"pay_total", "receipt_total", "subject_code", "subject_name"})},
        {"MyPerformanceEntity", &rewrite<MyPerformanceEntity>, "home/my_performance.json", "", envelope},
        {"MyPerformanceData", &rewrite<MyPerformanceData>, "home/my_performance.json", "/data",
         nullShape({"sale_list", "sum_total"})},
        {"MyPerformanceDataSaleList", &rewrite<MyPerformanceDataSaleList>, "home/my_performance.json",
         "/data/sale_list/2", nullShape({"date", "total"})},
        {"OwnerSaleEntity", &rewrite<OwnerSaleEntity>, "home/owner_sale.json", "", envelope},
        {"OwnerSaleData", &rewrite<OwnerSaleData>, "home/owner_sale.json", "/data/1", nullShape({"id", "name", "total"})},
        {"GoodsRankEntity", &rewrite<GoodsRankEntity>, "home/goods_rank.json", "", envelope},
        {"GoodsRankData", &rewrite<GoodsRankData>, "home/goods_rank.json", "/data/1",
         nullShape({"code", "id", "name", "photo", "qty", "total"})},
        {"StockRatioEntity", &rewrite<StockRatioEntity>, "home/stock_ratio.json", "", envelope},
        {"StockRatioData", &rewrite<StockRatioData>, "home/stock_ratio.json", "/data/0",
         nullShape({"classId", "class_name", "stock_qty", "stock_total", "whse_id", "whse_name"})},

        {"GoodsStockWarnEntity", &rewrite<GoodsStockWarnEntity>, "home/goods_stock_warn.json", "", envelope},
        {"GoodsStockWarnData", &rewrite<GoodsStockWarnData>, "home/goods_stock_warn.json", "/data",
         nullShape({"lower_list", "upper_list"})},
        {"GoodsStockWarnDataLowerList", &rewrite<GoodsStockWarnDataLowerList>, "home/goods_stock_warn.json",
         "/data/lower_list/0", stockWarn},
        {"GoodsStockWarnDataUpperList", &rewrite<GoodsStockWarnDataUpperList>, "home/goods_stock_warn.json",
         "/data/upper_list/0", stockWarn},
        {"GoodsExpWarnEntity", &rewrite<GoodsExpWarnEntity>, "home/goods_exp_warn.json", "", envelope},
        {"GoodsExpWarnData", &rewrite<GoodsExpWarnData>, "home/goods_exp_warn.json", "/data/0",
         nullShape({"batch_code", "exp_days", "expire_days", "goods_code", "goods_id", "goods_name", "goods_photo",
                    "prod_date", "stock_qty", "warn_days", "whse_id", "whse_name"})},
        {"CustDebtEntity", &rewrite<CustDebtEntity>, "home/cust_debt.json", "", envelope},
        {"CustDebtData", &rewrite<CustDebtData>, "home/cust_debt.json", "/data/0",
         nullShape({"debt", "id", "img", "name", "tel"})},
        {"CustomerLostEntity", &rewrite<CustomerLostEntity>, "home/customer_lost.json", "", envelope},
        {"CustomerLostData", &rewrite<CustomerLostData>, "home/customer_lost.json", "/data/1",
         nullShape({"create_time", "id", "img", "name", "tel"})},
        {"MessageEntity", &rewrite<MessageEntity>, "home/message.json", "", envelope},
        {"MessageData", &rewrite<MessageData>, "home/message.json", "/data/0",
         nullShape({"caption", "content", "create_time", "create_user_id", "firm_id", "id", "info_id", "info_table",
                    "read", "type"})},
        {"NewsEntity", &rewrite<NewsEntity>, "home/news.json", "", envelope},
        {"NewsData", &rewrite<NewsData>, "home/news.json", "/data/0", news},
    };
}

} // namespace kelvo::test
