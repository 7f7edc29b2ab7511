/*
 * Carries the life cycle shared by the dashboard blocks and makes the blocks from their records.
 * buildBlockList picks a class by id and calls start(), which shows a first body and then begins
 * loading; a block calls rebuild() when its data or choice changes. restyle() rebuilds with
 * restyling_ set, which is how keptTabs knows it must replace the tabs.
 */
#include "forms/home/block/home_block_state.h"
#include "forms/home/block/block_often.h"

#include "forms/home/block/block_customer.h"
#include "forms/home/block/block_guide.h"
#include "forms/home/block/block_money_account.h"
#include "forms/home/block/block_multi_device.h"
#include "forms/home/block/block_owner_sale.h"
#include "forms/home/block/block_rank.h"
#include "forms/home/block/block_sale.h"
#include "forms/home/block/block_stock.h"
#include "forms/home/block/block_stock_warn.h"
#include "util/env.h"
#include "widgets/tabBar/text_tab_bar.h"

#include <QVBoxLayout>
#include <utility>

HomeBlockState::HomeBlockState(QWidget *parent) : QWidget(parent) {
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
}

// Reaches the pure virtuals buildBody and loadData, so it must run after the derived constructor.
// The body is built before any data is there and has to cope with empty members. Dropping the task
// does not stop the load.
void HomeBlockState::start() {
    rebuild();
    auto loading = loadData();
    Q_UNUSED(loading);
}

void HomeBlockState::rebuild() {
    // the new body first: it takes the kept parts out of the old one
    QWidget *old = std::exchange(body_, buildBody());
    if (body_)
        layout()->addWidget(body_);
    delete old;
}

void HomeBlockState::keptTabs(QPointer<TextTabBar> &tabs, TextTabBarArgs args) {
    // The pointer is null on first use and again if the bar was deleted with a body.
    if (!tabs || restyling_)
        tabs = new TextTabBar(std::move(args));
    else
        tabs->select(args.initIndex);
}

void HomeBlockState::restyle() {
    restyling_ = true;
    rebuild();
    restyling_ = false;
}

// The views are made without a parent, so the caller has to place them. Records 101, 999 and 105
// give three items: a started block, an empty entry, and a view without a key.
QList<BlockItem> buildBlockList(const QList<BlockData> &blocks) {
    QList<BlockItem> items;
    for (const BlockData &b : blocks) {
        BlockItem item{.id = b.id.value_or(0)};
        HomeBlockState *state = nullptr;
        switch (item.id) {
        case 101: state = new BlockSale; break;
        case 202: state = new BlockSaleTrend; break;
        case 201: state = new BlockGoodsRank; break;
        case 212: state = new BlockMyPerformance; break;
        case 204: state = new BlockStockRatio; break;
        case 207: state = new BlockCustomerDebt; break;
        case 208: state = new BlockCustomerTrend; break;
        case 209: state = new BlockCustomerLost; break;
        case 210: state = new BlockCustomerBirthday; break;
        case 203: state = new BlockOwnerSale; break;
        case 205: state = new BlockGoodsStockWarn; break;
        case 206: state = new BlockGoodsExpWarn; break;
        case 211: state = new BlockMoneyAccount; break;
        case 103: state = new BlockFeature; break;
        case 102:
            if (!ENV::isDesktopApp)
                state = new BlockOften;
            break;
        case 104:
            if (!ENV::isDesktopApp)
                state = new BlockHelp;
            break;
        // Set as a plain view, so it skips start() below and blockKey stays null.
        case 105: item.view = new BlockStart; break;
        case 106: item.view = new BlockMultiDevice; break;
        case 500: state = new BlockAd; break;
        default: break; // the business blocks come with their own screens
        }
        if (state) {
            state->start();
            item.view = state;
            item.blockKey = state;
        }
        if (!item.view) {
            item.view = new QWidget; // the empty entry: shows nothing, still counts
            item.view->setFixedHeight(0);
        }
        item.view->setProperty("blockId", item.id);
        items.append(item);
    }
    return items;
}
