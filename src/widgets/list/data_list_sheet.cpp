/*
 * Shows records of any type in a modal picker and opens plain views as bottom sheets. loadPage()
 * fetches a page and appends it to items_, then showItems() resizes the grid, which calls back
 * into buildRow() for its cells. A tick lives twice, in items_ for drawing and in selected_ for
 * the result, and setChosen() keeps the two in step. Choices end in ModalRoute::closeOwn(), whose
 * value the coroutine that opened the route hands to its caller. Coroutines that wait on callers'
 * functions or dialogs check a QPointer, and where rows matter generation_, before they touch the
 * sheet again.
 */
#include "widgets/list/data_list_sheet.h"

#include "util/env.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dashed_container.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/input_dialog.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/layout/flex_layout.h"
#include "widgets/list/lazy_list.h"
#include "widgets/list/list_accessories.h"
#include "widgets/list/measure.h"
#include "widgets/list/sheet_page.h"
#include "widgets/list/tap_box.h"
#include "widgets/mouse_keyboard_control.h"
#include "widgets/text/super_rich_text.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <cmath>

namespace {
// Pixel sizes that sizeHint() and placeParts() must use alike: the first adds kHeader and kBelow
// to the list's height, the second takes them off again. If only one changed, the list would get
// more or less room than it asked for.
constexpr int kHeader = 50;
constexpr int kBelow = 10;
constexpr int kAddBar = 60;
constexpr int kGap = 5;

int pxInDataListSheet(double v) { return int(std::lround(v)); }

// The cells of one grid row side by side, 5 apart.
class GridRow : public QWidget {
public:
    // Taking the cells as children makes the row their owner, so they go when the row is deleted.
    // At least one column is kept because resizeEvent() divides by the count.
    GridRow(QList<QWidget *> cells, int columns) : cells_(std::move(cells)), columns_(std::max(1, columns)) {
        for (auto *c : cells_)
            c->setParent(this);
    }

protected:
    // The width is shared by the column count, not by the number of cells, so a short last row
    // keeps its cells in line with the rows above. Positions are rounded from the exact value to
    // stop errors adding up: 500 wide in 3 columns gives 163.33 each, placed at 0, 168 and 337,
    // and the last ends at 500.
    void resizeEvent(QResizeEvent *) override {
        const double w = (width() - (columns_ - 1) * kGap) / double(columns_);
        for (qsizetype k = 0; k < cells_.size(); ++k)
            cells_[k]->setGeometry(pxInDataListSheet(k * (w + kGap)), 0, pxInDataListSheet(w), height());
    }

private:
    QList<QWidget *> cells_;
    int columns_;
};

QWidget *headerText(const QString &text) {
    return textView(text, TST::body());
}
} // namespace

BottomDataSheet::BottomDataSheet(detail::DataSheetAnyArgs args, QWidget *parent)
    : QWidget(parent), args_(std::move(args)) {
    setObjectName(QStringLiteral("bottomDataSheet"));
    // Row numbers are worked out by dividing by columns in showItems(), cellWidget() and
    // refreshCell(), so zero must never get past this point.
    args_.style.columns = std::max(1, args_.style.columns);
    selected_ = args_.selectedList;
    // Any choice brought in counts as "all selected", so the first press of the toggle button
    // clears the ticks instead of setting them.
    allSelected_ = !selected_.isEmpty();
    // This copy is what add(), edit() and setDataList() change. After this, args_.dataList only
    // tells that the sheet works from a held list.
    localData_ = args_.dataList.value_or(detail::AnyList());

    buildHeader();
    grid_ = new LazyList([this](int row) { return buildRow(row); },
                         {.spacing = kGap, .rowHeight = pxInDataListSheet(args_.style.itemHeight), .shrinkWrap = true});
    grid_->setObjectName(QStringLiteral("sheetGrid"));
    footer_ = new ListFooter({.noMore = false,
                              .loading = false,
                              .showCount = bool(args_.dataListBuilder) && !args_.dataList,
                              .style = TST::hint(),
                              .spinnerSize = 20,
                              .height = 60});
    footer_->setObjectName(QStringLiteral("sheetFooter"));
    grid_->setFooter(footer_);
    // The end may be reached again while a page is still on its way, so a running load or a
    // finished list starts nothing new.
    connect(grid_, &LazyList::reachedEnd, this, [this] {
        if (!loading_ && !isLastPage_)
            (void)loadPage(false);
    });
    listArea_ = new MouseKeyboardScroll(grid_, grid_->verticalScrollBar(),
                                        {.scrollStep = 50, .keyTypes = {KeyType::Arrow, KeyType::Home, KeyType::Page}},
                                        this);
    // Stays hidden until showItems() has at least one row to show.
    listArea_->hide();

    // placeParts() raises the title above the header, so it has to let the mouse through or it
    // would block header buttons beneath it.
    if (args_.titleWidget) {
        args_.titleWidget->setParent(this);
        args_.titleWidget->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // With addAtBottom the button gets a bar of its own; otherwise itemCount() makes room for an
    // add cell after the last record. The two never appear together.
    if (args_.style.showAdd && args_.style.addAtBottom) {
        auto *button = buildAddButton(QStringLiteral("sheetAddBar"));
        addBar_ = new QWidget(this);
        addBar_->setObjectName(QStringLiteral("sheetAddBarBox"));
        auto *l = new FlexLayout(FlexAxis::column, addBar_);
        l->setContentsMargins(5, 5, 5, 5);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        l->addWidget(button, 1);
    }
    (void)loadPage(true);
}

BottomDataSheet::~BottomDataSheet() = default;

void BottomDataSheet::buildHeader() {
    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("sheetHeader"));
    auto *row = new FlexLayout(FlexAxis::row, header_);
    row->setContentsMargins(5, 0, 5, 0);
    // Adds a button at the right end of the row so far, so the order of the calls below is the
    // order on screen. The object name is what headerButton() looks up.
    auto button = [this, row](const QString &name, std::optional<int> icon, const QString &text,
                              std::function<void()> press, double iconSize = 20) {
        auto *b = new ExIconButton({.icon = icon,
                                    .text = text.isEmpty() ? std::optional<QWidget *>(nullptr)
                                                           : std::optional<QWidget *>(headerText(text)),
                                    .onPressed = std::move(press),
                                    .infoStyle = ButtonInfoStyle::RIT,
                                    .iconSize = iconSize,
                                    .iconColor = ThemeColor::text()});
        b->setObjectName(name);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        row->addWidget(b);
        return b;
    };
    button(QStringLiteral("sheetClose"), 59322, QString(), [this] { ModalRoute::closeOwn(this); }, 18);
    if (!args_.style.title.isEmpty()) {
        auto *title = textView(args_.style.title, TST::contentBold());
        auto *box = new QWidget;
        auto *l = new FlexLayout(FlexAxis::row, box);
        l->setContentsMargins(8, 8, 8, 8);
        l->addWidget(title);
        row->addWidget(box);
    }
    // Search needs a loader: loadPage() passes searchText_ to dataListBuilder but ignores it when
    // reading a held list.
    if (args_.dataListBuilder && !args_.dataList)
        button(QStringLiteral("sheetSearch"), 59260, QStringLiteral("查找"), [this] { (void)search(); });
    // Starts hidden; showItems() brings it up once more than 10 records are loaded, when the other
    // add button may be far down the grid.
    if (args_.style.showAdd) {
        addHeader_ = button(QStringLiteral("sheetAdd"), 59104, QStringLiteral("添加"), [this] { (void)add(true); });
        addHeader_->hide();
    }
    if (args_.style.multiSelect)
        button(QStringLiteral("sheetToggleAll"), std::nullopt, QStringLiteral("全选/全清"), [this] { toggleAll(); });
    else if (args_.style.showClear)
        button(QStringLiteral("sheetClear"), 59136, QStringLiteral("清除"), [this] { clearChoice(); });
    row->addSpacing(0);
    // The stretching gap takes the free width and so pushes the confirm button to the right edge.
    auto *gap = new QWidget;
    gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(gap, 1);
    if (args_.style.multiSelect)
        button(QStringLiteral("sheetConfirm"), 58906, QString(), [this] { confirm(); }, 24);
}

ExIconButton *BottomDataSheet::headerButton(const QString &name) const {
    return header_->findChild<ExIconButton *>(name);
}

// Counts the add cell too, so it can be one more than items_.size(). An index equal to
// items_.size() therefore means the add cell, never a record.
int BottomDataSheet::itemCount() const {
    return int(items_.size()) + (args_.style.showAdd && !args_.style.addAtBottom ? 1 : 0);
}

// Without a findIndex function no record is ever found, so loaded records start without ticks even
// if selected_ holds them.
int BottomDataSheet::findIn(const detail::AnyList &list, const std::any &record) const {
    return args_.findIndex ? args_.findIndex(list, record) : -1;
}

QCoro::Task<> BottomDataSheet::loadPage(bool reset) {
    if (reset) {
        // The newest reset wins: whatever load is under way, its reply is stale.
        ++generation_;
        page_ = 1;
        items_.clear();
        isLastPage_ = false;
    } else if (loading_ || isLastPage_) {
        co_return;
    }
    // Both values are fixed before any wait, since a reset during the wait changes the members.
    const int generation = generation_;
    const int page = page_;
    loading_ = true;
    // Runs before the rows arrive: a reset empties the grid at once, and the footer can show that
    // loading has begun.
    showItems(reset);
    detail::AnyList rows;
    if (args_.dataList) {
        // Page 2 takes records 30 to 59. A start past the end gives an empty list, which marks the
        // last page below. Nothing waits on this path, so a held list is shown before loadPage()
        // returns.
        rows = localData_.mid(qsizetype(page - 1) * kPageSize, kPageSize);
    } else if (args_.dataListBuilder) {
        QPointer<BottomDataSheet> self(this);
        const auto load = args_.dataListBuilder; // the sheet may go while it runs
        const QString searchText = searchText_;
        bool failed = false;
        try {
            auto task = load(page, kPageSize, searchText);
            rows = co_await task;
        } catch (...) {
            failed = true;
        }
        // The pointer is tested first because generation_ belongs to the sheet, which may be gone.
        // An outdated reply leaves loading_ alone, as the flag now belongs to the newer load.
        if (!self || generation != self->generation_)
            co_return;
        // page_ is not moved on after a failure, so the next loadPage(false) asks for the same
        // page again.
        if (failed) {
            loading_ = false;
            showItems(false);
            co_return;
        }
    }
    page_ = page + 1;
    // A page that is not full is the last. 45 records come as 30 and 15 and stop there; exactly 60
    // need a third, empty page before the end is known.
    isLastPage_ = rows.size() < kPageSize;
    // Ticks are worked out again from selected_, which is how choices reappear after a reset has
    // emptied items_.
    for (const auto &r : rows)
        items_.append({r, findIn(selected_, r) >= 0});
    loading_ = false;
    showItems(false);
}

// Brings the footer, grid, header button and geometry in line with items_ and the load flags. With
// `rebuild` the grid starts afresh; without it, rows already there are kept apart from the former
// last one.
void BottomDataSheet::showItems(bool rebuild) {
    const int columns = args_.style.columns;
    // With nothing loaded only an add cell is shown, so a record can still be made.
    const int rows = (itemCount() + columns - 1) / columns;
    footer_->setState(isLastPage_, loading_, int(items_.size()));
    footer_->setVisible(!items_.isEmpty());
    if (rebuild) {
        grid_->reset(rows);
    } else {
        // The row that ended the grid holds new cells now.
        if (shownRows_ > 0 && shownRows_ <= rows)
            grid_->refreshRow(shownRows_ - 1);
        grid_->setRowCount(rows);
    }
    // Remembered so the next call knows which row was last. In 4 columns, 30 records fill 8 rows
    // and row 7 holds just two; when 60 are loaded that row must be rebuilt to take two more.
    shownRows_ = rows;
    listArea_->setVisible(rows > 0);
    if (addHeader_)
        addHeader_->setVisible(items_.size() > 10);
    // The preferred height follows the number of rows, so the parent layout is told. The parts are
    // also placed directly, because no resize event comes if the sheet's size stays the same.
    updateGeometry();
    placeParts();
}

// Row 2 of a 3-column grid covers indexes 6 to 8, cut off at itemCount(). An index past the last
// record becomes the add cell.
QWidget *BottomDataSheet::buildRow(int row) {
    const int columns = args_.style.columns;
    QList<QWidget *> cells;
    for (int i = row * columns; i < std::min(itemCount(), (row + 1) * columns); ++i)
        cells.append(i < items_.size() ? buildCell(i) : buildAddButton(QStringLiteral("sheetAddCell")));
    return new GridRow(cells, columns);
}

QWidget *BottomDataSheet::buildCell(int index) {
    // This reference holds only during the call, as items_ may move or be emptied later. The
    // handlers below therefore capture the index, and tapCell() and edit() check it again when
    // they run.
    const Cell &cell = items_[index];
    auto *content = new QWidget;
    auto *l = new FlexLayout(FlexAxis::row, content);
    if (args_.style.showEdit) {
        auto *edit = new ExIconButton({.icon = 58945,
                                       .text = nullptr,
                                       .onPressed = [this, index] { (void)this->edit(index); },
                                       .margin = Insets{0, 0, 10, 0},
                                       .iconSize = 20,
                                       .iconColor = ThemeColor::onSurface()});
        edit->setObjectName(QStringLiteral("sheetEdit%1").arg(index));
        edit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        l->addWidget(edit);
    }
    // The record's view gets a way to reload the sheet from page 1. A missing builder or a null
    // result gives an empty widget, so the cell can still be tapped.
    QWidget *view = args_.itemBuilder ? args_.itemBuilder(cell.data, index, cell.selected, [this] { reload(); }) : nullptr;
    if (!view)
        view = new QWidget;
    // Ignoring the view's preferred width lets it take what the edit button leaves, so a long text
    // can't widen the cell beyond its column.
    view->setSizePolicy(QSizePolicy::Ignored, view->sizePolicy().verticalPolicy());
    l->addWidget(view, 1);
    auto *box = new TapBox(content, {.onPressed = [this, index] { tapCell(index); },
                                     .padding = Insets::all(4),
                                     .margin = Insets::all(1),
                                     // The light primary keeps a primary check mark and the text legible.
                                     .color = cell.selected ? ThemeColor::selectedRow() : ThemeColor::card()});
    box->setObjectName(QStringLiteral("sheetCell%1").arg(index));
    return box;
}

// Serves both the pinned bar and the add cell, told apart by name alone. Both call add(false),
// unlike the header button.
QWidget *BottomDataSheet::buildAddButton(const QString &name) {
    auto *plus = textView(QStringLiteral("＋"), TST::primaryBold());
    auto *inner = new QWidget;
    inner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *l = new FlexLayout(FlexAxis::row, inner);
    l->setContentsMargins(10, 0, 10, 0);
    l->setMainAlignment(MainAxisAlignment::center);
    l->addWidget(plus);
    auto *dashed = new DashedContainer(inner, {.color = RGB::primary, .strokeWidth = 1, .dashLength = 3, .gapLength = 3});
    auto *box = new TapBox(dashed, {.onPressed = [this] { (void)add(false); },
                                    .margin = Insets{2, 4, 2, 2},
                                    .radius = Radii{}});
    box->setObjectName(name);
    return box;
}

// Returns null when the grid has no widget for the row. The lookup relies on the object names
// given in buildCell() and buildRow().
QWidget *BottomDataSheet::cellWidget(int index) const {
    const int row = index / args_.style.columns;
    QWidget *r = grid_->rowWidget(row);
    if (!r)
        return nullptr;
    const QString name = index < items_.size() ? QStringLiteral("sheetCell%1").arg(index) : QStringLiteral("sheetAddCell");
    return r->findChild<QWidget *>(name);
}

// The grid rebuilds whole rows, so the neighbours of the cell are made anew too and pointers to
// their widgets should not be kept.
void BottomDataSheet::refreshCell(int index) { grid_->refreshRow(index / args_.style.columns); }

// The list is searched before it is changed, so ticking a record twice adds it once and clearing
// an absent one does nothing. `index` must be that of a loaded record.
void BottomDataSheet::setChosen(int index, bool on) {
    Cell &cell = items_[index];
    cell.selected = on;
    const int at = findIn(selected_, cell.data);
    if (on && at < 0)
        selected_.append(cell.data);
    else if (!on && at >= 0)
        selected_.removeAt(at);
}

// The index was captured when the cell was built, and a reset may have emptied items_ since then.
void BottomDataSheet::tapCell(int index) {
    if (index < 0 || index >= items_.size())
        return;
    // In single choice a tap is the final answer: the sheet closes with a list of that one record.
    // In multiple choice it only flips the tick, and confirm() closes the sheet.
    if (!args_.style.multiSelect) {
        for (auto &c : items_)
            c.selected = false;
        items_[index].selected = true;
        selected_ = {items_[index].data};
        ModalRoute::closeOwn(this, selected_);
        return;
    }
    setChosen(index, !items_[index].selected);
    refreshCell(index);
}

void BottomDataSheet::confirm() { ModalRoute::closeOwn(this, selected_); }

// Reaches loaded records only; choices that are not loaded stay in selected_ either way. The
// direction comes from the flag, not from the ticks, so unticking cells by hand doesn't change
// what the next press does.
void BottomDataSheet::toggleAll() {
    allSelected_ = !allSelected_;
    for (int i = 0; i < items_.size(); ++i)
        setChosen(i, allSelected_);
    grid_->refreshAll();
}

// Closes with an empty list, not without a value, so the caller can tell "nothing chosen" from a
// cancelled sheet.
void BottomDataSheet::clearChoice() {
    for (auto &c : items_)
        c.selected = false;
    selected_.clear();
    ModalRoute::closeOwn(this, detail::AnyList());
}

QCoro::Task<> BottomDataSheet::add(bool fromHeader) {
    if (!args_.onAddPressed)
        co_return;
    QPointer<BottomDataSheet> self(this);
    // The function is copied into the coroutine, so it survives if the sheet is deleted while it
    // runs.
    const auto create = args_.onAddPressed;
    auto task = create();
    const detail::AnyList added = co_await task;
    if (!self || added.isEmpty())
        co_return;
    // Single choice closes at once with one new record: for added records A and B, the header
    // button picks B and the add cell or bar picks A.
    if (!args_.style.multiSelect) {
        const std::any chosen = fromHeader ? added.last() : added.first();
        ModalRoute::closeOwn(this, detail::AnyList{chosen});
        co_return;
    }
    // The new records join the held list (they would be lost from view otherwise).
    if (args_.dataList)
        localData_.append(added);
    // Of several new records only the last is ticked. The reload that follows draws the tick,
    // since it reads selected_ again.
    if (findIn(selected_, added.last()) < 0)
        selected_.append(added.last());
    (void)loadPage(true);
}

QCoro::Task<> BottomDataSheet::search() {
    QPointer<BottomDataSheet> self(this);
    auto *title = textView(QStringLiteral("请输入查找内容"), {.fontSize = 14.2});
    auto asking = showInputDialog(title, {});
    const std::optional<QString> text = co_await asking;
    // A cancelled dialog leaves the current search as it is. An empty text is still an answer and
    // goes to the loader as such.
    if (!self || !text)
        co_return;
    searchText_ = *text;
    (void)loadPage(true);
}

QCoro::Task<> BottomDataSheet::edit(int index) {
    if (!args_.onEditPressed || index < 0 || index >= items_.size())
        co_return;
    QPointer<BottomDataSheet> self(this);
    // The index names the same record only while no reset has happened, so it is used after the
    // wait only if the generation still matches.
    const int generation = generation_;
    const std::any before = items_[index].data;
    const auto change = args_.onEditPressed;
    auto task = change(before);
    const std::any after = co_await task;
    if (!self || !after.has_value())
        co_return;
    // The edited record takes the old one's place wherever the sheet keeps it.
    if (generation == generation_ && index < items_.size())
        items_[index].data = after;
    // Here the old record is searched for by value, because the choices and the held list have an
    // order of their own. This also works after a reset has changed the rows.
    if (const int at = findIn(selected_, before); at >= 0)
        selected_[at] = after;
    if (const int at = findIn(localData_, before); at >= 0)
        localData_[at] = after;
    if (generation == generation_)
        refreshCell(index);
}

void BottomDataSheet::reload() { (void)loadPage(true); }

// Takes effect only in a sheet opened with a held list, as loadPage() picks its source by
// args_.dataList.
void BottomDataSheet::setDataList(detail::AnyList list) {
    localData_ = std::move(list);
    reload();
}

Insets BottomDataSheet::listInsets() const {
    Insets in = args_.style.padding;
    // The pinned bar is tested first, so noBottomPadding makes no difference when there is one.
    const int inset = args_.style.showAdd && args_.style.addAtBottom ? 40 : args_.style.noBottomPadding ? 0 : 10;
    in.bottom += inset;
    return in;
}

// An empty grid counts as no height, whatever its own hint says, leaving just the insets.
int BottomDataSheet::listAreaHeight() const {
    const Insets in = listInsets();
    return pxInDataListSheet(in.height()) + (grid_->rowCount() == 0 ? 0 : grid_->sizeHint().height());
}

QSize BottomDataSheet::sizeHint() const {
    // On a screen 1000 high the sheet asks for at most 800; longer lists scroll inside it.
    const int limit = int(sheetScreenSize().height() * 0.8);
    return QSize(pxInDataListSheet(args_.width), std::min(kHeader + listAreaHeight() + kBelow, limit));
}

void BottomDataSheet::resizeEvent(QResizeEvent *) { placeParts(); }

void BottomDataSheet::placeParts() {
    header_->setGeometry(0, 0, width(), kHeader);
    const Insets in = listInsets();
    // With padding 10 on every side and no bar, the bottom inset is 20. A sheet of 500 by 600 then
    // gives the list x 10, y 60, width 480 and height 510, ending 30 above the bottom. The lower
    // limit of 0 keeps the size valid in a very small sheet.
    const QRect area(pxInDataListSheet(in.left), kHeader + pxInDataListSheet(in.top), std::max(0, width() - pxInDataListSheet(in.width())),
                     std::max(0, height() - kHeader - kBelow - pxInDataListSheet(in.height())));
    listArea_->setGeometry(area);
    if (args_.titleWidget) {
        const QSize s = args_.titleWidget->sizeHint();
        args_.titleWidget->setGeometry((width() - s.width()) / 2, 15, s.width(), s.height());
        args_.titleWidget->raise();
    }
    if (addBar_) {
        addBar_->setGeometry(0, height() - kAddBar, width(), kAddBar);
        addBar_->raise();
    }
}

void BottomDataSheet::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    BoxDecoration d;
    d.color = ThemeColor::scaffoldBackground();
    d.radius = args_.style.borderRadius.value_or(Radii::all(10));
    d.paint(p, QRectF(rect()));
    // The bar's background is painted here because addBar_ is a plain child widget that draws none
    // itself.
    if (addBar_) {
        BoxDecoration bar;
        bar.color = ThemeColor::card();
        bar.radius = args_.style.borderRadius.value_or(Radii{0, 0, 10, 10});
        bar.paint(p, QRectF(addBar_->geometry()));
    }
}

// An ignored press would travel on to the parent widget; accepting it ends it at the sheet.
void BottomDataSheet::mousePressEvent(QMouseEvent *e) { e->accept(); }

// ---- opening ----

QCoro::Task<std::optional<detail::AnyList>> detail::showDataListSheetAny(DataSheetAnyArgs args) {
    if (QWidget *f = QApplication::focusWidget())
        f->clearFocus();
    const bool desktop = ENV::isDesktopApp;
    auto *sheet = new BottomDataSheet(std::move(args));
    SheetPageArgs page{.dim = KitColor::barrier()};
    page.place = [desktop](const QSize &area, QWidget *s) {
        const QSize hint = s->sizeHint();
        // The hint is cut to the page first, then placed. A hint of 500 by 480 on a phone page of
        // 400 by 800 becomes 400 wide at y 320; on a desktop page of 1200 by 800 it sits at x 350,
        // y 160.
        const int w = std::min(hint.width(), area.width());
        const int h = std::min(hint.height(), area.height());
        // Centred on the desktop, at the bottom in the phone layout.
        const int y = desktop ? (area.height() - h) / 2 : area.height() - h;
        return QRect((area.width() - w) / 2, y, w, h);
    };
    ModalRoute *route = SheetPage::open(sheet, std::move(page));
    auto closed = route->result();
    const std::any r = co_await closed;
    co_return anyAs<detail::AnyList>(r);
}

// ---- bottom sheets ----

namespace {
// A vertical scroll view as tall as its content, at most a share of the screen.
class FittedScroll : public QScrollArea {
public:
    FittedScroll(QWidget *view, Insets padding, double share) : padding_(padding), share_(share) {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(true);
        viewport()->setAutoFillBackground(false);
        content_ = new QWidget;
        auto *l = new FlexLayout(FlexAxis::column, content_);
        l->setContentsMargins(padding.margins());
        l->setCrossAlignment(CrossAxisAlignment::start);
        view->setSizePolicy(QSizePolicy::Expanding, view->sizePolicy().verticalPolicy());
        l->addWidget(view);
        setWidget(content_);
        content_->setAutoFillBackground(false); // setWidget fills it
        // The height depends on how the content wraps at the given width, so layouts must be told
        // to ask heightForWidth().
        QSizePolicy p(QSizePolicy::Expanding, QSizePolicy::Preferred);
        p.setHeightForWidth(true);
        setSizePolicy(p);
    }
    bool hasHeightForWidth() const override { return true; }
    // On a screen 1000 high with a share of 0.8, content of 300 gets 300, while content of 1200
    // gets 800 and scrolls.
    int heightForWidth(int w) const override {
        const QLayout *l = content_->layout();
        const int h = l->hasHeightForWidth() ? l->totalHeightForWidth(w) : l->totalSizeHint().height();
        return std::min(h, int(sheetScreenSize().height() * share_));
    }
    QSize sizeHint() const override {
        // Before the first layout there is no width yet, so the content's preferred width stands
        // in for it.
        const int w = width() > 0 ? width() : content_->sizeHint().width();
        return QSize(content_->sizeHint().width(), heightForWidth(w));
    }

private:
    Insets padding_;
    double share_;
    QWidget *content_;
};

// The filled box of a bottom sheet; presses on it stay inside.
class BottomSheetBox : public QWidget {
public:
    BottomSheetBox(QWidget *child, QColor color, double share) : child_(child), color_(color), share_(share) {
        child->setParent(this);
    }
    // Measures the child at the page's width. There is no scrolling here, so a child above the
    // limit is squeezed into it unless it scrolls by itself.
    int heightFor(int w) const { return std::min(heightAt(child_, w), int(sheetScreenSize().height() * share_)); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), color_); }
    void resizeEvent(QResizeEvent *) override { child_->setGeometry(rect()); }
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }

private:
    QWidget *child_;
    QColor color_;
    double share_;
};

QCoro::Task<std::any> openBottomSheet(QWidget *view, QColor color, QColor dim, double share) {
    auto *box = new BottomSheetBox(view, color, share);
    box->setObjectName(QStringLiteral("bottomSheet"));
    SheetPageArgs page{.dim = dim};
    // The cast holds because this placement is only ever used with the box made above. The sheet
    // spans the full width and rests on the bottom edge.
    page.place = [](const QSize &area, QWidget *s) {
        const int h = std::min(static_cast<BottomSheetBox *>(s)->heightFor(area.width()), area.height());
        return QRect(0, area.height() - h, area.width(), h);
    };
    ModalRoute *route = SheetPage::open(box, std::move(page));
    auto closed = route->result();
    co_return co_await closed;
}
} // namespace

QCoro::Task<std::any> detail::showBottomScrollSheetAny(QWidget *view, Insets padding) {
    auto *scroll = new FittedScroll(view, padding, 0.8);
    // On the desktop there is no BottomSheetBox, so the limit of 0.8 comes from FittedScroll
    // alone.
    if (ENV::isDesktopApp) {
        auto dialog = detail::showScaffoldDialogAny(scroll, {.barrierDismissible = true, .width = 400});
        co_return co_await dialog;
    }
    auto sheet = openBottomSheet(scroll, ThemeColor::dialogBackground(), KitColor::barrier(), 0.8);
    co_return co_await sheet;
}

QCoro::Task<std::any> detail::showBottomWidgetAny(QWidget *view) {
    auto sheet = openBottomSheet(view, ThemeColor::card(), KitColor::sheetBarrier(), 0.85);
    co_return co_await sheet;
}
