#include "util/state_page/list_page_state.h"

#include "util/state_page/frame_parts.h"
#include "util/theme.h"
#include "widgets/decorated_box.h"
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

QWidget *buildListTitleBar(QWidget *title, bool centerTitle, const QList<QWidget *> &actions) {
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("listTitleBar"));
    bar->setFixedHeight(45);
    fillBackground(bar, ThemeColor::appBar());
    auto *l = new QHBoxLayout(bar);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    if (centerTitle)
        l->addStretch();
    if (title)
        l->addWidget(title);
    l->addStretch();
    for (QWidget *a : actions)
        l->addWidget(a);
    return bar;
}

ListPageBase::ListPageBase(QWidget *parent)
    : PagedListBase(parent), exceptProvider(new ExceptProvider(this)), scrollProvider(new ScrollProvider(this)),
      itemColor(ThemeColor::listItem()),
      itemOverlayColor(ThemeColor::listItemOverlay()) {
    providers = {listProvider, exceptProvider, loadingProvider, scrollProvider};
}

QAbstractScrollArea *ListPageBase::buildFrame() {
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(buildListTitleBar(title(), centerTitle, buildHeaderActions()));

    scroll_ = new QScrollArea;
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (QWidget *first = buildListFirstWidget())
        col->addWidget(first);
    auto *rowsBox = new QWidget;
    rowsLayout_ = new QVBoxLayout(rowsBox);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);
    col->addWidget(rowsBox);
    empty_ = new EmptyListWidget(emptyWidget ? textView(*emptyWidget, TST::hint())
                                             : nullptr);
    empty_->hide();
    col->addWidget(empty_);
    footer_ = new ListFooter({.showCount = false});
    col->addWidget(footer_);
    if (QWidget *last = buildListLastWidget())
        col->addWidget(last);
    col->addStretch();
    scroll_->setWidget(content);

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
    syncFooter();
    return scroll_;
}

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
    delete head_;
    head_ = buildListHead();
    if (head_)
        headHolder_->layout()->addWidget(head_);
    headHolder_->setVisible(head_ != nullptr);
}

QWidget *ListPageBase::buildItem(int index) {
    // The row's click comes on a later turn: it may rebuild the list and delete the row.
    return new TapBox(rowContent(index), {.onPressed = [this, index] { pressRow(index); },
                                          .onLongPress = [this] { QTimer::singleShot(0, this, [this] { syncRows(true); }); },
                                          .color = itemColor,
                                          .radius = Radii{},
                                          .shadeColor = itemOverlayColor});
}

void ListPageBase::clearRows() {
    // The rows go at once; the count published changes when the new page arrives.
    for (QWidget *w : std::as_const(rows_))
        delete w;
    rows_.clear();
}

void ListPageBase::syncRows(bool rebuildAll) {
    if (!rowsLayout_)
        return;
    const int n = rowCount();
    if (rebuildAll || rows_.size() > n) {
        for (QWidget *w : std::as_const(rows_))
            delete w;
        rows_.clear();
    }
    for (int i = int(rows_.size()); i < n; ++i) {
        QWidget *row = buildItem(i);
        rows_.append(row);
        rowsLayout_->addWidget(row);
        row->show(); // counted by the layout at once, not after a queued show

    }
    const auto count = listProvider->count;
    empty_->setVisible(count && *count == 0 && emptyWidget.has_value());
    syncFooter();
}

void ListPageBase::syncFooter() {
    if (footer_)
        footer_->setState(noMore, isLoading, rowCount());
}

bool ListPageBase::contentFitsView() const {
    if (!scroll_ || !scroll_->widget())
        return false;
    // The rows' layout settles first, so the height counts the rows just added.
    rowsLayout_->activate();
    QLayout *content = scroll_->widget()->layout();
    content->activate();
    return content->sizeHint().height() <= scroll_->viewport()->height();
}
