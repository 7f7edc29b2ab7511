#pragma once

#include "util/state_page/paged_list_base.h"
#include "widgets/paint/box_decoration.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

class EmptyListWidget;
class LazyList;
class ListFooter;

// The title bar of list screens: the title (centred or at the start) and the
// header actions at its end.
QWidget *buildListTitleBar(QWidget *title, bool centerTitle, const QList<QWidget *> &actions);

// The frame of a flat paged list: title bar, head, the rows with the empty
// view and the loading footer, paging on scroll. Rows are views made by
// buildItem, only for the rows in sight; the row type lives in ListPageState<T>.
class ListPageBase : public PagedListBase {
    Q_OBJECT
public:
    explicit ListPageBase(QWidget *parent = nullptr);

    ExceptProvider *exceptProvider;
    ScrollProvider *scrollProvider;
    // The four notifiers, offered to the screen's subtree (list, except, loading, scroll).
    QList<QObject *> providers;
    // Text of the empty view; none: no empty view.
    std::optional<QString> emptyWidget = QStringLiteral("没有数据");
    std::optional<Insets> listPadding;
    std::optional<Insets> listMargin;
    std::optional<Radii> listRadius;
    QColor itemColor;
    QColor itemOverlayColor;

    // The views of the list, for the screens' own use.
    LazyList *listView() const { return scroll_; }
    ListFooter *footer() const { return footer_; }
    EmptyListWidget *emptyView() const { return empty_; }
    // The row views built (those in sight and a few around them), in order.
    QList<QWidget *> rowViews() const;

protected:
    virtual QWidget *title() = 0;
    virtual QList<QWidget *> buildHeaderActions() { return {}; }
    virtual QWidget *listContainer(QWidget *list);
    virtual QWidget *buildListHead() { return nullptr; }
    virtual QWidget *buildListFirstWidget() { return nullptr; }
    // The row at `index`: by default a flat button around the row's content.
    virtual QWidget *buildItem(int index);
    virtual QWidget *buildListLastWidget() { return nullptr; }
    // Supplied by ListPageState<T>: the row's content and its click.
    virtual QWidget *rowContent(int index) = 0;
    virtual void pressRow(int index) = 0;

    void clearRows() override;

private:
    QAbstractScrollArea *buildFrame() override;
    bool contentFitsView() const override;
    void syncRows(bool rebuildAll = false);
    void syncFooter();
    void rebuildHead();

    LazyList *scroll_ = nullptr;
    QWidget *headHolder_ = nullptr;
    QWidget *head_ = nullptr;
    ListFooter *footer_ = nullptr;
    EmptyListWidget *empty_ = nullptr;
};

// A flat paged list of rows of type T.
template <typename T>
class ListPageState : public ListPageBase {
public:
    using ListPageBase::ListPageBase;

    QList<T> dataList;
    int rowCount() const override { return int(dataList.size()); }

protected:
    // The rows of page `page` (from 1), or none when loading them failed.
    virtual QCoro::Task<std::optional<QList<T>>> loadPageData(int page) = 0;
    virtual QWidget *buildListItem(int index, const T &row) = 0;
    virtual void onPressedItem(const T &row) { Q_UNUSED(row); }

    void clearRows() override {
        dataList.clear();
        ListPageBase::clearRows();
    }

private:
    QCoro::Task<std::optional<int>> fetchPage(int p) override {
        return appendPage<T>(this, loadPageData(p), &dataList);
    }
    QWidget *rowContent(int index) override { return buildListItem(index, dataList[index]); }
    void pressRow(int index) override {
        if (index >= 0 && index < dataList.size())
            onPressedItem(dataList[index]);
    }
};
