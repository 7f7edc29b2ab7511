/*
 * Fills the shared state of the signed-in firm from the server and answers questions about it,
 * such as which module serves a route and which bill types take goods in. A load fetches from its
 * address and puts what it reads into static members, or hands it back to the caller.
 * initConfigData fixes the order at sign-in: firm information and configuration come first,
 * because the loads of default records build their queries from data and config. The saves and the
 * wipe post a body and report success without touching the static members, so a change shows here
 * after the next load.
 */
#include "util/firm.h"

#include "entity/other/default_goods_entity.h"
#include "entity/other/firm_info_entity.h"
#include "json/json_convert.h"
#include "model/module_model.h"
#include "model/price_level_model.h"
#include "model/warehouse_model.h"
#include "network/dio_utils.h"
#include "util/env.h"
#include "util/pub_function.h"
#include "util/state_notify.h"
#include "util/toast.h"

#include <algorithm>

namespace {

// Route names travel joined by ","; only whole names count.
bool listsName(const QString &names, const QString &name) {
    // Splitting an empty list gives one empty piece, so without this test an empty name would
    // match a module that lists no routes.
    if (name.isEmpty())
        return false;
    // Comparing whole pieces keeps "bill" from matching "billList,stock", which a plain substring
    // search would do.
    const auto parts = QStringView(names).split(u',');
    return std::any_of(parts.begin(), parts.end(), [&](QStringView part) { return part == name; });
}

// Every key of `wanted` has an equal value in the module's own argument map.
bool carriesArguments(const Opt<Json> &own, const Json &wanted) {
    // A module without an argument map serves no request that carries arguments, not even an empty
    // object.
    if (!own || !own->is_object())
        return false;
    for (const auto &[key, value] : wanted.items()) {
        // Extra keys in the module's own map do not matter: wanted {"type":1} is met by
        // {"type":1,"tab":2}, but not by {"type":2} or {"tab":2}.
        const auto it = own->find(key);
        if (it == own->end() || *it != value)
            return false;
    }
    return true;
}

// Matches by route name first, then by arguments when the caller gives them; null arguments count
// as none given.
bool serves(const ModuleData &module, const QString &name, const std::optional<Json> &arguments) {
    const bool page = listsName(module.pageNames, name);
    if (!page && !listsName(module.formNames, name))
        return false;
    if (!arguments || arguments->is_null())
        return true;
    // A name found among both pages and forms is judged by the page arguments alone.
    return carriesArguments(page ? module.arguments : module.formArguments, *arguments);
}

// A required member follows the server: unset when the reply left it out.
template <class T>
void copyReq(Req<T> &to, const Req<T> &from) {
    if (from.isSet())
        to = from.get();
    else
        to.reset();
}

// Copies member by member, so fields of Firm::data not named here, firmId among them, keep their
// value. The four id lists arrive as comma-joined text and are parsed by idList.
void copyFirmInfo(const FirmInfoData &info) {
    FirmData &d = Firm::data;
    copyReq(d.shopId, info.shopId);
    copyReq(d.shopName, info.shopName);
    d.openId = info.openId;
    d.ownerId = info.ownerId;
    d.nickName = info.nickName;
    d.avatar = info.avatar;
    d.userName = info.userName;
    d.logo = info.logo;
    d.firmName = info.firmName;
    d.tel = info.tel;
    d.profile = info.profile;
    copyReq(d.admin, info.admin);
    copyReq(d.login, info.login);
    copyReq(d.viewCostPrice, info.viewCostPrice);
    copyReq(d.modifySalePrice, info.modifySalePrice);
    copyReq(d.modifyBill, info.modifyBill);
    copyReq(d.viewOtherBill, info.viewOtherBill);
    d.attrIdList = Firm::idList(info.attrList);
    d.tpLabelIdList = Firm::idList(info.tpLabelList);
    d.whseIdList = Firm::idList(info.whseList);
    d.shopIdList = Firm::idList(info.shopList);
}

// The reply's "data" of a plain-map GET, none when the call failed.
QCoro::Task<std::optional<Json>> getData(QString url, std::optional<QueryParams> query = std::nullopt) {
    FetchArgs args{.url = std::move(url), .getParam = std::move(query)};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    if (!reply.ok())
        co_return std::nullopt;
    // Stays null when the call succeeded but its map has no "data". Callers thus tell a failed
    // call (none) from an empty answer (null), which recordOr turns into plain records.
    Json data;
    if (reply.data && reply.data->is_object())
        if (const auto it = reply.data->find("data"); it != reply.data->end())
            data = *it;
    co_return data;
}

// A record from a member of a map: a plain record when the key is absent or null.
template <class R>
R recordOr(const Json &map, const char *key) {
    // The contains test must come before map[key]: on a const Json, operator[] with a missing key
    // is undefined. A value that cannot be read as R also ends as a plain record.
    if (!map.is_object() || !map.contains(key) || map[key].is_null())
        return R();
    return JsonConvert::fromJsonAsT<R>(map[key]).value_or(R());
}

// A call whose success is all that is asked of it.
QCoro::Task<bool> succeeds(FetchArgs args) {
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    co_return reply.ok();
}

} // namespace

// The first three loads are awaited one by one because later steps read what they store. A failure
// part way leaves the members already filled as they are, and moduleList is replaced only once the
// new list is in hand.
QCoro::Task<bool> Firm::initConfigData() {
    if (!co_await loadFirmInfo())
        co_return false;
    if (!co_await loadFirmConfig())
        co_return false;
    auto modules = co_await ModuleModel::fetchModuleList();
    if (!modules)
        co_return false;
    moduleList = std::move(*modules);

    // These run on by themselves; screens that read their members may come first.
    PriceLevelModel::loadPriceLevel();
    // QCoro tasks start running when called, so a dropped task still carries on. Both default
    // loads need config, which is set by this point.
    loadGoodsDefaultInfo();
    loadBillDefaultInfo();
    StateNotify::inst().publish(QStringLiteral("refreshHomePage"));
    initAttrType();
    loadMallConfig();
    // On the desktop the bill configuration has been requested and answered before this returns;
    // elsewhere it may still be on its way. Its failure does not change the result in either case.
    if (ENV::isDesktopApp)
        co_await loadBillConfig();
    else
        loadBillConfig();
    co_return true;
}

// The configuration is awaited first because the two default loads take their ids from it as soon
// as they start. If that load fails, the former config stays and they run with it. The task ends
// while the other three may still be running.
QCoro::Task<> Firm::refreshConfig() {
    co_await loadFirmConfig();
    loadFirmInfo();
    loadBillDefaultInfo();
    loadGoodsDefaultInfo();
}

QCoro::Task<bool> Firm::loadFirmInfo() {
    FetchArgs args{.url = QStringLiteral("sys/firm/info")};
    const auto reply = co_await DioUtils::instance().fetch<FirmInfoEntity>(std::move(args));
    // Without a data record nothing is copied, so the values of an earlier load survive a failed
    // one.
    if (!reply.data || !reply.data->data.isSet())
        co_return false;
    copyFirmInfo(*reply.data->data);
    co_return true;
}

QCoro::Task<bool> Firm::loadFirmConfig() {
    const auto data = co_await getData(QStringLiteral("other/config/system"));
    auto read = data ? JsonConvert::fromJsonAsT<FirmDataConfig>(*data) : std::nullopt;
    if (read)
        config = std::move(read);
    // Moving from an optional leaves it engaged, with a moved-from value inside, so has_value
    // still tells whether the reply was read.
    co_return read.has_value();
}

QCoro::Task<> Firm::loadMallConfig() {
    const auto data = co_await getData(QStringLiteral("other/config/mall"));
    if (auto read = data ? JsonConvert::fromJsonAsT<FirmDataMallConfig>(*data) : std::nullopt)
        mallConfig = std::move(read);
}

// Loads the records a new bill starts with. A failed call keeps the former ones, while a reply
// that lacks a record replaces it with a plain one without content.
QCoro::Task<> Firm::loadBillDefaultInfo() {
    if (!config)
        co_return; // the ids it asks for come from the configuration
    QueryParams query{
        {QStringLiteral("default_spl_id"), config->defaultSplId.raw()},
        {QStringLiteral("default_whse_id"), config->defaultWhseId.raw()},
        {QStringLiteral("default_owner_id"), data.ownerId},
    };
    const auto reply = co_await getData(QStringLiteral("other/config/default_bill_info"), std::move(query));
    if (!reply)
        co_return;
    const Json d = *reply;
    defaultCustomer = recordOr<TpData>(d, "customer");
    defaultSupplier = recordOr<TpData>(d, "supplier");
    defaultWarehouse = recordOr<WhseData>(d, "warehouse");

    // A user limited to some warehouses starts bills in the first of them.
    const QList<int> scope = data.whseIdList;
    const bool admin = data.admin.raw().value_or(false);
    // The dereference holds because recordOr has just given defaultWarehouse a value, if only a
    // plain record, whose id may be unset.
    const auto whseId = defaultWarehouse->id;
    // An empty scope means no limit, and an admin is not limited either. With scope 4,7 a default
    // of 7 stays, while a default of 9 or none makes warehouse 4 the default. If that lookup finds
    // nothing, the server's default stays.
    if (!admin && !scope.isEmpty() && !(whseId && scope.contains(*whseId))) {
        WhseListArgs whse{.id = scope.first()};
        const QList<WhseData> list = co_await WarehouseModel::loadList(whse);
        if (!list.isEmpty())
            defaultWarehouse = list.first();
    }
    defaultOwner = recordOr<OwnerData>(d, "owner");
}

// Stores the unit and goods class that new goods start with. The two are handled apart, so a reply
// holding one of them leaves the other at its former value.
QCoro::Task<> Firm::loadGoodsDefaultInfo() {
    if (!config)
        co_return;
    QueryParams query{
        {QStringLiteral("default_unit_id"), config->defaultUnitId.raw()},
        {QStringLiteral("default_class_id"), config->defaultClassId.raw()},
    };
    RequestArgs<DefaultGoodsEntity> args{
        .url = QStringLiteral("other/config/default_goods_info"),
        .getParam = std::move(query),
        .onSuccess =
            [](std::optional<DefaultGoodsEntity> entity, int) {
                if (!entity || !entity->data.isSet())
                    return;
                const DefaultGoodsData &d = *entity->data;
                if (d.unit.isSet())
                    if (auto unit = JsonConvert::fromJsonAsT<UnitData>(d.unit->toJson()))
                        defaultUnit = std::move(unit);
                // A class without an id is ignored, whereas a missing name becomes empty text and
                // a missing parent stays unset.
                if (d.goodsClass.isSet() && d.goodsClass->id.isSet()) {
                    GoodsClassData goodsClass;
                    goodsClass.id = *d.goodsClass->id;
                    goodsClass.name = d.goodsClass->name.raw().value_or(QString());
                    goodsClass.parId = d.goodsClass->parId.raw();
                    defaultGoodsClass = std::move(goodsClass);
                }
            },
    };
    co_await DioUtils::instance().requestNetwork(std::move(args));
}

QCoro::Task<> Firm::initAttrType() {
    RequestArgs<AttrTypeEntity> args{
        .url = QStringLiteral("base/attr/type"),
        .onSuccess =
            [](std::optional<AttrTypeEntity> entity, int) {
                // A successful reply without a list empties attrTypeList instead of keeping the
                // former one.
                attrTypeList = entity ? entity->data.value_or(QList<AttrTypeData>()) : QList<AttrTypeData>();
            },
    };
    co_await DioUtils::instance().requestNetwork(std::move(args));
}

QCoro::Task<> Firm::loadBillConfig() {
    RequestArgs<BillConfigEntity> args{
        .url = QStringLiteral("other/config/bill"),
        .onSuccess =
            [](std::optional<BillConfigEntity> entity, int) {
                if (!entity || !entity->data)
                    return;
                // Types the reply leaves out keep what an earlier load gave them.
                for (const auto &item : *entity->data)
                    if (item.typeId)
                        billConfigList.insert(*item.typeId, item);
            },
        .onErr =
            [](std::optional<int>, std::optional<QString> msg) {
                Toast::show(QStringLiteral("单据配置信息加载失败,") + msg.value_or(QString()), {.duration = 4000});
            },
    };
    co_await DioUtils::instance().requestNetwork(std::move(args));
}

// Follows the same rule as initAttrType: success without a list leaves tradeList empty.
QCoro::Task<> Firm::loadTradeList() {
    RequestArgs<SysTradeEntity> args{
        .url = QStringLiteral("sys/login/trade"),
        .onSuccess =
            [](std::optional<SysTradeEntity> entity, int) {
                tradeList = entity ? entity->data.value_or(QList<SysTradeData>()) : QList<SysTradeData>();
            },
    };
    co_await DioUtils::instance().requestNetwork(std::move(args));
}

// The list goes straight to the caller and is not kept in a static member, so every call asks the
// server again.
QCoro::Task<QList<SysGoodsClassData>> Firm::loadSysClassType() {
    FetchArgs args{.url = QStringLiteral("sys/firm/goods_class")};
    const auto reply = co_await DioUtils::instance().fetch<SysGoodsClassEntity>(std::move(args));
    co_return reply.payload().value_or(QList<SysGoodsClassData>());
}

QCoro::Task<std::optional<FirmLicenseData>> Firm::loadLicense() {
    FetchArgs args{.url = QStringLiteral("sys/firm/license")};
    const auto reply = co_await DioUtils::instance().fetch<FirmLicenseEntity>(std::move(args));
    const std::optional<FirmLicenseData> license = reply.payload();
    // A record may arrive although its state tests false; it counts as nothing submitted.
    if (license && license->state)
        co_return license;
    co_return std::nullopt;
}

QCoro::Task<bool> Firm::saveBlockList(QList<int> ids) {
    Json body = Json::object();
    // Made an array up front, so that an empty choice is posted as an empty list and not as a
    // missing key.
    body["id_list"] = Json::array();
    for (int id : ids)
        body["id_list"].push_back(id);
    FetchArgs args{.method = Method::POST, .url = QStringLiteral("home/block/list"), .postParam = std::move(body)};
    co_return co_await succeeds(std::move(args));
}

// The code is sent encrypted. After a successful wipe the static members still hold what was
// loaded before it.
QCoro::Task<bool> Firm::initFirm(QString code) {
    Json body = Json::object();
    try {
        body["code"] = encryptStr(code).toStdString();
    } catch (const std::exception &) {
        co_return false; // no usable key: nothing is sent
    }
    FetchArgs args{.method = Method::POST, .url = QStringLiteral("sys/firm/init"), .postParam = std::move(body), .limitTimeOut = false};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    // Stricter than succeeds: the reply itself must carry retCode 0. A missing retCode reads as
    // null, which does not equal 0, and so gives false.
    co_return reply.ok() && reply.data && reply.data->is_object() && reply.data->value("retCode", Json()) == 0;
}

// Sends just the members that are set. Empty text counts as set and is sent, so a caller that
// wants a value left alone must leave it unset.
QCoro::Task<bool> Firm::updateFirm(UpdateFirmArgs args) {
    Json body = Json::object();
    const auto put = [&body](const char *key, const std::optional<QString> &value) {
        if (value)
            body[key] = value->toStdString();
    };
    put("logo", args.logo);
    put("name", args.name);
    put("tel", args.tel);
    put("user_name", args.userName);
    FetchArgs call{.method = Method::POST, .url = QStringLiteral("sys/firm/update"), .postParam = std::move(body)};
    co_return co_await succeeds(std::move(call));
}

QCoro::Task<bool> Firm::updateFirmTrade(int tradeId) {
    Json body = Json::object();
    body["trade_id"] = tradeId;
    FetchArgs call{.method = Method::POST, .url = QStringLiteral("sys/firm/trade"), .postParam = std::move(body)};
    co_return co_await succeeds(std::move(call));
}

// Walks the modules in the server's order, so when several list the same route the earlier one
// wins. The result is a copy, which later loads of moduleList do not affect.
ModuleData Firm::findModule(const QString &name, const std::optional<Json> &arguments) {
    for (const auto &[id, module] : moduleList)
        if (serves(module, name, arguments))
            return module;
    return ModuleData();
}

QCoro::Task<bool> Firm::modulePower(QString name, std::optional<Json> arguments) {
    const ModuleData module = findModule(name, arguments);
    // findModule answers a module without an id when no module lists the route; such a route
    // counts as open. The refusal therefore needs a module that was found and has no power.
    if (!module.id || module.power)
        co_return true;
    Toast::show(QStringLiteral("你没有权限进入此模块！"));
    co_return false;
}

// Keeps order and duplicates, and loadBillDefaultInfo relies on the order when it takes the first
// warehouse. "3, x,,8" gives 3 and 8: blanks are trimmed, and a number too large for int is
// dropped like any other unreadable piece.
QList<int> Firm::idList(const QString &text) {
    QList<int> out;
    for (const QStringView piece : QStringView(text).split(u',')) {
        bool ok = false;
        const int id = piece.trimmed().toInt(&ok);
        if (ok)
            out.append(id);
    }
    return out;
}

// inSide matters for type 11 alone: true gives true, false gives false. Types 1, 5, 8 and 10
// ignore it, and an unknown type is never in-stock.
bool BT::inStockType(int typeId, bool inSide) {
    switch (typeId) {
    case 1:
    case 5:
    case 8:
    case 10: return true;
    case 11: return inSide;
    default: return false;
    }
}

// Type 10 passes both tests of this class, type 7 just this one.
bool BT::costPriceType(int typeId) { return typeId == 10 || typeId == 7; }
