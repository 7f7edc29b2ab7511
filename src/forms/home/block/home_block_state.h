#pragma once

#include "entity/base/block_entity.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class TextTabBar;
struct TextTabBarArgs;

// The frame of every dashboard block that loads data: it loads when it is
// started and again on the column's pull-to-refresh, and shows buildBody().
class HomeBlockState : public QWidget {
    Q_OBJECT
public:
    explicit HomeBlockState(QWidget *parent = nullptr);

    // Fetches the block's data, keeps it and rebuilds; failures are reported
    // by the client and never reach the caller.
    virtual QCoro::Task<> loadData() = 0;
    // First build and first load; buildBlockList calls it once the block is made.
    void start();
    // Shows buildBody() again (after new data or a changed choice).
    void rebuild();
    // The same after the look changed: the kept tabs are made anew too.
    void restyle();
    int loads() const { return loads_; }

protected:
    virtual QWidget *buildBody() = 0;
    // Counts a load; blocks call it at the start of loadData.
    void countLoad() { ++loads_; }
    // The block's tabs, kept from one body to the next: a reply landing while
    // the user presses one must not take it away. Made from `args` on the
    // first build and when the look changes, else shown at args.initIndex.
    void keptTabs(QPointer<TextTabBar> &tabs, TextTabBarArgs args);

private:
    QPointer<QWidget> body_;
    bool restyling_ = false;
    int loads_ = 0;
};

// One entry of the block column: the block's view and the key through which
// the column reaches its state (none for blocks that load nothing).
struct BlockItem {
    int id = 0;
    QWidget *view = nullptr;
    QPointer<HomeBlockState> blockKey;
};

// One entry per record in the same order, each built anew; an id without a
// block (and 102, 104 on a desktop run) gives an empty entry.
QList<BlockItem> buildBlockList(const QList<BlockData> &blocks);
