#pragma once

#include "entity/base/customer_address_entity.h"
#include "entity/base/owner_entity.h"
#include "entity/base/tp_entity.h"
#include "entity/base/whse_entity.h"
#include "entity/bill/bill_goods_entity.h"
#include "entity/bill/bill_info_entity.h"
#include "entity/report/goods_stock_detail_entity.h"
#include "entity/report/goods_stock_distribute_entity.h"
#include "entity/report/acnt_total_entity.h"
#include "entity/report/tp_acnt_bill_entity.h"
#include "model/bill/cart_goods.h"
#include "model/bill/subject_model.h"
#include "util/media.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

// The result of the last save or rollback; nothing set before the first.
struct EffectBillData {
    std::optional<int> id;
    std::optional<int> typeId;
    std::optional<QString> code;
    std::optional<QString> tips;
    std::optional<int> status;
    std::optional<int> settle;
    std::optional<QString> comment;
    std::optional<QString> summary;
    std::optional<QString> makerName;
    std::optional<double> qty;
    std::optional<double> finalTotal;
    std::optional<QString> warns;
};

// One bill in memory: head, goods lines, money lines and every bill-level sum.
// It owns its lines (held as shared pointers so that a re-buy cart can hand
// lines over) and its money models; a line only points back.
class BM : public QObject {
    Q_OBJECT
public:
    BM(); // a new bill: every field at its default
    ~BM() override;
    BM(const BM &) = delete;
    BM &operator=(const BM &) = delete;

    // The process-wide bill of printing and the phone bill pages.
    static BM &inst();

    int id = 0;
    int status = 0; // 0 draft, 1 first action, 2 second action
    int settle = 0; // 0 unpaid, 1 partly paid, 2 settled
    int source = 0; // 2 online mall
    QString code;
    int typeId = 0;
    QString makerName;
    QString createTime;
    QString accountTime;
    std::optional<int> shopId;
    QString shopName;
    EffectBillData effectBill;
    bool saved = false;
    bool rolledBack = false;
    bool deleted = false;
    bool editable = true;
    QStringList cartStateNames{QStringLiteral("销售"), QStringLiteral("赠送")};
    QDateTime date;
    TpData tp;
    std::optional<AcntTotalData> tpAccount;
    QList<BillInfoDataWriteOff> writeOffList;
    QList<TpAcntBillData> writeOffBillList;
    QList<CustomerAddressData> custAddressList;
    CustomerAddressData custAddress;
    WhseData warehouse;
    OwnerData owner;
    QString courierNo;
    QString deliveryName;
    QString comment;
    QString summary;
    double discount = 1;
    double round = 0;
    double qty = 0;
    double total = 0;
    double cartAmount = 0;
    double discountTotal = 0;
    double cartTotal = 0;
    double finalTotal = 0;
    double foreDebt = 0;
    QString discountTips;
    QString promoteTips;
    SubjectModel cash;
    SubjectModel expenses;
    QList<BillGoodsData> goodsInfoList;
    int lastAutoId = 0;
    QList<std::shared_ptr<CartGoods>> cartGoodsList;
    // Lines taken from a partner's earlier bills: the earlier line's id → the
    // id of the line it became here, so that taking it again replaces that line.
    QHash<int, int> rebuyRowLines;
    nlohmann::ordered_json originJson = nlohmann::ordered_json::object();

    const WhseData &warehouseEx() const { return warehouseEx_; }
    // Also moves every line's second warehouse.
    void setWarehouseEx(const WhseData &value);
    double billDebt() const { return billDebt_; }
    // Stored negated on returns (types 2 and 5).
    void setBillDebt(double value);

    // Prepares the model for a new bill of the type, for the partner when given.
    QCoro::Task<> newBillData(int typeId, std::optional<int> tpId = {});
    void clearData();
    void clearCache();
    // Caption of the action that brings a bill of this type to `status`; "" when unknown.
    QString getActionName(int status) const;
    // Turns the posted bill back into a draft; true when the service did.
    QCoro::Task<bool> rollbackBill(int billId);

    // Recomputes every bill sum from the lines or the money lines.
    void refreshTotal();
    // Spreads a whole-bill discount rate over the lines and their normal SKUs.
    void setBillDiscount(double rate);
    // Spreads a rounding-off amount over the SKUs by their discounted amounts.
    void setBillRound(double amount);

    // The partner's account totals and, on a draft, its previous debt.
    QCoro::Task<> refreshTpAccount();
    // The customer's addresses; the one with this id, else the default one.
    QCoro::Task<> refreshCustAddress(std::optional<int> addressId = {});
    // The rows of a money bill's write-off grid. A reply that a newer load
    // (another partner or range) overtook changes nothing.
    QCoro::Task<> refreshWriteOffBill(std::optional<QDateTime> startTime = {}, std::optional<QDateTime> endTime = {});

    // ---- Saving, loading, partner changes and the print map
    // (bill_save.cpp, bill_load.cpp, bill_print_map.cpp)

    QList<ImgData> attachList;       // at most 6
    QList<ImgData> originAttachList; // as loaded

    struct SaveBillArgs {
        std::optional<QString> acName; // caption of the action; without it no closing question
    };
    // Checks, asks and sends the bill with the status it is to have; true when
    // the service took it. A refused or failed save leaves the bill as it was.
    QCoro::Task<bool> saveBill(int status, SaveBillArgs args = {});
    // The one-line summary sent with the bill.
    QString buildBillSummary(const QList<std::shared_ptr<CartGoods>> &lines,
                             const nlohmann::ordered_json &subjects) const;

    // Reads the bill from the service into the model; a refused or incomplete
    // reply leaves the model as it was.
    QCoro::Task<bool> loadBillInfo(int billId, int typeId);
    // What the reply does not carry: the customer's addresses, the partner's
    // account and, on a draft goods bill, the lines' stock.
    QCoro::Task<> loadBillExtraInfo();

    // ---- Stock of the goods (bill_stock.cpp)
    // The lines' stock in the bill's warehouse; a failed request leaves it as it was.
    QCoro::Task<> refreshBillGoodsStock();
    // The stock of one goods per warehouse; empty when there is none or the call fails.
    static QCoro::Task<QList<GoodsStockDistributeData>> loadBillGoodsStockList(int goodsId);
    // The stock of one goods in one warehouse per spec, colour and size.
    static QCoro::Task<QList<GoodsStockDetailData>> loadBillGoodsStockDetail(int goodsId, int whseId);

    // Another partner: may re-price the lines, reloads its account and, on sales, its addresses.
    // A disabled customer on a sale is asked about first; declined, nothing changes.
    QCoro::Task<> changeTp(TpData partner);
    static QString stoppedCustomerQuestion(const TpData &partner);
    void clearTp();
    // Every line takes the level's tracked prices and discounts.
    QCoro::Task<> refreshCartGoodsPrice(std::optional<int> levelId);
    // The delivery address of a bill already on the service.
    QCoro::Task<bool> modifyTpAddress(int billId, std::optional<int> addressId);

    // The print map of the head and sums; empty for a bill without type.
    nlohmann::ordered_json toJson() const;
    // Different goods among the lines the bill counts.
    int getCartGoodsCount() const;
    // The bill differs from the copy taken when it was started or loaded.
    bool isChanged() const;

    // ---- Goods lines (bill_lines.cpp)
    // The line of this id and kind, refreshed from its goods record, else a new
    // line of the goods added to the bill; none (after a toast) when the goods
    // cannot be had.
    QCoro::Task<std::shared_ptr<CartGoods>> findAddGoods(bool expand, int autoId, int goodsId);
    // The goods record for this bill: fetched once per goods, then from the cache.
    QCoro::Task<std::optional<BillGoodsData>> loadGoodsInfo(int goodsId);
    // A line of the goods, not yet on the bill; none (after a toast) when the
    // goods cannot be had.
    QCoro::Task<std::shared_ptr<CartGoods>> newCartGoods(bool expand, int goodsId);
    std::shared_ptr<CartGoods> buildCartGoods(const BillGoodsData &goods, bool expand);
    // Replaces the line of the same id in place, else appends.
    void addCartGoods(std::shared_ptr<CartGoods> line);
    // The line leaves the bill and its goods record the cache; the sums follow.
    void deleteCartGoods(CartGoods *line);
    // The first line of this id leaves (the cache stays); the sums follow.
    void deleteCartGoodsFromAutoId(int autoId);
    GoodsSku *findSkuFromId(int lineAutoId, int skuAutoId) const;
    struct SelectGoodsArgs {
        QString barcode;
        std::optional<QString> q;
    };
    // The goods search of the bill: needs the partner of a sale or purchase
    // and a warehouse.
    QCoro::Task<QList<BillGoodsData>> loadSelectGoodsList(int pageSize, SelectGoodsArgs args = {});
    // ---- end of goods lines

private:
    WhseData warehouseEx_;
    double billDebt_ = 0;
    // Each write-off load's number: a reply to an older partner or range is dropped.
    quint64 writeOffGeneration_ = 0;
};
