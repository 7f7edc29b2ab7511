/*
 * Pairs the mall dashboard's counters and their envelope with JSON keys. The data is one flat
 * record whose members are optional one by one, so a single absent counter leaves the rest usable.
 * The counters do not share one period, so today's figures should not be set against the goods
 * figures without allowing for that.
 */
#pragma once

#include "json/record.h"

// The mall dashboard's counters of today (the goods counters: the last 30 days).
struct MallDesktopData {
    Opt<int> registerCount;
    Opt<int> sumCount;
    Opt<int> sumNeedAudit;
    Opt<int> sumNeedPay;
    Opt<int> sumNeedSend;
    Opt<int> sumPay;
    Opt<double> sumTotal;
    Opt<int> tradeCount;
    Opt<int> visitorApply;
    Opt<int> visitorCount;
    // From here the goods figures begin. Even the two counts are doubles, unlike the int counters
    // above, so format them accordingly.
    Opt<double> goodsCount;
    Opt<double> goodsTotal;
    Opt<double> goodsTradeCount;
    KELVO_FIELDS(MallDesktopData, (registerCount, "register_count"), (sumCount, "sum_count"),
                 (sumNeedAudit, "sum_need_audit"), (sumNeedPay, "sum_need_pay"), (sumNeedSend, "sum_need_send"),
                 (sumPay, "sum_pay"), (sumTotal, "sum_total"), (tradeCount, "trade_count"),
                 (visitorApply, "visitor_apply"), (visitorCount, "visitor_count"), (goodsCount, "goods_count"),
                 (goodsTotal, "goods_total"), (goodsTradeCount, "goods_trade_count"))
};

// The envelope of mall/desktop/info.
struct MallDesktopEntity {
    Opt<MallDesktopData> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(MallDesktopEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
