/*
 * Builds a phone dashboard card with two tabs, one a grid of chosen modules and the other a fixed
 * flow chart. Firm::moduleList is the shared source: loadData filters and sorts it into often_,
 * then rebuilds the card from it. The list is fetched again on the refreshOftenModule notice,
 * whereas the customise page only leads back to loadData when it returns true. Switching tabs just
 * rebuilds from the state already held.
 */
#include "forms/home/block/block_often.h"

#include "forms/home/block/block_parts.h"
#include "model/module_model.h"
#include "pages/home/home_select_module_page.h"
#include "util/firm.h"
#include "util/phone_theme.h"
#include "util/state_notify.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/ex_icon.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"
#include "widgets/vanto/module_icon.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// Small icon between two modules of the flow, in the flow's own colour.
QWidget *mark(int codePoint, double size) {
    return new ExIcon(codePoint, {.color = PhoneColor::flowMark(), .size = size});
}

// Module icons and marks spread over the width.
QWidget *spreadRow(const QList<QWidget *> &items) {
    // A stretch goes before every item but the first, so the outer items touch the edges and seven
    // items share the spare width over six equal gaps.
    auto *row = new QWidget;
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            l->addStretch(1);
        l->addWidget(items[i], 0, Qt::AlignVCenter);
    }
    return row;
}

// The fixed size keeps both rows of the flow the same height however long a module's label is.
QWidget *icon(int id) {
    auto *w = new ModuleIcon({.id = id});
    w->setFixedSize(64, 80);
    return w;
}
} // namespace

BlockOften::BlockOften(QWidget *parent) : HomeBlockState(parent) {
    setObjectName(QStringLiteral("BlockOften"));
    // The callback keeps a bare this, so the destructor has to cancel under the same name. The
    // reload's task is dropped on purpose; nobody waits for it.
    StateNotify::inst().listen(QStringLiteral("refreshOftenModule"), this,
                               [this](const QVariant &) { (void)reloadModules(); });
}

BlockOften::~BlockOften() { StateNotify::inst().cancel(QStringLiteral("refreshOftenModule"), this); }

// Awaits nothing, so it runs to its end in one go and needs no guard against the block being
// deleted meanwhile.
QCoro::Task<> BlockOften::loadData() {
    countLoad();
    QList<ModuleData> list;
    // Having a sortId is what marks a module as chosen. The check also lets the comparison below
    // dereference it.
    for (const auto &[id, module] : Firm::moduleList)
        if (module.sortId)
            list.append(module);
    // Stable, so modules with equal sortId keep the order they have in the firm's list.
    std::stable_sort(list.begin(), list.end(),
                     [](const ModuleData &a, const ModuleData &b) { return *a.sortId < *b.sortId; });
    often_ = std::move(list);
    rebuild();
    co_return;
}

QCoro::Task<> BlockOften::reloadModules() {
    // The block may be deleted while the request is out; self turns null then, and no member may
    // be touched after the wait without asking it.
    QPointer<BlockOften> self(this);
    auto fetching = ModuleModel::fetchModuleList();
    const auto modules = co_await fetching;
    // A failed reload keeps the modules the firm had (the client has told why).
    if (modules)
        Firm::moduleList = *modules;
    // Comes after the assignment: the firm's list is shared, so a fresh one is kept even when this
    // block is gone.
    if (!self)
        co_return;
    auto loading = self->loadData();
    co_await loading;
}

// Opens the selection page with the present choice and waits for it to close.
QCoro::Task<> BlockOften::customise() {
    QPointer<BlockOften> self(this);
    auto choosing = Routes::inst().to(new HomeSelectModulePage(often_));
    const std::any result = co_await choosing;
    // A page closed without a result, or with anything but true, leaves the card as it is.
    if (!self || !anyAs<bool>(result).value_or(false))
        co_return;
    auto loading = self->loadData();
    co_await loading;
}

// The module ids are fixed here and do not depend on often_, so a new choice of modules leaves the
// chart unchanged.
QWidget *BlockOften::flowChart() {
    auto *chart = new QWidget;
    chart->setObjectName(QStringLiteral("oftenFlow"));
    auto *l = new QVBoxLayout(chart);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(spreadRow({icon(202), mark(59023, 12), icon(402), mark(59023, 12), icon(303), mark(59023, 12),
                            icon(301)}));
    // Links the two rows: one mark near each edge, with the stretch holding them apart.
    auto *turn = new QWidget;
    auto *tl = new QHBoxLayout(turn);
    tl->setContentsMargins(20, 0, 20, 0);
    tl->addWidget(mark(59026, 14));
    tl->addStretch(1);
    tl->addWidget(mark(59019, 14));
    l->addWidget(turn);
    l->addSpacing(10);
    l->addWidget(spreadRow({icon(201), mark(59034, 12), icon(203), mark(59034, 12), icon(507), mark(59034, 12),
                            icon(305)}));
    // Takes up what is left of the fixed height set in buildBody, keeping the rows at the top.
    l->addStretch(1);
    return chart;
}

// Reads tab_ and often_ as they stand, so both must be set before rebuild is called.
QWidget *BlockOften::buildBody() {
    auto *inner = new QWidget;
    auto *l = BlockParts::column(inner, 8);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(10);
    // Each button stores its own index and rebuilds; the bold label follows from tab_ at build
    // time, and no load is started.
    const auto tabButton = [this](int index, const char *label) {
        const bool on = tab_ == index;
        auto *b = new ExIconButton({.text = textView(QString::fromUtf8(label),
                                                     on ? TST::contentBold()
                                                        : TextStyle{.fontSize = 13, .color = ThemeColor::hint()}),
                                    .onPressed = [this, index] {
                                        tab_ = index;
                                        rebuild();
                                    }});
        b->setObjectName(index == 0 ? QStringLiteral("oftenTab") : QStringLiteral("flowTab"));
        return b;
    };
    header->addWidget(tabButton(0, kTabOften));
    header->addWidget(tabButton(1, kTabFlow));
    header->addStretch(1);
    if (tab_ == 0) {
        auto *custom = new ExIconButton({.icon = 59148,
                                         .text = textView(QStringLiteral("定制"), {.fontSize = 11, .color = ThemeColor::hint()}),
                                         .onPressed = [this] { (void)customise(); },
                                         .infoStyle = ButtonInfoStyle::RTI,
                                         .iconSize = 14,
                                         .color = ThemeColor::hint()});
        custom->setObjectName(QStringLiteral("oftenCustomise"));
        header->addWidget(custom);
    }
    l->addLayout(header);
    if (tab_ == 0) {
        auto *grid = new QWidget;
        grid->setObjectName(QStringLiteral("oftenGrid"));
        auto *g = new QGridLayout(grid);
        g->setContentsMargins(0, 0, 0, 0);
        g->setHorizontalSpacing(10);
        g->setVerticalSpacing(0);
        // Stretch on all four columns keeps each a quarter wide even when fewer than four modules
        // are chosen.
        for (int c = 0; c < 4; ++c)
            g->setColumnStretch(c, 1);
        // Fills row by row: module 5 lands at 5 / 4 = row 1 and 5 % 4 = column 1.
        for (qsizetype i = 0; i < often_.size(); ++i) {
            auto *cell = new ModuleIcon({.id = often_[i].id.value_or(0)});
            cell->setFixedHeight(80);
            g->addWidget(cell, int(i / 4), int(i % 4));
        }
        l->addWidget(grid);
    } else {
        auto *chart = flowChart();
        chart->setFixedHeight(300 - 50);
        l->addWidget(chart);
    }
    return BlockParts::card(inner);
}
