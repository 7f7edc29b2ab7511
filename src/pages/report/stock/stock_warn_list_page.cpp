/*
 * Shows a paged list of stock warnings, one row per warning, filtered by warning type and
 * warehouse. Both filters live in the page: the tabs set warnType_, the menu sets whseId_ and
 * whseIndex_, and each choice then starts loadListData, whose pages come from loadPageData with
 * the filters of that moment. The warehouse names load on their own and redraw only the head when
 * they arrive. Rows are built from marked text, where the marks tell the rich text widget which
 * part to emphasise, and a pressed row opens the stock page of its goods.
 */
#include "pages/report/stock/stock_warn_list_page.h"

#include "json/number_text.h"
#include "model/stock_model.h"
#include "model/warehouse_model.h"
#include "pages/report/stock/stock_query_info_page.h"
#include "util/state_page/frame_parts.h"
#include "util/stock_theme.h"
#include "util/theme.h"
#include "widgets/layout/flex_list.h"
#include "widgets/media/load_image.h"
#include "widgets/routes/routes.h"
#include "widgets/tabBar/text_tab_bar.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

namespace {
constexpr int kSwWhseIcon = 58959;

QString swPlainNumber(double v) { return kelvo::realQText(v); }
} // namespace

StockWarnListPage::StockWarnListPage(QString warnType, QWidget *parent)
    : ListPageState<StockWarnListData>(parent), warnType_(std::move(warnType)) {
    setObjectName(QStringLiteral("StockWarnListPage"));
    fillBackground(this, ThemeColor::scaffoldBackground());
    // loadPageData sends the same constant with its request, so the base class and the query agree
    // on how long a page is.
    pageSize = kPageSize;
    centerTitle = false;
    listPadding = Insets::all(10);
    listMargin = Insets::all(10);
    listRadius = Radii::all(9);
    emptyWidget = QStringLiteral("没有库存预警数据");
}

// The quantity stands between two ┋ marks, which buildListItem registers with a bold style. A
// missing name leaves the text starting at the colon, and a missing quantity counts as 0.
QString StockWarnListPage::stockText(const StockWarnListData &row) {
    return row.whseName.value_or(QString()) + QStringLiteral("：┋") + swPlainNumber(row.qty.value_or(0)) +
           QStringLiteral("┋");
}

// Gives two lines, the limit and the distance from it. With an empty type, a quantity of 120
// against an upper limit of 100 gives 上限 100 and 积压 20, while 3 against a lower limit of 10 gives
// 下限 10 and 缺货 7. An upper limit that is absent or 0 never counts as broken, so such a row is
// shown against its lower limit.
QString StockWarnListPage::limitText(const StockWarnListData &row, const QString &warnType) {
    bool upper = warnType == QLatin1String("upper");
    // Every warning: the limit the row breaks.
    if (warnType.isEmpty())
        upper = row.upperLimit && *row.upperLimit != 0 && row.qty.value_or(0) > *row.upperLimit;
    const int limit = (upper ? row.upperLimit : row.lowerLimit).value_or(0);
    // The absolute value lets one formula serve both directions, as the word before the number
    // already says which it is.
    const double gap = std::abs(row.qty.value_or(0) - limit);
    return (upper ? QStringLiteral("上限") : QStringLiteral("下限")) + QStringLiteral("：") + QString::number(limit) +
           QStringLiteral("\n") + (upper ? QStringLiteral("积压") : QStringLiteral("缺货")) + QStringLiteral("：‡") +
           swPlainNumber(gap) + QStringLiteral("‡");
}

QWidget *StockWarnListPage::title() {
    // At the start of the bar, off its edge.
    auto *box = new QWidget;
    auto *l = new QHBoxLayout(box);
    l->setContentsMargins(15, 0, 0, 0);
    l->addWidget(textView(QStringLiteral("库存预警查询"), TST::contentBold()));
    return box;
}

QCoro::Task<> StockWarnListPage::initialData() {
    // Started but not awaited: a QCoro task runs without its handle, so the first page of warnings
    // need not wait for the warehouse names.
    auto loading = loadWarehouse();
    Q_UNUSED(loading);
    co_return;
}

QCoro::Task<> StockWarnListPage::loadWarehouse() {
    // The page can be destroyed while the list is awaited, so members are touched after the wait
    // only once this pointer has been checked.
    QPointer<StockWarnListPage> self(this);
    WhseData all;
    all.id = 0;
    all.name = QStringLiteral("全部仓库");
    // Assigning instead of appending keeps a repeated call from doubling the entries. "All" must
    // stay at index 0, because chooseWarehouse takes that index to mean no filter.
    whseList_ = {all};
    fillHead();
    auto loading = WarehouseModel::loadList();
    const QList<WhseData> found = co_await loading;
    if (!self)
        co_return;
    self->whseList_.append(found);
    self->fillHead();
}

QCoro::Task<std::optional<QList<StockWarnListData>>> StockWarnListPage::loadPageData(int page) {
    auto loading = StockModel::getWarnList(page, kPageSize, warnType_, whseId_);
    co_return co_await loading;
}

QWidget *StockWarnListPage::buildListHead() {
    headBox_ = new QWidget;
    headBox_->setObjectName(QStringLiteral("warnHead"));
    auto *l = new QHBoxLayout(headBox_);
    l->setContentsMargins(10, 0, 10, 0);
    // Uses whatever whseList_ holds now; if the warehouses arrive later, loadWarehouse fills the
    // head again.
    fillHead();
    return headBox_;
}

// Rebuilds the tabs and the menu from the page's fields, so the current choices survive a refill.
// Before the head exists it does nothing, which lets loadWarehouse call it at any time.
void StockWarnListPage::fillHead() {
    if (!headBox_)
        return;
    clearLayout(headBox_->layout());
    auto *l = static_cast<QHBoxLayout *>(headBox_->layout());
    QPointer<StockWarnListPage> self(this);
    // An empty type, meaning every warning, maps to -1 because neither tab stands for it.
    const int tab = warnType_ == QLatin1String("upper") ? 0 : warnType_ == QLatin1String("lower") ? 1 : -1;
    tabs_ = new TextTabBar({.tabs = {QStringLiteral("积压"), QStringLiteral("缺货")},
                            .onChanged = [self](int i) {
                                if (self)
                                    self->chooseTab(i);
                            },
                            .initIndex = tab});
    tabs_->setObjectName(QStringLiteral("warnTabs"));
    l->addWidget(tabs_);
    QStringList names;
    for (const WhseData &w : whseList_)
        names << w.name.value_or(QString());
    menu_ = new MenuButton({.icon = kSwWhseIcon,
                            .texts = names,
                            .selectIndex = std::clamp(whseIndex_, 0, int(std::max<qsizetype>(0, names.size() - 1))),
                            .onSelected = [self](int i) {
                                if (self)
                                    self->chooseWarehouse(i);
                            },
                            .menuRadius = 10,
                            .iconSize = 20,
                            .alignment = Qt::AlignRight | Qt::AlignVCenter});
    menu_->setObjectName(QStringLiteral("whseMenu"));
    l->addWidget(menu_, 1);
}

// The type is set before the load starts, since loadPageData reads it from the field. Once a tab
// is chosen, the type is "upper" or "lower" and no longer empty.
void StockWarnListPage::chooseTab(int index) {
    warnType_ = index == 0 ? QStringLiteral("upper") : QStringLiteral("lower");
    auto loading = loadListData(true);
    Q_UNUSED(loading);
}

void StockWarnListPage::chooseWarehouse(int index) {
    if (index < 0 || index >= whseList_.size())
        return;
    whseIndex_ = index;
    // Index 0 becomes an empty id, not the 0 stored in the "all" entry, so the query gets no
    // warehouse at all.
    whseId_ = index == 0 ? std::nullopt : whseList_[index].id;
    auto loading = loadListData(true);
    Q_UNUSED(loading);
}

QWidget *StockWarnListPage::buildListItem(int, const StockWarnListData &row) {
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("warnRow"));
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 10, 5, 10);
    l->setSpacing(0);
    auto *photo = new LoadImage({.path = row.photo.value_or(QString()), .width = 45, .height = 45,
                                 .style = QStringLiteral("?imageMogr2/crop/200x200/gravity/center"), .radius = 5});
    photo->setFixedSize(45, 45);
    l->addWidget(photo, 0, Qt::AlignVCenter);
    l->addSpacing(10);
    auto *middle = new QWidget;
    auto *ml = new QVBoxLayout(middle);
    ml->setContentsMargins(0, 0, 0, 0);
    ml->setSpacing(3);
    auto *name = new SuperRichText({}, row.code.value_or(QString()) + row.name.value_or(QString()),
                                   {.style = TST::detail(), .maxLines = 2, .overflow = TextOverflow::ellipsis});
    name->setObjectName(QStringLiteral("warnName"));
    ml->addWidget(name);
    auto *stock = new SuperRichText({MarkerText{QStringLiteral("┋"), StockStyle::smallBold()}}, stockText(row),
                                    {.style = TST::caption()});
    stock->setObjectName(QStringLiteral("warnStock"));
    ml->addWidget(stock);
    // Ignoring the width hint lets this column take just the space left between photo and limit,
    // so a long name wraps or is elided and does not push the limit aside.
    middle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    l->addWidget(middle, 1);
    l->addSpacing(20);
    // The ‡ mark has to match the one limitText puts around the gap, or the gap loses its
    // emphasis.
    auto *limit = new SuperRichText({MarkerText{QStringLiteral("‡"),
                                                {.fontSize = 13, .fontWeight = 700, .color = StockColor::warnGap()}}},
                                    limitText(row, warnType_), {.style = TST::hint(), .textAlign = Qt::AlignRight});
    limit->setObjectName(QStringLiteral("warnLimit"));
    l->addWidget(limit, 0, Qt::AlignVCenter);
    return w;
}

void StockWarnListPage::onPressedItem(const StockWarnListData &row) {
    // Passing the row's warehouse opens the details for the warehouse the warning belongs to.
    auto opening = Routes::inst().to(new StockQueryInfoPage(row.id.value_or(0), row.whseId));
    Q_UNUSED(opening);
}
