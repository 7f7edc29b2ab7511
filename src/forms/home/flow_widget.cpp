/*
 * Shows the home screen's module charts as tabs: first a page of frequently used modules, then
 * fixed flow charts described as data in charts(). A chart is a tree of FlowItem that buildItem
 * and buildLine turn into widgets, and chartPage puts its rows in place. rebuildPages leaves one
 * empty holder per tab, and page() fills a holder when it is first needed. Tabs, swipes and
 * rebuilds end in showPage, which keeps index_, the stack and the labels in step. Module data
 * comes from the shared Firm::moduleList, and loadData must run after that list changes.
 */
#include "forms/home/flow_widget.h"

#include "model/module_model.h"
#include "pages/home/home_select_module_page.h"
#include "util/env.h"
#include "util/firm.h"
#include "util/state_notify.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/layout/wrap_layout.h"
#include "widgets/media/load_image.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"
#include "widgets/vanto/module_icon.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

namespace flow_widget {

// One item of a chart row: a module node, a connector picture, a gap, or a
// column (or row) of items.
struct FlowItem {
    // The kind decides which other fields count: id, width, height, side and vertical serve a
    // node, asset and size a picture, size alone a gap, and items a column or row.
    enum Kind { node, picture, gap, column, row } kind = node;
    int id = 0;
    // side and vertical are free space added on both sides of a node, outside its width and
    // height.
    double width = 80, height = 85, side = 15, vertical = 5;
    bool modol = false;
    QString asset; // a picture's
    double size = 0;       // a picture's width, a gap's length
    double indent = 0;     // a picture's indent in a column
    double freeAbove = 0, freeBelow = 0;
    bool alignLeft = false; // a column's items at its left, not centred
    QList<FlowItem> items;
};

// side comes before height here, unlike in the struct: N(303, 65, 15, 75) is 65 wide and 75 high
// with 15 free at each side.
FlowItem N(int id, double width = 80, double side = 15, double height = 85) {
    return {.kind = FlowItem::node, .id = id, .width = width, .height = height, .side = side};
}
FlowItem F(int id, double side = 5) { // a floating module
    FlowItem n = N(id, 80, side);
    n.modol = true;
    return n;
}
// Takes the bare picture name and adds the folder, so P("1-1", 359) asks for "desktop/1-1" at a
// width of 359.
FlowItem P(const char *name, double width, double indent = 0, double above = 0, double below = 0) {
    return {.kind = FlowItem::picture, .asset = QStringLiteral("desktop/") + QString::fromLatin1(name), .size = width,
            .indent = indent, .freeAbove = above, .freeBelow = below};
}
FlowItem G(double size) { return {.kind = FlowItem::gap, .size = size}; }
FlowItem C(QList<FlowItem> items, bool left = false) {
    return {.kind = FlowItem::column, .alignLeft = left, .items = std::move(items)};
}
FlowItem R(QList<FlowItem> items) { return {.kind = FlowItem::row, .items = std::move(items)}; }

// top and left are measured from the page's corner, not from the row before, so rows can share a
// top or overlap.
struct FlowRow {
    double top = 0, left = 0;
    QList<FlowItem> items;
};

// Works on its own copy of the list. It sets the width as well, back to 80 unless told otherwise,
// and leaves nodes nested in a column or row untouched.
QList<FlowItem> withSide(QList<FlowItem> items, double side, double width = 80) {
    for (FlowItem &i : items)
        if (i.kind == FlowItem::node) {
            i.side = side;
            i.width = width;
        }
    return items;
}

// The seven charts, one list of rows per tab after "常用功能".
const QList<QList<FlowRow>> &charts() {
    // Built once, on first use. The order must follow tabLabels() from its second entry on,
    // because page() looks up a tab's chart at its index less one.
    static const QList<QList<FlowRow>> table{
        // 建档
        {{5, 0, {N(102), N(103), N(105)}},
         {80, 0, {G(50), P("1-1", 359), N(101), P("1-2", 124), N(108)}},
         {155, 110, {N(107), N(106)}}},
        // 进货
        {{5, 0, {N(206), P("2-1", 38), N(201), P("2-2", 70.5), C({N(202), N(204), N(203)}), P("2-3", 253)}},
         {25, 530, {N(402), N(207)}},
         {160, 530, {N(205), N(208)}}},
        // 库存
        {{5, 0, {G(10), N(401, 75, 5), N(403, 75, 5), N(407, 75, 5), G(160), N(413, 75, 5), N(416, 75, 5), N(417, 75, 5)}},
         {80, 0, {G(55), P("3-1", 232), N(402), P("3-2", 314), N(411)}},
         {155, 0, {G(10), N(406, 75, 5), N(405, 75, 5), N(404, 75, 5), G(160), N(408, 75, 5), N(409, 75, 5), N(410, 75, 5)}}},
        // 销售
        {{5, 0, {C({N(302), P("4-1", 68, 55), N(312)}, true), N(301, 65), P("2-2", 70.5),
                 C({N(303, 65, 15, 75), N(304, 65, 15, 75), N(305, 65, 15, 75)}), P("4-3", 373.5)}},
         {5, 440, withSide({N(307), N(313), N(315), N(314)}, 5)},
         {170, 440, withSide({N(306), N(310), N(311), N(608)}, 5)}},
        // 资金
        {{5, 0, {G(55), P("5-1", 256), C({N(506, 70), G(60), N(203, 70)}), C({P("5-2", 20), G(160), P("5-2", 20)}),
                 C({N(505, 70), G(60), N(305, 70)}), P("5-3", 195), N(509)}},
         {5, 0, {N(501), N(504), G(370), N(507)}},
         {155, 0, {N(502), N(503), G(370), N(508)}}},
        // 微信商城
        {{5, 0, {C({R({F(708), F(709), F(706), P("6-3", 213.5, 0, 50)}), R({F(705), N(702, 80, 5), P("6-4", 250), F(707)}),
                    R({N(710, 80, 5), N(711, 80, 5), N(712, 80, 5), N(713, 80, 5), F(714), P("6-5", 27.5, 0, 0, 30)})},
                   true),
                 P("2-1", 38), F(715), P("2-2", 70.5), C({F(703), N(704, 80, 5), N(716, 80, 5)})}}},
        // 主流业务
        {{5, 0, {C({N(101), P("7-3", 13), N(201)}), C({P("7-1", 38), G(100), P("7-4", 38)}),
                 C({N(202), P("7-2", 13), N(203)}), C({P("7-1", 38), G(100), P("7-4", 38)}), C({N(402), G(30), N(507)}),
                 C({P("7-1", 39), G(100), P("7-4", 39)}), C({N(303), P("7-3", 13), N(305)}),
                 C({P("7-1", 39), G(100), P("7-4", 39)}), C({N(301), P("7-2", 13), N(504)})}}},
    };
    return table;
}

// A connector picture at its width and 70 % opacity.
class FlowPicture : public QWidget {
public:
    FlowPicture(const QString &name, double width) {
        setObjectName(QStringLiteral("flowPicture"));
        setProperty("picture", name);
        const QImage image = LoadImage::assetImage(name);
        // Keeps the picture's proportions: an image of 200 x 50 at width 100 becomes 25 high. A
        // picture that cannot be loaded still takes its width and a height of 20, so the nodes
        // beside it stay in place.
        const double h = image.isNull() ? 20 : width * image.height() / image.width();
        setFixedSize(int(std::round(width)), int(std::round(h)));
        // A connector is only drawn; clicks on it are delivered as if it were not there.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Scaled once: the charts are painted often and never change size.
        if (!image.isNull())
            picture_ = QPixmap::fromImage(image.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setOpacity(0.7);
        p.drawPixmap(0, 0, picture_);
    }

private:
    QPixmap picture_;
};

QWidget *flowIcon(const FlowItem &n) {
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("flowNode"));
    box->setProperty("moduleId", n.id);
    // With the defaults the box is 80 + 2 * 15 = 110 wide and 85 + 2 * 5 = 95 high. The margins of
    // 18 and 8 below leave the icon 74 x 79, three less on each side than the node's own size.
    box->setFixedSize(int(n.width + 2 * n.side), int(n.height + 2 * n.vertical));
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(int(n.side + 3), int(n.vertical + 3), int(n.side + 3), int(n.vertical + 3));
    l->addWidget(new ModuleIcon({.id = n.id, .modol = n.modol}));
    return box;
}

// Declared ahead because the two functions call each other: a line builds its items, and an item
// may itself be a line.
QWidget *buildItem(const FlowItem &item);

QWidget *buildLine(const QList<FlowItem> &items, bool vertical, bool alignLeft) {
    auto *w = new QWidget;
    w->setAttribute(Qt::WA_TranslucentBackground);
    // The cast gives both branches a common type, which the two layout classes do not have by
    // themselves.
    QBoxLayout *l = vertical ? static_cast<QBoxLayout *>(new QVBoxLayout(w)) : new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    for (const FlowItem &i : items) {
        // A gap becomes spacing along the line, so the same G(60) is a height inside a column and
        // a width inside a row.
        if (i.kind == FlowItem::gap) {
            l->addSpacing(int(i.size));
            continue;
        }
        QWidget *child = buildItem(i);
        // The alignment also keeps a child at its own size; without it the layout would stretch
        // the child across the line.
        if (vertical)
            l->addWidget(child, 0, alignLeft ? Qt::AlignLeft : Qt::AlignHCenter);
        else
            l->addWidget(child, 0, Qt::AlignVCenter);
    }
    return w;
}

QWidget *buildItem(const FlowItem &item) {
    switch (item.kind) {
    case FlowItem::node: return flowIcon(item);
    case FlowItem::picture: {
        auto *pic = new FlowPicture(item.asset, item.size);
        // Only a picture with an indent or free space needs a wrapper, whose margins supply it:
        // P("4-1", 68, 55) starts 55 from the left.
        if (item.indent == 0 && item.freeAbove == 0 && item.freeBelow == 0)
            return pic;
        auto *w = new QWidget;
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(int(item.indent), int(item.freeAbove), 0, int(item.freeBelow));
        l->addWidget(pic);
        return w;
    }
    case FlowItem::column: return buildLine(item.items, true, item.alignLeft);
    case FlowItem::row: return buildLine(item.items, false, false);
    // buildLine handles gaps itself, so this is reached only for a gap passed in directly and ends
    // in an empty widget.
    case FlowItem::gap: break;
    }
    return new QWidget;
}

// A chart: rows placed from the page's top left; a later row lies over an earlier one.
QWidget *chartPage(const QList<FlowRow> &rows) {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("chartPage"));
    int bottom = 0;
    for (const FlowRow &r : rows) {
        QWidget *row = buildLine(r.items, false, false);
        row->setParent(page);
        // No layout manages the rows on the page, so each must be given its size before its
        // geometry is read.
        row->adjustSize();
        row->move(int(r.left), int(r.top));
        bottom = std::max(bottom, row->geometry().bottom());
    }
    // QRect::bottom() is the last row of pixels inside, hence the 1: a row at 155 that is 95 high
    // ends at 249 and asks for 250.
    page->setMinimumHeight(bottom + 1);
    return page;
}

// A tab label: bold in the primary colour with an underline as wide as itself while selected.
class FlowTab : public QWidget {
public:
    FlowTab(const QString &text, std::function<void()> press) : text_(text), press_(std::move(press)) {
        setObjectName(QStringLiteral("flowTab"));
        setCursor(Qt::PointingHandCursor);
    }
    void setSelected(bool on) {
        selected_ = on;
        // The bold label is wider, so the layout has to ask for sizeHint() again.
        updateGeometry();
        update();
    }
    bool selected() const { return selected_; }
    QString text() const { return text_; }
    QSize sizeHint() const override {
        const QFontMetrics fm(font());
        return {fm.horizontalAdvance(text_) + 24, 34};
    }

protected:
    // Stands in for QWidget::font() inside this class, so that measuring and painting use the same
    // bold or normal face. 14.2 pixels at 96 dpi are 14.2 * 72 / 96 = 10.65 points.
    QFont font() const {
        QFont f = QWidget::font();
        f.setPointSizeF(14.2 * 72 / 96);
        f.setBold(selected_);
        return f;
    }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setFont(font());
        const QColor c = selected_ ? ThemeColor::titleText() : ThemeColor::text();
        p.setPen(c);
        // Leaves the lowest 4 pixels to the underline drawn below.
        p.drawText(rect().adjusted(0, 0, 0, -4), Qt::AlignCenter, text_);
        if (selected_) {
            const int w = QFontMetrics(font()).horizontalAdvance(text_);
            // Centred like the text: a tab 100 wide with a label of 60 starts its line at 20.
            p.fillRect(QRectF((width() - w) / 2.0, height() - 4, w, 2.5), c);
        }
    }
    void mouseReleaseEvent(QMouseEvent *e) override {
        // Acts on release, and only inside the label, so dragging off it cancels the press.
        if (rect().contains(e->position().toPoint()) && press_)
            press_();
    }

private:
    QString text_;
    std::function<void()> press_;
    bool selected_ = false;
};

} // namespace flow_widget

// The order is the page order, and the count decides how many holders rebuildPages makes. Index 0
// is the page of frequent modules.
const QStringList &FlowWidget::tabLabels() {
    static const QStringList labels{QStringLiteral("常用功能"), QStringLiteral("建档"), QStringLiteral("进货"),
                                    QStringLiteral("库存"),     QStringLiteral("销售"), QStringLiteral("资金"),
                                    QStringLiteral("微信商城"), QStringLiteral("主流业务")};
    return labels;
}

FlowWidget::FlowWidget(QWidget *parent) : QWidget(parent) {
    using namespace flow_widget;
    setObjectName(QStringLiteral("FlowWidget"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(10, 0, 10, 0);
    l->setSpacing(4);
    auto *strip = new QHBoxLayout;
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);
    for (int i = 0; i < tabLabels().size(); ++i) {
        auto *tab = new FlowTab(tabLabels()[i], [this, i] { selectTab(i); });
        tabs_.append(tab);
        strip->addWidget(tab);
    }
    strip->addStretch(1);
    custom_ = new ExIconButton({.icon = 59148, .text = textView(QStringLiteral("定制"), TST::note()),
                                .onPressed = [this] { (void)customise(); }, .infoStyle = ButtonInfoStyle::RTI,
                                .iconSize = 14, .color = KitColor::secondaryText()});
    custom_->setObjectName(QStringLiteral("flowCustom"));
    strip->addWidget(custom_);
    l->addLayout(strip);
    pages_ = new QStackedWidget;
    pages_->setObjectName(QStringLiteral("flowPages"));
    // Lets eventFilter see drags and wheel turns over the pages.
    pages_->installEventFilter(this);
    l->addWidget(pages_, 1);
    // Must come after tabs_, custom_ and pages_ are set, since it runs through rebuildPages to
    // showPage, which uses all three.
    loadData();
    StateNotify::inst().listen(QStringLiteral("refreshOftenModule"), this,
                               [this](const QVariant &) { (void)reloadModules(); });
    StateNotify::inst().listen(QStringLiteral("refreshHomePage"), this, [this](const QVariant &) { rebuildPages(); });
}

// The listeners capture this, so both are taken off before the widget goes.
FlowWidget::~FlowWidget() {
    StateNotify::inst().cancel(QStringLiteral("refreshOftenModule"), this);
    StateNotify::inst().cancel(QStringLiteral("refreshHomePage"), this);
}

// Gives the content widget of a page, building it if its holder is still empty, or null for an
// index without a holder.
QWidget *FlowWidget::page(int index) {
    QWidget *holder = pages_->widget(index);
    // A page is built when first shown (or asked for).
    if (holder && holder->layout()->isEmpty()) {
        QWidget *content = index == 0 ? oftenPage() : flow_widget::chartPage(flow_widget::charts().value(index - 1));
        holder->layout()->addWidget(content);
    }
    return holder ? holder->layout()->itemAt(0)->widget() : nullptr;
}

// Picks the modules that have a sortId, which makes it valid to dereference it in the sort.
// Modules with equal numbers keep the order they have in Firm::moduleList.
void FlowWidget::loadData() {
    QList<ModuleData> often;
    for (const auto &[id, m] : Firm::moduleList)
        if (m.sortId)
            often.append(m);
    std::stable_sort(often.begin(), often.end(), [](const ModuleData &a, const ModuleData &b) { return *a.sortId < *b.sortId; });
    often_ = std::move(often);
    rebuildPages();
}

QCoro::Task<> FlowWidget::reloadModules() {
    QPointer<FlowWidget> self(this);
    const int generation = ++moduleGeneration_;
    auto fetching = ModuleModel::fetchModuleList();
    auto modules = co_await fetching;
    // A newer reload has raised the counter, so an older reply stops here and cannot overwrite the
    // newer module list.
    if (!self || generation != self->moduleGeneration_)
        co_return;
    // A failed fetch (the client's toast told why) keeps the list the menu and charts show.
    if (modules)
        Firm::moduleList = std::move(*modules);
    self->loadData();
}

QCoro::Task<> FlowWidget::customise() {
    QPointer<FlowWidget> self(this);
    auto picking = Routes::inst().to(new HomeSelectModulePage(often_));
    const std::any result = co_await picking;
    // The pointer form of any_cast gives null when the page closes without a bool, where the other
    // form would throw.
    const bool *saved = std::any_cast<bool>(&result);
    if (self && saved && *saved)
        self->loadData();
}

QWidget *FlowWidget::oftenPage() {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("oftenPage"));
    auto *wrap = new WrapLayout(0, 0, page);
    wrap->setContentsMargins(0, 0, 0, 0);
    for (const ModuleData &m : std::as_const(often_)) {
        // Less side and more height than a chart node: the cell is 80 + 2 * 5 = 90 wide and 85 + 2
        // * 10 = 105 high.
        flow_widget::FlowItem n = flow_widget::N(m.id.value_or(0), 80, 5);
        n.vertical = 10;
        wrap->addWidget(flow_widget::flowIcon(n));
    }
    return page;
}

void FlowWidget::rebuildPages() {
    // removeWidget only takes a page out of the stack, and the next one moves to index 0.
    // deleteLater frees it once control is back in the event loop, so a handler still running in
    // the old page does not lose its widget.
    while (pages_->count() > 0) {
        QWidget *w = pages_->widget(0);
        pages_->removeWidget(w);
        w->deleteLater();
    }
    // One empty holder per tab keeps stack and tab indexes equal although most of the contents are
    // not built yet.
    for (int i = 0; i < tabLabels().size(); ++i) {
        auto *holder = new QWidget;
        auto *l = new QVBoxLayout(holder);
        l->setContentsMargins(0, 0, 0, 0);
        pages_->addWidget(holder);
    }
    showPage(index_); // the page kept across rebuilds
}

void FlowWidget::showPage(int index) {
    // An index past either end is pulled back. The clamp needs at least one tab, as its upper
    // bound would otherwise be -1.
    index_ = std::clamp(index, 0, int(tabs_.size()) - 1);
    // Fills the holder before it comes to the front.
    page(index_);
    pages_->setCurrentIndex(index_);
    selectedTab_ = index_;
    for (int i = 0; i < tabs_.size(); ++i)
        static_cast<flow_widget::FlowTab *>(tabs_[i])->setSelected(i == index_);
    // The customise button concerns the frequent modules, so it shows on the first page only.
    custom_->setVisible(index_ == 0);
}

void FlowWidget::selectTab(int index) { showPage(index); }

// Stops at the ends instead of wrapping round: from the last of eight pages, index 7, a step to 8
// is clamped back to 7.
void FlowWidget::swipe(int direction) { showPage(index_ + (direction > 0 ? 1 : -1)); }

bool FlowWidget::eventFilter(QObject *watched, QEvent *event) {
    // A horizontal drag or wheel turn over the pages swipes to the next or previous one.
    if (watched == pages_) {
        if (event->type() == QEvent::MouseButtonPress)
            swipeFrom_ = static_cast<QMouseEvent *>(event)->position().x();
        else if (event->type() == QEvent::MouseButtonRelease && swipeFrom_) {
            // From x 300 to x 200 dx is -100, which is far enough and goes to the next page. The
            // start is cleared even when the drag was too short.
            const double dx = static_cast<QMouseEvent *>(event)->position().x() - *swipeFrom_;
            swipeFrom_.reset();
            if (std::abs(dx) >= 80)
                swipe(dx < 0 ? 1 : -1);
        } else if (event->type() == QEvent::Wheel) {
            const int dx = static_cast<QWheelEvent *>(event)->angleDelta().x();
            // Each wheel event is judged by itself and small turns are not added up. One that
            // swipes is consumed, while presses and releases go on to the base class.
            if (std::abs(dx) >= 120) {
                swipe(dx < 0 ? 1 : -1);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
