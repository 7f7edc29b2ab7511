#pragma once

#include "forms/bill/common/bill_form_state.h"
#include "forms/bill/goods_search_overlay.h"
#include "forms/report/report_frame.h"
#include "widgets/grid/form_grid/form_grid.h"

#include <QMap>
#include <QPointer>

class QLabel;
class QTimer;
class TextEditor;

// The tab in which a goods bill (types 1 to 12) is written, viewed, posted,
// printed and deleted: the goods grid and, on an assembly, the product grid,
// the head and footer entries, and the action buttons with their row checks.
class GoodsBillForm : public BillFormState {
    Q_OBJECT
public:
    explicit GoodsBillForm(BillFormArgs args, QWidget *parent = nullptr);
    ~GoodsBillForm() override;

    QCoro::Task<bool> loadBillData(std::optional<int> billId, int typeId, std::optional<int> tpId = {}) override;

    // The rows of one grid: a row per SKU, or per batch of a SKU with
    // batches, and the entry row at the end of an editable bill.
    QList<FormRecord> getGridList(FormGridController *controller, bool expand);
    // Shows the optional columns some line of the bill needs, hides the rest.
    void refreshGridColumnHide(FormGridController *controller);
    // Rewrites the rows of every SKU (and batch) of the lines.
    void updateCartGoodsRows(FormGridController *controller, const QList<const CartGoods *> &lines);
    void updateCartGoodsRow(FormGridController *controller, const CartGoods &line);

    // A partner chosen in a head picker; `ownGroup` when the picker is the
    // bill's own (customers on sales, suppliers on purchases).
    QCoro::Task<> changePartner(TpData partner, bool ownGroup);
    // A whole-bill discount rate and rounding-off chosen in the footer.
    void changeBillDiscount(double rate, double round);
    // Goods placed from earlier bills: the grid and footer follow the bill.
    void afterRebuy();
    // Every row of both grids rewritten from its line.
    void rewriteAllRows();

    // The checks of every row before a save; true when each passed or the
    // user accepted each question.
    QCoro::Task<bool> savePrepareData();
    // The action buttons.
    QCoro::Task<> saveWithStatus(int status);
    QCoro::Task<> rollbackToDraft();
    QCoro::Task<> deleteThisBill();
    QCoro::Task<> printLabels();

    FormGrid *goodsGrid() const { return grid1_; }
    FormGrid *productGrid() const { return grid2_; }
    QWidget *productColumn() const { return productColumn_; }
    double expandWidth() const { return expandWidth_; }
    // A drag of the product grid's handle by dx.
    void dragExpand(double dx);
    const QList<BillGoodsData> &searchGoodsList() const { return searchGoodsList_; }
    const QList<BillGoodsData> &selectGoodsList() const { return selectGoodsList_; }

    // ---- Typing in the grids (goods_grid_editing.cpp)
    // The line behind a row; sets the spec choice from the row when found.
    CartGoods *getSelectGoods(const MosraRow &row);
    void onCellSubmit(const MosraGridOnCellSubmittedEvent &event, bool expand);
    // A row's SKU or batch leaves the bill, and its row the grid.
    void deleteBillRow(FormGridController *controller, const MosraRowPtr &row);
    void onRowDoubleTap(const MosraRowPtr &row, const MosraColumnPtr &column, bool expand);
    // The goods matching `text` under the cell at `offset` (window coordinates).
    QCoro::Task<> showGoodsListOverlay(QPointF offset, QString text, bool expand);
    void closeOverlay();
    GoodsSearchOverlay *overlay() const { return overlay_; }
    QCoro::Task<> addSelectGoods(bool expand, BillGoodsData goods);
    // A code from the barcode input below a grid.
    QCoro::Task<> scanBarcode(bool expand, QString code);
    QCoro::Task<> addBarCodeGoods(bool expand, BillGoodsData goods);
    TextEditor *barcodeInput(bool expand) const { return expand ? barcode2_ : barcode1_; }
    static constexpr int kSettleMs = 200;
    bool isSaving() const { return saving_; }

    // ---- The row menu and the line dialogs (goods_line_dialogs.cpp)
    QList<QWidget *> rightClickMenus(const MosraRowPtr &row, FormGridController *controller);
    void toggleGift(FormGridController *controller, const MosraRowPtr &row);
    QCoro::Task<> showPriceTrack(MosraRowPtr row);
    // The spec or colour × size dialog of the row's line, or of a new line of
    // the goods on the entry row.
    QCoro::Task<> selectGoodsSku(FormGridController *controller, MosraRowPtr row, int goodsId, bool expand);
    QCoro::Task<> onSelectBatch(FormGridController *controller, MosraRowPtr row);
    QCoro::Task<> onSelectSn(FormGridController *controller, MosraRowPtr row, bool expand);
    // The widths the two dialogs open with in a window this wide.
    static double skuDialogWidth(const CartGoods &line, double windowWidth);
    static double specDialogWidth(const CartGoods &line);
    // Whether the line gets the colour × size grid rather than the spec list.
    static bool usesSkuGrid(const CartGoods &line);

    static constexpr int kMaxSearchGoods = 50;
    // Hover hints of a sale's two posting actions.
    static constexpr const char *kPostHint = "下单即扣减库存，计入客户欠款";
    static constexpr const char *kShipHint = "发货即标记已发货：未下单的单据同时下单扣减库存，已下单的不再扣减";
    static constexpr double kMaxLabels = 500;

    // The bill's lines from a workbook, and the bill to a workbook.
    QCoro::Task<bool> importExcel();
    QCoro::Task<> exportExcel();

protected:
    void initData() override;
    QList<QWidget *> billHeaders() override;
    QWidget *billBody() override;
    QList<QWidget *> billFooter() override;
    QList<QWidget *> billButton() override;
    QCoro::Task<bool> saveDraft() override;
    void redraw() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> prepare();
    FormGridArgs gridArgs(bool expand);
    QWidget *makeCorner(bool expand);
    void refreshCorner(bool expand);
    void fitFigures(bool every = false);
    void followBill(FormGridController *controller, bool expand);
    void onCellChanged(const MosraGridOnChangedEvent &event, bool expand);
    FormGridController *controllerOf(bool expand) const { return expand ? gridController2 : gridController; }
    QCoro::Task<> submitNewName(MosraRowPtr row, QString text, bool expand);
    void editFilledRow(const MosraGridOnCellSubmittedEvent &event, CartGoods &line);
    // Rows of the line's SKUs rewritten, the totals and the footer refreshed.
    void afterLineEdit(CartGoods &line, bool expand);
    void insertLineRow(FormGridController *controller, const CartGoods &line, const GoodsSku &sku, int at);
    void rememberPick(const BillGoodsData &goods);
    // The line's rows replaced by one per SKU (or batch) in SKU order, at `at`.
    void replaceLineRows(FormGridController *controller, CartGoods &line, int at);
    void settleSearch(bool expand);
    QWidget *makeBarcodeInput(bool expand, QWidget *parent);
    // Asked before the grid handles a key; false stops the grid's own handling.
    bool onGridKey(const MosraKeyManagerEvent &event, bool expand);
    // The checks of one grid's rows; false at the first row that fails.
    QCoro::Task<bool> checkGridRows(FormGridController *controller, bool expand);

    FormGridColumns goodsCols_;
    FormGridColumns expandCols_;
    double expandWidth_ = 600;
    QList<BillGoodsData> selectGoodsList_;
    QList<BillGoodsData> searchGoodsList_;
    QMap<int, int> selIds_{{0, 0}, {1, 0}, {2, 0}};
    QMap<int, QString> selNames_{{0, QString()}, {1, QString()}, {2, QString()}};
    // One restartable settle per grid: one search per burst of keys.
    QTimer *settle_[2] = {nullptr, nullptr};
    QString settleText_[2];
    QPointF settleOffset_[2];
    // Each search's number; a reply to an older one is dropped.
    quint64 searchGeneration_ = 0;
    QPointer<GoodsSearchOverlay> overlay_;
    bool saving_ = false;
    FormGrid *grid1_ = nullptr;
    FormGrid *grid2_ = nullptr;
    FigureFit fit1_, fit2_; // what each grid's figures were last fitted to
    QWidget *corner1_ = nullptr;
    QWidget *corner2_ = nullptr;
    TextEditor *barcode1_ = nullptr;
    TextEditor *barcode2_ = nullptr;
    QWidget *body_ = nullptr;
    QWidget *productColumn_ = nullptr;
};
