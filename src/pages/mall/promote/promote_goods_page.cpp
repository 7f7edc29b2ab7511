/*
 * Keeps a list of goods ids and shows it as rows fetched by id, one slice at a time. The ids in
 * ids_ are the source of truth; the rows are a view of their front part and may lack goods the
 * service did not return. Adding and clearing change ids_ and reload from the first slice, while
 * removing one drops its id and its row in place. asked_ and atEnd_ carry the paging from one
 * loadPageData call to the next. Code that resumes after a wait first checks through a QPointer
 * that the page still exists. Saving closes the page with ids_ as its result.
 */
#include "pages/mall/promote/promote_goods_page.h"

#include "network/dio_utils.h"
#include "pages/base/goods/goods_info_page.h"
#include "pages/mall/multi_select_goods_page.h"
#include "util/state_page/frame_parts.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/goods/goods_widget.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QHash>
#include <QPointer>
#include <QVBoxLayout>
#include <limits>

namespace promote_goods_page {
namespace {

constexpr int kSaveIcon = 58906;
constexpr int kClearIcon = 59249;
constexpr int kAddIcon = 58914;
constexpr int kRemoveIcon = 58883;

ExIconButton *headButton(const QString &text, int icon, std::function<void()> press) {
    return new ExIconButton({.icon = icon,
                             .text = textView(text, TST::body()),
                             .onPressed = std::move(press),
                             .padding = Insets::symmetric(6, 2),
                             .iconSize = 18,
                             .color = ThemeColor::text()});
}

} // namespace
} // namespace promote_goods_page

using namespace promote_goods_page;

PromoteGoodsPage::PromoteGoodsPage(QList<int> goodsIdList, int selectGoodsType, QWidget *parent)
    : ListPageState<RawGoodsData>(parent), ids_(std::move(goodsIdList)), type_(selectGoodsType) {
    setObjectName(QStringLiteral("PromoteGoodsPage"));
    pageSize = 20;
    fillBackground(this, ThemeColor::scaffoldBackground());
    // The count and the buttons live outside the rows, so they are brought up to date whenever the
    // list reports a change.
    connect(listProvider, &ListProvider::changed, this, [this] { refreshHead(); });
}

QString PromoteGoodsPage::titleText() const {
    if (type_ == 1)
        return QStringLiteral("添加参与的货品");
    if (type_ == 0)
        return QStringLiteral("全部货品");
    return QStringLiteral("添加不参与的货品");
}

QWidget *PromoteGoodsPage::title() { return textView(titleText(), TST::title()); }

QList<QWidget *> PromoteGoodsPage::buildHeaderActions() {
    QPointer<PromoteGoodsPage> self(this);
    auto *save = headButton(QStringLiteral("保存"), kSaveIcon, [self] {
        if (self)
            self->save();
    });
    save->setObjectName(QStringLiteral("promoteGoodsSave"));
    save_ = save;
    return {save};
}

// The raw pointers of the former bar are replaced here, and refreshHead() at the end gives the new
// widgets their text and visibility at once.
QWidget *PromoteGoodsPage::buildListHead() {
    QPointer<PromoteGoodsPage> self(this);
    auto *bar = new QWidget;
    auto *l = new QHBoxLayout(bar);
    l->setContentsMargins(14, 6, 14, 0);
    count_ = textView(QString(), TST::bodyBold());
    count_->setObjectName(QStringLiteral("promoteGoodsCount"));
    l->addWidget(count_, 1);
    clear_ = headButton(QStringLiteral("清空"), kClearIcon, [self] {
        if (self)
            (void)self->clearGoods();
    });
    clear_->setObjectName(QStringLiteral("promoteGoodsClear"));
    addMore_ = headButton(QStringLiteral("添加更多"), kAddIcon, [self] {
        if (self)
            (void)self->addGoods();
    });
    addMore_->setObjectName(QStringLiteral("promoteGoodsAddMore"));
    l->addWidget(clear_);
    l->addWidget(addMore_);
    refreshHead();
    return bar;
}

// This large add button is for the empty list; once ids_ holds something, refreshHead() hides it
// and the head bar's own buttons take over.
QWidget *PromoteGoodsPage::buildListFirstWidget() {
    QPointer<PromoteGoodsPage> self(this);
    auto *content = new QWidget;
    auto *l = new QHBoxLayout(content);
    l->setContentsMargins(0, 0, 0, 0);
    l->addStretch(1);
    l->addWidget(new DottedAddWidget(40));
    l->addWidget(textView(QStringLiteral("   添加货品"), TST::body()));
    l->addStretch(1);
    auto *button = new ExIconButton({.text = content,
                                     .onPressed = [self] {
                                         if (self)
                                             (void)self->addGoods();
                                     },
                                     .padding = Insets::all(8),
                                     .fillContent = true});
    button->setObjectName(QStringLiteral("promoteGoodsAdd"));
    add_ = button;
    refreshHead();
    return button;
}

QWidget *PromoteGoodsPage::listContainer(QWidget *list) {
    // The head bar over the rows' rounded card.
    auto *card = new DecoratedBox(list, {.decoration = {.color = ThemeColor::card(), .radius = Radii::all(9)},
                                         .margin = Insets::all(10),
                                         .clip = true});
    return ListPageState<RawGoodsData>::listContainer(card);
}

// Counts ids_, not the loaded rows, so the total is right before all slices are fetched. The head
// bar and the large add button are built by separate methods, hence the test of each pointer: one
// may not exist yet or be gone already.
void PromoteGoodsPage::refreshHead() {
    if (count_)
        count_->setText(QStringLiteral("共 %1 款货品").arg(ids_.size()));
    if (clear_)
        clear_->setVisible(!ids_.isEmpty());
    if (addMore_)
        addMore_->setVisible(!ids_.isEmpty());
    if (add_)
        add_->setVisible(ids_.isEmpty());
}

QCoro::Task<std::optional<QList<RawGoodsData>>> PromoteGoodsPage::loadPageData(int page) {
    if (page == 1)
        asked_.clear();
    // The next slice starts after the ids asked for that are still listed: a
    // removed row shifts the later ids, so the page number alone would skip one.
    qsizetype start = 0;
    // This works because the ids asked for form the front of ids_: goods added at the front cause
    // a reload, which clears asked_. With 45 ids and the first 20 asked for, removing 3 of those
    // leaves 17 still listed, so the next slice starts at index 17, the first id not yet fetched.
    for (int id : std::as_const(ids_))
        if (asked_.contains(id))
            ++start;
    const QList<int> slice = ids_.mid(start, pageSize);
    // With 45 ids the slices start at 0, 20 and 40; the last holds 5, and 40 + 5 reaches 45, which
    // sets the flag. An empty list sets it too, as 0 >= 0.
    atEnd_ = start + slice.size() >= ids_.size();
    if (slice.isEmpty())
        co_return QList<RawGoodsData>{};
    // Marked before the request and whatever the answer brings, so an id the service leaves out
    // still counts as passed and is not asked for again by the next page.
    for (int id : slice)
        asked_.insert(id);
    QPointer<PromoteGoodsPage> self(this);
    nlohmann::ordered_json ids = nlohmann::ordered_json::array();
    for (int id : slice)
        ids.push_back(id);
    FetchArgs args{.method = Method::POST, .url = QStringLiteral("base/goods/raw_goods_list"),
                   .postParam = nlohmann::ordered_json{{"goods_id_list", std::move(ids)}}};
    const auto reply = co_await DioUtils::instance().fetch<RawGoodsEntity>(std::move(args));
    // The page may have been destroyed during the request; no member may be touched before this
    // test.
    if (!self)
        co_return std::nullopt;
    if (!reply.ok()) {
        atEnd_ = true; // a failed page ends the paging until the next refresh
        co_return std::nullopt;
    }
    // A good reply without a payload counts as no rows, not as a failure.
    co_return inSliceOrder(slice, reply.payload().value_or(QList<RawGoodsData>{}));
}

// The map holds pointers into reply, which stays unchanged while they are used; the rows are
// copied out at the end. If the reply repeats an id, its first entry wins, and entries without an
// id are dropped. Slice 7, 3, 9 with a reply of 9, 7 gives the rows 7, 9.
QList<RawGoodsData> PromoteGoodsPage::inSliceOrder(const QList<int> &slice, const QList<RawGoodsData> &reply) {
    QHash<int, const RawGoodsData *> byId;
    byId.reserve(reply.size());
    for (const RawGoodsData &g : reply)
        if (g.id && !byId.contains(*g.id))
            byId.insert(*g.id, &g);
    QList<RawGoodsData> rows;
    rows.reserve(slice.size());
    for (int id : slice)
        if (const auto it = byId.constFind(id); it != byId.constEnd())
            rows.append(**it);
    return rows;
}

// The result depends on atEnd_ alone: no page holds as many rows as the int maximum, and none
// holds fewer than 0.
int PromoteGoodsPage::endingPageSize() const {
    // The paging ends where the list does, not at a page made short by ids the service left out.
    return atEnd_ ? std::numeric_limits<int>::max() : 0;
}

// The paging marks go together with the rows; if asked_ survived, the next slice would start
// behind ids whose rows are no longer there.
void PromoteGoodsPage::clearRows() {
    asked_.clear();
    atEnd_ = false;
    ListPageState<RawGoodsData>::clearRows();
}

QWidget *PromoteGoodsPage::buildListItem(int, const RawGoodsData &row) {
    QPointer<PromoteGoodsPage> self(this);
    // The handlers below capture this id and not the row's index, because an index would point at
    // another row once an earlier one is removed.
    const int goodsId = row.id.value_or(0);
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("goodsRow:%1").arg(goodsId));
    auto *l = new QHBoxLayout(box);
    l->setContentsMargins(10, 8, 6, 8);
    l->setSpacing(10);
    l->addWidget(new GoodsImageWidget({.url = row.photo, .size = 60}), 0, Qt::AlignTop);

    auto *caption = new QWidget;
    auto *cl = new QVBoxLayout(caption);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(4);
    auto *name = new SuperRichText({}, row.code.value_or(QString()) + row.name.value_or(QString()),
                                   {.style = TST::bodyBold(), .maxLines = 2, .overflow = TextOverflow::ellipsis});
    name->setObjectName(QStringLiteral("goodsName"));
    cl->addWidget(name);
    cl->addWidget(new GoodsPriceWidget({.price = row.price}));
    cl->addStretch(1);
    auto *open = new ExIconButton({.text = caption,
                                   .onPressed = [goodsId] {
                                       auto opening = GoodsInfoPage::open({.id = goodsId});
                                       (void)opening;
                                   },
                                   .padding = Insets::all(0),
                                   .alignment = Qt::AlignLeft | Qt::AlignTop,
                                   .fillContent = true});
    open->setObjectName(QStringLiteral("goodsCaption"));
    l->addWidget(open, 1);
    auto *remove = new ExIconButton({.icon = kRemoveIcon,
                                     .text = nullptr,
                                     .onPressed = [self, goodsId] {
                                         if (self)
                                             self->removeGoods(goodsId);
                                     },
                                     .iconSize = 22,
                                     .color = ThemeColor::hint()});
    remove->setObjectName(QStringLiteral("goodsRemove"));
    l->addWidget(remove, 0, Qt::AlignVCenter);
    return box;
}

// Picked 5, 8, 5 and list 8, 2 give 5, 8, 2: the second 5 and the list's 8 are already in seen.
QList<int> PromoteGoodsPage::appendGoodsList(const QList<int> &picked, const QList<int> &list) {
    QList<int> out;
    out.reserve(picked.size() + list.size());
    QSet<int> seen;
    seen.reserve(picked.size() + list.size());
    for (const QList<int> *part : {&picked, &list})
        for (int id : *part)
            if (!seen.contains(id)) {
                seen.insert(id);
                out.append(id);
            }
    return out;
}

// ids_ can be both argument and target, as the result is built in a list of its own before it is
// assigned.
void PromoteGoodsPage::_appendGoodsList(const QList<int> &picked) { ids_ = appendGoodsList(picked, ids_); }

// A dismissed picker gives no value and leaves the list alone. Otherwise the new ids go to the
// front and move the later ones, so the rows are loaded again from the first slice.
QCoro::Task<> PromoteGoodsPage::addGoods() {
    QPointer<PromoteGoodsPage> self(this);
    auto picking = MultiSelectGoodsPage::open();
    const std::optional<QList<int>> picked = co_await std::move(picking);
    if (!self || !picked)
        co_return;
    _appendGoodsList(*picked);
    refreshHead();
    co_await loadListData(true);
}

// Works without a new request. The id may stay in asked_, since loadPageData() counts just those
// asked ids that ids_ still holds.
void PromoteGoodsPage::removeGoods(int goodsId) {
    ids_.removeOne(goodsId);
    for (qsizetype i = 0; i < dataList.size(); ++i)
        if (dataList[i].id == goodsId) {
            dataList.removeAt(i);
            break;
        }
    // The provider's count must match the shortened dataList before the refresh makes it lay out
    // the rows again.
    listProvider->count = rowCount();
    listProvider->refresh();
    refreshHead();
}

QCoro::Task<> PromoteGoodsPage::clearGoods() {
    QPointer<PromoteGoodsPage> self(this);
    auto asking = showConfirmDialog(QStringLiteral("确认清空当前所有货品吗?"));
    // The answer is awaited first and self tested afterwards, so a page closed while the question
    // was open is noticed.
    if (!co_await std::move(asking) || !self)
        co_return;
    ids_.clear();
    dataList.clear();
    refreshHead();
    // With ids_ empty, loadPageData() returns an empty page without sending a request.
    co_await loadListData(true);
}

// The limit holds for the types 1 and 2: 999 ids pass, 1000 show a message and leave the page open
// with its list intact. PromoteRules::chooseScope() reads the result as a QList<int>, so the type
// handed over here must stay the same.
void PromoteGoodsPage::save() {
    if (ids_.size() > kMaxGoods && type_ == 1) {
        Toast::show(QStringLiteral("添加参与货品不能超过999个"));
        return;
    }
    if (ids_.size() > kMaxGoods && type_ == 2) {
        Toast::show(QStringLiteral("添加不参与的货品不能超过999个"));
        return;
    }
    ModalRoute::closeOwn(this, ids_);
}
