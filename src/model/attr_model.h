#pragma once

#include "entity/base/attr_entity.h"
#include "entity/base/attr_package_entity.h"
#include "entity/base/attr_type_entity.h"

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

struct AttrListArgs {
    std::optional<int> typeId;
    std::optional<QList<int>> idList;
    int page = 1;
    int pageSize = 50;
};

// The client of the firm's auxiliary attribute types and values; it keeps
// Firm::attrTypeList in step with the types it changes. Failures give the
// default result after the client's toast, except where said.
class AttrModel {
public:
    AttrModel() = delete;

    static QCoro::Task<QList<AttrTypeData>> loadAttrType(int page, int pageSize, std::optional<int> typeId = std::nullopt);
    // 0 when deleted, else the failure's code (0 when it gave none); -2: goods
    // still use the type. Shows nothing.
    static QCoro::Task<int> deleteAttrType(int id, bool force = false);
    static QCoro::Task<QList<AttrPackageData>> getAttrPackage();
    static QCoro::Task<QList<AttrData>> getAttrList(AttrListArgs args = {});
    // Creates (no type id) or renames a type; its id, none after a failure.
    static QCoro::Task<std::optional<int>> updateAttrType(bool multi, std::optional<int> typeId, QString name);
    // Creates (no id) or renames a value; its id, none after a failure.
    static QCoro::Task<std::optional<int>> saveAttr(QString name, int typeId, std::optional<int> id = std::nullopt);
    static QCoro::Task<> topAttr(int id, int typeId);
    static QCoro::Task<bool> deleteAttr(int id);
};
