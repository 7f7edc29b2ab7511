#pragma once

#include "entity/base/price_track_entity.h"
#include "entity/bill/bill_goods_entity.h"
#include "entity/report/stock_goods_batch_entity.h"
#include "util/pub_class.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

class BM;
class CartGoods;
namespace BillMath {
class DigitsMemo;
}
class GoodsSku;
struct BillGoodsItem;

// The SKU dimension keys of ids and names: 0 spec, 1 size, 2 colour.
namespace SkuKey {
constexpr int spec = 0;
constexpr int size = 1;
constexpr int color = 2;
} // namespace SkuKey

// A SKU key (dimension → id) and its names (dimension → text), as grid rows,
// dialogs and editors pass them; a missing dimension counts as 0 or "".
using SkuIds = QMap<int, int>;
using SkuNames = QMap<int, QString>;

// One batch of a SKU. Its SKU owns it.
class GoodsBatch {
public:
    explicit GoodsBatch(GoodsSku *sku);

    GoodsSku *sku; // owner, not owned
    int id;
    QString code;
    double diffQty = 0;
    double stockQty = 0;
    QString prodDate; // "yyyy-MM-dd"

    double qty() const { return qty_; }
    void setQty(double value);

    // The batch's part of the SKU's rounding-off, by quantity; 0 while the SKU has none.
    double round() const;
    double total() const;
    double cartTotal() const;
    // Production date plus the goods' shelf life; "" without a readable date.
    QString expDate() const;

    nlohmann::ordered_json toJson() const;

private:
    double qty_ = 0;
};

// One spec × size × colour combination of a line in one gift state. Its line owns it.
class GoodsSku {
public:
    explicit GoodsSku(CartGoods *goods, std::optional<int> detailId = {});

    CartGoods *goods; // owner, not owned
    int autoId;
    int batchAutoId = 0;
    std::array<int, 3> ids{0, 0, 0};       // by SkuKey
    std::array<QString, 3> names;           // by SkuKey
    int cartState = 0; // 0 normal, 1 gift
    double stockQty = 0;
    // What every refresh of the bill reads and writes, in one cache line of its
    // own: a bill of 200,000 SKUs is far bigger than the cache, and a SKU whose
    // figures lay over two lines cost two misses in every refresh.
    alignas(64) double unitRate = 1;
    double diffQty = 0;
    double price = 0;
    double total = 0;
    double round = 0; // its share of the bill's rounding-off
    double cartTotal = 0;

private:
    double qty_ = 0;
    double cartPrice_ = 0;

public:
    QList<QString> snList;
    QList<std::shared_ptr<GoodsBatch>> batchs;

    double qty() const { return qty_; }
    void setQty(double value);
    double cartPrice() const { return cartPrice_; }
    // Also derives the discount rate from the list price.
    void setCartPrice(double value);
    double discount() const { return discount_; }
    // Derives the discounted price; a gift keeps its values.
    void setDiscount(double value);

    double sumBatchQty() const;
    nlohmann::ordered_json toJson() const;

    // The batch of this code and date (none counts as ""), else a new one
    // holding the stock the line's batch stock list knows for it.
    GoodsBatch *findAddBatch(const QString &code, const std::optional<QString> &prodDate = {});
    // Drops the batches of this id; without batches left the SKU goes (and the
    // line with its last SKU), else its quantity is the batches' sum. This SKU
    // may be gone on return.
    void delBatch(int batchId);

private:
    double discount_ = 1;
};

struct SkuIdArgs {
    std::optional<int> colorId;
    std::optional<int> sizeId;
};

struct SkuRowArgs {
    const GoodsBatch *batch = nullptr; // a row of one batch of the SKU
    // The line's part of its rows (rowHead), made once for all of them.
    const nlohmann::ordered_json *head = nullptr;
};

// One goods of the catalogue on one bill, with the SKUs the bill moves. Its bill
// model (or the re-buy cart) holds it; `bm` only points back.
class CartGoods : public QObject {
    Q_OBJECT
public:
    explicit CartGoods(BM *bm, std::optional<int> billAutoId = {});

    BM *bm; // not owned
    int autoId;
    int id = 0;
    QString name;
    QString code;
    QString photo;
    QString barcode;
    std::optional<int> unitId;
    QString unitName;
    int unitType = 0;
    int specCount = 0;
    int sizeCount = 0;
    int colorCount = 0;
    bool batchState = false;
    bool expState = false;
    bool snState = false;
    int expDays = 0;
    int warnDays = 0;
    double stockQty = 0;
    double defPrice = 0;
    bool batchEdited = false;
    int skuAutoId = 0;
    GoodsItemType itemType = GoodsItemType::SPEC;
    // What every refresh of the bill reads and writes, side by side so that the
    // refresh can ask for them lines ahead: 81 bytes, two cache lines (three at
    // worst). Aligned to a cache line of their own they cost more: the aligned
    // blocks scattered lines and SKUs over the heap.
    double qty = 0;
    double diffQty = 0;
    double discount = 1;
    double round = 0;
    double total = 0;
    double cartAmount = 0;
    double cartTotal = 0;
    QList<std::shared_ptr<GoodsSku>> skuList;
    bool expand = false; // a product line of an assembly
    std::optional<int> defaultSpecId;
    QString defaultSpecName;
    QString comment;
    std::optional<int> whseId;
    std::optional<int> whseExId;
    std::optional<int> levelId;
    std::optional<int> promoteLimitId;
    std::optional<int> promoteSpecialId;
    std::optional<int> promoteReachId;
    bool newGoods = false;
    QList<BillGoodsDataSpec> specList;
    QList<BillGoodsDataStock> stockList;
    QList<BillGoodsDataColor> colorList;
    QList<BillGoodsDataSize> sizeList;
    int cartState = 0; // 1: a gift; the view colours it (ThemeColor::cartLineState)
    // Batch stock of the goods in a warehouse, from loadGoodsBatchInfo.
    QList<StockGoodsBatchData> batchStockList;

    void setCartState(int value);
    // Read at paint time, so a theme switch recolours open editors.
    QColor stateColor() const;
    QColor textColor() const;

    // Recomputes the SKUs' amounts and the line's sums under the firm's decimals;
    // a bill's refresh hands every line the same `digits` (none: the line alone).
    void refreshTotal(BillMath::DigitsMemo *digits = nullptr);
    // How many SKUs ahead of the one worked out a refresh asks the memory for;
    // the bill's refresh asks for the first `skusFirst` of a line lines before.
    static constexpr int skusAhead = 8;
    static constexpr int skusFirst = 16;
    // Display texts of the list and the discounted price: one price, "low~high",
    // "" or "***" for a cost price the user may not see.
    QString price() const;
    QString cartPrice() const;
    // A cost-priced bill whose prices this user may not see.
    bool pricesHidden() const;

    double getSpecPrice(int specId) const;
    void updateGoodsCartPrice(int specId, double price);
    void updateGoodsSpecPrice(int specId, double price);
    // The discount in tenths: "9" is 0.9, "" none.
    void setGoodsDiscount(const QString &text);
    // Takes the level's tracked prices and discounts into the specs and SKUs.
    QCoro::Task<> setsPriceType(std::optional<int> levelId);
    // Takes the tracked prices and discounts into the spec list only (SKUs keep theirs).
    QCoro::Task<> loadGoodsTrackPrice();
    // The tracked prices of the line's goods for the bill, under a price level.
    QCoro::Task<QList<PriceTrackData>> getTrackPrice(std::optional<int> tpLevelId = {});

    nlohmann::ordered_json toJson() const;

    // ---- SKUs and batches. Every lookup by key also matches the line's gift
    // state, so a normal and a gift SKU of one key live side by side.

    // Completes a key or name map in place with 0 or "" for missing dimensions.
    static SkuIds &expandMap(SkuIds &map);
    static SkuNames &expandMap(SkuNames &map);
    // Completes the caller's key, then finds.
    GoodsSku *findSku(SkuIds &key) const;
    GoodsSku *findSku(const SkuIds &key) const;
    GoodsSku *findAddSku(SkuIds &key, const SkuNames &names);
    GoodsSku *findAddSku(const SkuIds &key, const SkuNames &names);
    // Appends a SKU priced, discounted and stocked from the line's lists.
    GoodsSku *addSku(const SkuIds &key, const SkuNames &names);
    // By spec and, when given, colour and size.
    GoodsSku *findSkuFromId(int specId, SkuIdArgs args = {}) const;
    // By the SKU's own id, whatever its gift state.
    GoodsSku *findSkuFromAutoId(int autoId) const;
    // Drops the SKU with its batches and serial numbers; with the last SKU the
    // line leaves the bill. This line may be gone on return.
    void deleteSku(GoodsSku *sku);
    void deleteSkuMap(SkuIds &key);
    void deleteSkuMap(const SkuIds &key);
    // Out of the list only: the line stays, even empty.
    void removeSku(GoodsSku *sku);
    // By spec, then colour, then size.
    void sortSkuList();
    // The first stock entry of these ids; 0 without one.
    double getStockQty(int colorId, int sizeId, int specId) const;
    // All stock entries of the key, summed.
    double getGoodsSkuStock(SkuIds &key) const;
    double getGoodsSkuStock(const SkuIds &key) const;
    // The firm's name of a dimension; "" for anything else.
    static QString getSkuTypeName(int dimension);
    // One spec, no colours or sizes, nothing tracked: no SKU to choose.
    bool isSingleSku() const;

    // The goods grid's row of one SKU, or of one of its batches.
    nlohmann::ordered_json buildRowData(const GoodsSku &sku, SkuRowArgs args = {}) const;
    // What every row of the line carries.
    nlohmann::ordered_json rowHead() const { return lineJson(false); }
    // Takes one item of the desktop spec or colour × size dialog into the line.
    void postBillGoodsItem(const BillGoodsItem &item);
    // The goods' batches in stock in a warehouse, kept in batchStockList (kept
    // as it was when the call fails).
    QCoro::Task<QList<StockGoodsBatchData>> loadGoodsBatchInfo(std::optional<int> whseId);
    // Fresh spec, stock, colour and size lists from the goods record; a goods
    // without specs or stock rows gets its default spec and one stock row.
    void takeGoodsLists(const BillGoodsData &goods);
    // Opens the phone cart sheet for the line (shown by the screens through
    // showCartSheet), then drops what the sheet left empty and recomputes the bill.
    QCoro::Task<> selectSku();
    static inline std::function<QCoro::Task<>(CartGoods &)> showCartSheet;

Q_SIGNALS:
    void changed();

private:
    // refreshTotal; `offGrid` works out prices off the six-decimal grid in 128
    // bits, false when their amounts could not be summed that way (out of
    // range, or beside another SKU's decimal amount): then it runs without.
    bool refreshFigures(bool offGrid, BillMath::DigitsMemo *digits);
    // The line's map, with its SKUs ("item_list") or without.
    nlohmann::ordered_json lineJson(bool withItems) const;
    // The specs of the tracked entries take their prices and discounts.
    void applyTrackToSpecs(const QList<PriceTrackData> &track);
};
