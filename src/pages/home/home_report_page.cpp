/*
 * Builds a fixed catalogue of reports: a title bar above a scrolling column of cards, one card for
 * each section of a static table. The constructor does all the work in one pass and keeps no
 * pointers, so nothing is updated later. Each table row becomes a module icon that receives the
 * id, the description and styling, so a new report needs no more than a new row in the table.
 */
#include "pages/home/home_report_page.h"

#include "pages/home/home_navigator.h"
#include "util/state_page/frame_parts.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/text/super_rich_text.h"
#include "widgets/vanto/module_icon.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// Both structs hold bare pointers to string literals, which live as long as the program. The bytes
// are UTF-8 and are decoded with fromUtf8 when the widgets are made.
struct Entry {
    int id;
    const char *description;
};
struct Section {
    const char *title;
    QList<Entry> entries;
};

// The table is built on the first call and then shared by reference. The order of sections and
// entries here is the order on the page.
const QList<Section> &sections() {
    static const QList<Section> s = {
        {"货品",
         {{207, "最近进了那些货"},
          {208, "多种角度分析进货状况"},
          {307, "近期销售了什么？那些货品卖得好"},
          {314, "货品等卖给了那些客户，利润如何？"},
          {315, "哪些货品，哪些客户最退货状况等"},
          {411, "货品在一段时间的进货，销售，调拨等变化"},
          {402, "快速查询货品当前库存"},
          {413, "多角度统计各门店的配送申请及调拨结果"},
          {408, "库存是否滞销积压、是否有缺货"},
          {409, "批次查询及保质期预警"},
          {410, "跟踪序列号出入库历史"},
          {414, "统计不同仓库报溢数据"},
          {415, "汇总不同仓库报损数据"},
          {416, "汇总不同仓库盘点情况"}}},
        {"客户",
         {{306, "客户欠我多少钱，那些客户欠得多？"},
          {313, "客户主要买了什么，老客户喜欢买什么？"},
          {310, "近期销售趋势如何？回款？"},
          {311, "老客户活跃度如何？有没流失可能？"},
          {308, "老客户最近售价多少？是否修改？"},
          {309, "员工季度销售业绩？擅长销售什么？"},
          {205, "我欠供应商多少钱"}}},
        {"资金",
         {{507, "每天各门店现金、微信、支付宝收支状况"},
          {508, "经营利润如何？那些成本开支比较大？"},
          {509, "现金、银行等账户余额多少？应收应付余额？"}}},
    };
    return s;
}
} // namespace

HomeReportPage::HomeReportPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("HomeReportPage"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto *bar = new QWidget;
    bar->setFixedHeight(56);
    fillBackground(bar, ThemeColor::scaffoldBackground());
    auto *bl = new QHBoxLayout(bar);
    bl->setContentsMargins(4, 0, 4, 0);
    auto *menu = new ExIconButton({.icon = 59297, .text = nullptr, .onPressed = [] { HomePage::showDrawer(); },
                                   .iconSize = 22, .color = ThemeColor::text()});
    menu->setObjectName(QStringLiteral("drawerButton"));
    bl->addWidget(menu);
    auto *title = textView(QStringLiteral("统计"), TST::title());
    bl->addWidget(title, 1, Qt::AlignCenter);
    // An empty widget as wide as the menu button's size hint keeps the title centred on the page.
    // With a 40 pixel button on a 360 pixel page the title's centre is at 180; without the
    // counterweight it would shift right by about 20.
    auto *balance = new QWidget;
    balance->setFixedWidth(menu->sizeHint().width());
    bl->addWidget(balance);
    l->addWidget(bar);

    auto *content = new QWidget;
    auto *cl = new QVBoxLayout(content);
    cl->setContentsMargins(0, 10, 0, 20);
    cl->setSpacing(8);
    for (const Section &s : sections()) {
        auto *heading = new QWidget;
        auto *hl = new QHBoxLayout(heading);
        hl->setContentsMargins(12, 6, 12, 0);
        hl->addWidget(textView(QString::fromUtf8(s.title), TST::title()));
        cl->addWidget(heading);
        auto *rows = new QWidget;
        auto *rl = new QVBoxLayout(rows);
        rl->setContentsMargins(0, 0, 0, 0);
        rl->setSpacing(0);
        for (const Entry &e : s.entries)
            rl->addWidget(new ModuleHorzIcon({.id = e.id,
                                              .description = QString::fromUtf8(e.description),
                                              .padding = Insets::symmetric(0, 15),
                                              .nameStyle = {.fontSize = 13, .fontWeight = 700}}));
        auto *card = new DecoratedBox(rows, {.decoration = {.color = ThemeColor::card(), .radius = Radii::all(9)},
                                             .padding = Insets::symmetric(10, 0),
                                             .margin = Insets::symmetric(10, 0),
                                             .takesPresses = false});
        card->setObjectName(QStringLiteral("reportSection"));
        cl->addWidget(card);
    }
    // The stretch takes the spare height, so on a tall window the cards stay together at the top.
    cl->addStretch(1);
    auto *scroll = new QScrollArea;
    // The content follows the width of the viewport. This matters because the horizontal bar is
    // off, and wider content could not be reached.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    l->addWidget(scroll, 1);
}
