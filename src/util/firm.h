#pragma once

#include "entity/base/attr_type_entity.h"
#include "entity/base/block_entity.h"
#include "entity/base/goods_class_entity.h"
#include "entity/base/module_entity.h"
#include "entity/base/owner_entity.h"
#include "entity/base/price_level_entity.h"
#include "entity/base/tp_entity.h"
#include "entity/base/unit_entity.h"
#include "entity/base/whse_entity.h"
#include "entity/bill/bill_config_entity.h"
#include "entity/home/block_sale_entity.h"
#include "entity/other/firm_entity.h"
#include "entity/other/firm_license_entity.h"
#include "entity/other/sys_goods_class_entity.h"
#include "entity/other/sys_trade_entity.h"
#include "util/linked_map.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The firm's modules by id, in the server's order.
using ModuleMap = LinkedMap<int, ModuleData>;

struct UpdateFirmArgs {
    std::optional<QString> logo;
    std::optional<QString> name;
    std::optional<QString> tel;
    std::optional<QString> userName;
};

// The signed-in firm and user, shared by every screen. Filled at login and by
// the firm's loads; nothing is cleared at logout, the next login overwrites it.
// The optional members stay unset until their first load has succeeded.
class Firm {
public:
    Firm() = delete;

    static inline FirmData data;
    static inline std::optional<FirmDataConfig> config;
    static inline std::optional<FirmDataMallConfig> mallConfig;
    static inline ModuleMap moduleList;
    static inline QMap<int, BillConfigData> billConfigList; // by bill type id
    static inline QList<PriceLevelData> priceLevelList;
    static inline std::optional<PriceLevelData> defaultPriceLevel;
    static inline QList<AttrTypeData> attrTypeList;
    static inline QList<SysTradeData> tradeList;
    static inline QList<BlockData> blockList;
    static inline BlockSaleData foreSaleData;
    static inline std::optional<TpData> defaultCustomer;
    static inline std::optional<TpData> defaultSupplier;
    static inline std::optional<WhseData> defaultWarehouse;
    static inline std::optional<OwnerData> defaultOwner;
    static inline std::optional<UnitData> defaultUnit;
    static inline std::optional<GoodsClassData> defaultGoodsClass;

    // Everything a signed-in session needs. True when the firm information,
    // the configuration and the module list loaded; on the first of them that
    // fails it stops there (what follows reads them) and gives false.
    static QCoro::Task<bool> initConfigData();
    // After the system settings are saved.
    static QCoro::Task<> refreshConfig();

    // Each load gives true when its reply arrived and was read.
    static QCoro::Task<bool> loadFirmInfo();
    static QCoro::Task<bool> loadFirmConfig();
    static QCoro::Task<> loadMallConfig();
    static QCoro::Task<> loadBillDefaultInfo();
    static QCoro::Task<> loadGoodsDefaultInfo();
    static QCoro::Task<> initAttrType();
    static QCoro::Task<> loadBillConfig();
    static QCoro::Task<> loadTradeList();
    // Empty when the request fails.
    static QCoro::Task<QList<SysGoodsClassData>> loadSysClassType();
    // None when the request fails or nothing was submitted yet.
    static QCoro::Task<std::optional<FirmLicenseData>> loadLicense();
    // True when the server stored the choice.
    static QCoro::Task<bool> saveBlockList(QList<int> ids);
    // Wipes the firm's bills, stock and finance data on the server.
    static QCoro::Task<bool> initFirm(QString code);
    static QCoro::Task<bool> updateFirm(UpdateFirmArgs args);
    // True when the server took the trade.
    static QCoro::Task<bool> updateFirmTrade(int tradeId);

    // The first module that serves route `name` with `arguments`; an empty one
    // without id when none does.
    static ModuleData findModule(const QString &name, const std::optional<Json> &arguments = std::nullopt);
    // May the user open route `name`? Shows "你没有权限进入此模块！" when not.
    static QCoro::Task<bool> modulePower(QString name, std::optional<Json> arguments = std::nullopt);

    // "1,2,3" → [1, 2, 3]; empty and non-numeric pieces add nothing.
    static QList<int> idList(const QString &text);
};

// Tests on bill type ids.
class BT {
public:
    BT() = delete;

    // Lines that put goods into stock (new batches and serials): purchase,
    // sale return, stock gain and stock check; for assembly the side given.
    static bool inStockType(int typeId, bool inSide);
    // Bill types whose SKU price column is editable: stock check and transfer.
    static bool costPriceType(int typeId);
};
