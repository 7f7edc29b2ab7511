#pragma once

#include "entity/base/sku_group_entity.h"
#include "util/pub_class.h"

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

// One dimension of a goods' colour and size SKUs: kind 1 size, 2 colour, with
// the name the firm gives it ("size_type_name", "color_type_name").
struct SkuType {
    int id = 0;
    QString name;
    bool operator==(const SkuType &) const = default;

    // The firm's name of a kind now: any kind but 2 is the size.
    static QString nameOf(int kindId);
};

// One row of the group editor as the save sends it: the item's id (none for a
// new one) and its name.
struct SkuItemEntry {
    std::optional<int> id;
    QString name;
};

// The client of the firm's colour and size groups. Failures give the default
// result after the client's toast.
class SkuModel {
public:
    SkuModel() = delete;

    static constexpr int kColor = 2;
    static constexpr int kSize = 1;

    static QCoro::Task<QList<SkuGroupData>> loadGroupList(int page, int pageSize, int typeId,
                                                          std::optional<int> groupId = std::nullopt);
    static QCoro::Task<> deleteSkuGroup(int typeId, int groupId);
    static QCoro::Task<> topSku(int id, int typeId, int groupId);
    // POST for ADD, PUT otherwise; true when the service accepted.
    static QCoro::Task<bool> saveData(InfoAction action, std::optional<int> groupId, std::optional<QString> groupName,
                                      QList<SkuItemEntry> items, int typeId, QString typeName);
    // The new item's id; none after a failure.
    static QCoro::Task<std::optional<int>> postSingleSku(int typeId, int groupId, QString name);
};
