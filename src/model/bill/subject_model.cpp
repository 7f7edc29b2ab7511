/*
 * Keeps the subjects under one parent code with the amounts entered for them, and exchanges them
 * with the service. Loading fills the items; setMoney and setSelect change one item and then call
 * refreshMoney, which derives the signed sum and the text from the items. setSelect also works out
 * what the bill still has open and makes the bill recompute. Code that changes an item's amount
 * directly must call refreshMoney itself, since sum and tips are stored, not computed on reading.
 */
#include "model/bill/subject_model.h"

#include "entity/base/subject_entity.h"
#include "entity/base/subject_info_entity.h"
#include "model/bill/bill_groups.h"
#include "model/bill/bill_math.h"
#include "model/bill/bill_model.h"
#include "network/dio_utils.h"
#include "util/pub_function.h"

#include <QStringList>
#include <stdexcept>

namespace {

template <class T>
nlohmann::ordered_json optJson(const std::optional<T> &v) {
    // An unset value is written as null, so its key stays in the map.
    if (!v)
        return nullptr;
    if constexpr (std::is_same_v<T, QString>)
        return v->toStdString();
    else
        return *v;
}

// Adds or renames a subject; the item under its code from the reply and the given name.
QCoro::Task<std::optional<SubjectItem>> saveSubject(Method method, QueryParams query, QString name) {
    FetchArgs args{.method = method, .url = QStringLiteral("base/subject/list"), .getParam = std::move(query)};
    const auto reply = co_await DioUtils::instance().fetch<SubjectInfoEntity>(std::move(args));
    if (!reply.ok())
        co_return std::nullopt;
    SubjectItem item;
    const auto info = reply.payload();
    item.code = info ? info->code.value_or(QString()) : QString();
    item.name = name;
    item.sys = info ? info->sys : std::nullopt;
    co_return item;
}

} // namespace

nlohmann::ordered_json SubjectItem::toJson() const {
    nlohmann::ordered_json j;
    j["name"] = optJson(name);
    j["code"] = optJson(code);
    j["money"] = optJson(money);
    j["link_id"] = optJson(linkId);
    j["is_select"] = isSelect;
    return j;
}

SubjectItem SubjectItem::fromJson(const nlohmann::ordered_json &map) {
    if (!map.is_object() || !map.contains("is_select") || !map["is_select"].is_boolean())
        throw std::invalid_argument("SubjectItem needs \"is_select\"");
    SubjectItem item;
    auto text = [&](const char *key) -> std::optional<QString> {
        const auto it = map.find(key);
        if (it == map.end() || !it->is_string())
            return std::nullopt;
        return QString::fromStdString(it->get<std::string>());
    };
    item.name = text("name");
    item.code = text("code");
    const auto money = map.find("money");
    // Null, missing or non-numeric money becomes unset, not the member's default of 0.0, so an
    // unset amount survives toJson and back.
    item.money = money != map.end() && money->is_number() ? std::optional<double>(money->get<double>()) : std::nullopt;
    const auto link = map.find("link_id");
    item.linkId = link != map.end() && link->is_number_integer() ? std::optional<int>(link->get<int>()) : std::nullopt;
    item.isSelect = map["is_select"].get<bool>();
    return item;
}

QCoro::Task<> SubjectModel::loadSubjectList(QString code, std::optional<QString> sys) {
    QueryParams query{{QStringLiteral("par_code"), code}};
    if (sys)
        query.set(QStringLiteral("sys"), *sys);
    FetchArgs args{.url = QStringLiteral("base/subject/list"), .getParam = std::move(query)};
    // Taken before the wait: the model may be gone when the reply arrives, so the check below must
    // come before any member is written. Without data the old items stay.
    const auto alive = life_.watch();
    const auto reply = co_await DioUtils::instance().fetch<SubjectEntity>(std::move(args));
    const std::optional<SubjectData> data = reply.payload();
    if (!data || alive.expired())
        co_return;
    parCode = data->parCode.value_or(QString());
    items.clear();
    for (const auto &ls : data->ls.value_or(QList<SubjectDataLs>())) {
        // New objects, so a model that copied the former list keeps the former items.
        auto item = std::make_shared<SubjectItem>();
        item->code = ls.code;
        item->name = ls.name;
        item->sys = ls.sys;
        if (ls.linkId)
            item->linkId = int(*ls.linkId);
        items.append(std::move(item));
    }
}

void SubjectModel::refreshMoney() {
    BillMath::Sum total;
    QStringList parts;
    for (const auto &item : items) {
        if (!item->money || *item->money == 0)
            continue;
        const double money = *item->money;
        const QString code = item->code.value_or(QString());
        const QString name = item->name.value_or(QString());
        const QString amount = roundToTotal(money);
        // Codes starting with 60 add, those with 64 subtract, and the rest add too but show a
        // colon. With 50 under 6003 and 20 under 6403 the sum is 30.
        if (code.startsWith(QLatin1String("60"))) {
            parts << name + QLatin1Char('+') + amount;
            total += money;
        } else if (code.startsWith(QLatin1String("64"))) {
            parts << name + QLatin1Char('-') + amount;
            total -= money;
        } else {
            parts << name + QLatin1Char(':') + amount;
            total += money;
        }
    }
    sum = total.rounded(BillDecimals::total());
    tips = parts.join(QStringLiteral(", "));
}

void SubjectModel::setMoney(int index, double money) {
    SubjectItem &item = *items.at(index);
    item.money = money;
    item.isSelect = money != 0;
    refreshMoney();
}

void SubjectModel::setSelect(int index, bool select, double money, BM &bm) {
    double open = bm.finalTotal;
    // Here the open amount is the one passed in or, when that is 0, the account's debt (0 without
    // an account); otherwise it is the bill's final total.
    if (BillGroup::isMoney(bm.typeId))
        open = money != 0 ? money : (bm.tpAccount ? bm.tpAccount->debt.value_or(0) : 0);
    // Exact, so that 0.3 open less 0.1 entered leaves 0.2.
    const double rest = NumUtil::subtract(open, sum);
    SubjectItem &item = *items.at(index);
    // With nothing left open, choosing an account leaves the item as it is. An open 100 with 60
    // already entered on other items puts 40 here.
    if (select && rest != 0) {
        item.money = rest;
        item.isSelect = true;
    } else if (!select) {
        item.money = 0.0;
        item.isSelect = false;
    }
    // The sum must be current before the bill recomputes.
    refreshMoney();
    bm.refreshTotal();
}

void SubjectModel::copyFrom(const SubjectModel &other) {
    parCode = other.parCode;
    // Only the pointers are copied: an amount entered through one model shows in the other's
    // items, but the other's sum and tips change only at its own refreshMoney.
    items = other.items;
    refreshMoney();
}

nlohmann::ordered_json SubjectModel::toJson() const {
    nlohmann::ordered_json j;
    // Sum and tips are the results of the last refreshMoney, while the list below reads the items
    // as they are now.
    j["sum_money"] = sum;
    j["tips"] = tips.toStdString();
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto &item : items)
        if (item->money && *item->money != 0)
            list.push_back(item->toJson());
    j["item_list"] = std::move(list);
    return j;
}

QCoro::Task<std::optional<SubjectItem>> SubjectModel::postSubject(QString name, QString code) {
    QueryParams query{{QStringLiteral("par_code"), code}, {QStringLiteral("name"), name}};
    std::optional<SubjectItem> result = co_await saveSubject(Method::POST, std::move(query), name);
    // The list gets its own copy, so later changes to the returned item don't reach it.
    if (result)
        items.append(std::make_shared<SubjectItem>(*result));
    co_return result;
}

QCoro::Task<std::optional<SubjectItem>> SubjectModel::putSubject(QString name, QString code) {
    QueryParams query{{QStringLiteral("code"), code}, {QStringLiteral("name"), name}};
    // Items is not touched, so a caller that shows the list has to take over the new name itself.
    co_return co_await saveSubject(Method::PUT, std::move(query), name);
}

QCoro::Task<bool> SubjectModel::deleteSubject(QString code) {
    FetchArgs args{.method = Method::DELETE,
                   .url = QStringLiteral("base/subject/list"),
                   .getParam = QueryParams{{QStringLiteral("code"), code}}};
    const auto reply = co_await DioUtils::instance().fetch<SubjectInfoEntity>(std::move(args));
    co_return reply.ok();
}
