#pragma once

#include "entity/bill/bill_rebuy_entity.h"
#include "util/state_page/group_list_page_state.h"

#include <QMap>
#include <memory>
#include <optional>

class BM;
class CartModel;
class ExIconButton;
class SuperRichText;

// A partner's earlier bills of the matching type, grouped by bill: a bill
// unfolds into its goods lines, "整单补货" / "整单退货" copies its quantities,
// prices, serial numbers and batches into a cart, and "去下单 " moves the cart
// into the form's bill. Closing it any other way leaves the bill as it was.
class BillRebuyPage : public GroupListPageState<BillRebuyData, int> {
public:
    BillRebuyPage(QString title, BM &bm, QWidget *parent = nullptr);
    ~BillRebuyPage() override;

    // "bill/rebuy/bill"'s type: returns ask for the bills they return.
    static int rebuyTypeId(int typeId);

    CartModel &cart();
    std::optional<int> goodsId;
    QString goodsName;

    // A header pressed: unfold (loading the goods once) or fold.
    QCoro::Task<> toggleBill(int billId);
    // "整单补货" / "整单退货" of a bill.
    QCoro::Task<> fillWholeBill(int billId);
    // "去下单 ".
    void placeOrder();
    // The goods filter (none: all bills again), then page 1.
    void setGoodsFilter(std::optional<int> id, QString name);
    QCoro::Task<> pickGoods();
    // A card or its "选规格" pressed (phone layout): the goods' line in the cart sheet.
    QCoro::Task<> openCartLine(int goodsId);

    ExIconButton *orderButton() const { return order_; }
    SuperRichText *sumText() const { return sums_; }
    QWidget *filterCaption() const { return filter_; }
    // The header of a bill, none while not shown.
    QWidget *billHeader(int billId) const;

protected:
    void paintEvent(QPaintEvent *) override;
    QCoro::Task<> initialData() override;
    QCoro::Task<std::optional<QList<BillRebuyData>>> loadPageData(int page) override;
    QWidget *title() override;
    QList<QWidget *> buildHeaderActions() override;
    QWidget *listContainer(QWidget *list) override;
    int groupByValue(const BillRebuyData &row) override { return *row.billId; }
    QWidget *buildGroupItem(const BillRebuyData &row) override;
    QWidget *buildListItem(const BillRebuyData &row, GroupPosition position) override;

private:
    // The goods rows of a bill in place of its rows; the goods rows, empty
    // when none came (the header stays, folded, to be tried again).
    QCoro::Task<QList<BillRebuyData>> expandBillDetail(int billId);
    QCoro::Task<std::optional<QList<BillRebuyData>>> getRebuyGoods(int billId);
    QCoro::Task<> fillBillQty(QList<BillRebuyData> rows);
    void refreshSums();
    // What a goods card's stepper shows of the cart.
    double cardQty(const BillRebuyData &row);
    void redrawList();
    bool again() const;

    QString title_;
    BM &bm_;
    std::unique_ptr<CartModel> cart_;
    SuperRichText *sums_ = nullptr;
    ExIconButton *order_ = nullptr;
    QWidget *filter_ = nullptr;
    SuperRichText *filterText_ = nullptr;
    QMap<int, QPointer<QWidget>> headers_;
};
