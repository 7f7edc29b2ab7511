#include "clock/clock.h"
#include "sandbox_mall.h"
#include "sandbox_partners.h"
#include "sandbox_server.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <QDateTime>
#include <QSet>
#include <cmath>

// The mall's settings and pages, kept per firm in the world's SandboxMall:
//   POST other/config/mall   the 13 settings keys; the two amounts come as texts ("" is none) and are kept
//                            as numbers; refused when an amount is no number
//   GET  sys/firm/license    the merchant's documents; none (no data) when nothing was submitted
//   POST sys/firm/license    the ten keys of the documents, kept with "state" 0 (under review)
//   GET  mall/widget/goods   the goods page's switches; no data when the firm has none
//   POST mall/widget/goods   {"goods_widget"}: the record as sent
//   GET  mall/selection/info the category page, its classes under "ls"
//   POST mall/selection/info {"style", "list"}: the classes are read back under "ls"
//   GET  mall/desktop/info   the dashboard from the books: today's online (source 2) bills, counted, summed,
//                            paid, drafts, unpaid (not drafts) and ordered but unsent; today's applications (all, waiting,
//                            registered) and buying customers; goods made in the last 30 days and their
//                            online sales over those days
namespace mall_settings {

using Json = nlohmann::ordered_json;
using sandbox_json::intOf;
using sandbox_json::numOf;
using sandbox_json::textOf;

const char *const kConfigKeys[] = {"online_whse_id", "online_bill_flow", "online_bill_low_total", "freight_type",
                                   "freight",        "open",             "new_cust_in",           "new_cust_user_id",
                                   "new_cust_price_level", "visitor_price_level", "select_sku_style", "bill_debt",
                                   "online_pay"};
const char *const kLicenseKeys[] = {"type",      "license_image", "card_image1", "card_image2", "bank_code",
                                    "bank_name", "branch_name",   "link_name",   "link_tel",    "link_email"};

// An amount sent as text (or as a number); "" is none. False when it is neither.
bool amountOf(const Json &value, Json &out) {
    if (value.is_null() || value.is_number()) {
        out = value;
        return true;
    }
    if (!value.is_string())
        return false;
    const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
    if (text.isEmpty()) {
        out = Json();
        return true;
    }
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok)
        return false;
    out = v;
    return true;
}

SandboxReply saveConfig(SandboxWorld &world, const SandboxRequest &r) {
    const Json body = r.jsonBody();
    if (!body.is_object())
        return SandboxReply::refusal(QStringLiteral("缺少商城设置"));
    Json next = world.mall().config;
    for (const char *key : kConfigKeys) {
        if (!body.contains(key))
            return SandboxReply::refusal(QStringLiteral("缺少 %1").arg(QLatin1String(key)));
        const Json &v = body[key];
        if (std::string_view(key) == "online_bill_low_total" || std::string_view(key) == "freight") {
            Json amount;
            if (!amountOf(v, amount))
                return SandboxReply::refusal(QStringLiteral("金额格式不正确"));
            next[key] = amount;
        } else {
            next[key] = v;
        }
    }
    next["firm_id"] = world.firmId;
    world.mall().config = std::move(next);
    return SandboxReply::ok();
}

SandboxReply saveLicense(SandboxWorld &world, const SandboxRequest &r) {
    const Json body = r.jsonBody();
    if (!body.is_object())
        return SandboxReply::refusal(QStringLiteral("缺少资质材料"));
    Json record = Json::object();
    for (const char *key : kLicenseKeys) {
        const Json v = body.value(key, Json());
        if (std::string_view(key) == "type" ? !v.is_number_integer() : !v.is_string() || v.get<std::string>().empty())
            return SandboxReply::refusal(QStringLiteral("资质材料不完整：%1").arg(QLatin1String(key)));
        record[key] = v;
    }
    record["firm_id"] = world.firmId;
    record["state"] = 0;
    world.mall().license = std::move(record);
    return SandboxReply::ok();
}

// No record: an answer without data.
SandboxReply recordOrNone(const Json &record) {
    if (!record.is_object() || record.empty())
        return SandboxReply::json(Json{{"msg", ""}, {"retCode", 0}});
    return SandboxReply::ok(record);
}

SandboxReply saveGoodsPage(SandboxWorld &world, const SandboxRequest &r) {
    const Json body = r.jsonBody();
    const Json page = body.is_object() ? body.value("goods_widget", Json()) : Json();
    if (!page.is_object())
        return SandboxReply::refusal(QStringLiteral("缺少 goods_widget"));
    Json stored = page;
    stored["firm_id"] = world.firmId;
    world.mall().goodsPage = std::move(stored);
    return SandboxReply::ok();
}

Json selectionOf(const SandboxWorld &world) {
    Json s = world.mall().selection;
    if (!s.is_object())
        s = Json::object();
    s["firm_id"] = world.firmId;
    if (!s.contains("ls"))
        s["ls"] = Json::array();
    if (!s.contains("style"))
        s["style"] = 0;
    return s;
}

SandboxReply saveSelection(SandboxWorld &world, const SandboxRequest &r) {
    const Json body = r.jsonBody();
    if (!body.is_object() || !body.contains("style") || !body["style"].is_number_integer() || !body.contains("list")
        || !body["list"].is_array())
        return SandboxReply::refusal(QStringLiteral("缺少 style 或 list"));
    Json ls = Json::array();
    for (const auto &e : body["list"]) {
        if (!e.is_object() || !e.value("list_id", Json()).is_number_integer()
            || !e.value("list_type", Json()).is_number_integer() || !e.value("list_name", Json()).is_string())
            return SandboxReply::refusal(QStringLiteral("分类格式不正确"));
        ls.push_back({{"list_id", e["list_id"]}, {"list_name", e["list_name"]}, {"list_type", e["list_type"]}});
    }
    Json s = selectionOf(world);
    s["style"] = body["style"];
    s["ls"] = std::move(ls);
    s["create_time"] = QDateTime(world.today, Clock::now().time()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    world.mall().selection = std::move(s);
    return SandboxReply::ok();
}

QDate dayOf(const Json &j, const char *key) { return QDate::fromString(textOf(j, key).left(10), Qt::ISODate); }

// Sales and sale orders the mall took.
bool onlineSale(const Json &bill) {
    const int type = intOf(bill, "type_id");
    return intOf(bill, "source") == 2 && (type == 3 || type == 4);
}

Json desktopInfo(SandboxWorld &world) {
    const QDate today = world.today;
    int count = 0, paid = 0, drafts = 0, unpaid = 0, unsent = 0;
    double total = 0;
    QSet<int> buyers;
    QSet<int> newGoods;
    for (const Json &g : world.goods().all()) {
        const QDate made = dayOf(g, "create_time");
        if (made.isValid() && made <= today && made.daysTo(today) < 30)
            newGoods.insert(intOf(g, "id"));
    }
    QSet<int> soldNew;
    double newSales = 0;
    for (const Json &bill : world.bills().stored()) {
        if (!onlineSale(bill))
            continue;
        const QDate day = dayOf(bill, "date");
        if (!day.isValid() || day > today)
            continue;
        const int status = intOf(bill, "status");
        if (day == today) {
            ++count;
            total += numOf(bill, "final_total");
            const int settle = intOf(bill, "settle");
            paid += settle == 2;
            unpaid += settle == 0 && status != 0; // a draft waits for approval first
            drafts += status == 0;
            unsent += status == 1;
            if (const int tp = intOf(bill, "tp_id"); tp && status != 0)
                buyers.insert(tp);
        }
        if (status == 0 || day.daysTo(today) >= 30)
            continue;
        for (const Json &row : bill.value("rows", Json::array())) {
            const int goods = intOf(row, "goods_id");
            if (!newGoods.contains(goods))
                continue;
            soldNew.insert(goods);
            newSales += numOf(row, "total");
        }
    }
    int applied = 0, waiting = 0, registered = 0;
    for (const Json &a : world.partners().applications()) {
        if (dayOf(a, "create_time") != today)
            continue;
        ++applied;
        waiting += intOf(a, "reply") == 0;
        registered += intOf(a, "reply") == 2;
    }
    const auto cents = [](double v) { return std::round(v * 100) / 100; };
    return Json{{"register_count", registered},
                {"sum_count", count},
                {"sum_need_audit", drafts},
                {"sum_need_pay", unpaid},
                {"sum_need_send", unsent},
                {"sum_pay", paid},
                {"sum_total", cents(total)},
                {"trade_count", buyers.size()},
                {"visitor_apply", waiting},
                {"visitor_count", applied},
                {"goods_count", double(newGoods.size())},
                {"goods_total", cents(newSales)},
                {"goods_trade_count", double(soldNew.size())}};
}

} // namespace mall_settings

void register_mall_settings(SandboxServer &server) {
    using namespace mall_settings;
    SandboxWorld *world = &SandboxWorld::of(server);
    const QString GET = QStringLiteral("GET"), POST = QStringLiteral("POST");
    server.route(POST, QStringLiteral("other/config/mall"),
                 [world](const SandboxRequest &r) { return saveConfig(*world, r); });
    server.route(GET, QStringLiteral("sys/firm/license"),
                 [world](const SandboxRequest &) { return recordOrNone(world->mall().license); });
    server.route(POST, QStringLiteral("sys/firm/license"),
                 [world](const SandboxRequest &r) { return saveLicense(*world, r); });
    server.route(GET, QStringLiteral("mall/widget/goods"),
                 [world](const SandboxRequest &) { return recordOrNone(world->mall().goodsPage); });
    server.route(POST, QStringLiteral("mall/widget/goods"),
                 [world](const SandboxRequest &r) { return saveGoodsPage(*world, r); });
    server.route(GET, QStringLiteral("mall/selection/info"),
                 [world](const SandboxRequest &) { return SandboxReply::ok(selectionOf(*world)); });
    server.route(POST, QStringLiteral("mall/selection/info"),
                 [world](const SandboxRequest &r) { return saveSelection(*world, r); });
    server.route(GET, QStringLiteral("mall/desktop/info"),
                 [world](const SandboxRequest &) { return SandboxReply::ok(desktopInfo(*world)); });
}
