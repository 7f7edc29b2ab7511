/*
 * Assembles a flat paged list screen and keeps it in step with its data: title bar, head, rows
 * built on demand, then a tail with the empty view and loading footer. The base class calls
 * buildFrame once from its set-up and then watches the view it returns. From there the notifiers
 * drive the updates: the list one syncs the rows, the loading one the footer, the except one the
 * head. Rows are asked for by index, so the count given to the list must not exceed the rows held.
 */
#include "util/state_page/list_page_state.h"

#include "util/env.h"
#include "util/state_page/frame_parts.h"
#include "widgets/dialog/modal_route.h"
#include "util/theme.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/list/lazy_list.h"
#include "widgets/list/list_accessories.h"
#include "widgets/list/tap_box.h"
#include "widgets/mouse_keyboard_control.h"
#include "widgets/text/super_rich_text.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The bar of a list screen; in a floating window it ends with the window's close.
class ListTitleBar : public QWidget {
public:
    QWidget *close = nullptr;

protected:
    // The route is looked up on each show because the bar is built before it has a place in a
    // window. Without a modal route around it the button stays hidden.
    void showEvent(QShowEvent *) override {
        if (close)
            close->setVisible(ModalRoute::of(this) != nullptr);
    }
};
} // namespace

QWidget *buildListTitleBar(QWidget *title, bool centerTitle, const QList<QWidget *> &actions) {
    auto *bar = new ListTitleBar;
    bar->setObjectName(QStringLiteral("listTitleBar"));
    bar->setFixedHeight(45);
    fillBackground(bar, ThemeColor::appBar());
    auto *l = new QHBoxLayout(bar);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    // This stretch and the one after the title share the free room equally, so the title is
    // centred in what the actions leave over, not in the whole bar.
    if (centerTitle)
        l->addStretch();
    if (title)
        l->addWidget(title);
    l->addStretch();
    for (QWidget *a : actions)
        l->addWidget(a);
    if (ENV::isDesktopApp) {
        // A dismissal, as Esc: the screen may still ask before it goes.
        bar->close = floatingCloseButton([bar] {
            if (ModalRoute *route = ModalRoute::of(bar))
                route->dismiss();
        });
        bar->close->hide();
        l->addWidget(bar->close);
    }
    return bar;
}

ListPageBase::ListPageBase(QWidget *parent)
    : PagedListBase(parent), exceptProvider(new ExceptProvider(this)), scrollProvider(new ScrollProvider(this)),
      itemColor(ThemeColor::listItem()),
      itemOverlayColor(ThemeColor::listItemOverlay()) {
    // The base constructor has already made the list and loading notifiers, so all four exist by
    // now.
    providers = {listProvider, exceptProvider, loadingProvider, scrollProvider};
}

// Runs from the base's deferred set-up, not from a constructor, so the virtual hooks called here
// reach the subclass.
QAbstractScrollArea *ListPageBase::buildFrame() {
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(buildListTitleBar(title(), centerTitle, buildHeaderActions()));

    // Only the rows in sight (and a few around them) have views.
    scroll_ = new LazyList([this](int row) { return buildItem(row); }, {});
    if (QWidget *first = buildListFirstWidget())
        scroll_->setHeader(first);
    auto *tail = new QWidget;
    auto *col = new QVBoxLayout(tail);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // The text is read once, here, so a subclass has to set it before the frame is built. Later
    // syncs only look at whether there is a text.
    empty_ = new EmptyListWidget(emptyWidget ? textView(*emptyWidget, TST::hint())
                                             : nullptr);
    empty_->hide();
    col->addWidget(empty_);
    footer_ = new ListFooter({.showCount = false});
    col->addWidget(footer_);
    if (QWidget *last = buildListLastWidget())
        col->addWidget(last);
    scroll_->setFooter(tail);

    auto *scrolling = new MouseKeyboardScroll(scroll_, scroll_->verticalScrollBar(),
                                              {.scrollStep = 50, .keyTypes = {KeyType::Page}});
    // Only the list's corners: the box paints nothing, presses go on.
    auto *box = new DecoratedBox(scrolling, {.decoration = {.radius = listRadius.value_or(Radii{})},
                                             .padding = listPadding.value_or(Insets{}),
                                             .margin = listMargin.value_or(Insets{}),
                                             .clip = true,
                                             .takesPresses = false});
    page->addWidget(listContainer(box), 1);

    connect(listProvider, &ListProvider::changed, this, [this] { syncRows(); });
    connect(loadingProvider, &LoadingProvider::changed, this, [this] { syncFooter(); });
    connect(exceptProvider, &ExceptProvider::changed, this, [this] { rebuildHead(); });
    // No notice has come through these connections yet, so the footer gets its first state by
    // hand.
    syncFooter();
    return scroll_;
}

// Also creates the holder that rebuildHead fills. An override that does not call this one leaves
// headHolder_ null, and the screen then has no head.
QWidget *ListPageBase::listContainer(QWidget *list) {
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    headHolder_ = new QWidget;
    auto *hl = new QVBoxLayout(headHolder_);
    hl->setContentsMargins(0, 0, 0, 0);
    l->addWidget(headHolder_);
    rebuildHead();
    l->addWidget(list, 1);
    return w;
}

void ListPageBase::rebuildHead() {
    if (!headHolder_)
        return;
    // Deleting a widget also takes it out of its layout, so the holder has one head at most. The
    // old head is gone before buildListHead runs, which therefore cannot hand it back.
    delete head_;
    head_ = buildListHead();
    if (head_)
        headHolder_->layout()->addWidget(head_);
    headHolder_->setVisible(head_ != nullptr);
}

// The click captures the index, not the row: it acts on whatever row stands there when it comes,
// and ListPageState ignores an index out of range.
QWidget *ListPageBase::buildItem(int index) {
    // The row's click comes on a later turn: it may rebuild the list and delete the row.
    return new TapBox(rowContent(index), {.onPressed = [this, index] { pressRow(index); },
                                          .onLongPress = [this] { QTimer::singleShot(0, this, [this] { syncRows(true); }); },
                                          .color = itemColor,
                                          .radius = Radii{},
                                          .shadeColor = itemOverlayColor});
}

QList<QWidget *> ListPageBase::rowViews() const {
    QList<QWidget *> out;
    if (scroll_)
        for (int r : scroll_->builtRows())
            out.append(scroll_->rowWidget(r));
    return out;
}

void ListPageBase::clearRows() {
    // The rows go at once; the count published changes when the new page arrives.
    if (scroll_)
        scroll_->reset(0);
}

// With 20 rows shown and 40 held, only the count is raised. With 40 shown and 39 held, the count
// drops to 39 and the views are refreshed. Rows edited in place leave the count equal, so they
// need rebuildAll.
void ListPageBase::syncRows(bool rebuildAll) {
    if (!scroll_)
        return;
    const int n = rowCount();
    // Fewer rows than shown: the count goes down first, or the rebuild asks for rows that are gone.
    const bool rebuild = rebuildAll || scroll_->rowCount() > n;
    scroll_->setRowCount(n);
    if (rebuild)
        scroll_->refreshAll();
    // The count is none until a first page has arrived, which keeps the empty text away during the
    // first load.
    const auto count = listProvider->count;
    empty_->setVisible(count && *count == 0 && emptyWidget.has_value());
    syncFooter();
}

void ListPageBase::syncFooter() {
    if (footer_)
        footer_->setState(noMore, isLoading, rowCount());
    // The footer's height may have changed.
    if (scroll_)
        scroll_->setRowCount(scroll_->rowCount());
}

// True makes the base load another page, since a list that cannot scroll would never reach its end
// by scrolling. An exact fit counts too.
bool ListPageBase::contentFitsView() const {
    if (!scroll_)
        return false;
    return scroll_->contentHeight() <= scroll_->viewport()->height();
}
