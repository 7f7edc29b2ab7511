/*
 * Loads a bill list page by page from the service and runs ticking, counting and batch calls over
 * it. Each list page leaves its query in params, and the count and batch calls send that same
 * query, so they act on the set the user sees. The loaded bills lie in three parallel containers,
 * rows_, briefs_ and statuses_, which must keep the same length and order. Ticks and stamped
 * statuses go to the small briefs first and reach a row only when it is read through bill() or
 * bills(). A coroutine that touches the model after a wait checks a QPointer first, while
 * refreshPending_ and selectionGeneration_ show that newer input has overtaken a reply.
 */
#include "model/bill_list_model.h"

#include "json/json_convert.h"
#include "network/dio_utils.h"
#include "util/date_utils.h"
#include "util/app_config.h"
#include "util/firm.h"
#include "util/id_set.h"
#include "util/state_notify.h"
#include "util/toast.h"
#include "util/ui_service.h"
#include "util/wechat_share.h"

#include <QPointer>
#include <QSet>
#include <algorithm>
#include <limits>
#include <utility>

namespace bill_list_model {
namespace {

// Positions matter: setSortType takes an index into this list, and the model's starting sortIndex
// 1 is the "id" entry, matching its starting sortKey. The entries without a key are headings.
// "account_time" stands twice, once as a plain sort and once as a grouping, told apart by the last
// field.
QList<BillSortItem> sortMenu() {
    return {
        {QStringLiteral("排序"), QString(), QString(), false},
        {QStringLiteral("创建时间"), QStringLiteral("按创建时间先后排序"), QStringLiteral("id"), false},
        {QStringLiteral("下单时间"), QStringLiteral("按下单时间先后排序"), QStringLiteral("account_time"), false},
        {QStringLiteral("销售数量"), QStringLiteral("按单据货品总数量排序"), QStringLiteral("qty"), false},
        {QStringLiteral("销售金额"), QStringLiteral("按单据应收总额排序"), QStringLiteral("total"), false},
        {QStringLiteral("单据欠款"), QStringLiteral("按单据应收总额-已收金额排序"), QStringLiteral("debt"), false},
        {QStringLiteral("分组"), QString(), QString(), false},
        {QStringLiteral("单据日期"), QStringLiteral("按单据业务日期先后分组排序"), QStringLiteral("bill_date"), true},
        {QStringLiteral("客户/供应商"), QStringLiteral("按名称分组排序"), QStringLiteral("tp"), true},
        {QStringLiteral("业务员"), QStringLiteral("按单据业务员名称分组排序"), QStringLiteral("owner"), true},
        {QStringLiteral("仓库"), QStringLiteral("按销售仓库分组排序"), QStringLiteral("whse"), true},
        {QStringLiteral("下单时间"), QStringLiteral("按单据发货时间分组排序"), QStringLiteral("account_time"), true},
    };
}

// An unset flag counts as false, so a right the firm data does not carry is treated as not
// granted.
bool flagSet(const Req<bool> &flag) { return flag.isSet() && *flag; }

// The rows of a reply; a row without one of its required codes makes the page unreadable.
QList<BillListData> completeRows(const std::optional<BillListEntity> &reply) {
    if (!reply || !reply->data)
        return {};
    // One incomplete row drops the whole page, so code that reads status, settle or source from a
    // loaded page need not expect them unset.
    for (const BillListData &row : *reply->data)
        if (!row.status.isSet() || !row.settle.isSet() || !row.source.isSet())
            return {};
    return *reply->data;
}

template <class Narrow>
Narrow saturated(int value) {
    // The clamp runs at int width, before the cast. For 16 bits 40000 becomes 32767; a bare cast
    // would wrap it to -25536, and a wrapped value could land on a small one the batch tests ask
    // for.
    return Narrow(std::clamp<int>(value, std::numeric_limits<Narrow>::min(), std::numeric_limits<Narrow>::max()));
}

// The class name or the type name configured for a bill type; a type that is not configured, or
// has no such name, gives an empty string.
QString configText(int typeId, bool className) {
    const auto it = Firm::billConfigList.constFind(typeId);
    if (it == Firm::billConfigList.constEnd())
        return QString();
    return (className ? it->className : it->typeName).value_or(QString());
}

} // namespace
} // namespace bill_list_model

BillBrief BillBrief::of(const BillListData &bill) {
    // An absent field stays 0 with its bit clear. Test the bit before trusting the value, because
    // 0 is also a real status, that of a draft.
    BillBrief b;
    if (bill.id) {
        b.id = *bill.id;
        b.bits |= kHasId;
    }
    if (bill.typeId) {
        b.typeId = bill_list_model::saturated<std::int16_t>(*bill.typeId);
        b.bits |= kHasType;
    }
    if (bill.status.isSet()) {
        b.status = bill_list_model::saturated<std::int8_t>(*bill.status);
        b.bits |= kHasStatus;
    }
    return b;
}

namespace bill_list_model {
namespace {

// The brief of a row with its own tick.
BillBrief briefWithTick(const BillListData &bill) {
    BillBrief b = BillBrief::of(bill);
    // kTickSet records that the row had a tick value at all, so that a row with isSelected absent
    // differs from one set to false and tickOf can give back either.
    if (bill.isSelected)
        b.bits |= BillBrief::kTickSet | (*bill.isSelected ? BillBrief::kTicked : 0);
    return b;
}

Opt<bool> tickOf(const BillBrief &b) { return b.has(BillBrief::kTickSet) ? Opt<bool>(b.ticked()) : std::nullopt; }

void setTickBits(BillBrief &b, bool on) {
    // kTicked is cleared before it is set again, so the same line ticks and unticks: bits 7 become
    // 31 when on, and 31 become 15 when off. kRowBehind is not touched; the caller has to set it
    // and keep rowsBehind_ right.
    b.bits = std::uint8_t((b.bits & ~BillBrief::kTicked) | BillBrief::kTickSet | (on ? BillBrief::kTicked : 0));
}

} // namespace
} // namespace bill_list_model

// ---- The loaded bills and their briefs

void BillListModel::bringInStep_(qsizetype index) const {
    BillBrief &b = briefs_[size_t(index)];
    // A row already in step must leave here, or rowsBehind_ would be lowered twice for it and
    // bills() would stop before reaching the last lagging row.
    if (!b.has(BillBrief::kRowBehind))
        return;
    // The non-const index detaches rows_ when another QList shares its data, so a copy of the list
    // held elsewhere makes the first write copy the rows.
    BillListData &row = rows_[index];
    row.isSelected = bill_list_model::tickOf(b);
    // The status comes from statuses_ and not from the brief, whose eight bits stop at 127. A row
    // without a status keeps its field as it is.
    if (b.has(BillBrief::kHasStatus))
        row.status = statuses_[size_t(index)];
    b.bits &= std::uint8_t(~BillBrief::kRowBehind);
    --rowsBehind_;
}

const BillListData &BillListModel::bill(qsizetype index) const {
    // The index must be in range; nothing here checks it. The reference returned is into rows_ and
    // does not outlive a change to the loaded bills.
    bringInStep_(index);
    return rows_[index];
}

const QList<BillListData> &BillListModel::bills() const {
    if (rowsBehind_ == 0)
        return rows_;
    // Rows are large and a long list lies out of the cache: a row behind is
    // asked for some rows ahead, so that the waits of many rows overlap.
    constexpr size_t kAhead = 40;
    const BillListData *const all = rows_.constData();
    const size_t count = briefs_.size();
    // The walk ends once no row lags: if only rows 3 and 10 are behind, it stops after row 10
    // however long the list is.
    for (size_t i = 0; i < count && rowsBehind_ > 0; ++i) {
        if (i + kAhead < count && briefs_[i + kAhead].has(BillBrief::kRowBehind)) {
            // These are the two fields bringInStep_ writes; they are asked for separately as they
            // may lie in different cache lines, and the 1 announces a write.
            __builtin_prefetch(&all[i + kAhead].isSelected, 1);
            __builtin_prefetch(&all[i + kAhead].status, 1);
        }
        bringInStep_(qsizetype(i));
    }
    return rows_;
}

qsizetype BillListModel::indexOfBill(int id) const {
    // Only the briefs are read, so the search never touches the large rows. Without the kHasId
    // test, a search for id 0 would find a bill that has no id.
    for (size_t i = 0; i < briefs_.size(); ++i)
        if (briefs_[i].has(BillBrief::kHasId) && briefs_[i].id == id)
            return qsizetype(i);
    return -1;
}

void BillListModel::clearBills() {
    // All three containers and the lag count go together. Neither this nor the other writers down
    // to tickOnly emits changed() or updates selectCount; that is left to the caller.
    rows_.clear();
    briefs_.clear();
    statuses_.clear();
    rowsBehind_ = 0;
}

void BillListModel::appendBills(const QList<BillListData> &rows) {
    briefs_.reserve(briefs_.size() + size_t(rows.size()));
    statuses_.reserve(statuses_.size() + size_t(rows.size()));
    for (const BillListData &row : rows) {
        // A fresh brief has kRowBehind clear, as it was just read from its row, so rowsBehind_
        // stays as it is.
        briefs_.push_back(bill_list_model::briefWithTick(row));
        // The 0 for a missing status only keeps the positions aligned; kHasStatus in the brief
        // tells it from a real 0.
        statuses_.push_back(row.status.isSet() ? *row.status : 0);
    }
    rows_.append(rows);
}

qsizetype BillListModel::removeBill(int id) {
    // Compacts in place: `kept` is the next slot to fill and never passes i. Removing 5 from the
    // ids 5, 7, 5, 9 moves 7 to slot 0 and 9 to slot 1, cuts the list to two and returns 2.
    qsizetype kept = 0;
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        const BillBrief &b = briefs_[size_t(i)];
        if (b.has(BillBrief::kHasId) && b.id == id) {
            // A removed row that lagged leaves the count too, or bills() would go on searching for
            // a row that is gone.
            rowsBehind_ -= b.has(BillBrief::kRowBehind);
            continue;
        }
        // Until the first removal each row is already in its place, and this avoids moving a row
        // onto itself.
        if (kept != i) {
            rows_[kept] = std::move(rows_[i]);
            briefs_[size_t(kept)] = b;
            statuses_[size_t(kept)] = statuses_[size_t(i)];
        }
        ++kept;
    }
    const qsizetype gone = rows_.size() - kept;
    rows_.resize(kept);
    briefs_.resize(size_t(kept));
    statuses_.resize(size_t(kept));
    return gone;
}

void BillListModel::updateBill(int id, const std::function<void(BillListData &)> &edit) {
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        BillBrief &b = briefs_[size_t(i)];
        if (!b.has(BillBrief::kHasId) || b.id != id)
            continue;
        // The row must take its stamped status before the edit. Otherwise the edit would see the
        // old one, and the brief rebuilt below would lose the stamp.
        bringInStep_(i);
        BillListData &row = rows_[i];
        const Opt<bool> tick = row.isSelected;
        edit(row);
        row.isSelected = tick; // ticks change only by ticking
        // Built anew because the edit may change the id, type or status. The new brief has
        // kRowBehind clear, which agrees with the count bringInStep_ has already lowered.
        b = bill_list_model::briefWithTick(row); // the row is up to date now
        statuses_[size_t(i)] = row.status.isSet() ? *row.status : 0;
    }
}

void BillListModel::tickAll_(bool on) {
    for (BillBrief &b : briefs_) {
        bill_list_model::setTickBits(b, on);
        b.bits |= BillBrief::kRowBehind;
    }
    // Every row lags now, whatever its state before, so the count is set and not added to.
    rowsBehind_ = loadedCount();
}

void BillListModel::setTick_(qsizetype index, bool on) {
    BillBrief &b = briefs_[size_t(index)];
    // Counts the row only if it was not lagging yet, so this must come before kRowBehind is set
    // below. Ticking the same row twice unread counts it once. The index must be valid; both
    // callers check it.
    rowsBehind_ += !b.has(BillBrief::kRowBehind);
    bill_list_model::setTickBits(b, on);
    b.bits |= BillBrief::kRowBehind;
}

void BillListModel::tickOnly(qsizetype index) {
    // An index out of range thus leaves no bill ticked.
    tickAll_(false);
    if (index >= 0 && index < loadedCount())
        setTick_(index, true);
}

// The order of the two tab lists is part of the query: buildQuery_ derives the values it sends
// from the positions, so a tab cannot be moved or inserted here alone.
BillListModel::BillListModel(QObject *parent)
    : QObject(parent), loadingProvider(new LoadingProvider(this)),
      statusList{QStringLiteral("全部"), QStringLiteral("草稿"), QStringLiteral("已下单"), QStringLiteral("已发货"),
                 QStringLiteral("我的单据")},
      settleList{QStringLiteral("全部"), QStringLiteral("未付款"), QStringLiteral("部分付款"), QStringLiteral("已结清")},
      sortList(bill_list_model::sortMenu()) {}

// More than a builder: it also stores the types given in args into drawerData and sets title. It
// must run before the request's first wait, so that the query shows the tabs and filters as they
// were when the page was asked for.
QueryParams BillListModel::buildQuery_(int page, int pageSize, const BillListPageArgs &args) {
    QueryParams query;
    query.set(QStringLiteral("page"), page);
    query.set(QStringLiteral("page_size"), pageSize);
    if (!q.isEmpty())
        query.set(QStringLiteral("q"), q);
    if (args.status)
        query.set(QStringLiteral("status"), *args.status);
    if (args.source)
        query.set(QStringLiteral("source"), *args.source);
    if (args.settle)
        query.set(QStringLiteral("settle"), *args.settle);
    // The direction is the parameter's name and the sort key its value: the starting state sends
    // desc=id.
    if (!sortKey.isEmpty())
        query.set(isAsc ? QStringLiteral("asc") : QStringLiteral("desc"), sortKey);
    if (!groupKey.isEmpty())
        query.set(QStringLiteral("group_key"), groupKey);
    // Tab 4 selects by maker instead of by status. Tabs 1 to 3 send the position less one, so tab
    // 3 sends status 2, and tab 0 sends nothing.
    if (statusIndex == 4) {
        if (Firm::data.userId)
            query.set(QStringLiteral("maker_id"), *Firm::data.userId);
    } else if (statusIndex > 0) {
        query.set(QStringLiteral("status"), statusIndex - 1);
    }
    // Shifted like the status tabs: position 3 sends settle 2, position 0 leaves the parameter
    // out.
    if (settleIndex > 0)
        query.set(QStringLiteral("settle"), settleIndex - 1);

    // Kept in the filter, so that later pages, asked for without types, stay on the same ones.
    if (args.typeIdList)
        drawerData.typeIdList = *args.typeIdList;
    const BillTypeIdList &types = drawerData.typeIdList;
    if (types.isEmpty() || !types.first()) {
        title = QStringLiteral("全部");
    } else {
        // The entries 4, absent, 6 send "4,6".
        QStringList ids;
        for (const std::optional<int> &type : types)
            if (type) // an absent entry in the middle names no type
                ids << QString::number(*type);
        query.set(QStringLiteral("type_id_list"), ids.join(u','));
        // The first type names the list: by its class name when the list has several entries, by
        // its type name when it has one.
        title = bill_list_model::configText(*types.first(), types.size() > 1);
    }

    const BillListDrawerData &d = drawerData;
    // The three helpers leave out a parameter whose value is empty or absent, so an untouched
    // filter sends nothing.
    const auto text = [&](const char *key, const QString &value) {
        if (!value.isEmpty())
            query.set(QLatin1String(key), value);
    };
    const auto date = [&](const char *key, const std::optional<QDateTime> &value) {
        if (value)
            query.set(QLatin1String(key), timeToStr(value));
    };
    const auto id = [&](const char *key, const std::optional<int> &value) {
        if (value)
            query.set(QLatin1String(key), *value);
    };
    text("min_qty", d.minQty);
    text("max_qty", d.maxQty);
    text("min_total", d.minTotal);
    text("max_total", d.maxTotal);
    date("min_date", d.minDate);
    date("max_date", d.maxDate);
    date("min_create_time", d.minCreateTime);
    date("max_create_time", d.maxCreateTime);
    date("min_account_time", d.minAccountTime);
    date("max_account_time", d.maxAccountTime);
    if (d.goods)
        query.set(QStringLiteral("goods_id"), d.goods->id);
    // A chosen record can itself lack an id; it then sends nothing, as if none were chosen.
    id("tp_id", d.tp ? d.tp->id : std::nullopt);
    id("whse_id", d.whse ? d.whse->id : std::nullopt);
    id("whse_ex_id", d.whseEx ? d.whseEx->id : std::nullopt);
    id("shop_id", d.shop ? d.shop->id : std::nullopt);
    id("owner_id", d.owner ? d.owner->id : std::nullopt);
    text("comment", d.comment);
    id("source", d.source);

    // The parameter is sent only as 0, and only for a user who is neither admin nor allowed to
    // view others' bills.
    if (!bill_list_model::flagSet(Firm::data.admin) && !bill_list_model::flagSet(Firm::data.viewOtherBill))
        query.set(QStringLiteral("view_other_bill"), 0);
    if (args.billId)
        query.set(QStringLiteral("id"), *args.billId);
    return query;
}

QCoro::Task<QList<BillListData>> BillListModel::loadBillListPage(int page, int pageSize, BillListPageArgs args) {
    // The model can be deleted while the request runs, so it is touched after the wait only
    // through this pointer. The rows are a local and are returned either way.
    QPointer<BillListModel> self(this);
    QueryParams query = buildQuery_(page, pageSize, args);
    // Only a list page names the set of bills the counting and batch work act on.
    if (!args.billId)
        params = query;
    FetchArgs request{.url = QStringLiteral("bill/list"), .getParam = std::move(query)};
    const auto reply = co_await DioUtils::instance().fetch<BillListEntity>(std::move(request));
    // A failed request, an unreadable page and a page without bills all come back as an empty
    // list; the caller cannot tell them apart.
    const QList<BillListData> rows = reply.ok() ? bill_list_model::completeRows(reply.data) : QList<BillListData>();
    if (self) {
        loading = false;
        loadingProvider->refresh();
    }
    co_return rows;
}

QCoro::Task<> BillListModel::loadBillList(bool refresh, std::optional<BillTypeIdList> typeIdList) {
    // One page loads at a time. A further plain page request is dropped, while a refresh is
    // remembered; of several refreshes the last one's types count.
    if (loading) {
        if (refresh) {
            refreshPending_ = true;
            pendingTypeIdList_ = std::move(typeIdList);
        }
        co_return;
    }
    if (noMore && !refresh)
        co_return;
    QPointer<BillListModel> self(this);
    // Goes round again only when a refresh was asked for during the wait; otherwise it ends after
    // one page.
    for (;;) {
        if (refresh) {
            clearBills();
            page = 1;
            noMore = false;
        }
        loading = true;
        loadingProvider->refresh();
        BillListPageArgs args{.typeIdList = typeIdList};
        const QList<BillListData> rows = co_await loadBillListPage(page, pageSize, std::move(args));
        if (!self)
            co_return;
        loading = false;
        if (refreshPending_) {
            // The page answers the choice before the refresh: dropped, and the refresh runs now.
            refreshPending_ = false;
            refresh = true;
            // Emptied as it is taken, so a later refresh does not inherit these types. If it holds
            // none, the types stored in drawerData stay in force.
            typeIdList = std::exchange(pendingTypeIdList_, std::nullopt);
            continue;
        }
        // An empty result leaves page and noMore as they are, so the next call asks for the same
        // page again.
        if (!rows.isEmpty()) {
            appendBills(rows);
            ++page;
            // A page shorter than asked for is the last: with pageSize 20, 13 rows end the paging
            // and 20 rows allow another request.
            if (rows.size() < pageSize)
                noMore = true;
            // With everything selected, the new rows must be ticked too, and selectCount keeps the
            // service's count, which includes bills not loaded yet. Otherwise it is the number of
            // ticks.
            if (batchMode && selectAll) {
                tickAll_(selectAll);
            } else {
                selectCount = selectedCount();
            }
            Q_EMIT changed();
        } else if (refresh) {
            Q_EMIT changed(); // the list was emptied
        }
        co_return;
    }
}

// Returns none rather than 0 on failure, because setSelect has to tell a failed count from a query
// that matches nothing.
QCoro::Task<std::optional<int>> BillListModel::countBills_() {
    FetchArgs request{.url = QStringLiteral("bill/count"), .getParam = params};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(request));
    const nlohmann::ordered_json *data = replyData(reply);
    if (!data)
        co_return std::nullopt;
    const auto value = data->find("count");
    co_return value == data->end() ? std::nullopt : JsonConvert::convert<int>(*value);
}

QCoro::Task<int> BillListModel::loadBillCount() {
    const std::optional<int> count = co_await countBills_();
    co_return count.value_or(0);
}

int BillListModel::selectedCount() const {
    int n = 0;
    for (const BillBrief &b : briefs_)
        n += b.ticked();
    return n;
}

QCoro::Task<> BillListModel::setSelect(BillSelectArgs args) {
    // Held across the wait below: another setSelect or a finished batch raises the member, and the
    // two then differ.
    const int generation = ++selectionGeneration_;
    if (!args.index) {
        selectAll = args.select.value_or(!selectAll);
        // The loaded bills are ticked before the service answers. With 20 loaded and 350 matching,
        // 20 briefs carry the tick and selectCount becomes 350 when the count arrives.
        tickAll_(selectAll);
        if (selectAll) {
            QPointer<BillListModel> self(this);
            const std::optional<int> count = co_await countBills_();
            // A tick or untick made meanwhile wins over the late count.
            if (!self || generation != selectionGeneration_)
                co_return;
            if (count) {
                selectCount = *count;
            } else {
                // Without a count the batch question could not name the bills it acts on.
                selectAll = false;
                tickAll_(false);
                selectCount = 0;
            }
        } else {
            selectCount = 0;
        }
        Q_EMIT changed();
        co_return;
    }
    if (*args.index < 0 || *args.index >= loadedCount())
        co_return;
    // selectAll covers bills that are not loaded, so it cannot hold once a single bill is chosen
    // by hand. The other ticks stay: unticking one of 20 loaded and ticked bills leaves a
    // selectCount of 19.
    selectAll = false;
    setTick_(*args.index, args.select.value_or(!isTicked(*args.index)));
    selectCount = selectedCount();
    Q_EMIT changed();
}

QCoro::Task<> BillListModel::setStatusIndex(int index) {
    statusIndex = index;
    // The task is deliberately not awaited. A QCoro task starts at once and runs on after its Task
    // object is gone, so the caller returns while the page loads.
    loadBillList(true);
    co_return;
}

QCoro::Task<> BillListModel::setSortType(int index) {
    if (index < 0 || index >= sortList.size())
        co_return;
    // Choosing the current entry again flips the direction; another entry starts descending. From
    // entry 1 descending, 1 gives ascending, and then 4 gives descending.
    isAsc = index == sortIndex ? !isAsc : false;
    sortIndex = index;
    const BillSortItem &entry = sortList[index];
    sortKey = entry.key;
    // A plain sort entry clears the group key, which ends an earlier grouping. A heading has an
    // empty key, so neither sort nor group is sent.
    groupKey = entry.group ? entry.key : QString();
    co_return;
}

void BillListModel::clearFilter() {
    statusIndex = 0;
    settleIndex = 0;
    BillListDrawerData &d = drawerData;
    d.minQty.clear();
    d.maxQty.clear();
    d.minTotal.clear();
    d.maxTotal.clear();
    d.comment.clear();
    d.minDate.reset();
    d.maxDate.reset();
    d.minCreateTime.reset();
    d.maxCreateTime.reset();
    d.minAccountTime.reset();
    d.maxAccountTime.reset();
    d.goods.reset();
    d.tp.reset();
    d.whse.reset();
    d.whseEx.reset();
    d.shop.reset();
    d.owner.reset();
    d.source.reset();
    // With no types the next query leaves out type_id_list and sets the title for all bills.
    // params keeps the old filter until a list page is loaded again.
    d.typeIdList.clear();
}

// ---- Batch operations

namespace bill_list_batch {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kPrintPageSize = 5;
const QString kBatchBusy = QStringLiteral("正在批量处理数据...");

bool isSaleType(const BillBrief &b) {
    // A type that saturated reads 32767 or -32768, so it cannot be taken for one of these.
    return b.has(BillBrief::kHasType) && (b.typeId == 4 || b.typeId == 5 || b.typeId == 6);
}

// A count of the reply's data; 0 when absent or unreadable.
int dataCount(const std::optional<Json> &reply, const char *key) {
    // Each level is checked before it is indexed, since [] on a const JSON object with a missing
    // key is undefined behaviour.
    if (!reply || !reply->is_object() || !reply->contains("data") || !(*reply)["data"].is_object())
        return 0;
    const Json &data = (*reply)["data"];
    const auto it = data.find(key);
    return it == data.end() ? 0 : JsonConvert::convert<int>(*it).value_or(0);
}

Json replyData(const std::optional<Json> &reply) {
    // Without data the result is a JSON null. The data may be of any kind, so callers test
    // is_object() before reading keys.
    if (!reply || !reply->is_object() || !reply->contains("data"))
        return Json();
    return (*reply)["data"];
}

// A batch call over the list's query: no time-out, its failure told by the caller.
FetchArgs batchCall(const QString &url, Json body, const QueryParams &query) {
    return FetchArgs{.method = Method::POST,
                     .url = url,
                     .postParam = std::move(body),
                     .getParam = query,
                     .limitTimeOut = false,
                     .toastFailure = false};
}

Json idArray(const QList<int> &ids) {
    // Begun as an array, so that no ids give [] and not null.
    Json out = Json::array();
    for (int id : ids)
        out.push_back(id);
    return out;
}

} // namespace
} // namespace bill_list_batch

QCoro::Task<bool> BillListModel::deleteBill(int billId) {
    FetchArgs args{.method = Method::DELETE, .url = QStringLiteral("bill/info"),
                   .postParam = nlohmann::ordered_json{{"id", billId}}};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    if (!reply.ok())
        co_return false;
    Toast::show(QStringLiteral("单据删除成功！"));
    // Only the home block is told. The method is static and changes no loaded list; taking the
    // bill out of one is removeBill's work.
    StateNotify::inst().publish(kRefreshHomeBlock);
    co_return true;
}

QCoro::Task<std::optional<nlohmann::ordered_json>> BillListModel::copyBill(int billId) {
    using bill_list_batch::Json;
    UiService::showLoading(QStringLiteral("请稍后..."));
    FetchArgs args{.method = Method::POST,
                   .url = QStringLiteral("bill/copy"),
                   .postParam = Json{{"id", billId}},
                   .limitTimeOut = false,
                   .toastFailure = false};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    UiService::closeLoading();
    Toast::cancelToast();
    if (reply.failure)
        UiService::showTips(QString(), reply.failureText());
    // A failed call gives a JSON null, so the one test below covers both a refusal and data of the
    // wrong shape.
    const Json made = reply.ok() ? bill_list_batch::replyData(reply.data) : Json();
    if (!made.is_object())
        co_return std::nullopt;
    co_return made;
}

QList<int> BillListModel::selectedIds() const {
    QList<int> ids;
    // A ticked bill without an id is left out, so this list can be shorter than selectedCount().
    for (const BillBrief &b : briefs_)
        if (b.ticked() && b.has(BillBrief::kHasId))
            ids << b.id;
    return ids;
}

QList<int> BillListModel::selectedTypeIds() const {
    QList<int> types;
    for (qsizetype i = 0; i < loadedCount(); ++i)
        if (isTicked(i)) // the row's type: the brief's saturates
            types << rows_.at(i).typeId.value_or(0);
    // A ticked bill without a type counts as 0, so there is one entry for each tick.
    return types;
}

QList<int> BillListModel::batchCandidates(int dstStatus) const {
    constexpr std::uint8_t kNeeded = BillBrief::kTicked | BillBrief::kHasId | BillBrief::kHasStatus;
    QList<int> ids;
    for (const BillBrief &b : briefs_) {
        // All three bits are required, which has() could not ask: given several bits, it is true
        // for any one of them.
        if ((b.bits & kNeeded) != kNeeded)
            continue;
        // A draft of type 9 qualifies for 1 but not for 2. A bill of type 4 with status 1
        // qualifies only for 2, and a draft of type 4 for both.
        if (dstStatus == 1 ? b.status == 0 : b.status < 2 && bill_list_batch::isSaleType(b))
            ids << b.id;
    }
    return ids;
}

void BillListModel::endSelection_() {
    // The ticks in the briefs stay as they are; stampStatus clears those of the bills it reaches.
    selectCount = 0;
    batchMode = false;
    selectAll = false;
    ++selectionGeneration_; // a count still on its way no longer applies
}

QCoro::Task<QList<int>> BillListModel::batchProcessBill(int dstStatus) {
    using bill_list_batch::Json;
    // Reset first, so that the early returns below leave 0 and not the count of an earlier batch.
    lastBatchDone = 0;
    QList<int> ids = batchCandidates(dstStatus);
    if (ids.isEmpty()) {
        UiService::showMarkedTips({.text = dstStatus == 1 ? QStringLiteral("┋提示┋\n\n你选择的单据都已下单！不能重复处理。\n")
                                                          : QStringLiteral("┋提示┋\n\n你选择的单据都无需发货处理。\n")});
        co_return QList<int>();
    }
    QPointer<BillListModel> self(this);
    UiService::showLoading(bill_list_batch::kBatchBusy);
    // The ids name loaded bills only; select_all and the query in params go along with them to
    // describe the wider selection.
    FetchArgs args = bill_list_batch::batchCall(
        QStringLiteral("bill/batch_process"),
        Json{{"dst_status", dstStatus}, {"id_list", bill_list_batch::idArray(ids)}, {"select_all", selectAll}}, params);
    const auto done = co_await DioUtils::instance().fetch<>(std::move(args));
    UiService::closeLoading();
    if (!done.ok()) {
        UiService::showMarkedTips({.heading = QStringLiteral("提示"),
                                   .text = QStringLiteral("批量处理失败!...\n\n┋") + done.failureText() + QStringLiteral("┋"),
                                   .mark = MarkedTipsArgs::Mark::red,
                                   .fontSize = 13,
                                   .centred = false});
        co_return QList<int>();
    }
    const int processCount = bill_list_batch::dataCount(done.data, "process_count");
    const int sendCount = bill_list_batch::dataCount(done.data, "send_count");
    QString text = QStringLiteral("批量处理完成！其中\n下单完成 %1 张").arg(processCount);
    if (sendCount > 0)
        text += QStringLiteral("\n发货完成 %1 张").arg(sendCount);
    UiService::showTips(QStringLiteral("提示"), text);
    StateNotify::inst().publish(kRefreshHomeBlock);
    // The dialog and the returned ids need no model, so only this part depends on its still being
    // there.
    if (self) {
        lastBatchDone = dstStatus == 1 ? processCount : sendCount;
        endSelection_();
    }
    // These are the ids sent, not a list of those done; lastBatchDone holds the number the service
    // reported.
    co_return ids;
}

std::vector<StampedBill> BillListModel::stampStatus(const QList<int> &ids, int status) {
    // Built once, so that a single pass over the briefs serves all ids, and an id given twice
    // still reaches its bill once.
    const IdSet done(ids);
    // The brief takes the narrowed value and statuses_ the full one: status 200 is kept as 127
    // here, and the row later reads 200.
    const std::int8_t narrow = bill_list_model::saturated<std::int8_t>(status);
    std::vector<StampedBill> reached;
    reached.reserve(size_t(ids.size()));
    for (size_t i = 0; i < briefs_.size(); ++i) {
        BillBrief &b = briefs_[i];
        if (!b.has(BillBrief::kHasId) || !done.contains(b.id))
            continue;
        // Must come before kRowBehind is set below, so that a row already lagging is not counted
        // again.
        rowsBehind_ += !b.has(BillBrief::kRowBehind);
        b.status = narrow;
        b.bits |= BillBrief::kHasStatus | BillBrief::kRowBehind;
        bill_list_model::setTickBits(b, false);
        statuses_[i] = status;
        reached.push_back({qsizetype(i), b.id});
    }
    return reached;
}

QCoro::Task<bool> BillListModel::batchMergeBill(QList<int> ids, int dstTypeId) {
    using bill_list_batch::Json;
    QPointer<BillListModel> self(this);
    UiService::showLoading(bill_list_batch::kBatchBusy);
    FetchArgs args = bill_list_batch::batchCall(
        QStringLiteral("bill/batch_merge"),
        Json{{"dst_type_id", dstTypeId}, {"id_list", bill_list_batch::idArray(ids)}, {"select_all", selectAll}}, params);
    const auto merged = co_await DioUtils::instance().fetch<>(std::move(args));
    UiService::closeLoading();
    if (!merged.ok()) {
        UiService::showTips(merged.failureText(), QString());
        co_return false;
    }
    const std::optional<Json> made = bill_list_batch::replyData(merged.data);
    // A missing type or code only leaves a gap in the message; the merge still counts as done,
    // since the reply itself succeeded.
    const std::optional<int> typeId =
        made->is_object() && made->contains("type_id") ? JsonConvert::convert<int>((*made)["type_id"]) : std::nullopt;
    const QString code = made->is_object() && made->contains("code")
                             ? JsonConvert::convert<QString>((*made)["code"]).value_or(QString())
                             : QString();
    UiService::showTips(QStringLiteral("合并转换成功！"), QStringLiteral("生成") + bill_list_model::configText(typeId.value_or(0), false)
                                                              + QStringLiteral("，编号：") + code);
    StateNotify::inst().publish(kRefreshHomeBlock);
    // Reached only on success: after a refusal the selection stays, so the user can try again.
    if (self)
        endSelection_();
    co_return true;
}

QCoro::Task<QList<BatchPrintBillData>> BillListModel::getBatchPrintBill(int page) {
    using bill_list_batch::Json;
    // The print page is written into params itself and stays there until the next list page
    // replaces the whole query.
    params.set(QStringLiteral("prt_page"), page);
    params.set(QStringLiteral("prt_page_size"), bill_list_batch::kPrintPageSize);
    FetchArgs args{
        .method = Method::POST,
        .url = QStringLiteral("bill/batch_print"),
        .postParam = Json{{"id_list", bill_list_batch::idArray(selectedIds())}, {"select_all", selectAll}},
        .getParam = params,
    };
    const auto reply = co_await DioUtils::instance().fetch<BatchPrintBillEntity>(std::move(args));
    // A failed request gives an empty list, just as a reply without bills does.
    co_return reply.payload().value_or(QList<BatchPrintBillData>());
}

void BillListModel::shareBill(int billId) {
    // Id 0 stands for a bill not saved yet; there is nothing a card could point to.
    if (billId == 0) {
        Toast::show(QStringLiteral("单据还未生成，无法分享！"));
        return;
    }
    WeChatShare::shareMiniProgram(WeChatShare::firmCard(QStringLiteral("billId=%1").arg(billId),
                                                        Firm::data.firmName + QStringLiteral("向你分享订单，请确认..."),
                                                        QStringLiteral("assets/images/share/bill_share.png")));
}
