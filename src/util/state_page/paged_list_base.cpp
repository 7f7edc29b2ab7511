#include "util/state_page/paged_list_base.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>

PagedListBase::PagedListBase(QWidget *parent)
    : QWidget(parent), listProvider(new ListProvider(this)), loadingProvider(new LoadingProvider(this)) {
    // The hooks are the subclass's: start once it is complete.
    QTimer::singleShot(0, this, [this] { setUp(); });
}

QScrollBar *PagedListBase::scrollController() const { return scrollBar_.data(); }

void PagedListBase::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    setUp();
}

void PagedListBase::setUp() {
    if (setUp_)
        return;
    setUp_ = true;
    if (QAbstractScrollArea *area = buildFrame()) {
        scrollBar_ = area->verticalScrollBar();
        connect(scrollBar_, &QScrollBar::valueChanged, this, [this] { listenScroll(); });
        // A view that grows may now show the end of a short list.
        area->viewport()->installEventFilter(this);
    }
    auto start = [](QPointer<PagedListBase> self) -> QCoro::Task<> {
        co_await self->initialData();
        if (self)
            co_await self->loadListData(true);
    };
    (void)start(this);
}

QCoro::Task<> PagedListBase::loadListData(bool refresh) {
    if (isLoading) {
        if (refresh)
            refreshAsked_ = true;
        co_return;
    }
    if (noMore && !refresh)
        co_return;
    if (refresh) {
        clearRows();
        page = 1;
        noMore = false;
    }
    isLoading = true;
    loadingProvider->refresh();
    QPointer<PagedListBase> self(this);
    std::optional<int> got;
    try {
        got = co_await fetchPage(page);
    } catch (...) {
        got.reset();
    }
    if (!self)
        co_return;
    lastFailed_ = !got;
    // The page is counted before anyone hears the load ended: a scroll that
    // the notice causes asks for the next page, not this one again.
    if (got) {
        ++page;
        if (*got < endingPageSize())
            noMore = true;
    }
    isLoading = false;
    loadingProvider->refresh();
    if (got) {
        listProvider->count = rowCount();
        listProvider->refresh();
    }
    if (refreshAsked_) {
        refreshAsked_ = false;
        (void)loadListData(true);
        co_return;
    }
    // After the new rows are laid out: a page too short to scroll asks for the next.
    QTimer::singleShot(0, this, [this] { loadMoreIfShort(); });
}

void PagedListBase::listenScroll() {
    if (!scrollBar_ || isLoading || noMore)
        return;
    if (scrollBar_->value() >= scrollBar_->maximum())
        (void)loadListData(false);
}

void PagedListBase::loadMoreIfShort() {
    if (isLoading || noMore || lastFailed_ || !listProvider->count || !isVisible())
        return;
    if (contentFitsView())
        (void)loadListData(false);
}

bool PagedListBase::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, [this] { loadMoreIfShort(); });
    return QWidget::eventFilter(watched, event);
}
