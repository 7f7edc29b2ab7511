#pragma once

#include "entity/base/block_entity.h"
#include "forms/home/block/home_block_state.h"

#include <QList>
#include <QWidget>
#include <qcoro/qcorotask.h>

class ExIconButton;
class QScrollArea;

namespace right_block_widget {
// A row of the block chooser: the block's title, marked when chosen, and the
// button that moves the block to the front of the offered list.
QWidget *chooserCell(const BlockData &block, bool selected);
} // namespace right_block_widget

class QStackedWidget;
class QVBoxLayout;

// The dashboard block column at the right of the home tab: the user's chosen
// blocks, widened or hidden by dragging its left edge, chosen and ordered in a
// sheet (at most 10), pulled down to refresh.
class RightBlockWidget : public QWidget {
    Q_OBJECT
public:
    explicit RightBlockWidget(QWidget *parent = nullptr);
    ~RightBlockWidget() override;

    enum class Shown { handleOnly, dots, column };
    double blockWidth() const { return width_; }
    Shown shown() const;
    const QList<BlockData> &chosen() const { return chosen_; }
    const QList<BlockItem> &items() const { return items_; }

    // Loads the block list and shows the chosen blocks, each built anew; a
    // failed load keeps what is shown.
    QCoro::Task<> loadHomeBlock();
    // One drag update: dx > 0 to the right narrows the column.
    QCoro::Task<> dragBy(double dx);
    // Every shown block loads again, keeping its state, from the list's top.
    void refreshBlock();
    // Every shown block loads again where the list stands (a bill changed the figures).
    void reloadBlocks();
    // The chooser of the settings button.
    QCoro::Task<> chooseBlocks();

    QWidget *handle() const { return handle_; }
    ExIconButton *refreshButton() const { return refresh_; }
    ExIconButton *settingsButton() const { return settings_; }
    QScrollArea *list() const { return scroll_; }

    static constexpr int kMaxBlocks = 10;
    static constexpr int kHandleWidth = 10;
    static constexpr int kWidenAt = 200;
    // An upward wheel turn of this much at the top of the list, or a drag down
    // of kPullDrag pixels from there, pulls to refresh.
    static constexpr int kPullWheel = 240;
    static constexpr int kPullDrag = 60;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relayout();
    void showBlocks();
    void pulled();

    double width_ = 300;
    QList<BlockData> chosen_;
    QList<BlockItem> items_;
    int generation_ = 0;
    bool widening_ = false;
    double pendingDx_ = 0;
    int pullWheel_ = 0;
    std::optional<double> pullFrom_;
    std::optional<double> dragFrom_;

    QWidget *handle_ = nullptr;
    QStackedWidget *stack_ = nullptr;
    ExIconButton *refresh_ = nullptr;
    ExIconButton *settings_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QWidget *listBody_ = nullptr;
};
