/*
 * Lets the user tick goods in a paged, searchable list and returns their ids to the caller of
 * open. model_ holds the loaded rows, the selection, the sort and the filters; the widgets are
 * drawn from it. Search, class, sort, filter and a newly added article each end in
 * loadListData(true), which clears the selection and loads again. Ticking goes through toggleRow
 * or toggleAll, and reloads_ lets a slow select-all count notice that something changed meanwhile.
 * save asks the model for the ids, since the selection may reach beyond the loaded rows, and
 * closes the page with them.
 */
#include "pages/mall/multi_select_goods_page.h"

#include "forms/login/login_parts.h"
#include "pages/base/goods/goods_edit_page.h"
#include "pages/base/goods/goods_list_filter.h"
#include "util/bill_list_theme.h"
#include "util/state_page/frame_parts.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/select_all_widget.h"
#include "widgets/button/switch_button.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/editor/text_editor.h"
#include "widgets/ex_icon.h"
#include "widgets/goods/goods_widget.h"
#include "widgets/list/goods_class_sheet.h"
#include "widgets/list/lazy_list.h"
#include "widgets/list/list_sheet.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace multi_select_goods_page {
namespace {
constexpr int kPickAddIcon = 59104;
constexpr int kPickClassIcon = 59195;
constexpr int kPickFilterIcon = 59224;
constexpr int kPickAscIcon = 59377;
constexpr int kPickDescIcon = 59378;
// Shared by the bottom bar and by the blank widget at the end of the list, which must be equally
// high or the bar would cover the last row.
constexpr int kPickBottomHeight = 60;

// Counts loaded rows only. That is the true number just when select-all is off, because goods on
// pages not yet loaded cannot be ticked one by one.
int tickedCount(const QList<GoodsListData> &rows) {
    return int(std::count_if(rows.cbegin(), rows.cend(), [](const GoodsListData &g) { return g.selected; }));
}
} // namespace
} // namespace multi_select_goods_page

using namespace multi_select_goods_page;

MultiSelectGoodsPage::MultiSelectGoodsPage(QWidget *parent) : ListPageBase(parent) {
    setObjectName(QStringLiteral("MultiSelectGoodsPage"));
    fillBackground(this, ThemeColor::scaffoldBackground());
    pageSize = 20;
}

// Shows the page and waits until it closes. save is what closes it with a list of ids; callers
// have to handle an empty optional for a page left in another way.
QCoro::Task<std::optional<QList<int>>> MultiSelectGoodsPage::open() {
    auto *page = new MultiSelectGoodsPage;
    const std::any result = co_await Routes::inst().to(page);
    co_return anyAs<QList<int>>(result);
}

// A count of 3 gives 保存货品（共3款）.
QString MultiSelectGoodsPage::saveLabel(int count) {
    return QStringLiteral("保存货品（共") + QString::number(count) + QStringLiteral("款）");
}

QWidget *MultiSelectGoodsPage::title() {
    search_ = new TextEditor({.showClear = true,
                              .height = 34,
                              .width = 180,
                              .onClear = [this] { hideKeyboard(); },
                              .onChanged = [this](const QString &text) { onSearchChanged(text); },
                              .fillColor = ThemeColor::background(),
                              .borderRadius = Radii::all(17),
                              .hintText = QStringLiteral("输入编号、名称等找"),
                              .textAlign = Qt::AlignCenter});
    search_->setObjectName(QStringLiteral("searchField"));
    return search_;
}

QList<QWidget *> MultiSelectGoodsPage::buildHeaderActions() {
    const QPointer<MultiSelectGoodsPage> self(this);
    add_ = new ExIconButton({.icon = kPickAddIcon,
                             .text = nullptr,
                             .onPressed = [self] {
                                 if (self)
                                     (void)self->addGoods();
                             },
                             .iconSize = 22,
                             .color = ThemeColor::titleText(),
                             .tooltip = QStringLiteral("新增货品")});
    add_->setObjectName(QStringLiteral("addButton"));
    return {add_, login_parts::closeButton(this)};
}

// Stacks the filter bar above the list. The holder exists so that refreshBar can swap the bar
// without touching the rest of the column.
QWidget *MultiSelectGoodsPage::listContainer(QWidget *list) {
    auto *w = new QWidget;
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    barHolder_ = new QWidget;
    auto *hl = new QVBoxLayout(barHolder_);
    hl->setContentsMargins(0, 0, 0, 0);
    col->addWidget(barHolder_);
    // Needs barHolder_ and its layout, so it comes after both are made.
    refreshBar();
    // The bottom bar lies over the list's foot; the list leaves its height free.
    auto *stack = new QWidget;
    auto *grid = new QGridLayout(stack);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(list, 0, 0);
    // Same grid cell as the list, aligned to its foot; being added later, it lies on top.
    grid->addWidget(buildBottom(), 0, 0, Qt::AlignBottom);
    col->addWidget(stack, 1);
    return w;
}

QWidget *MultiSelectGoodsPage::buildListLastWidget() {
    auto *room = new QWidget;
    room->setFixedHeight(kPickBottomHeight);
    return room;
}

// Makes the bar again so that its captions and the sort icon show the current choice; the buttons
// are not changed in place.
void MultiSelectGoodsPage::refreshBar() {
    if (!barHolder_)
        return;
    if (bar_) {
        // deleteLater acts only once control is back in the event loop, so without hiding it the
        // old bar would stay visible beside the new one.
        bar_->hide();
        bar_->deleteLater(); // its own button may be what asked for this
    }
    bar_ = buildBar();
    barHolder_->layout()->addWidget(bar_);
}

// Reads chosenClass_ and the model's sort at the moment of building, so a change to either shows
// only after refreshBar.
QWidget *MultiSelectGoodsPage::buildBar() {
    const QPointer<MultiSelectGoodsPage> self(this);
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("filterBar"));
    bar->setFixedHeight(44);
    fillBackground(bar, ThemeColor::background());
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(0);

    const QString className = chosenClass_ ? chosenClass_->name : QStringLiteral("全部分类");
    class_ = new ExIconButton({.icon = kPickClassIcon,
                               .text = textView(className, TST::hint()),
                               .onPressed = [self] {
                                   if (self)
                                       (void)self->chooseClass();
                               },
                               .infoStyle = ButtonInfoStyle::RIT,
                               .iconSize = 18,
                               .color = ThemeColor::hint(),
                               .width = 140});
    class_->setObjectName(QStringLiteral("classButton"));
    row->addWidget(class_);
    row->addStretch();

    // The icon tells the direction and the caption the sort key; value() gives an empty text
    // instead of failing for a position outside the titles.
    sort_ = new ExIconButton({.icon = model_.sortAscending ? kPickAscIcon : kPickDescIcon,
                              .text = textView(GoodsListModel::sortTitles.value(model_.sortPosition), TST::hint()),
                              .onPressed = [self] {
                                  if (self)
                                      (void)self->chooseSort();
                              },
                              .infoStyle = ButtonInfoStyle::RTI,
                              .iconSize = 16,
                              .color = ThemeColor::hint()});
    sort_->setObjectName(QStringLiteral("sortButton"));
    row->addWidget(sort_);
    row->addStretch();

    filter_ = new ExIconButton({.icon = kPickFilterIcon,
                                .text = textView(QStringLiteral("筛选"), TST::hint()),
                                .onPressed = [self] {
                                    if (self)
                                        (void)self->openFilter();
                                },
                                .infoStyle = ButtonInfoStyle::RTI,
                                .iconSize = 18,
                                .color = ThemeColor::hint(),
                                .width = 80});
    filter_->setObjectName(QStringLiteral("filterButton"));
    row->addWidget(filter_);
    return bar;
}

// bottom_ and its layout must be complete before refreshSave at the end, which adds the save
// button to that layout.
QWidget *MultiSelectGoodsPage::buildBottom() {
    bottom_ = new QWidget;
    bottom_->setObjectName(QStringLiteral("bottomBar"));
    bottom_->setFixedHeight(kPickBottomHeight);
    fillBackground(bottom_, ThemeColor::background());
    auto *row = new QHBoxLayout(bottom_);
    row->setContentsMargins(16, 6, 12, 6);
    row->setSpacing(12);
    const QPointer<MultiSelectGoodsPage> self(this);
    selectAll_ = new SelectAllWidget(model_.allSelected, [self] {
        if (self)
            (void)self->toggleAll();
    });
    row->addWidget(selectAll_, 0, Qt::AlignVCenter);
    row->addStretch();
    refreshSave();
    return bottom_;
}

// Called from buildBottom and from each redraw. Before the bottom bar exists it returns, so an
// early redraw does no harm.
void MultiSelectGoodsPage::refreshSave() {
    if (!bottom_)
        return;
    // The button's colour follows the count: it is made again.
    if (save_) {
        save_->hide();
        save_->deleteLater(); // it may be the one pressed
    }
    const QPointer<MultiSelectGoodsPage> self(this);
    saveText_ = textView(saveLabel(model_.selectedCount), TST::onPrimary(14.2));
    saveText_->setObjectName(QStringLiteral("saveText"));
    // With nothing ticked the button only looks idle; it still takes the press, and save answers
    // with a message.
    const bool any = model_.selectedCount >= 1;
    save_ = new ExIconButton({.text = saveText_,
                              .onPressed = [self] {
                                  if (self)
                                      (void)self->save();
                              },
                              .padding = Insets::symmetric(12, 6),
                              .height = 34,
                              .backgroundColor = any ? RGB::primary : KitColor::idleIcon(),
                              .borderRadius = Radii::all(17)});
    save_->setObjectName(QStringLiteral("saveButton"));
    // layout() returns a plain QLayout, whose addWidget takes no stretch or alignment. The cast
    // holds because buildBottom gives bottom_ a QHBoxLayout.
    static_cast<QHBoxLayout *>(bottom_->layout())->addWidget(save_, 0, Qt::AlignVCenter);
}

QWidget *MultiSelectGoodsPage::buildItem(int index) {
    // The row's own controls toggle it; the card takes no press of its own.
    return rowContent(index);
}

// Builds a row from the model's entry at this moment. The tick is not changed on the widget by
// this page: toggling alters the model, and redraw has the list refresh its rows.
QWidget *MultiSelectGoodsPage::rowContent(int index) {
    const GoodsListData &goods = model_.loadedGoods.at(index);
    const QPointer<MultiSelectGoodsPage> self(this);
    // Captures the position, not the article. toggleRow checks it against the current row count,
    // since the list may have shrunk by the time of the press.
    const auto toggle = [self, index] {
        if (self)
            self->toggleRow(index);
    };
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new GoodsImageWidget({.url = goods.photo, .size = 60}), 0, Qt::AlignVCenter);
    auto *caption = new ExIconButton({.text = new GoodsCaptionWidget(goods),
                                      .onPressed = toggle,
                                      .padding = Insets{},
                                      .alignment = Qt::AlignLeft | Qt::AlignVCenter,
                                      .fillContent = true});
    caption->setObjectName(QStringLiteral("goodsCaption"));
    caption->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(caption, 1);
    // The box's own new value is ignored; both the caption and the box go through toggle, so the
    // model alone decides whether the row is ticked.
    auto *check = new ExCheckBox({.value = goods.selected, .onChanged = [toggle](bool) { toggle(); }});
    check->setObjectName(QStringLiteral("goodsCheck"));
    row->addWidget(check, 0, Qt::AlignVCenter);
    auto *card = new DecoratedBox(inner, {.decoration = {.color = ThemeColor::card(), .radius = Radii::all(6)},
                                          .padding = Insets::symmetric(10, 8),
                                          .margin = Insets{10, 5, 10, 5},
                                          .takesPresses = false});
    card->setObjectName(QStringLiteral("goodsRow"));
    return card;
}

// Loads page p into the model and reports how many rows came. No value means the page was
// destroyed during the wait, and then no member may be touched.
QCoro::Task<std::optional<int>> MultiSelectGoodsPage::fetchPage(int p) {
    const QPointer<MultiSelectGoodsPage> self(this);
    auto loading = model_.loadPageData(p, pageSize);
    QList<GoodsListData> rows = co_await loading;
    if (!self)
        co_return std::nullopt;
    // A failed page came back empty: it ends the paging.
    model_.loadedGoods.append(rows);
    co_return int(rows.size());
}

// The rows live in the model, so they must be emptied along with the base's own state, or the next
// page would be appended behind old rows.
void MultiSelectGoodsPage::clearRows() {
    model_.loadedGoods.clear();
    ListPageBase::clearRows();
}

// On a refresh the selection is dropped before loading, because it belonged to the previous list.
// Loading a further page keeps it.
QCoro::Task<> MultiSelectGoodsPage::loadListData(bool refresh) {
    if (refresh) {
        // Tells a toggleAll that is still waiting that its count belongs to an older state.
        ++reloads_;
        model_.clearSelect();
        redraw();
    }
    co_await PagedListBase::loadListData(refresh);
}

// Waits for a pause in typing. Three quick letters raise the counter to 3; the first two timers
// lower it to 2 and 1 and return, and the third reaches 0 and searches for the text as it is then.
// Clearing the field skips the wait.
void MultiSelectGoodsPage::onSearchChanged(const QString &text) {
    ++searchCounter_;
    const QPointer<MultiSelectGoodsPage> self(this);
    // With this as context object Qt drops the timer when the page is destroyed, so the lambda may
    // use members directly.
    QTimer::singleShot(kSearchWaitMs, this, [this] {
        --searchCounter_;
        // Read when the timer fires, not when it was started. A field emptied meanwhile is left
        // alone here, as the branch below has already reloaded the list.
        const QString now = search_ ? search_->text() : QString();
        if (searchCounter_ > 0 || now.isEmpty())
            return;
        model_.searchWord = now;
        (void)loadListData(true);
    });
    // An emptied field reloads at once without a search word; timers still running find no text
    // and return.
    if (text.isEmpty()) {
        model_.searchWord.clear();
        (void)loadListData(true);
    }
}

void MultiSelectGoodsPage::toggleRow(int index) {
    if (index < 0 || index >= rowCount())
        return;
    ++reloads_; // a select-all count still on its way is out of date
    // A QCoro task starts running when called, without being awaited. The redraw below shows what
    // it has changed up to its first suspension.
    auto selecting = model_.setSelect({.index = index});
    Q_UNUSED(selecting);
    hideKeyboard();
    redraw();
}

// Ticks or clears everything in two steps: the flags change and are drawn at once, and the total,
// which may cover goods not loaded, is drawn when the task has finished.
QCoro::Task<> MultiSelectGoodsPage::toggleAll() {
    const QPointer<MultiSelectGoodsPage> self(this);
    hideKeyboard();
    // Remembers this press by number. A row toggle, a reload or another select-all raises reloads_
    // and so marks this one as overtaken.
    const int mine = ++reloads_;
    auto selecting = model_.setSelect();
    redraw(); // the rows take the new flag at once; the count follows
    co_await selecting;
    if (!self)
        co_return;
    // Suppose mine is 5 and a row is unticked before the count arrives, making reloads_ 6. If
    // select-all is off by then, a late total of 120 would be wrong, so the ticked rows are
    // counted instead, say 19 of 20. While select-all is still on, the model's own total stands.
    if (mine != reloads_ && !model_.allSelected)
        model_.selectedCount = tickedCount(model_.loadedGoods);
    redraw();
}

// Brings rows, select-all box and save button in line with the model. The null checks allow calls
// before those widgets are built; the filter bar is not included and has refreshBar.
void MultiSelectGoodsPage::redraw() {
    if (listView())
        listView()->refreshAll();
    if (selectAll_)
        selectAll_->setValue(model_.allSelected);
    refreshSave();
}

// Leaving the sheet without a choice changes nothing. A choice updates the caption first and then
// reloads, which also clears the selection.
QCoro::Task<> MultiSelectGoodsPage::chooseClass() {
    const QPointer<MultiSelectGoodsPage> self(this);
    hideKeyboard();
    auto choosing = showClassSheet(chosenClass_, ClassSheetStyle{.canAdd = false, .editMode = false},
                                   {.offsetHeight = 45 + 44, .position = SheetPosition::top});
    const std::optional<GoodsClassData> chosen = co_await choosing;
    if (!self || !chosen)
        co_return;
    chosenClass_ = chosen;
    // An id of 12 is passed on as 12, while 0 or a negative id becomes 0.
    model_.filterClassId = chosen->id.get() > 0 ? chosen->id.get() : 0;
    refreshBar();
    co_await loadListData(true);
}

// Shows the sort keys with the present one marked, then applies the choice and reloads from the
// start.
QCoro::Task<> MultiSelectGoodsPage::chooseSort() {
    const QPointer<MultiSelectGoodsPage> self(this);
    hideKeyboard();
    // The sheet's builder gets copies, so it draws its lines without reaching into the page.
    const int present = model_.sortPosition;
    const bool ascending = model_.sortAscending;
    ListSheetArgs sheet{
        .backColor = ThemeColor::scaffoldBackground(),
        .builder =
            [present, ascending](int i) {
                auto *line = new QWidget;
                line->setObjectName(GoodsListModel::sortTitles.value(i));
                line->setFixedHeight(60);
                line->setMinimumWidth(300);
                auto *h = new QHBoxLayout(line);
                h->setContentsMargins(16, 0, 16, 0);
                const bool current = i == present;
                const TextStyle nameStyle =
                    current ? TextStyle{.fontSize = 14.2, .color = BillListColor::orange()} : TST::content();
                h->setSpacing(6);
                h->addWidget(textView(GoodsListModel::sortTitles.value(i), nameStyle), 0, Qt::AlignVCenter);
                h->addStretch();
                // Only the current key shows its real direction. The other lines carry the
                // descending icon in the idle colour.
                if (current) {
                    h->addWidget(textView(QStringLiteral("再次点击切换升降序"), TST::note()), 0, Qt::AlignVCenter);
                    h->addWidget(new ExIcon(ascending ? kPickAscIcon : kPickDescIcon,
                                            {.color = BillListColor::orange(), .size = 18}),
                                 0, Qt::AlignVCenter);
                } else {
                    h->addWidget(new ExIcon(kPickDescIcon, {.color = KitColor::idleIcon(), .size = 18}), 0,
                                 Qt::AlignVCenter);
                }
                return line;
            },
        .itemCount = int(GoodsListModel::sortTitles.size()),
        .offsetHeight = 45 + 44,
        .position = SheetPosition::top,
    };
    auto choosing = showListSheet(std::move(sheet));
    const std::optional<int> chosen = co_await choosing;
    // The sheet may be left without a choice, and a position outside the titles is refused before
    // it reaches the model.
    if (!self || !chosen || *chosen < 0 || *chosen >= GoodsListModel::sortTitles.size())
        co_return;
    // Called for the current key too: the note on that line promises that picking it again
    // reverses the direction.
    model_.setSortType(*chosen);
    refreshBar();
    co_await loadListData(true);
}

// The drawer is given the address of the model's filter values, so nothing has to be copied back
// here. The list reloads only if the drawer closes with true.
QCoro::Task<> MultiSelectGoodsPage::openFilter() {
    const QPointer<MultiSelectGoodsPage> self(this);
    hideKeyboard();
    auto opening = showDrawerDialog<bool>(new GoodsListFilter(&model_.filterValues));
    const std::optional<bool> applied = co_await opening;
    if (self && applied.value_or(false))
        co_await loadListData(true);
}

// The list is reloaded only when the editor returned a saved article. As with any refresh, the
// ticks made so far are lost.
QCoro::Task<> MultiSelectGoodsPage::addGoods() {
    const QPointer<MultiSelectGoodsPage> self(this);
    hideKeyboard();
    auto opening = GoodsEditPage::open(GoodsEditArgs{});
    const std::optional<GoodsListData> saved = co_await opening;
    if (self && saved)
        co_await loadListData(true);
}

// The limit is tested twice: on the displayed count, which avoids a needless request, and on the
// ids that really come back. The page closes only when the list is neither empty nor too long.
QCoro::Task<> MultiSelectGoodsPage::save() {
    const QPointer<MultiSelectGoodsPage> self(this);
    hideKeyboard();
    if (saving_)
        co_return;
    const int count = model_.selectedCount;
    if (count < 1) {
        Toast::show(QStringLiteral("没有选择货品"));
        co_return;
    }
    const QString tooMany = QStringLiteral("一次不能添加超过") + QString::number(kMaxGoods) + QStringLiteral("个货品!");
    if (count > kMaxGoods) {
        Toast::show(tooMany);
        co_return;
    }
    saving_ = true;
    // Asks the model instead of reading the rows, because with select-all the selection can
    // include goods that were never loaded.
    auto collecting = model_.getSelectGoodsId();
    const QList<int> ids = co_await collecting;
    if (!self)
        co_return;
    // Cleared before the checks below, so each early return leaves the button usable for another
    // try.
    saving_ = false;
    // Goods added since the count make the list longer than what was counted.
    if (ids.size() > kMaxGoods) {
        Toast::show(tooMany);
        co_return;
    }
    if (ids.isEmpty())
        co_return; // the failure was told
    // This list is the result open is waiting for.
    Routes::inst().back(ids);
}

// Takes the focus from whichever child holds it, mostly the search field. Without one there is
// nothing to do.
void MultiSelectGoodsPage::hideKeyboard() {
    if (QWidget *f = focusWidget())
        f->clearFocus();
}

// Reached by presses that no child has taken, so a click on a free area ends typing in the search
// field.
void MultiSelectGoodsPage::mousePressEvent(QMouseEvent *e) {
    hideKeyboard();
    ListPageBase::mousePressEvent(e);
}
