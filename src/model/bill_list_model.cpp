#include "model/bill_list_model.h"

#include "json/json_convert.h"
#include "network/dio_utils.h"
#include "util/date_utils.h"
#include "util/firm.h"
#include "util/toast.h"

#include <QPointer>
#include <utility>

namespace bill_list_model {
namespace {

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

bool flagSet(const Req<bool> &flag) { return flag.isSet() && *flag; }

// The rows of a reply; a row without one of its required codes makes the page unreadable.
QList<BillListData> completeRows(const std::optional<BillListEntity> &reply) {
    if (!reply || !reply->data)
        return {};
    for (const BillListData &row : *reply->data)
        if (!row.status.isSet() || !row.settle.isSet() || !row.source.isSet())
            return {};
    return *reply->data;
}

QString configText(int typeId, bool className) {
    const auto it = Firm::billConfigList.constFind(typeId);
    if (it == Firm::billConfigList.constEnd())
        return QString();
    return (className ? it->className : it->typeName).value_or(QString());
}

} // namespace
} // namespace bill_list_model

BillListModel::BillListModel(QObject *parent)
    : QObject(parent), loadingProvider(new LoadingProvider(this)),
      statusList{QStringLiteral("全部"), QStringLiteral("草稿"), QStringLiteral("已下单"), QStringLiteral("已发货"),
                 QStringLiteral("我的单据")},
      settleList{QStringLiteral("全部"), QStringLiteral("未付款"), QStringLiteral("部分付款"), QStringLiteral("已结清")},
      sortList(bill_list_model::sortMenu()) {}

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
    if (!sortKey.isEmpty())
        query.set(isAsc ? QStringLiteral("asc") : QStringLiteral("desc"), sortKey);
    if (!groupKey.isEmpty())
        query.set(QStringLiteral("group_key"), groupKey);
    if (statusIndex == 4) {
        if (Firm::data.userId)
            query.set(QStringLiteral("maker_id"), *Firm::data.userId);
    } else if (statusIndex > 0) {
        query.set(QStringLiteral("status"), statusIndex - 1);
    }
    if (settleIndex > 0)
        query.set(QStringLiteral("settle"), settleIndex - 1);

    if (args.typeIdList)
        drawerData.typeIdList = *args.typeIdList;
    const BillTypeIdList &types = drawerData.typeIdList;
    if (types.isEmpty() || !types.first()) {
        title = QStringLiteral("全部");
    } else {
        QStringList ids;
        for (const std::optional<int> &type : types)
            if (type) // an absent entry in the middle names no type
                ids << QString::number(*type);
        query.set(QStringLiteral("type_id_list"), ids.join(u','));
        title = bill_list_model::configText(*types.first(), types.size() > 1);
    }

    const BillListDrawerData &d = drawerData;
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
    id("tp_id", d.tp ? d.tp->id : std::nullopt);
    id("whse_id", d.whse ? d.whse->id : std::nullopt);
    id("whse_ex_id", d.whseEx ? d.whseEx->id : std::nullopt);
    id("shop_id", d.shop ? d.shop->id : std::nullopt);
    id("owner_id", d.owner ? d.owner->id : std::nullopt);
    text("comment", d.comment);
    id("source", d.source);

    if (!bill_list_model::flagSet(Firm::data.admin) && !bill_list_model::flagSet(Firm::data.viewOtherBill))
        query.set(QStringLiteral("view_other_bill"), 0);
    if (args.billId)
        query.set(QStringLiteral("id"), *args.billId);
    return query;
}

QCoro::Task<QList<BillListData>> BillListModel::loadBillListPage(int page, int pageSize, BillListPageArgs args) {
    QPointer<BillListModel> self(this);
    QueryParams query = buildQuery_(page, pageSize, args);
    // Only a list page names the set of bills the counting and batch work act on.
    if (!args.billId)
        params = query;
    QList<BillListData> rows;
    RequestArgs<BillListEntity> request{
        .url = QStringLiteral("bill/list"),
        .getParam = std::move(query),
        .onSuccess = [&](std::optional<BillListEntity> reply, int) { rows = bill_list_model::completeRows(reply); },
    };
    co_await DioUtils::instance().requestNetwork<BillListEntity>(std::move(request));
    if (self) {
        loading = false;
        loadingProvider->refresh();
    }
    co_return rows;
}

QCoro::Task<> BillListModel::loadBillList(bool refresh, std::optional<BillTypeIdList> typeIdList) {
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
    for (;;) {
        if (refresh) {
            billList.clear();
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
            typeIdList = std::exchange(pendingTypeIdList_, std::nullopt);
            continue;
        }
        if (!rows.isEmpty()) {
            billList.append(rows);
            ++page;
            if (rows.size() < pageSize)
                noMore = true;
            if (batchMode && selectAll) {
                for (BillListData &bill : billList)
                    bill.isSelected = selectAll;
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

QCoro::Task<std::optional<int>> BillListModel::countBills_() {
    std::optional<int> count;
    RequestArgs<> request{
        .url = QStringLiteral("bill/count"),
        .getParam = params,
        .onSuccess =
            [&](std::optional<nlohmann::ordered_json> reply, int) {
                if (!reply || !reply->is_object())
                    return;
                const auto data = reply->find("data");
                if (data == reply->end() || !data->is_object())
                    return;
                const auto value = data->find("count");
                if (value != data->end())
                    count = JsonConvert::convert<int>(*value);
            },
    };
    co_await DioUtils::instance().requestNetwork<>(std::move(request));
    co_return count;
}

QCoro::Task<int> BillListModel::loadBillCount() {
    const std::optional<int> count = co_await countBills_();
    co_return count.value_or(0);
}

int BillListModel::selectedCount() const {
    int n = 0;
    for (const BillListData &bill : billList)
        n += bill.isSelected.value_or(false);
    return n;
}

QCoro::Task<> BillListModel::setSelect(BillSelectArgs args) {
    const int generation = ++selectionGeneration_;
    if (!args.index) {
        selectAll = args.select.value_or(!selectAll);
        for (BillListData &bill : billList)
            bill.isSelected = selectAll;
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
                for (BillListData &bill : billList)
                    bill.isSelected = false;
                selectCount = 0;
            }
        } else {
            selectCount = 0;
        }
        Q_EMIT changed();
        co_return;
    }
    if (*args.index < 0 || *args.index >= billList.size())
        co_return;
    selectAll = false;
    BillListData &bill = billList[*args.index];
    bill.isSelected = args.select.value_or(!bill.isSelected.value_or(false));
    selectCount = selectedCount();
    Q_EMIT changed();
}

QCoro::Task<> BillListModel::setStatusIndex(int index) {
    statusIndex = index;
    loadBillList(true);
    co_return;
}

QCoro::Task<> BillListModel::setSortType(int index) {
    if (index < 0 || index >= sortList.size())
        co_return;
    isAsc = index == sortIndex ? !isAsc : false;
    sortIndex = index;
    const BillSortItem &entry = sortList[index];
    sortKey = entry.key;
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
    d.typeIdList.clear();
}

QCoro::Task<bool> BillListModel::deleteBill(int billId) {
    FetchArgs args{.method = Method::DELETE, .url = QStringLiteral("bill/info"),
                   .getParam = QueryParams{{QStringLiteral("id"), billId}}};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    if (!reply.ok())
        co_return false;
    Toast::show(QStringLiteral("单据删除成功！"));
    co_return true;
}
