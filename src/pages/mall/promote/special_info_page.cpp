/*
 * Edits one special-price scheme as a paged list whose head holds the scheme's rows and whose
 * items are goods with a price field per spec. The record carries only goods ids; loadPageData
 * turns slices of them into rows, and the typed prices live in inputs_, keyed by goods and spec,
 * so they outlast the row widgets. Adding, removing and clearing change the ids first and then the
 * rows. save must first pull in the pages not yet shown, as the prices it sends are read from
 * inputs_ alone.
 */
#include "pages/mall/promote/special_info_page.h"
#include "clock/clock.h"

#include "json/number_text.h"
#include "network/dio_utils.h"
#include "pages/base/goods/goods_info_page.h"
#include "pages/mall/multi_select_goods_page.h"
#include "pages/mall/promote/limit_info_page.h"
#include "pages/mall/promote/promote_goods_page.h"
#include "pages/mall/promote/promote_rules.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/state_page/frame_parts.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/click_item.h"
#include "widgets/editor/text_editor.h"
#include "widgets/goods/goods_widget.h"
#include "widgets/list/lazy_list.h"
#include "widgets/text/super_rich_text.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHash>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <qcoro/qcorosignal.h>

namespace special_info_page {
namespace {

constexpr int kClearIcon = 59249;
constexpr int kAddIcon = 58914;
constexpr int kRemoveIcon = 58883;

ExIconButton *iconButton(int icon, const char *name, std::function<void()> press) {
    auto *b = new ExIconButton({.icon = icon, .text = nullptr, .onPressed = std::move(press), .iconSize = 20,
                                .color = ThemeColor::text()});
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// A part of a key: "" and "-" count as 0.
qint64 keyPart(const QString &part) { return part.isEmpty() || part == QLatin1String("-") ? 0 : part.toLongLong(); }

// Empty when no default price level is set; the row then shows the price with no level name before
// it.
QString levelName() { return Firm::defaultPriceLevel ? Firm::defaultPriceLevel->name.get() : QString(); }

} // namespace
} // namespace special_info_page

// rules_ keeps pointers to members of record_, so a loaded scheme is assigned into record_ and the
// object itself stays the same.
SpecialInfoPage::SpecialInfoPage(std::optional<qint64> id, QWidget *parent)
    : ListPageState<SpecialGoodsData>(parent), id_(id), rules_(new PromoteRules(record_, this)) {
    setObjectName(QStringLiteral("SpecialInfoPage"));
    pageSize = 20;
    emptyWidget = std::nullopt;
    fillBackground(this, ThemeColor::scaffoldBackground());
    const QDate today = Clock::today();
    // 864000 seconds are 10 days of 86400: opened on 1 June, a new scheme runs to 11 June when no
    // clock change falls in between.
    rules_->startNew(today, QDateTime(today, Clock::now().time()).addSecs(864000).date());
    loaded_ = !id_;
    // The head's buttons depend on whether rows exist, so they are set again on each change the
    // list reports.
    connect(listProvider, &ListProvider::changed, this, [this] { refreshHead(); });
    // Its own repeat: the stored days start ticked.
    rules_->tickStoredDays = true;
    // A changed rule makes choice rows anew and may alter the height of the head, which the list
    // has already measured.
    connect(rules_, &PromoteRules::changed, this, [this] { relayoutHead(); });
}

// The controllers are children of the page as well. Should the page delete them before their
// deferred deletion comes due, Qt discards the pending event, so they are not deleted twice.
SpecialInfoPage::~SpecialInfoPage() { dropInputs([](const QString &) { return true; }); }

// Goods 12 with spec 3 gives "12-3". removeGoods matches the part up to the dash and walkPrices
// splits the key again, so a change of this form has to be made in all three.
QString SpecialInfoPage::inputKey(qint64 goodsId, qint64 specId) { return QStringLiteral("%1-%2").arg(goodsId).arg(specId); }

// No stored price gives empty text, which walkPrices reads as not entered; a stored 0 gives text
// and counts as a price.
QString SpecialInfoPage::priceText(const Opt<double> &specialPrice) {
    if (!specialPrice)
        return QString();
    const int places = Firm::config ? Firm::config->decimalPrice.get() : 2;
    return doubleToStr(roundTo(*specialPrice, places));
}

// Null when no controller was made for this pair, which buildListItem uses to create one.
TextController *SpecialInfoPage::priceInput(qint64 goodsId, qint64 specId) const {
    TextController *const *c = inputs_.find(inputKey(goodsId, specId));
    return c ? *c : nullptr;
}

QWidget *SpecialInfoPage::title() {
    return new SuperRichText({}, QStringLiteral("特价促销"), {.style = TST::title(), .textAlign = Qt::AlignCenter});
}

QList<QWidget *> SpecialInfoPage::buildHeaderActions() {
    QPointer<SpecialInfoPage> self(this);
    auto *save = promote_info::saveButton([self] {
        if (self)
            (void)self->save();
    });
    save_ = save;
    return {save};
}

// Builds the head that scrolls with the goods: the rule rows, the caption with its clear and add
// buttons, and the large add mark for an empty list.
QWidget *SpecialInfoPage::buildListFirstWidget() {
    QPointer<SpecialInfoPage> self(this);
    form_ = new QWidget;
    auto *col = new QVBoxLayout(form_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // This set is kept because it is the one that places the repeat row, which repeatRow() looks
    // up.
    rows_ = new PromoteRuleRows(rules_, {.goods = false, .customers = false, .status = false});
    col->addWidget(rows_);
    col->addSpacing(15);
    col->addWidget(new PromoteRuleRows(rules_, {.name = false, .dates = false, .window = false, .repeat = false,
                                                .goods = false, .customers = false}));
    col->addSpacing(15);
    col->addWidget(new PromoteRuleRows(rules_, {.name = false, .dates = false, .window = false, .repeat = false,
                                                .goods = false, .status = false}));
    col->addSpacing(10);

    auto *caption = new QWidget;
    auto *cl = new QHBoxLayout(caption);
    cl->setContentsMargins(10, 0, 10, 0);
    cl->addWidget(new SuperRichText({MarkerText{QStringLiteral("┋"), {.fontSize = 13, .fontWeight = 700, .color = ThemeColor::text()}}},
                                    QStringLiteral("┋特价货品┋（0~999）"), {.style = TST::caption()}),
                  1);
    clear_ = special_info_page::iconButton(special_info_page::kClearIcon, "specialClear", [self] {
        if (self)
            (void)self->clearGoods();
    });
    add_ = special_info_page::iconButton(special_info_page::kAddIcon, "specialAdd", [self] {
        if (self)
            (void)self->addGoods();
    });
    cl->addWidget(clear_);
    cl->addWidget(add_);
    col->addWidget(caption);

    auto *markContent = new QWidget;
    auto *mc = new QHBoxLayout(markContent);
    mc->setContentsMargins(0, 0, 0, 0);
    mc->addWidget(new DottedAddWidget(55));
    auto *mark = new ExIconButton({.text = markContent,
                                   .onPressed = [self] {
                                       if (self)
                                           (void)self->addGoods();
                                   },
                                   .padding = Insets::all(0)});
    mark->setObjectName(QStringLiteral("specialAddMark"));
    addMark_ = mark;
    auto *markRow = new QWidget;
    auto *ml = new QHBoxLayout(markRow);
    ml->setContentsMargins(14, 20, 10, 20);
    ml->addWidget(mark);
    ml->addStretch(1);
    col->addWidget(markRow);
    // With an id the head is disabled until initialData has the scheme, so no input is lost to the
    // load.
    form_->setEnabled(loaded_);
    // Run once here, as the buttons have only now been made and the list may not report a change
    // soon.
    refreshHead();
    return promote_info::card(form_);
}

// The two small buttons show when there are goods, the large mark when there are none. Each is
// tested for null because the list can report a change before the head is built.
void SpecialInfoPage::refreshHead() {
    const bool any = !dataList.isEmpty();
    if (clear_)
        clear_->setVisible(any);
    if (add_)
        add_->setVisible(any);
    // The mark's parent row is hidden, not just the mark, so that its 20 pixel margins above and
    // below go too.
    if (addMark_)
        addMark_->parentWidget()->setVisible(!any);
}

void SpecialInfoPage::relayoutHead() {
    // The list measures its head: measure it again once the rows made again have settled.
    QPointer<SpecialInfoPage> self(this);
    // The page is the timer's context, so the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [self] {
        if (self && self->listView())
            self->listView()->setRowCount(self->listView()->rowCount());
    });
}

ClickSelectItem *SpecialInfoPage::repeatRow() const { return rows_ ? rows_->repeatRow() : nullptr; }

// Has to be done before a page is loaded, since loadPageData cuts its slices from
// record_.goodsIdList and sends record_.id.
QCoro::Task<> SpecialInfoPage::initialData() {
    if (!id_) {
        record_.goodsIdList.clear();
        co_return;
    }
    QPointer<SpecialInfoPage> self(this);
    auto loading = promote_info::loadScheme<SpecialInfoData, SpecialInfoEntity>(QStringLiteral("mall/special/info"), *id_);
    std::optional<SpecialInfoData> got = co_await std::move(loading);
    // A failed load leaves loaded_ false: the head stays disabled and save stops with a toast.
    if (!self || !got)
        co_return;
    // Assigned in place so the pointers in rules_ stay valid; load() then makes the rules take
    // over the new values.
    record_ = std::move(*got);
    rules_->load();
    // Means that the record is here, not the goods: their rows and prices come page by page, and
    // save sees to the rest.
    loaded_ = true;
    if (form_)
        form_->setEnabled(true);
}

// Fetches the next slice of goods. An empty list means there is nothing more to show, while
// nullopt means a failed request or a page that is gone.
QCoro::Task<std::optional<QList<SpecialGoodsData>>> SpecialInfoPage::loadPageData(int page) {
    // Page 1 is a fresh start, so earlier requests no longer count.
    if (page == 1)
        asked_.clear();
    // The next slice starts after the ids asked for that are still listed: a
    // removed goods shifts the later ids, so the page number alone would skip one.
    const QList<qint64> &ids = record_.goodsIdList;
    // With 45 ids and pages of 20, page 1 asks for the first 20. If one of them is removed, 19
    // asked ids are left, so the next slice starts at position 19, which is the 21st of the
    // original goods; the page number would give 20 and pass it over.
    qsizetype start = 0;
    for (qint64 id : ids)
        if (asked_.contains(id))
            ++start;
    // mid() copies and shortens at the end of the list, so the slice survives the wait below even
    // if the ids change meanwhile.
    const QList<qint64> slice = ids.mid(start, pageSize);
    // In the same example the second slice ends at 19 + 20 = 39 of 44, so paging goes on; the
    // third takes the last 5, reaches 44 and sets the flag.
    atEnd_ = start + slice.size() >= ids.size();
    // An empty scheme, or one fully asked for, is answered without a request.
    if (slice.isEmpty())
        co_return QList<SpecialGoodsData>{};
    for (qint64 id : slice)
        asked_.insert(id);
    QPointer<SpecialInfoPage> self(this);
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (qint64 id : slice)
        list.push_back(id);
    // A missing price level and the id of a scheme not yet saved go as JSON null, with the keys
    // still present.
    nlohmann::ordered_json body{
        {"price_level_id", Firm::defaultPriceLevel ? nlohmann::ordered_json(Firm::defaultPriceLevel->id.get()) : nlohmann::ordered_json()},
        {"goods_id_list", std::move(list)},
        {"promote_id", record_.id ? nlohmann::ordered_json(*record_.id) : nlohmann::ordered_json()}};
    FetchArgs args{.method = Method::POST, .url = QStringLiteral("mall/special/raw_goods_list"), .postParam = std::move(body)};
    const auto reply = co_await DioUtils::instance().fetch<SpecialGoodsEntity>(std::move(args));
    if (!self)
        co_return std::nullopt;
    if (!reply.ok()) {
        atEnd_ = true; // a failed page ends the paging until the next refresh
        co_return std::nullopt;
    }
    // A successful reply without a payload counts as no goods, not as a failure.
    co_return takePage(slice, reply.payload().value_or(QList<SpecialGoodsData>{}));
}

// Puts the goods in the order of the ids, whatever the order of the reply, and creates the price
// inputs. An id the reply leaves out gets neither row nor input; if the reply repeats an id, its
// first entry is used.
QList<SpecialGoodsData> SpecialInfoPage::takePage(const QList<qint64> &slice, const QList<SpecialGoodsData> &reply) {
    // Holds pointers into reply, which is not changed while the map is in use; the rows get
    // copies.
    QHash<qint64, const SpecialGoodsData *> byId;
    byId.reserve(reply.size());
    for (const SpecialGoodsData &g : reply)
        if (g.id && !byId.contains(*g.id))
            byId.insert(*g.id, &g);
    QList<SpecialGoodsData> rows;
    rows.reserve(slice.size());
    for (qint64 id : slice) {
        const auto it = byId.constFind(id);
        if (it == byId.constEnd())
            continue;
        const SpecialGoodsData &g = **it;
        rows.append(g);
        // What was typed before stays; a new spec starts from the stored price.
        for (const auto &spec : g.priceList.value_or(QList<Opt<SpecialGoodsDataPriceList>>{})) {
            // A null spec, or one without an id, is keyed as spec 0, for example "12-0".
            // buildListItem has to do the same or it would miss the input made here.
            const QString key = inputKey(id, spec ? spec->specId.value_or(0) : 0);
            if (!inputs_.contains(key))
                inputs_.insert(key, new TextController(spec ? priceText(spec->specialPrice) : QString(), this));
        }
    }
    return rows;
}

// Before the end the result is 0, which no page size can fall below; at the end it is the largest
// int, which no real page reaches.
int SpecialInfoPage::endingPageSize() const {
    // The paging ends where the list does, not at a page made short by ids the service left out.
    return atEnd_ ? std::numeric_limits<int>::max() : 0;
}

// The paging marks are reset with the rows, but inputs_ is left alone on purpose: prices already
// typed are still there after a reload.
void SpecialInfoPage::clearRows() {
    asked_.clear();
    atEnd_ = false;
    ListPageState<SpecialGoodsData>::clearRows();
}

// Builds the widgets for one goods. They hold no state of their own: each price editor works on
// the controller from inputs_, so a row built again shows what was typed before.
QWidget *SpecialInfoPage::buildListItem(int, const SpecialGoodsData &row) {
    QPointer<SpecialInfoPage> self(this);
    const qint64 goodsId = row.id.value_or(0);
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("specialRow:%1").arg(goodsId));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(10, 10, 14, 10);
    col->setSpacing(0);

    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    // The button remembers the goods id and not the row's position, which shifts when an earlier
    // goods is removed.
    auto *remove = special_info_page::iconButton(special_info_page::kRemoveIcon, "specialRemove", [self, goodsId] {
        if (self)
            self->removeGoods(goodsId);
    });
    head->addWidget(remove, 0, Qt::AlignVCenter);
    head->addWidget(new GoodsImageWidget({.url = row.photo, .size = 40}), 0, Qt::AlignVCenter);
    auto *name = new SuperRichText({}, row.code.value_or(QString()) + row.name.value_or(QString()),
                                   {.style = TST::bodyBold(), .maxLines = 2, .overflow = TextOverflow::ellipsis});
    name->setObjectName(QStringLiteral("goodsName"));
    auto *open = new ExIconButton({.text = name,
                                   .onPressed = [goodsId] {
                                       auto opening = GoodsInfoPage::open({.id = int(goodsId)});
                                       (void)opening;
                                   },
                                   .padding = Insets::all(0),
                                   .alignment = Qt::AlignLeft | Qt::AlignVCenter,
                                   .fillContent = true});
    open->setObjectName(QStringLiteral("goodsCaption"));
    head->addWidget(open, 1);
    col->addLayout(head);
    col->addSpacing(15);

    const QString level = special_info_page::levelName();
    const int places = Firm::config ? Firm::config->decimalPrice.get() : 2;
    for (const auto &spec : row.priceList.value_or(QList<Opt<SpecialGoodsDataPriceList>>{})) {
        const qint64 specId = spec ? spec->specId.value_or(0) : 0;
        auto *line = new QHBoxLayout;
        line->setContentsMargins(0, 4, 0, 4);
        auto *left = new QVBoxLayout;
        left->setSpacing(2);
        auto *specName = textView(QStringLiteral("规格：") + (spec ? spec->specName.value_or(QString()) : QString()), TST::body());
        specName->setObjectName(QStringLiteral("specName"));
        left->addWidget(specName);
        // An unset price gets its own words, so it can't be mistaken for a price of 0.
        const QString price = spec && spec->price ? kelvo::realQText(*spec->price)
                                                  : QStringLiteral("未设置");
        auto *priceView = textView(level + QStringLiteral("：") + price, TST::caption());
        priceView->setObjectName(QStringLiteral("specPrice"));
        left->addWidget(priceView);
        line->addLayout(left, 1);
        line->addWidget(textView(QStringLiteral("特价："), TST::body()));
        TextController *input = priceInput(goodsId, specId);
        // takePage normally made the input already. Should it be missing, an empty one is made and
        // stored, so what is typed here still reaches walkPrices.
        if (!input) {
            input = new TextController(QString(), this);
            inputs_.insert(inputKey(goodsId, specId), input);
        }
        auto *editor = new TextEditor({.height = 30,
                                       .width = 120,
                                       .controller = input,
                                       .decimalPlaces = places,
                                       .hintText = QStringLiteral("请输入"),
                                       .keyboardType = KeyboardType::decimal});
        editor->setObjectName(QStringLiteral("special:") + inputKey(goodsId, specId));
        line->addWidget(editor);
        col->addLayout(line);
    }
    return box;
}

// Builds a new map of the inputs to keep instead of erasing while iterating. Deletion is deferred
// because an editor still on screen may be using the controller.
void SpecialInfoPage::dropInputs(const std::function<bool(const QString &)> &drop) {
    LinkedMap<QString, TextController *> kept;
    for (const auto &[key, input] : inputs_) {
        if (drop(key)) {
            if (input)
                input->deleteLater();
        } else {
            kept.insert(key, input);
        }
    }
    inputs_ = std::move(kept);
}

// Works on the loaded data without a reload, so the list keeps its place. The id, the row and the
// inputs must all go: a leftover input would still be sent by save.
void SpecialInfoPage::removeGoods(qint64 goodsId) {
    record_.goodsIdList.removeAll(goodsId);
    for (qsizetype i = 0; i < dataList.size(); ++i)
        if (dataList[i].id == goodsId) {
            dataList.removeAt(i);
            break;
        }
    // The dash belongs to the prefix: "1-" matches "1-3" but not "12-3", so removing goods 1
    // leaves the prices of goods 12 alone.
    const QString prefix = QString::number(goodsId) + u'-';
    dropInputs([&prefix](const QString &key) { return key.startsWith(prefix); });
    // The count is brought in line with dataList before the refresh, so the list does not ask for
    // a row that is gone.
    listProvider->count = rowCount();
    listProvider->refresh();
}

QCoro::Task<> SpecialInfoPage::addGoods() {
    QPointer<SpecialInfoPage> self(this);
    auto picking = MultiSelectGoodsPage::open();
    const std::optional<QList<int>> picked = co_await std::move(picking);
    // No result means the choice was abandoned, and the scheme stays as it is; an empty choice
    // still goes on to the merge.
    if (!self || !picked)
        co_return;
    // The present ids are copied out first because the record's list is emptied before the merged
    // one is written back.
    QList<int> present;
    for (qint64 id : std::as_const(record_.goodsIdList))
        present << int(id);
    record_.goodsIdList.clear();
    for (int id : PromoteGoodsPage::appendGoodsList(*picked, present))
        record_.goodsIdList << id;
    // Reloads from the first page, as the merge may have changed the order. Inputs are not
    // dropped, so prices typed for goods that stay are kept.
    co_await loadListData(true);
}

QCoro::Task<> SpecialInfoPage::clearGoods() {
    QPointer<SpecialInfoPage> self(this);
    auto asking = showConfirmDialog(QStringLiteral("确认清空当前所有货品吗?"));
    // The answer is awaited before the page is checked, as the page may close while the dialog is
    // open.
    if (!co_await std::move(asking) || !self)
        co_return;
    record_.goodsIdList.clear();
    dataList.clear();
    // Has to be done explicitly, since a reload keeps the inputs and the old prices would
    // otherwise still be sent.
    dropInputs([](const QString &) { return true; });
    co_await loadListData(true);
}

// Loads page after page until the list reports that there are no more. The result is false when a
// page did not come or this page was closed, and save then stops.
QCoro::Task<bool> SpecialInfoPage::loadRemaining() {
    QPointer<SpecialInfoPage> self(this);
    while (!noMore) {
        // The list may already be loading through scrolling. This waits for that load to change
        // state and tests again, so two loads do not run at once.
        if (isLoading) {
            co_await qCoro(loadingProvider, &LoadingProvider::changed);
            if (!self)
                co_return false;
            continue;
        }
        // The page number tells whether the load got anywhere: if it is unchanged and more is
        // still expected, the loop would otherwise repeat without end.
        const int before = page;
        co_await loadListData(false);
        if (!self)
            co_return false;
        if (page == before && !noMore)
            co_return false; // the page failed: its prices are not known
    }
    co_return true;
}

// Checks the record first, then fetches the missing pages, checks the prices and sends. The cheap
// checks come first so that a scheme without a name or goods is refused before any request.
QCoro::Task<> SpecialInfoPage::save() {
    if (saving_)
        co_return;
    if (!loaded_) {
        Toast::show(QString::fromUtf8(promote_info::kNotLoaded));
        co_return;
    }
    if (record_.name.value_or(QString()).isEmpty()) {
        Toast::show(QStringLiteral("活动名称不能为空"));
        co_return;
    }
    if (record_.goodsIdList.isEmpty()) {
        Toast::show(QStringLiteral("货品不能为空！"));
        co_return;
    }
    // Tested on the record's own ids, which count goods on pages not yet loaded too; exactly
    // kMaxGoods goods still pass.
    if (record_.goodsIdList.size() > kMaxGoods) {
        Toast::show(QStringLiteral("货品不能超过999个"));
        co_return;
    }
    QPointer<SpecialInfoPage> self(this);
    // Set before the paging, so a second press during it is ignored. From here on each return with
    // the page still alive has to clear it, or save would stay blocked.
    saving_ = true;
    // Goods of pages not loaded yet have no inputs: their prices would go unsent.
    auto remaining = loadRemaining();
    const bool all = co_await std::move(remaining);
    if (!self)
        co_return;
    if (!all) {
        saving_ = false;
        co_return;
    }
    // Called for what it writes into record_, the dates and the daily window; toJson below reads
    // them.
    rules_->writeForSave();

    // Must follow loadRemaining, since goods without inputs would not appear in the walk.
    PriceWalk walk = walkPrices();
    // Tested before the rest of the result is used, because the walk breaks off at a missing price
    // and its list is then incomplete.
    if (walk.missing) {
        TipsArgs tips{.content = *walk.missing};
        auto telling = showTipsDialog(std::move(tips));
        co_await std::move(telling);
        if (self)
            saving_ = false;
        co_return;
    }
    // Empty prices of specs other than the default are allowed but need a yes. On no, the page
    // stays open for the user to fill them in.
    if (walk.someEmpty) {
        auto asking = showConfirmDialog(QStringLiteral("有些货品规格没有输入特价，继续保存吗?"));
        const bool yes = co_await std::move(asking);
        if (!self)
            co_return;
        if (!yes) {
            saving_ = false;
            co_return;
        }
    }
    auto saving = promote_info::saveScheme(QStringLiteral("mall/special/info"), record_.id, "special", record_.toJson(),
                                           "goods_list", std::move(walk.goodsList));
    const promote_info::Saved saved = co_await std::move(saving);
    if (!self)
        co_return;
    // Cleared whether the save worked or not; after a failure the prices are still in their fields
    // for another try.
    saving_ = false;
    if (saved.ok)
        promote_info::closeSaved(this, record_, saved);
}

// Reads the typed prices and changes nothing. A missing price of a default spec ends the walk with
// the message to show; other empty ones are only flagged.
SpecialInfoPage::PriceWalk SpecialInfoPage::walkPrices() const {
    PriceWalk walk;
    walk.goodsList = nlohmann::ordered_json::array();
    // Indexes the loaded rows by id, so each input finds its goods without a search through
    // dataList. The pointers hold only as long as dataList is unchanged, which it is during this
    // call.
    QHash<qint64, const SpecialGoodsData *> rows;
    rows.reserve(dataList.size());
    for (const SpecialGoodsData &g : dataList)
        if (g.id && !rows.contains(*g.id))
            rows.insert(*g.id, &g);
    for (const auto &[key, input] : inputs_) {
        // For "12-3" both positions are 2, so the goods id is 12 and the spec id 3.
        const qsizetype dash = key.indexOf(u'-'), last = key.lastIndexOf(u'-');
        const qint64 goodsId = special_info_page::keyPart(dash < 0 ? key : key.left(dash));
        const qint64 specId = special_info_page::keyPart(last < 0 ? key : key.mid(last + 1));
        const QString text = input ? input->text() : QString();
        // Null if no row with this id is loaded; its inputs then skip the default spec check but
        // are still collected.
        const SpecialGoodsData *row = rows.value(goodsId);
        // The default spec of every loaded goods must have its price.
        if (row && row->defaultSpecId == specId && text.isEmpty()) {
            // The name is looked up just for the message and stays empty if the price list has no
            // such spec.
            QString specName;
            for (const auto &spec : row->priceList.value_or(QList<Opt<SpecialGoodsDataPriceList>>{}))
                if (spec && spec->specId == specId)
                    specName = spec->specName.value_or(QString());
            walk.missing = QStringLiteral("输入信息不完整...\n提示：货品【") + row->name.value_or(QString()) +
                           QStringLiteral("】的【") + specName + QStringLiteral("】规格必须输入特价");
            return walk;
        }
        // A spec without a price is left out of the list altogether, not sent as 0 or as empty
        // text.
        if (text.isEmpty()) {
            walk.someEmpty = true;
            continue;
        }
        // The price goes as the text in the field and not as a number, so converting to double
        // cannot alter its digits.
        walk.goodsList.push_back({{"id", goodsId}, {"spec_id", specId}, {"price", text.toStdString()}});
    }
    return walk;
}

nlohmann::ordered_json SpecialInfoPage::saveBody(nlohmann::ordered_json goodsList) const {
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["id"] = record_.id ? nlohmann::ordered_json(*record_.id) : nlohmann::ordered_json();
    body["special"] = record_.toJson();
    body["goods_list"] = std::move(goodsList);
    return body;
}
