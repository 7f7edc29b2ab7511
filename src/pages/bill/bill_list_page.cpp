/*
 * Shows a paged, grouped list of bills kept in a BillListModel and runs the actions offered on
 * them. The type, sort and filter choices end in loadData, which asks the model for the first
 * page, and the model's changed signal leads to refresh, which draws the sort bar, rows and batch
 * bar again from the model. Rows know their bill by its position in the model, so they must be
 * rebuilt after the model changes. Most actions are coroutines that hold the page in a QPointer
 * and test it after a co_await, because the page may be destroyed while a sheet, route or request
 * is open. A bill opened from here reports back through the shared BM::inst(), which
 * takeBillResult reads.
 */
#include "pages/bill/bill_list_page.h"

#include "print/print_bill_page.h"
#include "model/bill/bill_model.h"
#include "pages/bill/list/bill_batch_merge_page.h"
#include "pages/bill/list/bill_batch_process.h"
#include "pages/bill/list/bill_list_filter_page.h"
#include "util/bill_list_theme.h"
#include "util/date_utils.h"
#include "util/firm.h"
#include "util/sp_util.h"
#include "util/state_notify.h"
#include "util/state_page/frame_parts.h"
#include "util/state_page/list_page_state.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/switch_button.h"
#include "widgets/common_widget.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/loading_dialog.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/super_selector.h"
#include "widgets/ex_icon.h"
#include "widgets/layout/flex_list.h"
#include "widgets/layout/offset_height.h"
#include "widgets/layout/wrap_layout.h"
#include "widgets/list/data_list_sheet.h"
#include "widgets/list/list_accessories.h"
#include "widgets/list/pull_refresh.h"
#include "widgets/list/list_sheet.h"
#include "widgets/list/tap_box.h"
#include "widgets/media/load_image.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/routes/routes.h"
#include "widgets/text/money_text.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <numeric>

namespace bill_list_page {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kDropIcon = 58920;
constexpr int kSearchIcon = 59260;
constexpr int kFilterIcon = 59224;
constexpr int kAscIcon = 59377;
constexpr int kDescIcon = 59378;
constexpr int kNewIcon = 59078;
constexpr int kOrderIcon = 59013;
constexpr int kPrintIcon = 59093;
constexpr int kMergeIcon = 59326;
constexpr int kCloseIcon = 59322;

// What the long-press sheet closes with.
enum class SheetAction { share, copy, convert, remove, batch };

// Storage key of the flag that the list has held a bill at least once. loadData writes it after
// the first load that brings rows, and the constructor reads it to choose between the beginner's
// guide and the plain empty message.
const QString kHasBill = QStringLiteral("hasBill");
const QString kLoadingBill = QStringLiteral("正在加载单据信息...");
const QString kTickFirst = QStringLiteral("请先勾选单据");

// Takes the style by value, so the shared style passed in keeps its own colour.
TextStyle orangeOf(TextStyle s) {
    s.color = KitColor::accent();
    return s;
}

// A row's creation time; none when absent or not a date and time.
std::optional<QDateTime> createdAt(const BillListData &row) {
    if (!row.createTime || row.createTime->isEmpty())
        return std::nullopt;
    // Anything thrown by the parser ends as none, so a malformed time costs the row its age and
    // new mark but does not stop the list from being drawn.
    try {
        std::optional<QDateTime> at = strToTime(row.createTime);
        return at && at->isValid() ? at : std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

// An absent type id matches no list, so callers need no test of their own before asking.
bool oneOf(const std::optional<int> &typeId, std::initializer_list<int> types) {
    return typeId && std::find(types.begin(), types.end(), *typeId) != types.end();
}

// The status tag of a row: its text in the style of its status, pink for the online mall.
LabelCard *statusTag(const BillListData &row) {
    // An unset status counts as 0 and takes the default branch below, the same look as a draft. A
    // status other than 1 or 2 lands there too.
    const int status = row.status.isSet() ? *row.status : 0;
    const bool mall = row.source.isSet() && *row.source == 2;
    LabelCardArgs tag{.text = BillListPage::statusText(row)};
    switch (status) {
    case 1:
        tag.color = QColor(Qt::white);
        tag.bkColor = RGB::deepPrimary;
        break;
    case 2:
        tag.color = RGB::deepPrimary;
        tag.borderColor = RGB::deepPrimary;
        tag.bkColor = BillListColor::shippedFill();
        break;
    default:
        tag.color = BillListColor::green();
        tag.borderColor = BillListColor::green();
        break;
    }
    // This runs after the switch because it overrides part of its result. With source 2 and status
    // 0 both border and text turn to the mall colour; with source 2 and status 1 the text stays
    // white on the deep fill and only the border changes.
    if (mall) {
        tag.borderColor = BillListColor::mall();
        if (status == 0)
            tag.color = BillListColor::mall();
    }
    auto *card = new LabelCard(tag);
    card->setObjectName(QStringLiteral("statusTag"));
    return card;
}

// One line of the sort sheet: a heading, or title over hint with "点击反序" and the order's arrow.
QWidget *sortLine(const BillSortItem &entry, bool current, bool ascending) {
    // An empty key is what marks an entry as a heading. openSort applies the same test to the
    // chosen entry, so tapping a heading closes the sheet without changing the order.
    if (entry.key.isEmpty()) {
        auto *heading = new FlexList({textView(entry.title, TST::bodyBold())},
                                     FlexListArgs{.padding = Insets::symmetric(15, 0), .height = 40});
        heading->setObjectName(QStringLiteral("sortHeading"));
        return heading;
    }
    auto *left = new QWidget;
    auto *col = new QVBoxLayout(left);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    col->addWidget(textView(entry.title, current ? orangeOf(TST::body()) : TST::body()));
    col->addWidget(textView(entry.tips, TST::caption()));
    const QColor mark = current ? KitColor::accent() : KitColor::idleIcon();
    // The ascending arrow appears only on the current line while the order is ascending. The other
    // lines show the descending one, whatever the current direction is.
    auto *flip = new ExIconButton({.icon = current && ascending ? kAscIcon : kDescIcon,
                                   .text = textView(QStringLiteral("点击反序"), {.fontSize = 11, .color = mark}),
                                   .infoStyle = ButtonInfoStyle::RTI,
                                   .iconSize = 16,
                                   .color = mark});
    // The arrow is drawn as a button but must not take the press: the sheet learns the chosen
    // index from a tap on the line, and a button on top would swallow taps made on it.
    flip->setAttribute(Qt::WA_TransparentForMouseEvents);
    flip->setObjectName(QStringLiteral("sortFlip"));
    auto *line = new FlexList({left, flip}, FlexListArgs{.axis = FlexAxis::row,
                                                         .mainAlignment = MainAxisAlignment::spaceBetween,
                                                         .padding = Insets::symmetric(15, 0),
                                                         .height = 56,
                                                         .flexes = {1, 0}});
    line->setObjectName(QStringLiteral("sortLine"));
    return line;
}

// One entry of the long-press sheet.
QWidget *sheetEntry(const QString &text, std::function<void()> action) {
    auto *entry = new TapBox(textView(text, TST::content()), {.onPressed = std::move(action),
                                                               .padding = Insets::symmetric(20, 0),
                                                               .height = 50,
                                                               .alignment = Qt::AlignCenter,
                                                               .fill = false});
    entry->setObjectName(QStringLiteral("sheetEntry:") + text);
    return entry;
}

QWidget *divider() {
    auto *line = new QWidget;
    line->setFixedHeight(1);
    fillBackground(line, ThemeColor::divider());
    return line;
}

} // namespace
} // namespace bill_list_page

using namespace bill_list_page;

BillListPage::BillListPage(QWidget *parent) : QWidget(parent), model_(new BillListModel(this)) {
    setObjectName(QStringLiteral("BillListPage"));
    fillBackground(this, ThemeColor::scaffoldBackground());
    hasBill_ = SpUtil::getBool(kHasBill, false);
    // The choice is made once, here. A page that starts with the guide keeps it as its empty view,
    // even after its own load has stored the flag; the plain message comes with the next page
    // built.
    guide_ = !hasBill_;

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(buildTitleBar());
    bar_ = new QWidget;
    bar_->setObjectName(QStringLiteral("sortBar"));
    bar_->setFixedHeight(40);
    fillBackground(bar_, ThemeColor::card());
    auto *bl = new QHBoxLayout(bar_);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(0);
    root->addWidget(bar_);

    body_ = new QStackedWidget;
    auto *hint = textView(QStringLiteral("提示：长按单据可批量打印、转换及分享等处理"), TST::hint());
    footer_ = new ListFooter({.showCount = true, .child = hint, .height = 80});
    footer_->setObjectName(QStringLiteral("billListFooter"));
    // The list's elements are positions in the model, not bills, and the three callbacks look the
    // bill up when they are called. It starts empty and refresh hands it the positions, so a
    // change of the model's rows has to be followed by a refresh.
    list_ = new ListView(
        {}, [this](int at) { return buildHeader(model_->bill(at)); },
        [this](int at) { return model_->bill(at).groupKey.value_or(QString()); },
        [this](int at, int index, GroupPosition) { return buildRow(model_->bill(at), index); },
        {.loadMoreWidget = footer_, .separator = [] {
             auto *line = new QWidget;
             line->setFixedHeight(1);
             fillBackground(line, ThemeColor::divider());
             return line;
         }});
    list_->setObjectName(QStringLiteral("billList"));
    pull_ = new PullRefresh(list_, [this] { (void)loadData(); });
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { listenScroll(); });
    body_->addWidget(list_);
    if (guide_) {
        empty_ = buildGuide();
    } else {
        empty_ = new EmptyListWidget(textView(QStringLiteral("没有符合条件的单据"), TST::hint()));
        empty_->setObjectName(QStringLiteral("emptyBills"));
    }
    body_->addWidget(empty_);
    root->addWidget(body_, 1);

    // The bar belongs to no layout: it floats over the list as a direct child of the page, and
    // placeBatchBar gives it its geometry. It is built even outside batch mode and stays hidden
    // then.
    batchBar_ = buildBatchBar();
    batchBar_->setParent(this);
    batchBar_->hide();

    // A tick changes the model from inside a row's own press: the rows are made again after it.
    connect(model_, &BillListModel::changed, this, [this] {
        // Several changes before the next turn of the event loop share one refresh. If a single
        // action emits changed three times, the first queues the timer and the other two return
        // here.
        if (refreshQueued_)
            return;
        refreshQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            refreshQueued_ = false;
            refresh();
        });
    });
    // A bill written or changed elsewhere (the home's bill buttons, a module,
    // another tab): page 1 again when the list is next on screen. What the
    // list does itself, it reloads itself.
    StateNotify::inst().listen(kRefreshHomeBlock, this, [this](const QVariant &) {
        // A page that was not shown yet needs no mark, since its first showEvent loads anyway, and
        // a visible page is left alone. Otherwise stale_ makes the next showEvent fetch page 1.
        if (started_ && !isVisible())
            stale_ = true;
    });
    // Loading state has its own signal, so the footer can follow it without the rows being
    // rebuilt. While no bill is loaded, the list with its footer stays in front during the
    // request, and the empty view takes over only once the request has ended.
    connect(model_->loadingProvider, &LoadingProvider::changed, this, [this] {
        footer_->setState(model_->noMore, model_->loading, int(model_->loadedCount()));
        if (model_->loadedCount() == 0)
            body_->setCurrentWidget(model_->loading ? static_cast<QWidget *>(list_) : empty_);
    });
    // The sort bar has no buttons until syncBars runs, so this first refresh must come before the
    // page is shown, although there are no rows yet.
    refresh();
}

void BillListPage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // The first page is asked for when the page is first on screen, not when the frame makes it.
    if (!started_ || stale_) {
        // Both flags are settled before the load starts. Later show events then do not load again,
        // and a notice that arrives during the load can set stale_ anew without being wiped out
        // afterwards.
        started_ = true;
        stale_ = false;
        (void)loadData();
    }
}

// The notifier is shared and outlives the page, so the page takes its listener out itself.
BillListPage::~BillListPage() { StateNotify::inst().cancel(kRefreshHomeBlock, this); }

// ---- Loading

QCoro::Task<> BillListPage::loadData(std::optional<BillTypeIdList> typeIdList) {
    QPointer<BillListPage> self(this);
    // The true starts the list over, where listenScroll passes false to go on from what is loaded.
    // Only chooseType supplies a type list; the other callers pass none and leave the types to the
    // model.
    auto loading = model_->loadBillList(true, std::move(typeIdList));
    co_await loading;
    if (!self)
        co_return;
    // Reached with rows for the first time, the page stores the flag. hasBillStored_ then keeps
    // later loads of the same page from writing it again, because hasBill_ still holds the value
    // read at construction.
    if (model_->loadedCount() > 0 && !hasBill_ && !hasBillStored_) {
        hasBillStored_ = true;
        SpUtil::putBool(kHasBill, true);
    }
}

void BillListPage::listenScroll() {
    // A list that fits on screen has a maximum of 0 and must not ask for more by itself. Otherwise
    // the next page is requested when the bar stands at its very end, for example at 900 of 900
    // but not at 899.
    QScrollBar *bar = list_->verticalScrollBar();
    if (bar->maximum() > 0 && bar->value() >= bar->maximum())
        (void)model_->loadBillList(false);
}

void BillListPage::scrollToTop() { list_->verticalScrollBar()->setValue(0); }

// ---- Drawing

QString BillListPage::typeName(const std::optional<int> &typeId) {
    if (!typeId)
        return QString();
    // constFind looks the type up without adding an entry for an unknown id. A type missing from
    // the configuration, or one without a name, gives an empty text.
    const auto it = Firm::billConfigList.constFind(*typeId);
    return it == Firm::billConfigList.constEnd() ? QString() : it->typeName.value_or(QString());
}

QString BillListPage::statusText(const BillListData &row) {
    const int status = row.status.isSet() ? *row.status : 0;
    // Only a draft from the mall gets its own name. The same bill at status 1 reads 已下单 like any
    // other, which matches statusTag, where the mall text colour also stops at status 0.
    if (row.source.isSet() && *row.source == 2 && status == 0)
        return QStringLiteral("商城订单");
    // QStringList::value returns an empty string for an index outside the list, so an unexpected
    // status such as 5 or -1 gives an empty tag instead of an invalid access.
    static const QStringList names{QStringLiteral("草稿"), QStringLiteral("已下单"), QStringLiteral("已发货")};
    return names.value(status);
}

// An empty result means that buildRow adds no settlement tag. Drafts get none, nor do bills of
// types outside the list here, and an unset status or settle counts as 0 and therefore also ends
// in the empty text.
QString BillListPage::settleText(const BillListData &row) {
    const int status = row.status.isSet() ? *row.status : 0;
    const int settle = row.settle.isSet() ? *row.settle : 0;
    if (status <= 0 || settle <= 1 || !oneOf(row.typeId, {4, 5, 6, 1, 2, 3, 16, 15}))
        return QString();
    static const QStringList names{QStringLiteral("全部"), QStringLiteral("未付款"), QStringLiteral("部分付款"),
                                   QStringLiteral("已结清")};
    return names.value(settle + 1);
}

// The bill is new while its age is strictly below kNewBillMs, measured against Clock::now(). A row
// without a readable creation time is not new. The mark is worked out when the row is built, so it
// goes away at the next rebuild, not at the moment the limit passes.
bool BillListPage::isNew(const BillListData &row) {
    const std::optional<QDateTime> at = createdAt(row);
    return at && at->msecsTo(Clock::now()) < kNewBillMs;
}

QString BillListPage::ageText(const BillListData &row) {
    const std::optional<QDateTime> at = createdAt(row);
    return at ? TimeUtils::pastFormat(*at) : QString();
}

QString BillListPage::titleText() const { return titleText_ ? titleText_->text() : QString(); }

QWidget *BillListPage::buildTitleBar() {
    QPointer<BillListPage> self(this);
    titleText_ = textView(model_->title.isEmpty() ? QStringLiteral("全部") : model_->title, TST::contentBold());
    title_ = new ExIconButton({.icon = kDropIcon, .text = titleText_, .onPressed = [self] {
                                   if (self)
                                       (void)self->chooseType();
                               },
                               .infoStyle = ButtonInfoStyle::RTI,
                               .iconSize = 20,
                               .color = ThemeColor::text()});
    title_->setObjectName(QStringLiteral("titleButton"));
    search_ = new ExIconButton({.icon = kSearchIcon,
                                .text = textView(QStringLiteral("查找"), TST::detail()),
                                .onPressed = [self] {
                                    if (self)
                                        (void)self->openSearch();
                                },
                                .infoStyle = ButtonInfoStyle::RIT,
                                .iconSize = 18,
                                .color = ThemeColor::text(),
                                .width = 56});
    search_->setObjectName(QStringLiteral("searchButton"));
    filter_ = new ExIconButton({.icon = kFilterIcon,
                                .text = textView(QStringLiteral("筛选"), TST::detail()),
                                .onPressed = [self] {
                                    if (self)
                                        (void)self->openFilter();
                                },
                                .infoStyle = ButtonInfoStyle::RIT,
                                .iconSize = 18,
                                .color = ThemeColor::text(),
                                .width = 56});
    filter_->setObjectName(QStringLiteral("filterButton"));
    auto *left = new QWidget;
    left->setFixedWidth(135); // as wide as the actions, so the title stays centred
    auto *actions = new QWidget;
    auto *al = new QHBoxLayout(actions);
    al->setContentsMargins(0, 0, 5, 0);
    al->setSpacing(0);
    al->addWidget(search_);
    al->addWidget(filter_);
    actions->setFixedWidth(135);
    auto *bar = buildListTitleBar(nullptr, false, {});
    // The cast is unchecked, so the shared title bar must keep a horizontal box layout. The spacer
    // and the title go in at positions 0 and 1, and the actions are appended at the end.
    auto *l = static_cast<QHBoxLayout *>(bar->layout());
    l->insertWidget(0, left);
    l->insertWidget(1, title_, 0, Qt::AlignCenter);
    l->addWidget(actions);
    return bar;
}

// Brings the title and the three bar buttons in line with the model. The title's text is replaced
// in place, while the buttons are made anew because their icon, text and colours are given at
// construction.
void BillListPage::syncBars() {
    if (titleText_)
        titleText_->setText(model_->title.isEmpty() ? QStringLiteral("全部") : model_->title);
    auto *l = static_cast<QHBoxLayout *>(bar_->layout());
    // The old button may be the one whose press led here: the batch button calls toggleBatchMode,
    // which refreshes at once. It is therefore taken out of the layout and hidden now, but deleted
    // only when control is back in the event loop.
    for (ExIconButton *old : {batch_, sort_, status_})
        if (old) {
            l->removeWidget(old);
            old->hide();
            old->deleteLater();
        }
    QPointer<BillListPage> self(this);
    const TextStyle barText = TST::detail();
    TextStyle batchText = barText;
    if (model_->batchMode) {
        batchText.fontWeight = 700;
        batchText.color = KitColor::accent();
    }
    batch_ = new ExIconButton({.text = textView(QStringLiteral("批量处理"), batchText), .onPressed = [self] {
                                   if (self)
                                       self->toggleBatchMode();
                               }});
    batch_->setObjectName(QStringLiteral("batchButton"));
    const BillSortItem sortEntry = model_->sortList.value(model_->sortIndex);
    sort_ = new ExIconButton({.icon = model_->isAsc ? kAscIcon : kDescIcon,
                              .text = textView(sortEntry.title, barText),
                              .onPressed = [self] {
                                  if (self)
                                      (void)self->openSort();
                              },
                              .infoStyle = ButtonInfoStyle::RTI,
                              .iconSize = 15,
                              .color = ThemeColor::text()});
    sort_->setObjectName(QStringLiteral("sortButton"));
    // Index 0 shows the general caption 单据状态 instead of the first entry of the status list, so the
    // button says what it is for while no particular status is chosen.
    const QString statusName =
        model_->statusIndex == 0 ? QStringLiteral("单据状态") : model_->statusList.value(model_->statusIndex);
    status_ = new ExIconButton({.icon = kDropIcon,
                                .text = textView(statusName, barText),
                                .onPressed = [self] {
                                    if (self)
                                        (void)self->openStatus();
                                },
                                .infoStyle = ButtonInfoStyle::RTI,
                                .iconSize = 18,
                                .color = ThemeColor::text()});
    status_->setObjectName(QStringLiteral("statusButton"));
    for (ExIconButton *b : {batch_, sort_, status_}) {
        // Ignoring the width hint together with equal stretch gives the buttons equal shares
        // whatever their texts. On a bar 360 wide each gets 120, and a long sort title cannot push
        // its neighbours aside.
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        l->addWidget(b, 1);
    }
}

// Redraws the page from the model without asking the service for anything. It may run at any time,
// also while a load is under way, and callers that changed the model directly use it to make the
// change visible.
void BillListPage::refresh() {
    syncBars();
    const bool hasRows = model_->loadedCount() > 0;
    // The old row pointers must go before the list gets its new elements, because buildRow fills
    // this table as the rows are made. Clearing it afterwards could throw away fresh entries.
    rows_.clear();
    // The elements are simply 0 to count - 1, so three loaded bills give 0, 1, 2, and each number
    // is later passed to model_->bill().
    QList<int> positions(model_->loadedCount());
    std::iota(positions.begin(), positions.end(), 0);
    list_->setElements(std::move(positions));
    footer_->setState(model_->noMore, model_->loading, int(model_->loadedCount()));
    body_->setCurrentWidget(hasRows || model_->loading ? static_cast<QWidget *>(list_) : empty_);
    // The bar's count and select-all follow the model.
    const QPointer<QWidget> old = batchBar_;
    // The count and the select-all mark are fixed when the bar is built, so each refresh makes a
    // new bar and keeps the old one in hand until it is known how that should leave.
    batchBar_ = buildBatchBar();
    batchBar_->setParent(this);
    batchBar_->setVisible(model_->batchMode);
    // The bar needs its final geometry before scaleBar runs, since the animation takes the current
    // geometry as its full size.
    placeBatchBar();
    batchBar_->raise();
    // barOn_ remembers the mode of the last refresh, so only a real switch is animated. A tick
    // made while batch mode stays on leaves both flags false, and the new bar replaces the old one
    // without a visible jump.
    const bool appearing = model_->batchMode && !barOn_;
    const bool leaving = !model_->batchMode && barOn_;
    barOn_ = model_->batchMode;
    if (appearing)
        scaleBar(batchBar_, true);
    if (old) {
        // When the mode ends, the new bar is already hidden and the old one is raised to be seen
        // shrinking; scaleBar deletes it at the end. Otherwise the old bar is hidden at once and
        // deleted later, as the press being handled may come from a button inside it.
        if (leaving) {
            old->raise();
            scaleBar(old, false);
        } else {
            old->hide();
            old->deleteLater();
        }
    }
}

// Gives null for an index outside the table, for a row not built yet and for one already
// destroyed, since the table holds guarded pointers. A result is good only until the next refresh.
QWidget *BillListPage::rowView(int index) const {
    return index >= 0 && index < rows_.size() ? rows_[index].data() : nullptr;
}

QWidget *BillListPage::buildHeader(const BillListData &row) {
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("groupHeader"));
    const QString key = row.groupKey.value_or(QString());
    // Bills without a group key still get a header widget, because the list expects one for its
    // group, but with height 0 it takes no room.
    if (key.isEmpty()) {
        header->setFixedHeight(0);
        return header;
    }
    fillBackground(header, ThemeColor::scaffoldBackground());
    auto *l = new QHBoxLayout(header);
    l->setContentsMargins(12, 8, 12, 6);
    auto *name = new SuperRichText({}, row.groupName.value_or(QString()),
                                   {.style = TextStyle{.fontSize = 13.6, .fontWeight = 700, .color = RGB::primary},
                                    .maxLines = 1,
                                    .overflow = TextOverflow::ellipsis});
    name->setObjectName(QStringLiteral("groupName"));
    // The ┋ signs are marks for the text view, not text to read: the part between them takes the
    // marker's style. For a group of 12 bills the string is ┋12┋ 单, with the 12 bold in the accent
    // colour.
    auto *count = new SuperRichText({MarkerText{QStringLiteral("┋"), {.fontWeight = 700, .color = KitColor::accent()}}},
                                    QStringLiteral("┋%1┋ 单").arg(row.billCount.value_or(0)), {.style = TST::caption()});
    count->setObjectName(QStringLiteral("groupCount"));
    l->addWidget(name, 1);
    l->addWidget(count);
    return header;
}

// Builds the whole row from the model's current data. Its callbacks outlive this call, so they
// keep the guarded page pointer and plain values, never the row reference, which points into data
// the model may replace.
QWidget *BillListPage::buildRow(const BillListData &row, int index) {
    QPointer<BillListPage> self(this);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    // Type and code, the new mark; quantity and amount at the right.
    auto *first = new QHBoxLayout;
    first->setSpacing(6);
    auto *names = new QVBoxLayout;
    names->setSpacing(1);
    auto *type = textView(typeName(row.typeId), TST::bodyBold());
    type->setObjectName(QStringLiteral("typeName"));
    auto *code = textView(row.code.value_or(QString()), TST::caption());
    code->setObjectName(QStringLiteral("code"));
    names->addWidget(type);
    names->addWidget(code);
    first->addLayout(names);
    if (isNew(row)) {
        auto *mark = new ExIcon(kNewIcon, {.color = KitColor::accent(), .size = 18});
        mark->setObjectName(QStringLiteral("newMark"));
        first->addWidget(mark, 0, Qt::AlignTop);
    }
    first->addStretch(1);
    auto *qty = new QtyLabel(row.qty, 2);
    qty->setObjectName(QStringLiteral("qty"));
    auto *total = new TotalLabel({.total = row.finalTotal,
                                  .style = TextStyle{.fontSize = 14.2, .fontWeight = 700, .color = KitColor::positive()},
                                  .align = 2,
                                  .isCost = oneOf(row.typeId, {1, 2, 3}),
                                  .billTypeId = row.typeId});
    total->setObjectName(QStringLiteral("total"));
    auto *figures = new QVBoxLayout;
    figures->setSpacing(1);
    figures->addWidget(total, 0, Qt::AlignRight);
    figures->addWidget(qty, 0, Qt::AlignRight);
    first->addLayout(figures);
    column->addLayout(first);

    // Warehouses, maker and age, the summary; the tags at the right.
    auto *second = new QHBoxLayout;
    second->setSpacing(6);
    // The second warehouse is joined on only when the bill has one, so a transfer from A to B
    // reads A → B and other bills show a single name.
    QString where = row.whseName.value_or(QString());
    if (row.whseExName && !row.whseExName->isEmpty())
        where += QStringLiteral(" → ") + *row.whseExName;
    const QString age = ageText(row);
    // The text has three lines in a fixed order: warehouses, maker with age, summary. A missing
    // value leaves its line empty and does not pull the next one up, and trimming keeps line
    // breaks at the ends of the summary from making the row taller.
    auto *details = new SuperRichText({},
                                      where + u'\n' + row.makerName.value_or(QString()) + QStringLiteral("  ") + age
                                          + u'\n' + row.summary.value_or(QString()).trimmed(),
                                      {.style = TST::caption()});
    details->setObjectName(QStringLiteral("details"));
    second->addWidget(details, 1);
    auto *tags = new QVBoxLayout;
    tags->setSpacing(4);
    tags->addWidget(statusTag(row), 0, Qt::AlignRight);
    if (const QString settled = settleText(row); !settled.isEmpty()) {
        auto *tag = new LabelCard({.text = settled,
                                   .color = KitColor::secondaryText(),
                                   .borderColor = KitColor::secondaryText()});
        tag->setObjectName(QStringLiteral("settleTag"));
        tags->addWidget(tag, 0, Qt::AlignRight);
    }
    tags->addStretch();
    second->addLayout(tags);
    column->addLayout(second);

    if (row.comment && !row.comment->isEmpty()) {
        auto *comment = new SuperRichText({}, QStringLiteral("备注：") + *row.comment,
                                          {.style = orangeOf(TST::caption()),
                                           .maxLines = 1,
                                           .overflow = TextOverflow::ellipsis,
                                           .softWrap = false});
        comment->setObjectName(QStringLiteral("comment"));
        column->addWidget(comment);
    }

    QWidget *shown = content;
    if (model_->batchMode) {
        // The check reports to the model by position and changes nothing else here. The model's
        // changed signal then queues the refresh that draws the new tick and count.
        auto *check = new RoundCheckBox(model_->isTicked(index), RGB::primary, RGB::primary, [self, index](bool on) {
            if (self)
                (void)self->model_->setSelect({.index = index, .select = on});
        });
        check->setObjectName(QStringLiteral("rowCheck"));
        check->setFixedSize(24, 24);
        auto *withCheck = new QWidget;
        auto *cl = new QHBoxLayout(withCheck);
        cl->setContentsMargins(0, 0, 0, 0);
        cl->setSpacing(10);
        cl->addWidget(check, 0, Qt::AlignVCenter);
        cl->addWidget(content, 1);
        shown = withCheck;
    }
    // Copies the ids now, so a later press opens the bill the user saw on this row even if the
    // model has been reloaded in between.
    const int billId = row.id.value_or(0);
    const int typeId = row.typeId.value_or(0);
    // A press opens the bill with the copied ids, whereas a long press reads the bill from the
    // model again when it happens. The model may hold fewer bills by then, hence the test of the
    // index before the lookup.
    auto *box = new TapBox(shown, {.onPressed = [self, billId, typeId] {
                                       if (self)
                                           (void)self->openBill(billId, typeId);
                                   },
                                   .onLongPress = [self, index] {
                                       if (self && index < self->model_->loadedCount())
                                           (void)self->doBillLongPress(self->model_->bill(index), index);
                                   },
                                   .padding = Insets::symmetric(12, 10),
                                   .color = ThemeColor::card(),
                                   .radius = Radii::all(0)});
    box->setObjectName(QStringLiteral("billRow%1").arg(index));
    // The pull refresh is constructed around the list and so exists later than it; a row built in
    // between would find a null pointer here.
    if (pull_)
        pull_->watch(box);
    // Rows may be built in any order, so the table is padded up to the index first. With two
    // entries and index 4, three nulls are added and entry 4 is then set, leaving 2 and 3 null
    // until their rows are built.
    while (rows_.size() <= index)
        rows_.append(nullptr);
    rows_[index] = box;
    return box;
}

// Stands in for the empty message for a user who has no stored bill yet. Its button goes through
// openNewPurchase, which reloads the list when the bill screen closes.
QWidget *BillListPage::buildGuide() {
    auto *guide = new QWidget;
    guide->setObjectName(QStringLiteral("billGuide"));
    auto *l = new QVBoxLayout(guide);
    l->setContentsMargins(30, 40, 30, 20);
    l->setSpacing(15);
    auto *picture = new LoadAssetImage({.name = QStringLiteral("other/empty_bill"), .height = 160});
    picture->setObjectName(QStringLiteral("guidePicture"));
    l->addWidget(picture, 0, Qt::AlignHCenter);
    auto *text = textView(QStringLiteral("你还没有录入过任何单据：\n1、在此可以查看你所有的进销存及资金业务流水\n"
                                         "2、打开单据，可进行修改、打印、发货、回溯等\n3、长按可进行进行批量删除、转换、分享等\n"),
                          TST::hint());
    text->setObjectName(QStringLiteral("guideText"));
    l->addWidget(text);
    QPointer<BillListPage> self(this);
    auto *start = new ExButton({.text = QStringLiteral("开一张进货单试试"),
                                .radius = 20,
                                .textStyle = TST::onPrimary(14.2),
                                .color = RGB::primary,
                                .onPressed = [self] {
                                    if (self)
                                        (void)self->openNewPurchase();
                                },
                                .width = 200,
                                .height = 40});
    start->setObjectName(QStringLiteral("guideButton"));
    l->addWidget(start, 0, Qt::AlignHCenter);
    l->addStretch();
    return guide;
}

// ---- Opening a bill

QCoro::Task<> BillListPage::openBill(int billId, int typeId) {
    QPointer<BillListPage> self(this);
    LoadingDialog::showToast(kLoadingBill);
    // These are the argument names that BillInfoPage reports in its arguments(). With billId
    // present it opens the existing bill; openNewPurchase leaves billId out and so gets a new one.
    Json arguments{{"typeId", typeId}, {"billId", billId}};
    auto opening = Routes::inst().toNamed(QStringLiteral("BillInfoPage"), std::move(arguments));
    co_await opening;
    // The await ends when the bill screen is left. Only then does the shared bill hold what the
    // user did there, and the id is passed along to check that it is this bill.
    if (self)
        self->takeBillResult(billId);
}

// Carries the outcome of the bill screen into the one row concerned. Patching the loaded row
// spares a reload, which would throw the user back to page 1.
void BillListPage::takeBillResult(int billId) {
    const BM &bm = BM::inst();
    // Only what the bill screen did to this very bill counts: the shared bill
    // may still hold the flags of another.
    if (bm.deleted && bm.id == billId) {
        model_->removeBill(billId);
        refresh();
        return;
    }
    const EffectBillData &done = bm.effectBill;
    // Opening a bill just to look at it sets neither flag and leaves the list untouched. The id
    // test comes on top, because effectBill may describe a different bill.
    if (!(bm.saved || bm.rolledBack) || done.id != billId)
        return;
    // A field is copied only when the bill screen filled it in. If a save reports just a new
    // status and total, the row keeps its code, maker, quantity and comment.
    model_->updateBill(billId, [&done](BillListData &b) {
        if (done.status)
            b.status = *done.status;
        if (done.code)
            b.code = *done.code;
        if (done.settle)
            b.settle = *done.settle;
        if (done.makerName)
            b.makerName = *done.makerName;
        if (done.qty)
            b.qty = *done.qty;
        if (done.finalTotal)
            b.finalTotal = *done.finalTotal;
        if (done.comment)
            b.comment = *done.comment;
        if (done.summary)
            b.summary = *done.summary;
    });
    refresh();
}

QCoro::Task<> BillListPage::openNewPurchase() {
    QPointer<BillListPage> self(this);
    auto opening = Routes::inst().toNamed(QStringLiteral("BillInfoPage"), Json{{"typeId", 1}});
    co_await opening;
    // A new bill has no row to patch, so the list is fetched again. This happens however the bill
    // screen was left, with or without a save.
    if (self)
        co_await self->loadData();
}

// ---- Title bar and the bar under it

QWidget *BillListPage::typeChooser() {
    // The groups follow the order of the configuration after the leading 全部. Types without a class
    // name are dropped and repeated names are taken once, so three types sharing a class give one
    // heading.
    QStringList groups{QStringLiteral("全部")};
    for (const BillConfigData &c : std::as_const(Firm::billConfigList))
        if (const QString name = c.className.value_or(QString()); !name.isEmpty() && !groups.contains(name))
            groups << name;
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("billTypeChooser"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(15, 10, 15, 20);
    column->setSpacing(8);
    // Tracks the sheet's content for the button callbacks. Once it is destroyed, a late press
    // finds null and does nothing.
    QPointer<QWidget> sheet(view);
    const auto closeWith = [sheet](QList<int> types) {
        if (sheet)
            ModalRoute::closeOwn(sheet, types);
    };
    for (const QString &group : std::as_const(groups)) {
        const bool all = group == groups.first();
        // The heading 全部 keeps an empty list and closes the sheet with it, meaning no restriction.
        // Other headings close with all types of their class, and a button below closes with its
        // single type.
        QList<int> members;
        for (auto it = Firm::billConfigList.constBegin(); it != Firm::billConfigList.constEnd(); ++it)
            if (!all && it->className.value_or(QString()) == group)
                members << it.key();
        auto *heading = new ExIconButton({.text = textView(group, TST::labelBold()),
                                          .onPressed = [closeWith, members] { closeWith(members); },
                                          .alignment = Qt::AlignLeft | Qt::AlignVCenter});
        heading->setObjectName(QStringLiteral("typeGroup:") + group);
        column->addWidget(heading, 0, Qt::AlignLeft);
        if (members.isEmpty())
            continue;
        auto *wrap = new QWidget;
        auto *wl = new WrapLayout(10, 10, wrap);
        wl->setContentsMargins(0, 0, 0, 0);
        for (int typeId : std::as_const(members)) {
            auto *b = new ExButton({.text = typeName(typeId),
                                    .textStyle = TST::body(),
                                    .color = ThemeColor::secondaryHeader(),
                                    .onPressed = [closeWith, typeId] { closeWith({typeId}); },
                                    .width = 100,
                                    .height = 40});
            b->setObjectName(QStringLiteral("typeButton%1").arg(typeId));
            wl->addWidget(b);
        }
        // The wrapped buttons need more height the narrower the sheet is. Without height-for-width
        // in the policy the column would ignore that dependence and could cut off the lower rows.
        QSizePolicy p(QSizePolicy::Expanding, QSizePolicy::Preferred);
        p.setHeightForWidth(true);
        wrap->setSizePolicy(p);
        column->addWidget(wrap);
    }
    return view;
}

// Returns none when the sheet is dismissed and an empty list when 全部 is chosen. Callers have to
// keep the two apart.
QCoro::Task<std::optional<QList<int>>> BillListPage::showBillTypeDialog() {
    auto showing = showBottomWidget<QList<int>>(typeChooser());
    co_return co_await showing;
}

QCoro::Task<> BillListPage::chooseType() {
    QPointer<BillListPage> self(this);
    auto choosing = showBillTypeDialog();
    const std::optional<QList<int>> types = co_await choosing;
    // Only a dismissed sheet stops here. An empty choice goes on and loads with an empty type
    // list, which lifts an earlier restriction.
    if (!self || !types)
        co_return;
    BillTypeIdList list;
    for (int t : *types)
        list << t;
    co_await self->loadData(list);
}

QCoro::Task<> BillListPage::openSort() {
    QPointer<BillListPage> self(this);
    // The sheet builds its lines while the coroutine is suspended, so it works on copies of the
    // order and the entries. The chosen index is checked against the same copy, not against a list
    // that may have changed since.
    const int current = model_->sortIndex;
    const bool ascending = model_->isAsc;
    const QList<BillSortItem> entries = model_->sortList;
    ListSheetArgs sheet{.backColor = ThemeColor::card(),
                        .builder = [entries, current, ascending](int i) {
                            return sortLine(entries[i], i == current, ascending);
                        },
                        .itemCount = int(entries.size()),
                        .offsetHeight = getOffsetHeight(bar_),
                        .padding = Insets{},
                        .position = SheetPosition::top};
    auto choosing = showListSheet(std::move(sheet));
    const std::optional<int> chosen = co_await choosing;
    // Leaves the order alone when the sheet was dismissed, when the index is out of range or when
    // a heading was tapped.
    if (!self || !chosen || *chosen < 0 || *chosen >= entries.size() || entries[*chosen].key.isEmpty())
        co_return;
    // The index is passed on even when it is the current one, so a second tap on the same line
    // reaches the model, which is where its direction can be reversed. The reload waits until the
    // model has taken the choice.
    co_await self->model_->setSortType(*chosen);
    if (self)
        co_await self->loadData();
}

QCoro::Task<> BillListPage::openStatus() {
    QPointer<BillListPage> self(this);
    const QStringList names = model_->statusList;
    ListSheetArgs sheet{.backColor = ThemeColor::card(),
                        .builder = [names](int i) {
                            auto *line = new FlexList({textView(names[i], TST::body())},
                                                      FlexListArgs{.mainAlignment = MainAxisAlignment::center,
                                                                   .height = 45});
                            line->setObjectName(QStringLiteral("statusLine"));
                            return line;
                        },
                        .itemCount = int(names.size()),
                        .offsetHeight = getOffsetHeight(bar_),
                        .padding = Insets{},
                        .position = SheetPosition::top};
    auto choosing = showListSheet(std::move(sheet));
    const std::optional<int> chosen = co_await choosing;
    if (!self || !chosen)
        co_return;
    // The model's work on the new status is awaited first and the page is drawn from the outcome.
    // Unlike openSort, this method does not start a load of its own.
    co_await self->model_->setStatusIndex(*chosen);
    if (self)
        self->refresh();
}

QCoro::Task<> BillListPage::openFilter() {
    QPointer<BillListPage> self(this);
    auto showing = showDrawerDialog<bool>(new BillListFilterPage(model_));
    const std::optional<bool> applied = co_await showing;
    // The filter page is handed the list's own model and answers only whether to apply. Closing
    // the drawer without an answer, or with false, does not reload.
    if (self && applied && *applied)
        co_await self->loadData();
}

QCoro::Task<> BillListPage::openSearch() {
    QPointer<BillListPage> self(this);
    // A search result carries the bill as an object under "bill". When that is missing, a default
    // BillListData takes its place, and the ids read from it below fall back to 0.
    const auto billOf = [](const Json &result) {
        const auto it = result.find("bill");
        return it != result.end() && it->is_object() ? BillListData::fromJson(*it) : BillListData{};
    };
    auto *selector = new SuperSelector(
        {.pageSize = 30,
         .title = QStringLiteral("单据列表"),
         .storageKey = QStringLiteral("SearchBill"),
         .maxRecent = 20,
         .listUrl = QStringLiteral("bill/search_list"),
         .idField = QStringLiteral("bill"),
         .nameField = QStringLiteral("search_str"),
         .autoLoad = true,
         .onSelected =
             [self, billOf](const Json &result) {
                 const BillListData bill = billOf(result);
                 if (self)
                     (void)self->openBill(bill.id.value_or(0), bill.typeId.value_or(0));
             },
         .onLongPress =
             [self, billOf](const Json &result) {
                 // No position is passed, because the hit need not be among the loaded rows. The
                 // 批量处理 entry of the sheet therefore has no effect from here, while the other
                 // actions work from the ids alone.
                 if (self)
                     (void)self->doBillLongPress(billOf(result));
             },
         .itemBuilder =
             [billOf](const Json &result, const QString &searched) -> QWidget * {
                 // Checks presence and type before reading, as nlohmann's get<std::string> throws
                 // on a null or a number. Such a field is shown as empty text.
                 const auto text = [&result](const char *key) {
                     const auto it = result.find(key);
                     return it != result.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                                  : QString();
                 };
                 auto *info = new SuperRichText(
                     {MarkerText{QStringLiteral("┋"), {.fontWeight = 700, .color = KitColor::accent()}}},
                     text("bill_info"), {.style = TST::caption(), .maxLines = 3, .overflow = TextOverflow::ellipsis});
                 info->setObjectName(QStringLiteral("billInfo"));
                 auto *found = new SuperRichText(
                     {MarkerText{QStringLiteral("┋"), {.fontWeight = 700, .color = KitColor::positive()}}},
                     markSearched(text("search_str"), searched),
                     {.style = TST::bodyBold(), .maxLines = 1, .overflow = TextOverflow::ellipsis, .softWrap = false});
                 found->setObjectName(QStringLiteral("searchStr"));
                 auto *left = new QWidget;
                 auto *col = new QVBoxLayout(left);
                 col->setContentsMargins(0, 0, 0, 0);
                 col->setSpacing(3);
                 col->addWidget(info);
                 col->addWidget(found);
                 return new FlexList({left, statusTag(billOf(result))},
                                     FlexListArgs{.axis = FlexAxis::row,
                                                  .mainAlignment = MainAxisAlignment::spaceBetween,
                                                  .padding = Insets::symmetric(10, 8),
                                                  .flexes = {1, 0}});
             },
         .showRecent = false});
    selector->setObjectName(QStringLiteral("billSelector"));
    auto searching = Routes::inst().to(selector);
    co_await searching;
}

// ---- The long press

QWidget *BillListPage::actionSheet(const BillListData &row) {
    QPointer<BillListPage> self(this);
    const int billId = row.id.value_or(0);
    const int typeId = row.typeId.value_or(0);
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("billActions"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *title = textView(QStringLiteral("你选择了：") + typeName(row.typeId) + u' ' + row.code.value_or(QString())
                               + QStringLiteral("..."),
                           TST::hint());
    title->setObjectName(QStringLiteral("sheetTitle"));
    column->addWidget(new FlexList({title}, FlexListArgs{.mainAlignment = MainAxisAlignment::center, .height = 45}));
    QPointer<QWidget> sheet(view);
    // Makes a press handler that closes the sheet with the action as an int, the type
    // doBillLongPress waits for and casts back. The guarded pointer makes a press after closing
    // harmless.
    const auto closeWith = [sheet](SheetAction action) {
        return [sheet, action] {
            if (sheet)
                ModalRoute::closeOwn(sheet, int(action));
        };
    };
    // The line goes above each entry, so the first one also separates the entries from the title,
    // whether or not 分享 is offered.
    const auto add = [column](QWidget *entry) {
        column->addWidget(divider());
        column->addWidget(entry);
    };
    if (oneOf(row.typeId, {4, 5, 6}))
        add(sheetEntry(QStringLiteral("分享"), closeWith(SheetAction::share)));
    // Printing does not close the sheet with a result like the other entries. The sheet stays open
    // while the bill loads, and printRow gets the pointer to it to learn whether it is still
    // there.
    add(sheetEntry(QStringLiteral("打印"), [self, billId, typeId, sheet] {
        if (self)
            (void)self->printRow(billId, typeId, sheet);
    }));
    add(sheetEntry(QStringLiteral("复制新单"), closeWith(SheetAction::copy)));
    add(sheetEntry(QStringLiteral("单据转换"), closeWith(SheetAction::convert)));
    add(sheetEntry(QStringLiteral("删除"), closeWith(SheetAction::remove)));
    add(sheetEntry(QStringLiteral("批量处理"), closeWith(SheetAction::batch)));

    return view;
}

// The row is taken by value because the coroutine uses it after the sheet closes, when the model's
// own copy may be gone. Without an index the bill has no known place in the list, and the batch
// action is skipped.
QCoro::Task<> BillListPage::doBillLongPress(BillListData row, std::optional<int> index) {
    QPointer<BillListPage> self(this);
    const int billId = row.id.value_or(0);
    const int typeId = row.typeId.value_or(0);
    auto showing = showBottomScrollSheet<int>(actionSheet(row));
    const std::optional<int> chosen = co_await showing;
    if (!self || !chosen)
        co_return;
    const auto action = SheetAction(*chosen);
    if (action == SheetAction::share) {
        model_->shareBill(billId);
    } else if (action == SheetAction::copy) {
        co_await copyRow(billId);
    } else if (action == SheetAction::convert) {
        QList<int> ids{billId};
        QList<int> types{typeId};
        auto converting = convert(std::move(ids), std::move(types));
        co_await converting;
    } else if (action == SheetAction::remove) {
        co_await deleteRow(row);
    } else if (action == SheetAction::batch && index) {
        // The batch bar draws selectCount and selectAll as they stand, so both are set here to
        // agree with the single tick before refresh builds the bar.
        model_->tickOnly(*index);
        model_->selectAll = false;
        model_->selectCount = 1;
        model_->batchMode = !model_->batchMode;
        refresh();
    }
}

QCoro::Task<> BillListPage::printRow(int billId, int typeId, QPointer<QWidget> sheet) {
    // The bill is loaded into the shared BM::inst(), where the print page finds it; that is why
    // the page below is created without arguments.
    auto loading = BM::inst().loadBillInfo(billId, typeId);
    const bool loaded = co_await loading;
    // Besides a failed load, a sheet closed in the meantime ends the action. The user has turned
    // away by then, and there would be no sheet left to replace.
    if (!loaded || !sheet)
        co_return;
    // The print page takes the sheet's place.
    co_await Routes::inst().replace(new PrintBillPage());
}

QCoro::Task<> BillListPage::copyRow(int billId) {
    QPointer<BillListPage> self(this);
    auto copying = model_->copyBill(billId);
    const std::optional<Json> made = co_await copying;
    // Both keys must be present before they are read: nlohmann's operator[] on a const object
    // requires that the key exists. A reply without them ends the action with no message and no
    // reload.
    if (!self || !made || !made->contains("type_id") || !made->contains("code"))
        co_return;
    const Json &type = (*made)["type_id"];
    const Json &code = (*made)["code"];
    // A type id that is not an integer becomes none, which typeName turns into an empty name, so
    // the message still appears with the code.
    const std::optional<int> typeId = type.is_number_integer() ? std::optional<int>(type.get<int>()) : std::nullopt;
    const QString codeText = code.is_string() ? QString::fromStdString(code.get<std::string>()) : QString();
    Toast::show(QStringLiteral("复制成功！\n生成一张") + typeName(typeId) + QStringLiteral("草稿，编号：") + codeText
                + QStringLiteral("\n请到列表顶部查看"));
    // The message sends the user to the top of the list, so the view moves there before the first
    // page is fetched.
    scrollToTop();
    co_await loadData();
}

// Serves both a single bill from the long press and the ticked bills of batch mode. The types are
// needed only to offer the possible targets; the merge itself gets the ids and the chosen target
// type.
QCoro::Task<> BillListPage::convert(QList<int> ids, QList<int> typeIds) {
    QPointer<BillListPage> self(this);
    auto choosing = Routes::inst().to(new BillBatchMergePage(typeIds));
    const std::any result = co_await choosing;
    // The pointer form of any_cast gives null for an empty or differently typed result where the
    // value form would throw. Leaving the page without a choice thus simply ends the action.
    const int *target = std::any_cast<int>(&result);
    if (!self || !target)
        co_return;
    auto merging = model_->batchMergeBill(ids, *target);
    co_await merging;
    if (!self)
        co_return;
    scrollToTop();
    co_await loadData();
}

QCoro::Task<> BillListPage::deleteRow(BillListData row) {
    QPointer<BillListPage> self(this);
    const QString name = typeName(row.typeId);
    const QString code = row.code.value_or(QString());
    // Only a status that is set and equal to 0 may be deleted. An unset status is refused here,
    // although statusTag draws it like a draft: when the state is unknown, the bill is kept.
    if (!row.status.isSet() || *row.status != 0) {
        TipsArgs tips{.content = name + QStringLiteral("：") + code
                                 + QStringLiteral("已下单或入账，不能直接删除，需要先改为草稿再删除。\n"
                                                  "为了谨慎起见，请打开单据进行确认，然后在底部功能按钮找到【改为草稿】进行处理。"),
                      .title = QStringLiteral("警告")};
        co_await showTipsDialog(std::move(tips));
        co_return;
    }
    const QString question = name + QStringLiteral("：") + code + u'\n' + row.summary.value_or(QString())
                             + QStringLiteral("\n\n警告！单据删除后将不可恢复\n确认删除吗？");
    auto asking = showConfirmDialog(question);
    const bool yes = co_await asking;
    if (!self || !yes)
        co_return;
    const int billId = row.id.value_or(0);
    auto deleting = BillListModel::deleteBill(billId);
    const bool deleted = co_await deleting;
    // The row leaves only once the service has deleted the bill.
    if (!self || !deleted)
        co_return;
    model_->removeBill(billId);
    // The removed bill may have been ticked, so the count is taken again from the remaining ticks
    // before refresh shows it in the batch bar. If it was one of three ticked bills, the bar now
    // reads 2.
    model_->selectCount = model_->selectedCount();
    refresh();
}

// ---- Batch mode

void BillListPage::toggleBatchMode() {
    model_->batchMode = !model_->batchMode;
    refresh();
}

bool BillListPage::anyTicked() {
    // Either the kept count or a fresh count of the ticks is enough to go on. The method also
    // shows the reminder itself, so callers just return on false.
    if (model_->selectCount > 0 || model_->selectedCount() > 0)
        return true;
    Toast::show(kTickFirst, {.duration = 2000, .position = ToastPosition::center()});
    return false;
}

// Finds the button by the object name that buildBatchBar gives it, which contains the caption with
// its line break, as in 下单\n发货. The bar is replaced on each refresh, so the pointer should not be
// kept beyond that.
ExIconButton *BillListPage::batchAction(const QString &text) const {
    return batchBar_ ? batchBar_->findChild<ExIconButton *>(QStringLiteral("batchAction:") + text) : nullptr;
}

// Builds a picture of the model's selection at this moment; nothing in the bar updates itself.
// Placing it, showing it and removing the previous bar is left to refresh.
QWidget *BillListPage::buildBatchBar() {
    QPointer<BillListPage> self(this);
    auto *row = new QWidget;
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(12, 6, 6, 6);
    l->setSpacing(4);
    // The new state of the box is ignored. Calling setSelect without arguments leaves it to the
    // model to work out the selection, and the following refresh draws the box from selectAll.
    auto *all = new RoundCheckBox(model_->selectAll, QColor(Qt::white), KitColor::accent(), [self](bool) {
        if (self)
            (void)self->model_->setSelect();
    });
    all->setObjectName(QStringLiteral("selectAllCheck"));
    all->setFixedSize(24, 24);
    l->addWidget(all);
    auto *countColumn = new QWidget;
    auto *cc = new QVBoxLayout(countColumn);
    cc->setContentsMargins(0, 0, 0, 0);
    cc->setSpacing(0);
    if (model_->selectCount >= 1) {
        auto *count = textView(QString::number(model_->selectCount),
                               {.fontSize = 13, .fontWeight = 700, .color = KitColor::accent()});
        count->setObjectName(QStringLiteral("selectCount"));
        cc->addWidget(count, 0, Qt::AlignHCenter);
    }
    cc->addWidget(textView(QStringLiteral("全选"), TST::onPrimary(12)), 0, Qt::AlignHCenter);
    // Makes the caption and count a second, larger target for the same select-all call as the
    // small box beside them.
    auto *countBox = new TapBox(countColumn, {.onPressed = [self] {
                                                  if (self)
                                                      (void)self->model_->setSelect();
                                              },
                                              .padding = Insets::symmetric(6, 0),
                                              .alignment = Qt::AlignCenter,
                                              .fill = false,
                                              .shade = false});
    countBox->setObjectName(QStringLiteral("selectAllBox"));
    l->addWidget(countBox);
    l->addStretch(1);
    // The helper captures by reference because it is used only within this function. The button's
    // own handler outlives it and therefore copies the page pointer and the function to run.
    const auto action = [&](int icon, const QString &text, std::function<void(BillListPage *)> run) {
        auto *b = new ExIconButton({.icon = icon,
                                    .text = textView(text, TST::onPrimary(11)),
                                    .onPressed = [self, run] {
                                        if (self)
                                            run(self);
                                    },
                                    .infoStyle = ButtonInfoStyle::RIT,
                                    .iconSize = 18,
                                    .color = QColor(Qt::white)});
        b->setObjectName(QStringLiteral("batchAction:") + text);
        l->addWidget(b);
    };
    action(kOrderIcon, QStringLiteral("下单\n发货"), [](BillListPage *p) { (void)p->batchProcess(); });
    action(kPrintIcon, QStringLiteral("批量\n打印"), [](BillListPage *p) { p->batchPrint(); });
    action(kMergeIcon, QStringLiteral("合并\n复制"), [](BillListPage *p) {
        if (!p->anyTicked())
            return;
        (void)p->convert(p->model_->selectedIds(), p->model_->selectedTypeIds());
    });
    auto *close = new ExIconButton({.icon = kCloseIcon, .text = nullptr, .onPressed = [self] {
                                        if (self) {
                                            // Closing switches only the mode; this handler does
                                            // not touch the ticks. The refresh then sees the mode
                                            // change and lets the bar shrink away.
                                            self->model_->batchMode = false;
                                            self->refresh();
                                        }
                                    },
                                    .iconSize = 20,
                                    .color = QColor(Qt::white)});
    close->setObjectName(QStringLiteral("batchClose"));
    l->addWidget(close);
    auto *bar = new DecoratedBox(row, {.decoration = {.color = BillListColor::batchBar(),
                                                      .radius = Radii::all(25),
                                                      .shadows = {BoxShadow{.offset = {0, 2}, .blurRadius = 8}}},
                                       .margin = Insets::all(6)});
    bar->setObjectName(QStringLiteral("batchBar"));
    return bar;
}

// The bar grows from its centre as it appears and shrinks into it as it leaves.
void BillListPage::scaleBar(QWidget *bar, bool in) {
    // The bar must already be placed, for its present geometry is the full size. A bar of 340 by
    // 64 at (10, 500) has its centre at (179, 531) and grows from an empty rectangle there.
    const QRect full = bar->geometry();
    const QRect point(full.center(), QSize(0, 0));
    // The animation is a child of the bar, so destroying the bar midway takes the animation with
    // it. Left to finish, it deletes itself when it stops.
    auto *scale = new QPropertyAnimation(bar, "geometry", bar);
    scale->setDuration(kBarAnimationMs);
    scale->setStartValue(in ? point : full);
    scale->setEndValue(in ? full : point);
    // Only the leaving bar is deleted at the end. By then batchBar_ points to the new hidden bar,
    // so nothing on the page still refers to this one.
    if (!in)
        connect(scale, &QPropertyAnimation::finished, bar, &QObject::deleteLater);
    scale->start(QAbstractAnimation::DeleteWhenStopped);
}

void BillListPage::placeBatchBar() {
    if (!batchBar_)
        return;
    // The bar is at least 64 high and keeps 10 from each side and 12 from the bottom. On a page of
    // 360 by 640 with a hint of 50 that gives x 10, y 564, width 340 and height 64.
    const int h = std::max(64, batchBar_->sizeHint().height());
    batchBar_->setGeometry(10, height() - h - 12, width() - 20, h);
}

void BillListPage::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    // No layout manages the floating bar, so it has to follow a new page size by hand.
    placeBatchBar();
}

// The batch sheet closes with the status its button stands for.
QWidget *BillListPage::processPanel(int count) {
    // The close handlers are needed to construct the panel and yet have to refer to it. They share
    // a holder that is filled right after construction, and the guarded pointer inside turns null
    // once the panel is gone.
    auto holder = std::make_shared<QPointer<QWidget>>();
    const auto closeWith = [holder](int status) {
        return [holder, status] {
            if (*holder)
                ModalRoute::closeOwn(*holder, status);
        };
    };
    // The two handlers close with 1 and 2, the statuses that statusText names 已下单 and 已发货.
    // batchProcess passes the number on to the model unchanged.
    auto *panel = new BillBatchProcess(count, closeWith(1), closeWith(2));
    *holder = panel;
    return panel;
}

QCoro::Task<> BillListPage::batchProcess() {
    QPointer<BillListPage> self(this);
    if (!anyTicked())
        co_return;
    auto showing = showCustomDialog<int>(processPanel(model_->selectCount));
    const std::optional<int> status = co_await showing;
    if (!self || !status)
        co_return;
    auto processing = model_->batchProcessBill(*status);
    const QList<int> done = co_await processing;
    // The model returns a list of what was processed. When it is empty nothing has changed, so the
    // list keeps its rows and ticks and no reload is made.
    if (self && !done.isEmpty())
        co_await self->loadData();
}

// Hands the print page the list's model, whereas printRow opens it without one after loading a
// single bill into BM::inst(). Nothing is awaited, as the list has nothing to update after
// printing.
void BillListPage::batchPrint() {
    if (!anyTicked())
        return;
    (void)Routes::inst().to(new PrintBillPage(model_));
}
