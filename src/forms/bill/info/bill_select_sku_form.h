#pragma once

#include "entity/report/goods_stock_detail_entity.h"
#include "model/bill/select_form_items.h"
#include "widgets/grid/form_grid/form_grid_controller.h"

#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class BM;
class BillSelectHead;
class CartGoods;
class FormGrid;
class ItemEditor;
struct MosraGridOnCellTapEvent;
struct MosraGridOnChangedEvent;
struct MosraKeyManagerEvent;

// One goods line as a grid: a row per colour, a column per size, one
// quantity per cell and one price for the line. Edits copies of the line's
// SKUs; the line changes only on save, when the dialog closes with true.
class BillSelectSkuForm : public QWidget {
    Q_OBJECT
public:
    BillSelectSkuForm(CartGoods &goods, BM &bm, QWidget *parent = nullptr);

    const QList<BillGoodsItem> &items() const { return itemList_; }
    const QList<FormRecord> &rowList() const { return rowList_; }
    FormGrid *grid() const { return grid_; }
    FormGridController *gridController() const { return gridController_; }
    ItemEditor *priceEditor() const { return priceEditor_; }
    BillSelectHead *head() const { return head_; }
    std::optional<int> stockWhseId() const { return stockWhseId_; }
    bool priceMasked() const { return masked_; }

    // One size quantity of a row taken into its item.
    void updateQty(double value, const MosraRow &row, const QString &field);
    void saveData();
    // The taps of the "减", "加", "复制" and "粘贴" cells.
    void tapCell(const QString &field, const MosraRowPtr &row);
    // A warehouse marked in the stock bar (none: unmarked).
    QCoro::Task<> changeStockWhse(std::optional<int> whseId);
    // The stock of a SKU in the marked warehouse, 0 without.
    double stockOf(int colorId, int sizeId) const;

    QSize sizeHint() const override;

private:
    void initTabColumns();
    void pivotSizeColumns();
    void cellSubmit(MosraCell *cell);
    void onChanged(const MosraGridOnChangedEvent &e);
    bool onKey(const MosraKeyManagerEvent &e);
    void repaintGrid();

    CartGoods &goods_;
    BM &bm_;
    QList<BillGoodsItem> itemList_;
    QList<FormRecord> rowList_;
    FormGridColumns columns_;
    FormGridController *gridController_ = nullptr;
    FormGrid *grid_ = nullptr;
    ItemEditor *priceEditor_ = nullptr;
    BillSelectHead *head_ = nullptr;
    MosraRowPtr copyRow_;
    std::optional<int> stockWhseId_;
    QList<GoodsStockDetailData> stockDetailList_;
    quint64 stockGeneration_ = 0; // the last warehouse pick wins
    bool masked_ = false;
    // The first size cell takes the keyboard half a second after opening, once the grid is there.
    bool lateFocusDue_ = false;
    bool gridLoaded_ = false;
    void lateFocus();
    bool saved_ = false;
};
