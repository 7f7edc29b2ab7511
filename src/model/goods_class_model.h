#pragma once

#include "entity/base/goods_class_entity.h"

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The only client of the firm's goods class tree on the service. The tree is a
// flat list of classes linked by "par_id" (0 at the top). Reading calls fall
// back to an empty list or none after the client's failure toast.
class GoodsClassModel {
public:
    GoodsClassModel() = delete;

    // Without a parent every class of the firm, else the parent's direct sub-classes.
    static QCoro::Task<QList<GoodsClassData>> loadList(std::optional<int> parId = std::nullopt);
    // The direct sub-classes of `parId`; 0 asks for the top-level classes.
    static QCoro::Task<QList<GoodsClassData>> loadItemList(int parId);
    static QCoro::Task<std::optional<GoodsClassData>> getClass(int id);
    // The new class as the service stored it. `currId`: the sibling it is placed
    // beside; none lets the service place it among the parent's children. A
    // refusal is shown in a tips dialog and gives none.
    static QCoro::Task<std::optional<GoodsClassData>> addClass(int parId, QString name,
                                                               std::optional<int> currId = std::nullopt);
    // True when the service accepted the name.
    static QCoro::Task<bool> editClass(int id, QString name);
    // Deletes the class with its whole subtree: "" when the service did,
    // else its message ("删除失败！" when it gives none). Shows nothing itself.
    static QCoro::Task<QString> delClass(int id);
    // Moves the class to the first place among the children of `parId`.
    static QCoro::Task<> topClass(int id, int parId);
};
