#pragma once

#include "model/bill_list_model.h"
#include "widgets/list/group_list_view.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class ExIconButton;
class ListFooter;
class PullRefresh;
class QStackedWidget;
class SuperRichText;

// The phone layout's list of every bill (the home frame's "单据" tab): pages
// of 20 from its own BillListModel, restricted by type, status, filter and
// search, sorted or grouped; a tap opens a bill, a long press offers its
// actions, and the batch bar acts on the ticked bills.
class BillListPage : public QWidget {
    Q_OBJECT
public:
    // Elements are positions in the model's loaded bills: each row is read
    // through the model, which brings it in step with its tick and status.
    using ListView = GroupListView<int, QString>;
    static constexpr qint64 kNewBillMs = 600000;
    static constexpr int kBarAnimationMs = 200;

    explicit BillListPage(QWidget *parent = nullptr);
    ~BillListPage() override;

    BillListModel *model() const { return model_; }

    // Page 1 again, with these types when given; the first load that finds
    // bills remembers that the user has some.
    QCoro::Task<> loadData(std::optional<BillTypeIdList> typeIdList = std::nullopt);
    // The type chooser: the chosen types (empty: every type), none when left otherwise.
    QCoro::Task<std::optional<QList<int>>> showBillTypeDialog();
    // The action sheet of one bill; without an index it is a search result's.
    QCoro::Task<> doBillLongPress(BillListData row, std::optional<int> index = std::nullopt);

    // What a row shows.
    static QString typeName(const std::optional<int> &typeId);
    static QString statusText(const BillListData &row);
    // The settlement tag's text, empty when the row has none.
    static QString settleText(const BillListData &row);
    // Created less than ten minutes ago by the program's clock; false without a readable time.
    static bool isNew(const BillListData &row);
    // The age of its creation, empty without a readable time.
    static QString ageText(const BillListData &row);

    // The views, as the user sees them.
    ExIconButton *titleButton() const { return title_; }
    QString titleText() const;
    ExIconButton *searchButton() const { return search_; }
    ExIconButton *filterButton() const { return filter_; }
    QWidget *sortBar() const { return bar_; }
    ExIconButton *batchButton() const { return batch_; }
    ExIconButton *sortButton() const { return sort_; }
    ExIconButton *statusButton() const { return status_; }
    ListView *listView() const { return list_; }
    ListFooter *footer() const { return footer_; }
    // The empty view chosen at creation: the first-use guide or the placeholder.
    QWidget *emptyView() const { return empty_; }
    bool showsGuide() const { return guide_; }
    // The row of element `index` (its pressable box), none when not built.
    QWidget *rowView(int index) const;
    QWidget *batchBar() const { return batchBar_; }
    ExIconButton *batchAction(const QString &text) const;

protected:
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    QWidget *buildTitleBar();
    QWidget *buildSortBar();
    QWidget *buildGuide();
    QWidget *buildBatchBar();
    QWidget *buildRow(const BillListData &row, int index);
    QWidget *typeChooser();
    QWidget *actionSheet(const BillListData &row);
    QWidget *processPanel(int count);
    QWidget *buildHeader(const BillListData &row);
    void refresh();
    void syncBars();
    void placeBatchBar();
    void scaleBar(QWidget *bar, bool in);
    void scrollToTop();
    void listenScroll();

    QCoro::Task<> openBill(int billId, int typeId);
    QCoro::Task<> openNewPurchase();
    QCoro::Task<> chooseType();
    QCoro::Task<> openSort();
    QCoro::Task<> openStatus();
    QCoro::Task<> openFilter();
    QCoro::Task<> openSearch();
    QCoro::Task<> deleteRow(BillListData row);
    QCoro::Task<> copyRow(int billId);
    QCoro::Task<> convert(QList<int> ids, QList<int> typeIds);
    QCoro::Task<> printRow(int billId, int typeId, QPointer<QWidget> sheet);
    QCoro::Task<> batchProcess();
    void batchPrint();
    void toggleBatchMode();
    // The rows with the id take what the bill screen left in the shared bill.
    void takeBillResult(int billId);
    bool anyTicked();

    BillListModel *model_;
    bool hasBill_ = false;
    bool hasBillStored_ = false;
    bool guide_ = false;
    ExIconButton *title_ = nullptr;
    SuperRichText *titleText_ = nullptr;
    ExIconButton *search_ = nullptr;
    ExIconButton *filter_ = nullptr;
    QWidget *bar_ = nullptr;
    ExIconButton *batch_ = nullptr;
    ExIconButton *sort_ = nullptr;
    ExIconButton *status_ = nullptr;
    QStackedWidget *body_ = nullptr;
    ListView *list_ = nullptr;
    ListFooter *footer_ = nullptr;
    QWidget *empty_ = nullptr;
    QWidget *batchBar_ = nullptr;
    QList<QPointer<QWidget>> rows_;
    PullRefresh *pull_ = nullptr;
    bool refreshQueued_ = false;
    bool barOn_ = false;
    bool started_ = false;
    bool stale_ = false; // bills changed while the list was off screen
};
