/*
 * Edits the quantities of a goods' SKUs in a grid with one row per colour and one column per size.
 * itemList_ is what gets saved; pivotSizeColumns turns it into rowList_, which the grid loads, and
 * edits return to the items through updateQty. Typing, the hand quantity, the plus and minus cells
 * and pasting all end there, so that row total and item stay in step with the cells. Marking a
 * warehouse loads its stock, which the size cells paint beside the quantity. Saving takes in the
 * current cell, posts the items to the goods, refreshes the bill's total and closes the dialog.
 */
#include "forms/bill/info/bill_select_sku_form.h"

#include "forms/bill/info/bill_select_head.h"
#include "model/bill/bill_model.h"
#include "model/bill/cart_goods.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/text_style.h"
#include "util/theme.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/item_editor.h"
#include "widgets/ex_icon.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/grid/mosra_grid/manager/event/mosra_key_manager_event.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/text/super_rich_text.h"

#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace bill_select_sku_form {
namespace {

// A size column's field name carries the size id, for example "size_12". The columns, the pivoted
// rows and the lookups all depend on this one form.
const QString kSizePrefix = QStringLiteral("size_");

bool isSizeField(const QString &field) { return field.startsWith(kSizePrefix); }

// Takes what follows the last underscore: "size_12" gives 12. Call it with size fields only.
int skuSizeIdOf(const QString &field) { return strToInt(field.mid(field.lastIndexOf(u'_') + 1)); }

double skuCellNum(const MosraRow &row, const QString &field) {
    const MosraCell *c = row.cell(field);
    // A row without this cell counts as 0, so callers can pass a size the colour does not have.
    return c ? c->value().toDouble() : 0;
}
int skuCellInt(const MosraRow &row, const char *field) {
    const MosraCell *c = row.cell(QString::fromLatin1(field));
    return c ? c->value().toInt() : 0;
}

void setSkuCell(MosraRow &row, const QString &field, const QVariant &v) {
    // Writes the cell alone and skips a missing one. Item and row total are not touched, so a
    // changed size cell needs updateQty afterwards.
    if (MosraCell *c = row.cell(field))
        c->setValue(v);
}

// A drawn cell: an icon or a small primary text, centred.
MosraCellPainter skuIconCell(int codePoint, double size) {
    // Code point and size are captured by value, because the painter is called long after this
    // function has returned.
    return [codePoint, size](QPainter &p, const QRectF &box, const MosraColumnRendererContext &) {
        ExIcon::paint(p, box, codePoint, RGB::primary, size);
    };
}
MosraCellPainter skuTextCell(const QString &text) {
    return [text](QPainter &p, const QRectF &box, const MosraColumnRendererContext &) {
        const TextStyle s = TST::miniPrimary();
        QFont f = p.font();
        setFontPx(f, *s.fontSize);
        p.setFont(f);
        p.setPen(*s.color);
        p.drawText(box, Qt::AlignCenter, text);
    };
}

MosraColumnPtr skuColumn(MosraColumn c) {
    // Lowers a minimum that is above the asked width, so that a narrow column of 45 is not widened
    // by its own minimum.
    c.minWidth = std::min(c.width, c.minWidth);
    return MosraColumn::make(std::move(c));
}

} // namespace
} // namespace bill_select_sku_form

using namespace bill_select_sku_form;

BillSelectSkuForm::BillSelectSkuForm(CartGoods &goods, BM &bm, QWidget *parent)
    : QWidget(parent), goods_(goods), bm_(bm) {
    setObjectName(QStringLiteral("BillSelectSkuForm"));
    masked_ = billSelectPriceMasked(bm.typeId);
    // The order matters: the pivot works on this list, and the grid below needs both the columns
    // and the pivoted rows.
    itemList_ = BillGoodsItem::initSkuList(goods);
    initTabColumns();
    pivotSizeColumns();

    QPointer<BillSelectSkuForm> self(this);
    head_ = new BillSelectHead({.goods = &goods, .whseId = 0, .onChanged = [self](std::optional<int> id) {
                                    if (self)
                                        (void)self->changeStockWhse(id);
                                }});
    gridController_ = new FormGridController(this);
    FormGridArgs a;
    a.columns = columns_;
    a.mode = MosraGridMode::normal;
    a.controller = gridController_;
    // Every row at once: a second page would repeat them.
    a.pageSize = 0;
    // The page arguments are ignored and the whole list is returned. If the form is already gone,
    // the grid gets an empty list.
    a.loadData = [self](int, int) -> QCoro::Task<QList<FormRecord>> {
        QList<FormRecord> rows = self ? self->rowList_ : QList<FormRecord>();
        co_return rows;
    };
    a.showSum = true;
    a.onLoaded = [self](const MosraGridOnLoadedEvent &) {
        if (!self)
            return;
        // Loading and the timer below can finish in either order. Each sets its own flag and calls
        // lateFocus, which acts only once both are set.
        self->gridLoaded_ = true;
        self->lateFocus();
    };
    a.saveConfigKey = QStringLiteral("bill_select_sku_form");
    a.onChanged = [this](const MosraGridOnChangedEvent &e) { onChanged(e); };
    a.onCellSubmitted = [this](const MosraGridOnCellSubmittedEvent &e) { cellSubmit(e.cell); };
    a.onCellTap = [this](const MosraGridOnCellTapEvent &e) {
        // Taps outside a real column, or before the grid has its state manager, have no row to act
        // on.
        if (!e.cell || !e.cell->hasColumn() || !gridController_->stateManager())
            return;
        tapCell(e.cell->column().field, gridController_->stateManager()->getRowByIdx(e.rowIdx));
    };
    a.onKeyPressed = [this](const MosraKeyManagerEvent &e) { return onKey(e); };
    grid_ = new FormGrid(std::move(a));
    grid_->setObjectName(QStringLiteral("skuGrid"));
    // rows of 31 with the titles and the sums; the dialog frame asks the minimum
    grid_->setMinimumHeight(std::min(31 * int(rowList_.size()) + 70, 480));

    // The one price field starts with the price of the goods' first spec, or of spec id 0 when
    // there are no specs.
    const QString price = roundToPrice(goods.getSpecPrice(goods.specList.isEmpty() ? 0 : goods.specList.first().id.raw().value_or(0)));
    priceEditor_ = new ItemEditor({.title = textView(QStringLiteral("单价："), TST::bodyBold()),
                                   .titleWidth = 50,
                                   .keyboardType = KeyboardType::decimal,
                                   .height = 40,
                                   .iniValue = masked_ ? QStringLiteral("***") : price});
    priceEditor_->setObjectName(QStringLiteral("skuPrice"));
    priceEditor_->setFixedWidth(180);
    // Without the cost right the price is not shown, and not taken back.
    if (masked_)
        priceEditor_->editor()->setEnabled(false);

    layBillSelectDialog(
        this, head_, {grid_}, false,
        billSelectFooter(QStringLiteral("操作说明：右边可批量增减或按手输入；或复制一行数量，其他行点击粘贴。"),
                         {priceEditor_, billSelectSaveButton(this, [this] { saveData(); })}));
    BillSelectHead::fitWindow(this);
    // A cell the user already clicked or moved to keeps the keyboard: the
    // late focus is for a dialog nobody has touched yet.
    // On a busy machine the grid may be built only after the half second: then
    // the focus goes in as soon as its rows are there.
    QTimer::singleShot(500, this, [self] {
        if (!self)
            return;
        self->lateFocusDue_ = true;
        self->lateFocus();
    });
}

void BillSelectSkuForm::lateFocus() {
    if (!lateFocusDue_ || !gridLoaded_ || !gridController_->isInited())
        return;
    // Cleared before the check for a current cell, so the late focus has a single chance: if the
    // user is already in a cell, a later reload does not move the keyboard either.
    lateFocusDue_ = false;
    const MosraGridStateManager *sm = gridController_->stateManager();
    if (sm && sm->currentCell())
        return;
    gridController_->setFocus(2);
}

QSize BillSelectSkuForm::sizeHint() const {
    // rows of 31, plus the head, the titles, the sums and the bottom row
    return QSize(820, 31 * int(rowList_.size()) + 253);
}

void BillSelectSkuForm::initTabColumns() {
    const int qtyPlaces = BillDecimals::qty();
    // For this bill type a zero is a value of its own and stays visible; for the others a zero
    // quantity is shown empty. The cell painter below applies the same test and must be changed
    // together with this one.
    const bool keepZero = bm_.typeId == 10;
    // spec_id is a hidden column: nobody sees it, but updateQty reads it from the row to find the
    // matching item.
    columns_ = std::make_shared<QList<MosraColumnPtr>>();
    *columns_ << skuColumn({.title = QStringLiteral("规格"), .field = QStringLiteral("spec_id"),
                            .type = MosraColumnType::integer(), .readOnly = true, .width = 80, .hide = true})
              << skuColumn({.title = Firm::config ? *Firm::config->colorTypeName : QStringLiteral("颜色"),
                            .field = QStringLiteral("color_name"), .readOnly = true, .width = 80});
    QPointer<BillSelectSkuForm> self(this);
    // One column for each size of the goods, even if a colour lacks that size. The field name must
    // match the key that pivotSizeColumns writes into the rows.
    for (const auto &size : goods_.sizeList) {
        auto c = skuColumn({.title = size.name,
                            .field = kSizePrefix + QString::number(size.id.raw().value_or(0)),
                            .type = MosraColumnType::decimal({.decimalPoint = qtyPlaces, .emptyZero = !keepZero}),
                            .width = 80,
                            .textAlign = MosraColumnTextAlign::right,
                            .showTotal = true});
        // The cell reads its row's colour and its column's size: painted, not rendered.
        c->cellPainter = [self](QPainter &p, const QRectF &box, const MosraColumnRendererContext &ctx) {
            if (!self || !ctx.cell || !ctx.row || !ctx.column)
                return;
            QFont f = p.font();
            setFontPx(f, 13);
            p.setFont(f);
            // A stock check shows a counted zero, as its column type keeps it.
            const QString qty = roundToQty(ctx.cell->value().toDouble(), {.emptyZero = self->bm_.typeId != 10});
            // Without a marked warehouse the quantity stands alone at the right edge; with one the
            // cell reads like "5/12", quantity before stock.
            if (!self->stockWhseId_) {
                p.setPen(ThemeColor::text());
                p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, qty);
                return;
            }
            const QString stock = QStringLiteral("/") +
                                  roundToQty(self->stockOf(skuCellInt(*ctx.row, "color_id"), skuSizeIdOf(ctx.column->field)));
            QFont small = f;
            setFontPx(small, 13.6);
            // The stock is measured in the font it is drawn with. The quantity's box is then
            // shortened by that width, so the quantity ends where the slash begins.
            const int stockW = QFontMetrics(small).horizontalAdvance(stock);
            p.setFont(small);
            p.setPen(KitColor::secondaryText());
            p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, stock);
            p.setFont(f);
            p.setPen(ThemeColor::text());
            p.drawText(box.adjusted(0, 0, -stockW, 0), Qt::AlignRight | Qt::AlignVCenter, qty);
        };
        *columns_ << c;
    }
    *columns_ << skuColumn({.title = QStringLiteral("合计"), .field = QStringLiteral("row_qty"),
                            .type = MosraColumnType::decimal({.decimalPoint = qtyPlaces}), .readOnly = true,
                            .width = 80, .textAlign = MosraColumnTextAlign::center,
                            .titleTextAlign = MosraColumnTextAlign::center, .showTotal = true});
    // The minus, plus, copy and paste columns are read-only cells used as buttons: tapCell
    // recognises them by field name. Only the hand column among these five can be typed into.
    auto dec = skuColumn({.title = QStringLiteral("减"), .field = QStringLiteral("batch_dec"),
                          .type = MosraColumnType::dynamic(), .readOnly = true, .width = 45,
                          .titleTextAlign = MosraColumnTextAlign::center});
    dec->cellPainter = skuIconCell(0xE603, 16);
    auto hand = skuColumn({.title = QStringLiteral("手"), .field = QStringLiteral("hand_qty"),
                           .type = MosraColumnType::decimal({.decimalPoint = qtyPlaces}), .width = 50,
                           .textAlign = MosraColumnTextAlign::center, .titleTextAlign = MosraColumnTextAlign::center});
    auto add = skuColumn({.title = QStringLiteral("加"), .field = QStringLiteral("batch_add"),
                          .type = MosraColumnType::dynamic(), .readOnly = true, .width = 45,
                          .titleTextAlign = MosraColumnTextAlign::center});
    add->cellPainter = skuIconCell(0xE622, 14);
    auto copy = skuColumn({.title = QStringLiteral("复制"), .field = QStringLiteral("batch_copy"),
                           .type = MosraColumnType::dynamic(), .readOnly = true, .width = 50});
    copy->cellPainter = skuTextCell(QStringLiteral("复制"));
    auto paste = skuColumn({.title = QStringLiteral("粘贴"), .field = QStringLiteral("batch_paste"),
                            .type = MosraColumnType::dynamic(), .readOnly = true, .width = 50});
    paste->cellPainter = skuTextCell(QStringLiteral("粘贴"));
    *columns_ << dec << hand << add << copy << paste;
}

void BillSelectSkuForm::pivotSizeColumns() {
    // The loop below groups neighbours, so equal colours must stand together. The stable sort
    // keeps the items of one colour in their given order.
    std::stable_sort(itemList_.begin(), itemList_.end(), [](const BillGoodsItem &a, const BillGoodsItem &b) {
        return a.ids.value(SkuKey::color) < b.ids.value(SkuKey::color);
    });
    rowList_.clear();
    // The index advances only in the inner loop. That loop runs at least once, because the first
    // item matches its own colour, so the outer loop always ends. Items of colours 1, 1, 2 give
    // two rows.
    for (qsizetype i = 0; i < itemList_.size();) {
        const BillGoodsItem &first = itemList_[i];
        const int colorId = first.ids.value(SkuKey::color);
        FormRecord row;
        row["spec_id"] = first.ids.value(SkuKey::spec);
        row["spec_name"] = first.names.value(SkuKey::spec).toStdString();
        // The colour id has no column of its own, but the painter and updateQty read it from the
        // row to identify the SKU.
        row["color_id"] = colorId;
        row["color_name"] = first.names.value(SkuKey::color).toStdString();
        row["hand_qty"] = 0.0;
        for (const char *k : {"batch_dec", "batch_add", "batch_copy", "batch_paste"})
            row[k] = "";
        double sum = 0;
        for (; i < itemList_.size() && itemList_[i].ids.value(SkuKey::color) == colorId; ++i) {
            // Only sizes that exist as a SKU of this colour get a key in the record.
            row[(kSizePrefix + QString::number(itemList_[i].ids.value(SkuKey::size))).toStdString()] = itemList_[i].qty;
            sum += itemList_[i].qty;
        }
        // The sum takes the same way through text as in updateQty, so a freshly loaded total and a
        // recomputed one agree for the same quantities.
        row["row_qty"] = strToDouble(doubleToStr(sum));
        rowList_.append(std::move(row));
    }
}

double BillSelectSkuForm::stockOf(int colorId, int sizeId) const {
    // A missing colour or size id in the stock data counts as 0, and so matches a SKU with id 0.
    // The first match is taken; no match means a stock of 0.
    for (const GoodsStockDetailData &d : stockDetailList_)
        if (d.colorId.value_or(0) == colorId && d.sizeId.value_or(0) == sizeId)
            return d.qty.value_or(0);
    return 0;
}

void BillSelectSkuForm::updateQty(double value, const MosraRow &row, const QString &field) {
    // The total is added up from the row's cells, not from `value`, so code that sets a size cell
    // must do so before calling this. `value` goes only into the item.
    double sum = 0;
    for (int i = 0; i < row.cellCount(); ++i) {
        const MosraCell &c = row.cellAt(i);
        if (c.hasColumn() && isSizeField(c.column().field))
            sum += c.value().toDouble();
    }
    // The grid's events and cells hand the row over as const here, yet its total has to follow the
    // edit, hence the cast.
    setSkuCell(const_cast<MosraRow &>(row), QStringLiteral("row_qty"), strToDouble(doubleToStr(sum)));
    const int sizeId = skuSizeIdOf(field);
    const int specId = skuCellInt(row, "spec_id"), colorId = skuCellInt(row, "color_id");
    // Spec, colour and size together identify the item. If none matches, only the row's total has
    // changed.
    for (BillGoodsItem &item : itemList_)
        if (item.ids.value(SkuKey::spec) == specId && item.ids.value(SkuKey::color) == colorId &&
            item.ids.value(SkuKey::size) == sizeId) {
            item.qty = value;
            return;
        }
}

void BillSelectSkuForm::cellSubmit(MosraCell *cell) {
    // A null cell or one outside the size columns is ignored, which lets saveData pass the current
    // cell without checking it.
    if (!cell || !cell->hasColumn() || !isSizeField(cell->column().field))
        return;
    updateQty(cell->value().toDouble(), cell->row(), cell->column().field);
    repaintGrid();
}

void BillSelectSkuForm::onChanged(const MosraGridOnChangedEvent &e) {
    if (!e.column || !e.row)
        return;
    if (isSizeField(e.column->field)) {
        updateQty(e.value.toDouble(), *e.row, e.column->field);
        repaintGrid();
        return;
    }
    // Apart from the sizes, only the hand quantity has an effect on other cells.
    if (e.column->field != QLatin1String("hand_qty"))
        return;
    // A hand is that many pieces of every size.
    const double hand = e.value.toDouble();
    // Typing 3 in a row with four sizes replaces each size by 3 and brings the total to 12. The
    // total is recomputed after each cell, so it is right once the last size is set.
    for (const MosraColumnPtr &c : *columns_)
        if (isSizeField(c->field)) {
            setSkuCell(*e.row, c->field, hand);
            updateQty(hand, *e.row, c->field);
        }
    repaintGrid();
}

void BillSelectSkuForm::tapCell(const QString &field, const MosraRowPtr &row) {
    if (!row)
        return;
    if (field == QLatin1String("batch_add") || field == QLatin1String("batch_dec")) {
        const double step = field == QLatin1String("batch_add") ? 1 : -1;
        double last = 0;
        for (const MosraColumnPtr &c : *columns_)
            if (isSizeField(c->field)) {
                // The step is applied to each size by itself, so differences between sizes remain:
                // 2 and 5 become 3 and 6.
                last = strToDouble(doubleToStr(skuCellNum(*row, c->field) + step));
                setSkuCell(*row, c->field, last);
                updateQty(last, *row, c->field);
            }
        // The hand cell then shows the new quantity of the last size column, 6 in that example,
        // even if the sizes differ.
        setSkuCell(*row, QStringLiteral("hand_qty"), last);
        repaintGrid();
    } else if (field == QLatin1String("batch_copy")) {
        // This keeps the row itself, not a copy of its values: a quantity changed in it after the
        // tap is pasted with its new value.
        copyRow_ = row;
    } else if (field == QLatin1String("batch_paste")) {
        if (!copyRow_)
            return;
        for (const MosraColumnPtr &c : *columns_) {
            const bool size = isSizeField(c->field);
            // Only quantities are pasted. Spec and colour stay those of the target row, otherwise
            // updateQty would write to the copied row's items.
            if (!size && c->field != QLatin1String("row_qty") && c->field != QLatin1String("hand_qty"))
                continue;
            const MosraCell *from = copyRow_->cell(c->field);
            // A size that either row lacks is skipped, so the target keeps what it has there.
            if (!from || !row->cell(c->field))
                continue;
            setSkuCell(*row, c->field, from->value());
            if (size)
                updateQty(from->value().toDouble(), *row, c->field);
        }
        repaintGrid();
    }
}

bool BillSelectSkuForm::onKey(const MosraKeyManagerEvent &e) {
    // Key releases are passed over, so that one press of Esc is handled once.
    if (e.isKeyUpEvent())
        return true;
    if (e.isEsc()) {
        ModalRoute::closeOwn(this);
        return false;
    }
    return true;
}

void BillSelectSkuForm::repaintGrid() {
    // Before the grid is built there is no state manager, and nothing to repaint.
    if (MosraGridStateManager *sm = gridController_->stateManager())
        sm->notifyListeners();
}

void BillSelectSkuForm::saveData() {
    // The button and Alt+S both lead here; the flag keeps a second call from posting the items
    // again.
    if (saved_)
        return;
    if (MosraGridStateManager *sm = gridController_->stateManager()) {
        // The running edit is ended before cellSubmit reads the current cell. That call brings the
        // cell's value into its item, even if the user saves without leaving the cell.
        if (sm->isEditing())
            sm->setEditing(false);
        cellSubmit(sm->currentCell());
    }
    saved_ = true;
    // A masked price ("***") is not read: each SKU keeps its own.
    double price = 0;
    if (!masked_) {
        try {
            price = strToDouble(priceEditor_->editor()->text());
        } catch (const std::exception &) {
            price = 0; // an unreadable price counts 0
        }
    }
    // The one price goes to all SKUs of the goods. Items are posted whatever their quantity, zero
    // included; nothing is filtered here.
    for (BillGoodsItem &item : itemList_) {
        if (!masked_)
            item.price = price;
        goods_.postBillGoodsItem(item);
    }
    // Has to follow the loop, so that the total counts all posted items.
    bm_.refreshTotal();
    ModalRoute::closeOwn(this, true);
}

QCoro::Task<> BillSelectSkuForm::changeStockWhse(std::optional<int> whseId) {
    QPointer<BillSelectSkuForm> self(this);
    // Each pick raises the counter. If pick 1 is answered after pick 2 was made, it finds 2
    // instead of its own 1 and its stock is dropped.
    const quint64 generation = ++stockGeneration_;
    stockWhseId_ = whseId;
    // Unmarking loads nothing: the painter leaves the stock out as soon as no warehouse is set.
    // The raised counter also discards an answer still under way.
    if (!whseId) {
        repaintGrid();
        co_return;
    }
    auto loading = BM::loadBillGoodsStockDetail(goods_.id, *whseId);
    QList<GoodsStockDetailData> stock = co_await loading;
    // The dialog may have been closed during the wait, so `self` must be tested before any member
    // is read, including the counter.
    if (!self || generation != stockGeneration_)
        co_return;
    stockDetailList_ = std::move(stock);
    repaintGrid();
}
