#pragma once

#include "util/provider/list_provider.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QAbstractScrollArea;
class QScrollBar;

// What the flat and the grouped list screens share: the paging state and
// loadListData. Subclasses fetch a page (appending its rows) and show them.
class PagedListBase : public QWidget {
    Q_OBJECT
public:
    explicit PagedListBase(QWidget *parent = nullptr);

    ListProvider *listProvider;
    LoadingProvider *loadingProvider;
    int pageSize = 20;
    int page = 1;
    bool noMore = false;
    bool isLoading = false;
    bool centerTitle = true;

    // The one entry for loading; `refresh` starts again from page 1. A refresh
    // asked for during a load runs when that load has ended.
    QCoro::Task<> loadListData(bool refresh);
    // The list's scroll position (valid once the frame is built).
    QScrollBar *scrollController() const;
    // Rows loaded so far.
    virtual int rowCount() const = 0;

protected:
    // Prepares the screen before the first page (filters, models, page size).
    virtual QCoro::Task<> initialData() { co_return; }
    // Fetches page `page`, appends its rows; the number of rows, or none on failure.
    virtual QCoro::Task<std::optional<int>> fetchPage(int page) = 0;
    virtual void clearRows() = 0;
    // The page size that ends the paging (the grouped lists use a fixed 20).
    virtual int endingPageSize() const { return pageSize; }
    // Builds the frame once the subclass is complete; returns the list's scroll view.
    virtual QAbstractScrollArea *buildFrame() = 0;
    // Whether the rows shown need no scrolling (a short page asks for the next).
    virtual bool contentFitsView() const = 0;

    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Awaits a page of rows and appends them to `rows`; their number, or none.
    template <typename T>
    static QCoro::Task<std::optional<int>> appendPage(QPointer<QObject> owner,
                                                      QCoro::Task<std::optional<QList<T>>> load, QList<T> *rows) {
        std::optional<QList<T>> page = co_await std::move(load);
        if (!owner || !page)
            co_return std::nullopt;
        rows->append(*page);
        co_return int(page->size());
    }

private:
    void setUp();
    void listenScroll();
    void loadMoreIfShort();

    QPointer<QScrollBar> scrollBar_;
    bool setUp_ = false;
    bool refreshAsked_ = false;
    bool lastFailed_ = false;
};
