// The goods bill's row menu and the dialogs that edit one line in detail:
// the spec list or the colour × size grid, the batch list and the serial numbers.
#include "forms/bill/goods_bill_form.h"
#include "forms/report/stock/stock_query_info_form.h"

#include "forms/bill/info/bill_select_batch_form.h"
#include "forms/bill/info/bill_select_sku_form.h"
#include "forms/bill/info/bill_select_spec_form.h"
#include "model/price_track_model.h"
#include "model/stock_model.h"
#include "pages/bill/cart/cart_sn_input_page.h"
#include "pages/report/price/price_track_edit_page.h"
#include "util/bill_theme.h"
#include "util/firm.h"
#include "util/toast.h"
#include "util/ui_service.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/overlay/overlay_entry_sheet.h"
#include "widgets/routes/form_routes.h"
#include "pages/base/goods/goods_info_page.h"

#include <QLabel>

namespace goods_line_dialogs {
namespace {

// A missing cell gives an invalid QVariant, which `lineInt` turns into 0 and `lineText` into an
// empty string. The dialogs below rely on this: an "id" or "whse_id" of 0 means there is nothing
// to open.
QVariant lineCell(const MosraRow &row, const char *field) {
    const MosraCell *c = row.cell(QString::fromLatin1(field));
    return c ? c->value() : QVariant();
}
int lineInt(const MosraRow &row, const char *field) { return lineCell(row, field).toInt(); }
QString lineText(const MosraRow &row, const char *field) {
    const QVariant v = lineCell(row, field);
    return v.isNull() ? QString() : v.toString();
}
// A row without a cell of that name is left as it is, so callers can write batch and date fields
// without first checking which ones the row has.
void setLineCell(MosraRow &row, const char *field, const QString &value) {
    if (MosraCell *c = row.cell(QString::fromLatin1(field)))
        c->setValue(value);
}

// A SKU of the same key and kind as `sku` in its line, other than itself.
GoodsSku *twinOf(const CartGoods &line, const GoodsSku &sku) {
    // The address test comes first, because a SKU would otherwise match itself on key and kind. A
    // normal and a gift SKU with equal `ids` are no twins, as their `cartState` differs.
    for (const auto &s : line.skuList)
        if (s.get() != &sku && s->ids == sku.ids && s->cartState == sku.cartState)
            return s.get();
    return nullptr;
}

} // namespace
} // namespace goods_line_dialogs

using namespace goods_line_dialogs;

// ---- The row menu

QList<QWidget *> GoodsBillForm::rightClickMenus(const MosraRowPtr &row, FormGridController *controller) {
    // An entry can be pressed after the form has gone, so the actions reach it through this
    // guarded pointer and not through `this`.
    QPointer<GoodsBillForm> self(this);
    // Closing the menu destroys the pressed entry: each copies what it needs first.
    const auto entry = [self, controller](const QString &text, std::function<void(GoodsBillForm *)> action) {
        return FormGridController::menuEntry(text, [self, controller, action = std::move(action)] {
            const QPointer<GoodsBillForm> form = self;
            const auto run = action;
            if (!form)
                return;
            // From here on only the locals `form` and `run` are used, since the lambda's own
            // captures may go with the menu.
            controller->menuSheet()->close();
            run(form);
        });
    };
    // State 1 marks a gift. A null row counts as not a gift, so the menu can still be built and
    // `toggleGift` then returns at once.
    const bool gift = row && lineInt(*row, "sku_cart_state") == 1;
    QWidget *giftEntry = entry(gift ? QStringLiteral("取消贈送") : QStringLiteral("贈送"),
                               [row, controller](GoodsBillForm *f) { f->toggleGift(controller, row); });
    if (auto *label = giftEntry->findChild<QLabel *>()) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, BillColor::gift());
        label->setPalette(pal);
    }
    return {
        entry(QStringLiteral("货品详情"),
              [row](GoodsBillForm *) {
                  // Id 0 covers both a row that holds no goods and a row without an "id" cell.
                  if (!row || lineInt(*row, "id") == 0)
                      return;
                  GoodsInfoArgs args{.id = lineInt(*row, "id")};
                  const QVariant stock = lineCell(*row, "stock_qty");
                  // A null stock would convert to 0, so `stockQty` is set only when the cell
                  // really holds a figure.
                  if (stock.isValid() && !stock.isNull())
                      args.stockQty = stock.toDouble();
                  auto t = GoodsInfoPage::open(std::move(args), true);
                  Q_UNUSED(t);
              }),
        entry(QStringLiteral("库存详情"),
              [row](GoodsBillForm *) {
                  // The stock query is made for one goods in one warehouse, so a row lacking
                  // either id opens nothing.
                  if (!row || lineInt(*row, "id") == 0 || lineInt(*row, "whse_id") == 0)
                      return;
                  auto t = StockQueryInfoForm::open(lineInt(*row, "id"), lineInt(*row, "whse_id"));
                  Q_UNUSED(t);
              }),
        giftEntry,
        entry(QStringLiteral("价格跟踪"),
              [row](GoodsBillForm *f) {
                  if (row && lineInt(*row, "id") != 0)
                      (void)f->showPriceTrack(row);
              }),
    };
}

// Switches one SKU between normal (0) and gift (1). If the line already has a SKU of the new kind
// with the same key, the two are merged and the line's rows rebuilt; otherwise the rows are only
// updated.
void GoodsBillForm::toggleGift(FormGridController *controller, const MosraRowPtr &row) {
    if (!row || !controller)
        return;
    CartGoods *line = getSelectGoods(*row);
    if (!line)
        return;
    // Looked up by its own auto id, because a line may hold a normal and a gift SKU with the same
    // key.
    GoodsSku *sku = line->findSkuFromAutoId(lineInt(*row, "sku_auto_id"));
    if (!sku)
        return;
    if (sku->cartState == 1) {
        sku->cartState = 0;
        // The cart price held before the gift is not remembered: coming back always takes `price`.
        // With a price of 12, the cart price goes to 0 as a gift and to 12 again afterwards.
        sku->setCartPrice(sku->price);
    } else {
        sku->cartState = 1;
        sku->setCartPrice(0);
    }
    // One SKU of a key and kind per line: a switched SKU joins the one there.
    if (GoodsSku *twin = twinOf(*line, *sku)) {
        // The quantities add up and the difference is taken from the new sum: 3 joined by 2 gives
        // 5, and with a `stockQty` of 4 `diffQty` becomes 1. Computing it before `setQty` would
        // use the old quantity.
        twin->setQty(twin->qty() + sku->qty());
        twin->diffQty = twin->qty() - twin->stockQty;
        twin->snList.append(sku->snList);
        for (const auto &b : sku->batchs) {
            // Each batch points back to its SKU, so it must be redirected to the twin before the
            // old SKU leaves the line.
            b->sku = twin;
            twin->batchs.append(b);
        }
        sku->batchs.clear();
        // `sku` is a raw pointer to an entry of the line's list, so it must not be read after this
        // call.
        line->removeSku(sku);
        bm.refreshTotal();
        footerProvider.refresh();
        int at = -1;
        const QList<MosraRowPtr> rows = controller->rows();
        for (int i = 0; i < rows.size() && at < 0; ++i)
            if (lineInt(*rows[i], "auto_id") == line->autoId)
                at = i;
        // A merge reduces the number of SKUs, so updating rows in place is not enough. When the
        // line has no row in the grid, `at` stays -1 and becomes 0.
        replaceLineRows(controller, *line, std::max(at, 0));
        return;
    }
    bm.refreshTotal();
    footerProvider.refresh();
    updateCartGoodsRow(controller, *line);
}

QCoro::Task<> GoodsBillForm::showPriceTrack(MosraRowPtr row) {
    // `row` is taken by value so that it survives the waits below. It is read without a null
    // check: the caller must pass a row that holds a goods, as the menu entry does.
    QPointer<GoodsBillForm> self(this);
    if (!bm.tp.id) {
        Toast::show(QStringLiteral("没有选择客户或供应商，无法查看跟踪价"));
        co_return;
    }
    const int goodsId = lineInt(*row, "id");
    auto loading = PriceTrackModel::loadDetailData(goodsId, 1, 1, bm.tp);
    const QList<PriceTrackDetailData> records = co_await loading;
    // The form may have been closed during the load, and `bm` belongs to it, so this test has to
    // come before any further use of a member.
    if (!self)
        co_return;
    if (records.isEmpty()) {
        co_await UiService::showTips(QString(), QStringLiteral("没有价格历史跟踪数据！"));
        co_return;
    }
    ScaffoldDialogArgs frame{.title = QStringLiteral("价格跟踪"), .width = 700};
    auto dialog = showScaffoldDialog(new PriceTrackEditPage(records.first(), bm.tp, goodsId), std::move(frame));
    co_await dialog;
}

// ---- The spec and colour × size dialogs

bool GoodsBillForm::usesSkuGrid(const CartGoods &line) {
    // The grid needs all of this: trade id 1, exactly one spec, and at least one colour and one
    // size. One spec with 3 colours and 4 sizes gets the grid; a second spec, or no sizes, gets
    // the spec list. A missing trade id reads as 0.
    const bool garments = Firm::data.tradeId.raw().value_or(0) == 1;
    return garments && line.specCount == 1 && line.colorCount > 0 && line.sizeCount > 0;
}

// Each size adds 80 to a base of 500, up to the window's width divided by 1.2. In a window 1440
// wide the limit is 1200: 6 sizes give 980, while 10 sizes would need 1300 and get 1200.
double GoodsBillForm::skuDialogWidth(const CartGoods &line, double windowWidth) {
    // logical pixels on both sides
    return std::min(windowWidth / 1.2, 80.0 * double(line.sizeList.size()) + 500);
}

double GoodsBillForm::specDialogWidth(const CartGoods &line) {
    // Colours and sizes add 100 each: 800 with neither, 900 with one of them, 1000 with both.
    return (line.colorList.isEmpty() ? 800 : 900) + (line.sizeList.isEmpty() ? 0 : 100);
}

// Rebuilds a line's rows from its SKUs, because their number can change with SKUs and batches.
// `at` counts only when the line has no row yet; otherwise the new rows start where its first one
// stood.
void GoodsBillForm::replaceLineRows(FormGridController *controller, CartGoods &line, int at) {
    QList<MosraRowPtr> old;
    for (const MosraRowPtr &r : controller->rows())
        if (lineInt(*r, "auto_id") == line.autoId)
            old.append(r);
    if (!old.isEmpty()) {
        // The index has to be read before the deletion. It stays valid afterwards, since no row
        // above the line's first one is removed.
        at = int(controller->rows().indexOf(old.first()));
        controller->deleteRow(old);
    }
    line.sortSkuList();
    QList<FormRecord> rows;
    // The head is built once for all rows of the line and handed on by pointer, so it must live
    // until the loops end.
    const nlohmann::ordered_json head = line.rowHead();
    for (const auto &sku : line.skuList) {
        // A SKU without batches gets one row, one with batches gets a row for each: a plain SKU
        // and one with 3 batches make 4 rows.
        if (sku->batchs.isEmpty()) {
            rows.append(line.buildRowData(*sku, {.head = &head}));
            continue;
        }
        for (const auto &batch : sku->batchs)
            rows.append(line.buildRowData(*sku, {.batch = batch.get(), .head = &head}));
    }
    if (!rows.isEmpty())
        controller->insertRows(rows, std::max(0, at));
}

QCoro::Task<> GoodsBillForm::selectGoodsSku(FormGridController *controller, MosraRowPtr row, int goodsId, bool expand) {
    QPointer<GoodsBillForm> self(this);
    if (!controller || !row)
        co_return;
    // The line id and row index are read before the first wait, because the grid's rows may change
    // while the search or the dialog runs.
    const int lineId = lineInt(*row, "auto_id");
    int at = int(controller->rows().indexOf(row));
    auto finding = bm.findAddGoods(expand, lineId, goodsId);
    // The shared pointer keeps the line alive while the dialog works on a reference to it.
    std::shared_ptr<CartGoods> line = co_await finding;
    if (!self || !line)
        co_return;
    std::optional<bool> saved;
    if (usesSkuGrid(*line)) {
        ScaffoldDialogArgs frame{.width = skuDialogWidth(*line, window()->width())};
        auto dialog = showScaffoldDialog<bool>(new BillSelectSkuForm(*line, bm), std::move(frame));
        saved = co_await dialog;
    } else {
        ScaffoldDialogArgs frame{.width = specDialogWidth(*line)};
        auto dialog = showScaffoldDialog<bool>(new BillSelectSpecForm(*line, bm), std::move(frame));
        saved = co_await dialog;
    }
    if (!self)
        co_return;
    // A dialog dismissed without a result counts as not saved, and the rows stay untouched.
    if (saved.value_or(false)) {
        refreshGridColumnHide(controller);
        footerProvider.refresh();
        if (line->skuList.isEmpty()) {
            // every quantity cleared: the line's rows go with it
            QList<MosraRowPtr> old;
            for (const MosraRowPtr &r : controller->rows())
                if (lineInt(*r, "auto_id") == line->autoId)
                    old.append(r);
            controller->deleteRow(old);
        } else {
            replaceLineRows(controller, *line, at);
            // The line's first row is looked up again, since rebuilding may have put it at another
            // index than the one read at the start.
            for (const MosraRowPtr &r : controller->rows())
                if (lineInt(*r, "auto_id") == line->autoId) {
                    at = int(controller->rows().indexOf(r));
                    break;
                }
            const QList<MosraRowPtr> now = controller->rows();
            if (at >= 0 && at < now.size()) {
                // An incoming bill asks for the batch first, even if the goods also has serial
                // numbers. Failing that, serial-tracked goods go to the number list and all others
                // to the quantity.
                const char *field = line->batchState && BT::inStockType(bm.typeId, expand) ? "batch_code"
                                    : line->snState                                        ? "sku_sn_list"
                                                                                           : "sku_qty";
                // The grid moves to the quantity cell in each case; the batch or serial cell takes
                // the focus from there.
                if (MosraCell *cell = now[at]->cell(QStringLiteral("sku_qty")))
                    controller->moveToCell(cell, at);
                if (qstrcmp(field, "sku_qty") != 0)
                    controller->setFocusCell(QString::fromLatin1(field), now[at]);
            }
        }
    }
    // This runs after a cancel too, so a line that still has no SKU does not stay in the bill.
    // `line` itself remains valid here through the shared pointer.
    if (line->skuList.isEmpty()) {
        bm.deleteCartGoods(line.get());
        footerProvider.refresh();
        refreshGridColumnHide(controller);
    }
}

// ---- The batch dialog

QCoro::Task<> GoodsBillForm::onSelectBatch(FormGridController *controller, MosraRowPtr row) {
    // Lets the user pick a batch and writes its code and dates into the row's cells, then moves to
    // the quantity.
    QPointer<GoodsBillForm> self(this);
    if (!row)
        co_return;
    CartGoods *found = getSelectGoods(*row);
    if (!found)
        co_return;
    if (!bm.warehouse.id) {
        Toast::show(QStringLiteral("必须先选择仓库"));
        co_return;
    }
    GoodsSku *sku = bm.findSkuFromId(lineInt(*row, "auto_id"), lineInt(*row, "sku_auto_id"));
    if (!sku)
        co_return;
    std::shared_ptr<CartGoods> line;
    // `getSelectGoods` gives a raw pointer that owns nothing, so the owning entry is found by
    // comparing addresses.
    for (const auto &l : bm.cartGoodsList)
        if (l.get() == found)
            line = l; // held while the dialog is open
    ScaffoldDialogArgs frame{.width = 700};
    auto dialog = showScaffoldDialog<BillGoodsItem>(new BillSelectBatchForm(*found, *sku, bm), std::move(frame));
    const std::optional<BillGoodsItem> item = co_await dialog;
    if (!self || !item)
        co_return;
    setLineCell(*row, "batch_code", item->batchCode);
    setLineCell(*row, "prod_date", item->prodDate);
    setLineCell(*row, "exp_date", item->expDate);
    controller->setFocusCell(QStringLiteral("sku_qty"), row);
    // The three cells were set directly on the row, so the grid's listeners are told once after
    // all of them.
    if (MosraGridStateManager *sm = controller->stateManager())
        sm->notifyListeners();
}

// ---- The serial numbers

QCoro::Task<> GoodsBillForm::onSelectSn(FormGridController *controller, MosraRowPtr row, bool expand) {
    QPointer<GoodsBillForm> self(this);
    if (!row)
        co_return;
    CartGoods *line = getSelectGoods(*row);
    if (!bm.warehouse.id) {
        Toast::show(QStringLiteral("必须先选择仓库"));
        co_return;
    }
    if (!line)
        co_return;
    // Copied before the wait, because the form's selection may change while the stock numbers
    // load.
    const SkuIds ids = selIds_;
    auto loading = StockModel::loadSnStock(line->id, ids, *bm.warehouse.id);
    const QStringList stock = co_await loading;
    if (!self)
        co_return;
    // The page gets this same list and the result is read from it afterwards. The dialog's own
    // result is not looked at, so the way it was closed makes no difference.
    auto sns = std::make_shared<QStringList>();
    const QString current = lineText(*row, "sku_sn_list");
    // Splitting an empty string would give one empty entry, which would later count as a quantity
    // of 1.
    if (!current.isEmpty())
        *sns = current.split(u',');
    // Product lines of an assembly bring stock in: they take new numbers.
    const bool outStock = !BT::inStockType(bm.typeId, expand);
    ScaffoldDialogArgs frame{.width = 600};
    auto dialog = showScaffoldDialog(new CartSnInputPage(sns, stock, outStock), std::move(frame));
    co_await dialog;
    if (!self)
        co_return;
    // The SKU is looked up by its ids only now, since it may have left the bill while the dialog
    // was open.
    GoodsSku *sku = bm.findSkuFromId(lineInt(*row, "auto_id"), lineInt(*row, "sku_auto_id"));
    if (!sku)
        co_return;
    // Only a serial-tracked goods takes the numbers and their count; another
    // (Insert opens the page on any row) keeps its quantity.
    if (!sku->goods->snState)
        co_return;
    sku->snList = *sns;
    // The quantity follows the count of numbers: 3 numbers against a `stockQty` of 5 give a
    // quantity of 3 and a `diffQty` of -2. An emptied list sets the quantity to 0.
    sku->setQty(sns->size());
    sku->diffQty = sku->qty() - sku->stockQty;
    bm.refreshTotal();
    footerProvider.refresh();
    updateCartGoodsRow(controller, *sku->goods);
}
