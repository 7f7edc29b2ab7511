/*
 * Builds the frame of a grouped list screen and keeps it in step with the paging of PagedListBase.
 * fetchPage() appends the rows of loadPageData() to dataList; the list and loading notifiers then
 * call sync(), which picks the visible view and refreshes the grouped rows and the footer. The
 * subclass supplies the title, the container, the group key and the row widgets.
 */
#pragma once

#include "util/state_page/list_page_state.h"
#include "widgets/list/group_list_view.h"
#include "widgets/list/list_accessories.h"

#include <QVBoxLayout>

// A grouped paged list of rows of type T, grouped by a key of type E: the
// empty view before any row (the loading row while a load runs), then the
// grouped rows with a footer that ends in the total line.
template <typename T, typename E>
class GroupListPageState : public PagedListBase {
public:
    using PagedListBase::PagedListBase;

    QList<T> dataList;
    // The list and loading notifiers, offered to the screen's subtree.
    QList<QObject *> providers{listProvider, loadingProvider};

    int rowCount() const override { return int(dataList.size()); }
    // This and the three accessors below return null until buildFrame() has run.
    GroupListView<T, E> *listView() const { return view_; }
    ListFooter *footer() const { return footer_; }
    EmptyListWidget *emptyView() const { return empty_; }
    ListFooter *loadingRow() const { return loadingRow_; }

protected:
    virtual QCoro::Task<std::optional<QList<T>>> loadPageData(int page) = 0;
    virtual QWidget *title() = 0;
    virtual QList<QWidget *> buildHeaderActions() { return {}; }
    virtual QWidget *buildAppBar() { return buildListTitleBar(title(), centerTitle, buildHeaderActions()); }
    virtual QWidget *listContainer(QWidget *list) = 0;
    virtual E groupByValue(const T &row) = 0;
    virtual QWidget *buildGroupItem(const T &row) = 0;
    virtual QWidget *buildListItem(const T &row, GroupPosition position) = 0;

    // The paging ends on a page shorter than 20, whatever pageSize says.
    int endingPageSize() const override { return 20; }
    void clearRows() override { dataList.clear(); }

private:
    QCoro::Task<std::optional<int>> fetchPage(int p) override {
        return appendPage<T>(this, loadPageData(p), &dataList);
    }

    QAbstractScrollArea *buildFrame() override {
        auto *page = new QVBoxLayout(this);
        page->setContentsMargins(0, 0, 0, 0);
        page->setSpacing(0);
        page->addWidget(buildAppBar());
        auto *list = new QWidget;
        auto *l = new QVBoxLayout(list);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        empty_ = new EmptyListWidget();
        loadingRow_ = new ListFooter({.loading = true});
        footer_ = new ListFooter();
        view_ = new GroupListView<T, E>(
            {}, [this](const T &row) { return buildGroupItem(row); },
            [this](const T &row) { return groupByValue(row); },
            [this](const T &row, int index, GroupPosition pos) -> QWidget * {
                // The view may still hold its old elements after clearRows() emptied dataList;
                // such an index gets no widget.
                return index < dataList.size() ? buildListItem(row, pos) : nullptr;
            },
            {.loadMoreWidget = footer_});
        l->addWidget(empty_);
        l->addWidget(loadingRow_);
        l->addWidget(view_, 1);
        // Takes up the free height while the list view is hidden, so the empty view or the loading
        // row stays at the top.
        l->addStretch();
        page->addWidget(listContainer(list), 1);
        QObject::connect(listProvider, &ListProvider::changed, this, [this] { sync(true); });
        QObject::connect(loadingProvider, &LoadingProvider::changed, this, [this] { sync(false); });
        // Sets the first visibility, before either notifier has fired.
        sync(false);
        return view_;
    }

    // Shows exactly one of three: the rows if there are any, otherwise the loading row during a
    // load, otherwise the empty view. A null count is taken as 0, so rows stay hidden until the
    // notifier reports them.
    void sync(bool rowsChanged) {
        const bool hasRows = !dataList.isEmpty() && listProvider->count.value_or(0) > 0;
        empty_->setVisible(!hasRows && !isLoading);
        loadingRow_->setVisible(!hasRows && isLoading);
        view_->setVisible(hasRows);
        // A mere loading change leaves the row widgets alone; they are set anew only when rows
        // changed or the sizes differ, say 20 shown against 40 loaded.
        if (rowsChanged || int(view_->elements().size()) != int(dataList.size()))
            view_->setElements(hasRows ? dataList : QList<T>());
        footer_->setState(noMore, isLoading, int(dataList.size()));
    }

    // Compares the height the content asks for with the visible height: 400 in a viewport of 600
    // fits. A hidden list never counts as fitting.
    bool contentFitsView() const override {
        if (!view_ || !view_->isVisible())
            return false;
        return view_->widget()->layout()->sizeHint().height() <= view_->viewport()->height();
    }

    GroupListView<T, E> *view_ = nullptr;
    EmptyListWidget *empty_ = nullptr;
    ListFooter *loadingRow_ = nullptr;
    ListFooter *footer_ = nullptr;
};
