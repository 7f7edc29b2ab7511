#pragma once

#include "entity/base/goods_class_entity.h"
#include "widgets/grid/form_grid/form_grid_controller.h"

#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class AddBaseButton;
class FormGrid;

// "货品分类": the goods class tree as an indented grid; branches open on demand,
// classes are inserted beside or under another, renamed, deleted and moved first.
class GoodsClassListForm : public QWidget {
    Q_OBJECT
public:
    static inline const QString kIndent = QStringLiteral("      ");

    explicit GoodsClassListForm(QWidget *parent = nullptr);

    FormGrid *grid() const { return grid_; }
    FormGridController *controller() const { return gridCtrl_; }
    AddBaseButton *addButton() const { return add_; }
    const std::optional<GoodsClassData> &currItem() const { return currItem_; }

    // The class a row stands for, and back.
    static GoodsClassData classOf(const MosraRow &row);
    static FormRecord rowOf(const GoodsClassData &c);
    // The row after `c`'s branch among its siblings, else the row below it.
    int findNearNodeIndex(const GoodsClassData &c) const;
    int indexOf(int classId) const;

    QCoro::Task<> toggle(int rowIdx);
    QCoro::Task<> rename(int rowIdx);
    // The header's "新增" without an index: beside the last row.
    QCoro::Task<> insert(std::optional<int> rowIdx, bool child);
    QCoro::Task<> remove(int rowIdx);
    QCoro::Task<> top(int rowIdx);

private:
    void collapse(int rowIdx, GoodsClassData c);
    void onCellTap(const MosraGridOnCellTapEvent &e);
    bool onMarker(const MosraGridOnCellTapEvent &e) const;
    QCoro::Task<> addOne(GoodsClassData anchor, bool child, bool atTop, QString name);
    void reload();
    QCoro::Task<> drainNames();

    // The names of one insert dialog, added one after the other beside one anchor.
    struct Adding {
        std::optional<GoodsClassData> anchor;
        bool child = false;
        bool atTop = false;
        QList<QString> names;
        bool running = false;
    };
    Adding adding_;

    FormGridColumns tabCols_;
    FormGridController *gridCtrl_;
    FormGrid *grid_ = nullptr;
    AddBaseButton *add_ = nullptr;
    std::optional<GoodsClassData> currItem_;
};
