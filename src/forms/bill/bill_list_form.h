#pragma once

#include "model/bill/bill_list_item.h"
#include "widgets/grid/form_grid/form_grid_controller.h"

#include <QDate>
#include <QList>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class BillListModel;
struct StampedBill;
class ExIconButton;
class FormGrid;
class SearchEditor;
struct MosraGridOnRowCheckedEvent;

// What the bill centre is opened with; every member may be absent.
struct BillListFormArgs {
    std::optional<QList<int>> typeIdList; // the bill types the list is limited to
    std::optional<int> billStatus;        // status, source and settle of every page
    std::optional<int> billSource;
    std::optional<int> billSettle;
    std::optional<int> shopId; // preset filters
    std::optional<int> whseId;
    std::optional<int> whseExId;
    std::optional<int> goodsId;
    std::optional<QDate> date; // a business day
    std::optional<QDate> firstDay; // a period of business days; a date wins over it
    std::optional<QDate> lastDay;
    std::optional<int> tpId;
    std::optional<int> ownerId;
};

// "单据中心": every bill of the firm in a grid, searched and filtered, opened
// with previous/next over the listed bills, started by type, deleted,
// ordered, shipped and merged in batches.
class BillListForm : public QWidget {
    Q_OBJECT
public:
    explicit BillListForm(BillListFormArgs args = {}, QWidget *parent = nullptr);
    ~BillListForm() override;

    BillListModel *model() const { return model_; }
    FormGridController *gridController() const { return gridCtrl_; }
    FormGrid *grid() const { return grid_; }
    SearchEditor *searchEditor() const { return search_; }
    ExIconButton *filterButton() const { return filter_; }
    ExIconButton *addButton() const { return add_; } // none unless the list is of one type other than 12
    const BillListFormArgs &formArgs() const { return args_; }

    // The types the new-bill dialog offers: every configured type but 3, 6, 12 and 17.
    static QList<int> newBillTypes();
    // Every grid row as a previous/next entry, in grid order.
    QList<BillListItem> navigationList() const;

    // The actions of the head row, the grid and its menu.
    QCoro::Task<> openFilter();
    QCoro::Task<> addBill();
    void openRow(const MosraRowPtr &row);
    QCoro::Task<> deleteDraft(MosraRowPtr row, bool fromMenu);
    QCoro::Task<> batchProcess(int dstStatus);
    QCoro::Task<> mergeSelected();
    void clearSelection();
    // The rows of the bills among the ids take the status.
    static void stampRows(const QList<MosraRowPtr> &rows, const QList<int> &ids, int status);
    // The same for the grid's rows, made from the `loaded` bills in their
    // order: only the rows at the stamped bills' positions are touched while
    // each is its bill's; else every row is walked.
    static void stampLoadedRows(const QList<MosraRowPtr> &rows, qsizetype loaded, const std::vector<StampedBill> &stamped,
                                const QList<int> &ids, int status);
    // Empties the loaded bills and reloads from the first page.
    void reload();

    static constexpr const char *kLayoutKey = "bill_list_form";

private:
    void sumOneTypeOnly();
    QCoro::Task<QList<FormRecord>> loadPage(int page, int pageSize);
    QCoro::Task<> refreshBillRow(MosraRowPtr row, int billId);
    void onSaved(MosraRowPtr row, int billId, int code);
    void onRowChecked(const MosraGridOnRowCheckedEvent &event);
    QList<QWidget *> rowMenu(const MosraRowPtr &row);
    void removeRow(const MosraRowPtr &row, bool renumber);
    FormGridColumns buildColumns() const;

    BillListFormArgs args_;
    BillListModel *model_;
    FormGridColumns tabCols_;
    FormGridController *gridCtrl_;
    FormGrid *grid_ = nullptr;
    SearchEditor *search_ = nullptr;
    ExIconButton *filter_ = nullptr;
    ExIconButton *add_ = nullptr;
};
