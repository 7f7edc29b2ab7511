/*
 * Turns the head and sums of a bill into the flat map that print templates read, and uses that
 * same map to tell whether the bill was edited. isChanged builds the map afresh and compares it
 * with originJson, so a key added to toJson also becomes a value whose change counts as an edit.
 * The sums are taken as they stand; nothing is recomputed here.
 */
#include "model/bill/bill_model.h"

#include "json/compact_json.h"
#include "util/date_utils.h"
#include "util/firm.h"
#include "util/num_util.h"

#include <QSet>

nlohmann::ordered_json BM::toJson() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    if (typeId == 0)
        return j;
    const auto text = [](const QString &s) { return s.toStdString(); };
    j["date"] = text(timeToStr(date));
    j["code"] = text(code);
    const auto config = Firm::billConfigList.constFind(typeId);
    // A type that is not in the configuration, or has no name there, gives null; the key itself is
    // present either way.
    j["type_name"] = config != Firm::billConfigList.constEnd() && config->typeName
                       ? nlohmann::ordered_json(text(*config->typeName))
                       : nlohmann::ordered_json();
    j["discount"] = discount;
    j["round"] = round;
    j["sum_total"] = total;
    j["sum_qty"] = qty;
    j["discount_tips"] = text(discountTips);
    j["discount_total"] = discountTotal;
    j["sum_final_total"] = finalTotal;
    // Print templates read the rounding-off under this key too.
    j["debt"] = round;
    j["comment"] = text(comment);
    j["bill_debt"] = billDebt();
    j["fore_debt"] = foreDebt;
    j["total_debt"] = NumUtil::add(billDebt(), foreDebt);
    j["delivery_name"] = text(deliveryName);
    j["courier_no"] = text(courierNo);
    j["promote_tips"] = text(promoteTips);
    j["owner_name"] = text(owner.name.value_or(QString()));
    j["maker_name"] = text(makerName);
    j["create_time"] = text(createTime);
    j["account_time"] = text(accountTime);
    j["count"] = getCartGoodsCount();
    return j;
}

// Lines with expand set are left out, and several lines of one goods count once: lines of goods 5,
// 5 and 8 give 2.
int BM::getCartGoodsCount() const {
    QSet<int> goods;
    for (const auto &line : cartGoodsList)
        if (!line->expand)
            goods.insert(line->id);
    return int(goods.size());
}

bool BM::isChanged() const {
    // Compared as the one writer puts them in text, keys in order.
    return kelvo::compactJson(originJson) != kelvo::compactJson(toJson())
        || originAttachList.size() != attachList.size();
}
