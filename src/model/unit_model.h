#pragma once

#include "entity/base/unit_entity.h"
#include "util/pub_class.h"

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

struct LoadUnitArgs {
    int pageSize = 30;
    std::optional<QString> q; // sent when given, an empty text too
    std::optional<int> unitId;
};

// The client of the firm's units and their specs. Failures give the default
// result after the client's toast.
class UnitModel {
public:
    UnitModel() = delete;

    // The list text of a unit type; "" for an unknown one.
    static QString typeName(std::optional<int> unitType);

    static QCoro::Task<QList<UnitData>> loadList(int page, LoadUnitArgs args = {});
    static QCoro::Task<> deleteUnit(int id);
    // `specList`: entries {"id", "name", "rate"} in the order to send. The saved
    // unit; none when the name is empty (nothing sent) or the save failed.
    static QCoro::Task<std::optional<UnitData>> saveUnit(InfoAction action, std::optional<int> baseUnitId, QString name,
                                                         nlohmann::ordered_json specList, int unitType);
    // The new spec's id; none after the service's message.
    static QCoro::Task<std::optional<int>> appendSpec(int unitId, QString name, double rate);
};
