#pragma once

#include "entity/base/sku_group_entity.h"
#include "model/sku_model.h"

#include <QList>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class TagBoard;
class QScrollArea;

// Chooses the colours or the sizes of one goods out of the firm's own groups
// and the trade's standard groups; adds items and groups on the spot. Closes
// with the chosen items (own first, then standard), or without a result.
class SelectSkuSheetPage : public QWidget {
    Q_OBJECT
public:
    using Items = QList<SkuGroupDataSkuList>;
    SelectSkuSheetPage(SkuType type, Items chosen, QWidget *parent = nullptr);

    // The sheet in a dialog 600 wide that a press beside it closes.
    static QCoro::Task<std::optional<Items>> open(SkuType type, Items chosen);

    const QList<SkuGroupData> &ownGroups() const { return own_; }
    const QList<SkuGroupData> &stdGroups() const { return std_; }
    TagBoard *board() const { return board_; }
    bool loaded() const { return ownLoaded_ && stdLoaded_; }
    // The board's section of an own group, of the new-group button, of a standard group.
    int ownSection(int group) const { return group; }
    int newGroupSection() const { return int(own_.size()); }
    int stdSection(int group) const { return int(own_.size()) + 1 + group; }

    void toggle(int section, int index);
    void selectGroup(int section);
    void clearAll();
    Items result() const;
    void confirm();
    QCoro::Task<> addItems(int group);
    QCoro::Task<> newGroup();

protected:
    void showEvent(QShowEvent *e) override;

private:
    QCoro::Task<> loadOwn(bool keepMarks);
    QCoro::Task<> loadStd();
    SkuGroupData *groupOf(int section);
    void redraw();
    void fitHeight();

    SkuType type_;
    Items chosen_;
    QList<SkuGroupData> own_;
    QList<SkuGroupData> std_;
    bool ownLoaded_ = false;
    bool stdLoaded_ = false;
    TagBoard *board_;
    QScrollArea *scroll_;
};
