#pragma once

#include "entity/base/block_entity.h"
#include "entity/base/goods_list_entity.h"
#include "entity/other/help_entity.h"
#include "entity/other/logistics_entity.h"
#include "entity/other/sys_ad_entity.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

// Server calls several screens share: help, home blocks and advertisements,
// mini-program codes, server backups, parcel tracking and the cloud goods lookup.
class CommonModel {
public:
    CommonModel() = delete;

    struct HelpQuery {
        std::optional<QString> searchStr;
        std::optional<QString> typeName;
    };
    static QCoro::Task<QList<HelpData>> getHelpList(HelpQuery query = {});
    static QCoro::Task<QList<BlockData>> loadBlockList();
    // The same, but none when the call failed, so a failure keeps what is shown.
    static QCoro::Task<std::optional<QList<BlockData>>> fetchBlockList();
    static QCoro::Task<QList<SysAdData>> loadAdList();
    // The object name of the mini-program code of a page; "" when the reply has
    // none, none when the request failed.
    static QCoro::Task<std::optional<QString>> buildPageAcCode(QString pagePath, std::optional<int> ownerId = {});
    // The reply's data ("stream": the code picture in Base64, "id": the scene id).
    static QCoro::Task<std::optional<Json>> buildGoodsAcCode(QList<int> goodsIds, QString sceneId);
    static QCoro::Task<QStringList> getBackupList();
    // Long operations: no time-out; the loading box goes away however they end.
    static QCoro::Task<bool> backupDb();
    static QCoro::Task<bool> RestoreDb(QString backupName);
    static QCoro::Task<std::optional<LogisticsData>> loadLogistics(QString courierNumber);
    // The national catalogue by barcode: only 13-digit codes beginning "69".
    static QCoro::Task<std::optional<GoodsListData>> getCloudGoods(QString barcode, bool silent = false);
};
