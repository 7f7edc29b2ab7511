#pragma once

#include "entity/base/owner_entity.h"
#include "entity/base/shop_list_entity.h"
#include "entity/base/tp_entity.h"
#include "entity/base/whse_entity.h"
#include "entity/bill/bill_list_entity.h"
#include "entity/other/batch_print_bill_entity.h"
#include "network/query_params.h"
#include "util/provider/list_provider.h"
#include "util/pub_class.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

// Bill types of a list; an entry may be absent (a list whose first entry is absent means every type).
using BillTypeIdList = QList<std::optional<int>>;

// The filter values of a bill list. Only the ids of the chosen records are
// sent; their names are for the filter page to show.
struct BillListDrawerData {
    QString minQty;
    QString maxQty;
    QString minTotal;
    QString maxTotal;
    std::optional<QDateTime> minDate;
    std::optional<QDateTime> maxDate;
    std::optional<QDateTime> minCreateTime;
    std::optional<QDateTime> maxCreateTime;
    std::optional<QDateTime> minAccountTime;
    std::optional<QDateTime> maxAccountTime;
    std::optional<PubSelectItem> goods;
    std::optional<TpData> tp;
    std::optional<WhseData> whse;
    std::optional<WhseData> whseEx; // receiving warehouse
    std::optional<ShopListData> shop;
    std::optional<OwnerData> owner;
    QString comment;
    BillTypeIdList typeIdList;
    std::optional<int> source; // 1 offline, 2 online mall
};

// One entry of the sort and group menu; the headings carry no key.
struct BillSortItem {
    QString title;
    QString tips;
    QString key;
    bool group = false;
};

struct BillListPageArgs {
    std::optional<int> billId; // one bill's row under the current tabs and filters
    std::optional<int> settle;
    std::optional<int> source;
    std::optional<int> status;
    std::optional<BillTypeIdList> typeIdList; // replaces the filter's types
};

// What the selection and batch work read of one loaded bill, eight bytes a
// bill: 200,000 of them stay in the cache where the 800-byte rows do not.
// Type and status saturate at their width; the batch tests ask only of small
// values, which pass unchanged.
struct BillBrief {
    std::int32_t id = 0;
    std::int16_t typeId = 0;
    std::int8_t status = 0;
    std::uint8_t bits = 0;

    // kRowBehind: the row has not yet taken the tick or the status kept here
    enum : std::uint8_t { kHasId = 1, kHasType = 2, kHasStatus = 4, kTickSet = 8, kTicked = 16, kRowBehind = 32 };
    bool has(std::uint8_t bit) const { return (bits & bit) != 0; }
    bool ticked() const { return has(kTicked); }
    // The fields of the row; the tick bits are left to the caller.
    static BillBrief of(const BillListData &bill);
};

// A loaded bill that a stamp reached: its position in the loaded bills and its id.
struct StampedBill {
    qsizetype at = 0;
    int id = 0;
};

struct BillSelectArgs {
    std::optional<int> index; // a position in the loaded bills; none: all or none
    std::optional<bool> select; // none: toggle
};

// The query, paging and selection state behind one list of bills. It keeps the
// query of its last list page so that counting and the batch operations act on
// the bills the user is looking at. Listeners hear `changed` when the list or
// the selection changes.
class BillListModel : public QObject {
    Q_OBJECT
public:
    explicit BillListModel(QObject *parent = nullptr);

    // Deletes a draft: "单据删除成功！" and true; a refusal is shown by the HTTP layer.
    static QCoro::Task<bool> deleteBill(int billId);

    int page = 1; // next page of loadBillList
    int pageSize = 20;
    QString q;
    bool noMore = false;
    bool loading = false;
    bool selectAll = false; // every bill matching the query counts as selected
    bool batchMode = false;
    int selectCount = 0;
    bool isAsc = false;
    LoadingProvider *loadingProvider;
    QStringList statusList;
    int statusIndex = 0;
    QStringList settleList;
    int settleIndex = 0;
    QString sortKey = QStringLiteral("id");
    QString groupKey;
    QList<BillSortItem> sortList;
    int sortIndex = 1;
    // The loaded bills. Ticks and stamped statuses live in the briefs; a row
    // takes them when it is read, so that ticking or stamping 200,000 bills
    // writes no 800-byte row. bill() brings one row in step, bills() every row
    // (a walk over the whole list: screens read their rows one by one).
    const BillListData &bill(qsizetype index) const;
    const QList<BillListData> &bills() const;
    qsizetype loadedCount() const { return qsizetype(briefs_.size()); }
    // The brief of every loaded bill, in list order.
    const std::vector<BillBrief> &briefs() const { return briefs_; }
    bool isTicked(qsizetype index) const { return index >= 0 && index < loadedCount() && briefs_[size_t(index)].ticked(); }
    // The first loaded bill with the id; -1 when none.
    qsizetype indexOfBill(int id) const;

    // Every write to the loaded bills goes through these, which keep the briefs in step.
    void clearBills();
    // Appended in order; each keeps the tick its isSelected carries.
    void appendBills(const QList<BillListData> &rows);
    // Removes every loaded bill with the id; how many went.
    qsizetype removeBill(int id);
    // Edits every loaded bill with the id; its tick stays as it was.
    void updateBill(int id, const std::function<void(BillListData &)> &edit);
    // The bill at index alone is ticked (a batch started from one row).
    void tickOnly(qsizetype index);
    QString title;
    QueryParams params; // the query of the last list page
    BillListDrawerData drawerData;

    // One bill/list request; the rows of the reply, empty when it fails or is
    // malformed. the loaded bills are left alone, and a one-bill reload leaves params.
    QCoro::Task<QList<BillListData>> loadBillListPage(int page, int pageSize, BillListPageArgs args = {});
    // The model's own paging into the loaded bills. A refresh asked while a page loads
    // runs when it ends, and that page is dropped.
    QCoro::Task<> loadBillList(bool refresh, std::optional<BillTypeIdList> typeIdList = std::nullopt);
    // How many bills match params; 0 when the request fails.
    QCoro::Task<int> loadBillCount();
    QCoro::Task<> setSelect(BillSelectArgs args = {});
    // Reloads from page 1 without waiting for it.
    QCoro::Task<> setStatusIndex(int index);
    // Does not reload; the caller does.
    QCoro::Task<> setSortType(int index);
    // The tabs and every filter value; search text, sort and selection stay.
    void clearFilter();

    // Loaded bills ticked.
    int selectedCount() const;

    // ---- Batch operations (deleteBill above too): they act on the ticked
    // loaded bills, selectAll and params, the query of the last list page.

    // The new draft (with its "type_id" and "code"); none when refused, the
    // service's message then shown in a tips dialog.
    QCoro::Task<std::optional<nlohmann::ordered_json>> copyBill(int billId);
    // Ticked bills that a batch to the status acts on, in list order: drafts
    // for 1 (order), sales not yet shipped for 2 (ship).
    QList<int> batchCandidates(int dstStatus) const;
    // Orders (1) or ships (2) the candidates; the ids sent, empty when nothing
    // was sent or the service refused. `lastBatchDone` then holds how many the
    // service did (ordered for 1, shipped for 2).
    QCoro::Task<QList<int>> batchProcessBill(int dstStatus);
    int lastBatchDone = 0;
    // The loaded bills among the ids take the status and lose their tick;
    // the bills reached, in list order.
    std::vector<StampedBill> stampStatus(const QList<int> &ids, int status);
    // Merges the bills into one new draft of the type; true when the service made it.
    QCoro::Task<bool> batchMergeBill(QList<int> ids, int dstTypeId);
    // One page (from 1) of five bills of a batch print.
    QCoro::Task<QList<BatchPrintBillData>> getBatchPrintBill(int page);
    // Shares a saved bill as a mini-program card.
    void shareBill(int billId);
    // Ids of the ticked bills, in list order.
    QList<int> selectedIds() const;
    // Type ids of the ticked bills, in list order.
    QList<int> selectedTypeIds() const;

Q_SIGNALS:
    void changed();

private:
    // Ends the selection after a batch the service did.
    void endSelection_();
    QueryParams buildQuery_(int page, int pageSize, const BillListPageArgs &args);
    // None when the request fails or the reply holds no count.
    QCoro::Task<std::optional<int>> countBills_();

    // Ticks every loaded bill, or unticks them all.
    void tickAll_(bool on);
    void setTick_(qsizetype index, bool on);

    // Brings the row at index up to its brief's tick and status.
    void bringInStep_(qsizetype index) const;

    mutable QList<BillListData> rows_;
    mutable std::vector<BillBrief> briefs_; // one per row of rows_, in step
    std::vector<int> statuses_; // each row's status at full width (0 when it has none)
    mutable qsizetype rowsBehind_ = 0; // rows that lag their brief

    bool refreshPending_ = false;
    std::optional<BillTypeIdList> pendingTypeIdList_;
    int selectionGeneration_ = 0; // counts selection changes, so a late count can tell
};
