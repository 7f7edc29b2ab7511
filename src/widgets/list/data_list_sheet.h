#pragma once

#include "widgets/paint/box_decoration.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <any>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class ExIconButton;
class LazyList;
class ListFooter;

// How a data list sheet looks and chooses; callers fill every field.
struct SheetStyle {
    int columns = 1;
    double itemHeight = 60;
    bool multiSelect = false;
    bool noBottomPadding = false;
    bool showAdd = false;
    bool showEdit = false;
    bool addAtBottom = false; // the add button in a bar pinned to the bottom, not the last cell
    QString title;            // empty: no title in the header bar
    bool showClear = false;   // single choice only: "清除"
    Insets padding;           // around the list area
    std::optional<Radii> borderRadius; // none: circular 10 for the sheet, none for its bars
};

// One shown record and its tick.
template <typename T>
struct SheetData {
    T data;
    bool selected = false;
};

namespace detail {
using AnyList = QList<std::any>;

// The sheet over records of any one type, held as std::any.
struct DataSheetAnyArgs {
    std::function<int(const AnyList &list, const std::any &record)> findIndex;
    AnyList selectedList;
    std::function<QWidget *(const std::any &record, int index, bool selected, std::function<void()> reload)> itemBuilder;
    SheetStyle style;
    std::optional<AnyList> dataList;
    std::function<QCoro::Task<AnyList>(int page, int pageSize, QString searchText)> dataListBuilder;
    std::function<QCoro::Task<AnyList>()> onAddPressed;
    std::function<QCoro::Task<std::any>(std::any record)> onEditPressed;
    QWidget *titleWidget = nullptr;
    double width = 500;
};
} // namespace detail

// The picker of `showDataListSheet`: the records as a grid of cells, chosen
// one at a time or ticked, from a held list in pages of 30 or from a loader.
// Choices live in the chosen list itself, so they outlast searches and reloads
// and include chosen records that were never loaded. The newest reset wins:
// a reply to an older load is dropped.
class BottomDataSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageSize = 30;

    explicit BottomDataSheet(detail::DataSheetAnyArgs args, QWidget *parent = nullptr);
    ~BottomDataSheet() override;

    // What the sheet holds.
    int loadedCount() const { return int(items_.size()); }
    const std::any &itemAt(int i) const { return items_[i].data; }
    bool isChosen(int i) const { return items_[i].selected; }
    const detail::AnyList &chosen() const { return selected_; }
    int itemCount() const;
    int page() const { return page_; }
    bool isLastPage() const { return isLastPage_; }
    bool isLoading() const { return loading_; }
    bool allSelected() const { return allSelected_; }
    QString searchText() const { return searchText_; }

    // Loads a page; with `reset` from page 1 again, whatever load is under way.
    QCoro::Task<> loadPage(bool reset);
    // A held list in a new order (or with other records): shown again from page 1, the choices kept.
    void setDataList(detail::AnyList list);

    // The views.
    LazyList *grid() const { return grid_; }
    ListFooter *footer() const { return footer_; }
    QWidget *cellWidget(int index) const; // none when out of sight
    ExIconButton *headerButton(const QString &name) const;
    QWidget *addBar() const { return addBar_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    struct Cell {
        std::any data;
        bool selected = false;
    };
    int findIn(const detail::AnyList &list, const std::any &record) const;
    void setChosen(int index, bool on);
    void tapCell(int index);
    void confirm();
    void toggleAll();
    void clearChoice();
    QCoro::Task<> add(bool fromHeader);
    QCoro::Task<> search();
    QCoro::Task<> edit(int index);
    void reload();
    void showItems(bool rebuild);
    void refreshCell(int index);
    QWidget *buildRow(int row);
    QWidget *buildCell(int index);
    QWidget *buildAddButton(const QString &name);
    void buildHeader();
    int listAreaHeight() const;
    void placeParts();
    Insets listInsets() const;

    detail::DataSheetAnyArgs args_;
    QList<Cell> items_;
    detail::AnyList selected_;
    detail::AnyList localData_;
    int page_ = 1;
    bool isLastPage_ = false;
    bool loading_ = false;
    bool allSelected_ = false;
    QString searchText_;
    int generation_ = 0;
    int shownRows_ = 0;

    QWidget *header_ = nullptr;
    QWidget *listArea_ = nullptr;
    LazyList *grid_ = nullptr;
    ListFooter *footer_ = nullptr;
    QWidget *addBar_ = nullptr;
    ExIconButton *addHeader_ = nullptr;
};

namespace detail {
QCoro::Task<std::optional<AnyList>> showDataListSheetAny(DataSheetAnyArgs args);
QCoro::Task<std::any> showBottomScrollSheetAny(QWidget *view, Insets padding);
QCoro::Task<std::any> showBottomWidgetAny(QWidget *view);

template <typename T>
QList<T> fromAny(const AnyList &list) {
    QList<T> out;
    out.reserve(list.size());
    for (const auto &a : list)
        out.append(std::any_cast<const T &>(a));
    return out;
}

template <typename T>
AnyList toAny(const QList<T> &list) {
    AnyList out;
    out.reserve(list.size());
    for (const auto &v : list)
        out.append(std::any(v));
    return out;
}

// The caller's function runs in a frame of its own, which holds copies of it.
template <typename T>
QCoro::Task<AnyList> pageAsAny(std::function<QCoro::Task<QList<T>>(int, int, QString)> load, int page, int pageSize,
                               QString searchText) {
    auto task = load(page, pageSize, std::move(searchText));
    const QList<T> rows = co_await task;
    AnyList out = toAny(rows);
    co_return out;
}

template <typename T>
QCoro::Task<AnyList> addedAsAny(std::function<QCoro::Task<QList<T>>()> add) {
    auto task = add();
    const QList<T> added = co_await task;
    AnyList out = toAny(added);
    co_return out;
}

template <typename T>
QCoro::Task<std::any> editedAsAny(std::function<QCoro::Task<T>(T)> edit, std::any record) {
    auto task = edit(std::any_cast<T>(std::move(record)));
    T edited = co_await task;
    std::any out(std::move(edited));
    co_return out;
}
} // namespace detail

template <typename T>
struct DataListSheetArgs {
    std::optional<QList<T>> dataList; // given: no loader, no search
    std::function<QCoro::Task<QList<T>>(int page, int pageSize, QString searchText)> dataListBuilder;
    std::function<QCoro::Task<QList<T>>()> onAddPressed; // the records created (empty: none)
    std::function<QCoro::Task<T>(T record)> onEditPressed; // the record to show in its place
    QWidget *titleWidget = nullptr;
    std::optional<double> width; // none: 500
};

// Chooses records of one type. The chosen list, or none when the sheet was
// closed without a choice; "清除" gives an empty list.
template <typename T>
QCoro::Task<std::optional<QList<T>>> showDataListSheet(
    std::function<int(const QList<T> &list, const T &record)> findIndex, QList<T> selectedList,
    std::function<QWidget *(const T &record, int index, bool selected, std::function<void()> reload)> itemBuilder,
    SheetStyle style, DataListSheetArgs<T> args = {}) {
    detail::DataSheetAnyArgs a;
    a.findIndex = [findIndex](const detail::AnyList &list, const std::any &record) {
        return findIndex(detail::fromAny<T>(list), std::any_cast<const T &>(record));
    };
    a.selectedList = detail::toAny(selectedList);
    a.itemBuilder = [itemBuilder](const std::any &record, int index, bool selected, std::function<void()> reload) {
        return itemBuilder(std::any_cast<const T &>(record), index, selected, std::move(reload));
    };
    a.style = std::move(style);
    if (args.dataList)
        a.dataList = detail::toAny(*args.dataList);
    if (auto load = args.dataListBuilder)
        a.dataListBuilder = [load](int page, int pageSize, QString searchText) {
            return detail::pageAsAny<T>(load, page, pageSize, std::move(searchText));
        };
    if (auto add = args.onAddPressed)
        a.onAddPressed = [add] { return detail::addedAsAny<T>(add); };
    if (auto edit = args.onEditPressed)
        a.onEditPressed = [edit](std::any record) { return detail::editedAsAny<T>(edit, std::move(record)); };
    a.titleWidget = args.titleWidget;
    a.width = args.width.value_or(500);
    auto task = detail::showDataListSheetAny(std::move(a));
    const std::optional<detail::AnyList> result = co_await task;
    if (!result)
        co_return std::nullopt;
    QList<T> out = detail::fromAny<T>(*result);
    co_return out;
}

// A scrollable view as a desktop dialog 400 wide (closed by a press outside)
// or a phone bottom sheet, at most 80 % of the screen high. The view closes it
// with a value of type T (ModalRoute::closeOwn(view, value)).
template <typename T = bool>
QCoro::Task<std::optional<T>> showBottomScrollSheet(QWidget *view, Insets padding = Insets{0, 0, 0, 10}) {
    auto task = detail::showBottomScrollSheetAny(view, padding);
    const std::any r = co_await task;
    const T *v = std::any_cast<T>(&r);
    co_return v ? std::optional<T>(*v) : std::nullopt;
}

// Any view as a bottom sheet on the card colour, at most 85 % of the screen high.
template <typename T = bool>
QCoro::Task<std::optional<T>> showBottomWidget(QWidget *view) {
    auto task = detail::showBottomWidgetAny(view);
    const std::any r = co_await task;
    const T *v = std::any_cast<T>(&r);
    co_return v ? std::optional<T>(*v) : std::nullopt;
}
