/*
 * Defines the columns of the goods grids in bill forms, one list for the main lines and one for
 * the product lines. The two public functions choose titles, decimals, visibility, editability and
 * totals from the bill type, then attach painters and formatters from the anonymous namespace. A
 * painter draws the cell itself and a formatter returns its text; both can read other fields of
 * the same row, and both run later, when the grid needs a cell. Cells are found by field name, so
 * renaming a field means changing the column, the helpers that read it and the row data together.
 */
#include "forms/bill/common/goods_bill_columns.h"

#include "model/bill/bill_groups.h"
#include "util/bill_theme.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/text_style.h"
#include "widgets/editor/text_editor.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace goods_bill_columns {
namespace {

const MosraRow &rowOf(const MosraColumnRendererContext &ctx) { return *ctx.row; }

// A missing cell gives an invalid QVariant, which intOf() and numOf() turn into 0, boolOf() into
// false and textOf() into an empty string. Painters can therefore ask for a field the row lacks
// without checking first.
QVariant value(const MosraRow &row, const char *key) {
    const MosraCell *c = row.cell(QString::fromLatin1(key));
    return c ? c->value() : QVariant();
}
int intOf(const MosraRow &row, const char *key) { return value(row, key).toInt(); }
double numOf(const MosraRow &row, const char *key) { return value(row, key).toDouble(); }
QString textOf(const MosraRow &row, const char *key) {
    const QVariant v = value(row, key);
    return v.isNull() ? QString() : v.toString();
}
bool boolOf(const MosraRow &row, const char *key) { return value(row, key).toBool(); }
// Reads the cell being drawn; a context without a cell and a null value both give an empty string.
QString ownText(const MosraColumnRendererContext &ctx) {
    return ctx.cell && !ctx.cell->value().isNull() ? ctx.cell->value().toString() : QString();
}

// The defaults give plain, left-aligned text. The colour is fetched anew for each Look, that is at
// each paint, so no theme colour is held on to between paints.
struct Look {
    QColor color = ThemeColor::text();
    bool bold = false;
    bool italic = false;
    Qt::Alignment align = Qt::AlignLeft;
};

// One line of a cell's text in the grid's cell size, cut with an ellipsis.
QRectF drawText(QPainter &p, const QRectF &box, const QString &text, const Look &look) {
    QFont f = p.font();
    setFontPx(f, 13);
    f.setBold(look.bold);
    f.setItalic(look.italic);
    // Font and pen stay set on the painter after the return. Code that goes on drawing must choose
    // its own, as drawNewBadge() does.
    p.setFont(f);
    p.setPen(look.color);
    const QString shown = p.fontMetrics().elidedText(text, Qt::ElideRight, int(box.width()));
    // Receives the bounds of the text as drawn, after it was cut; drawNewBadge() places its circle
    // by them.
    QRectF used;
    p.drawText(box, int(look.align | Qt::AlignVCenter | Qt::TextSingleLine), shown, &used);
    return used;
}

// Follows the column's own alignment, so painted number cells line up with those the grid draws
// itself.
Qt::Alignment alignOf(const MosraColumnRendererContext &ctx) {
    return ctx.column && ctx.column->textAlign == MosraColumnTextAlign::right ? Qt::AlignRight : Qt::AlignLeft;
}

// A name with the small round "新" mark of goods entered as new at its top right.
void drawNewBadge(QPainter &p, const QRectF &box, const QString &name) {
    // Keeps 25 free at the right, 22 for the circle and 3 for the gap, so a long name is cut
    // before it reaches the mark.
    const QRectF used = drawText(p, box.adjusted(0, 0, -25, 0), name, {});
    const double d = 22;
    QRectF circle(used.right() + 3, box.center().y() - d / 2, d, d);
    // Takes effect when the circle would stick out by more than 3. In a box from 0 to 140 a name
    // ending at 115 puts the circle at 118 to 140, which stays where it is; in a very narrow
    // column it is pulled back over the name.
    if (circle.right() > box.right() + 3)
        circle.moveRight(box.right() + 3);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(RGB::primary, 1));
    p.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so insetting by half a pixel keeps the outline of width 1
    // inside the circle's box.
    p.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    QFont f = p.font();
    setFontPx(f, 11);
    f.setBold(false);
    p.setFont(f);
    p.setPen(RGB::primary);
    p.drawText(circle, Qt::AlignCenter, QStringLiteral("新"));
}

// A: the code, or the placeholder of the entry row.
void paintCode(QPainter &p, const QRectF &box, const MosraColumnRendererContext &ctx) {
    const MosraRow &row = rowOf(ctx);
    const QString code = ownText(ctx);
    // Both conditions are needed: an entry row that already holds a code shows that code instead
    // of the placeholder.
    if (intOf(row, "id") == 0 && code.isEmpty())
        drawText(p, box, QStringLiteral("输入货号"), {.color = ThemeColor::hint()});
    else
        drawText(p, box, code, {});
}

// B: goods entered as new carry the mark; the entry row its placeholder.
void paintName(QPainter &p, const QRectF &box, const MosraColumnRendererContext &ctx) {
    const MosraRow &row = rowOf(ctx);
    // The flag is tested before the id, so a flagged row shows its name and mark even with an id
    // of 0 or below. Without the flag such an id gets the placeholder, whatever the name cell
    // holds.
    if (boolOf(row, "new_goods"))
        drawNewBadge(p, box, ownText(ctx));
    else if (intOf(row, "id") > 0)
        drawText(p, box, ownText(ctx), {});
    else
        drawText(p, box, QStringLiteral("输入名称等添加"), {.color = ThemeColor::hint()});
}

// B2: product lines mark goods not yet on the service (negative ids) only.
void paintProductName(QPainter &p, const QRectF &box, const MosraColumnRendererContext &ctx) {
    const int id = intOf(rowOf(ctx), "id");
    if (id > 0)
        drawText(p, box, ownText(ctx), {});
    else if (id < 0)
        drawNewBadge(p, box, ownText(ctx));
    else
        drawText(p, box, QStringLiteral("输入名称等添加"), {.color = ThemeColor::hint()});
}

// C: a spec of several base units names them: 箱=12个.
QVariant specText(const MosraCell &cell) {
    const MosraRow &row = cell.row();
    const QString name = cell.value().isNull() ? QString() : cell.value().toString();
    // A missing rate reads as 0 and, like a rate of 1, leaves the bare name. Larger rates are
    // rounded to a whole number for display, so 11.6 would read as 12.
    const double rate = numOf(row, "sku_unit_rate");
    if (rate > 1)
        return name + QLatin1Char('=') + QString::number(std::llround(rate)) + textOf(row, "unit_name");
    return name;
}

// D: stock in italics, zero empty; grey on the product lines.
MosraCellPainter stockPainter(bool grey) {
    // The returned painter is kept by the column and runs long after this call has ended, so grey
    // is captured by value.
    return [grey](QPainter &p, const QRectF &box, const MosraColumnRendererContext &ctx) {
        const QVariant v = ctx.cell ? ctx.cell->value() : QVariant();
        const QString text = v.isNull() ? QString() : roundToQty(v.toDouble(), {.emptyZero = true});
        drawText(p, box, text, {.color = grey ? ThemeColor::hint() : ThemeColor::text(), .italic = true,
                                .align = alignOf(ctx)});
    };
}

// E: serial numbers on one line, or how to add them on a serial line without any.
void paintSerials(QPainter &p, const QRectF &box, const MosraColumnRendererContext &ctx) {
    const QString sns = ownText(ctx);
    // The hint needs both the serial flag and an empty list; a line without the flag stays blank.
    if (boolOf(rowOf(ctx), "sn_state") && sns.isEmpty())
        drawText(p, box, QStringLiteral("双击或【insert】添加"), {.color = ThemeColor::hint()});
    else
        drawText(p, box, sns, {});
}

// F: gains in the warning colour, losses and zero in green, bold.
void paintDiff(QPainter &p, const QRectF &box, const MosraColumnRendererContext &ctx) {
    const QVariant v = ctx.cell ? ctx.cell->value() : QVariant();
    const double diff = v.toDouble();
    // A zero difference is drawn as empty text, so the colours matter for real differences: 3
    // takes the warning colour, -2 the gift colour.
    const QString text = v.isNull() ? QString() : roundToQty(diff, {.emptyZero = true});
    drawText(p, box, text,
             {.color = diff > 0 ? BillColor::warning() : BillColor::gift(), .bold = true, .align = alignOf(ctx)});
}

// G: the discounted price, "赠送" on gift rows, "***" where cost is masked.
MosraCellPainter cartPricePainter(bool masked) {
    return [masked](QPainter &p, const QRectF &box, const MosraColumnRendererContext &ctx) {
        // Tested before the gift state, so a masked bill shows *** on gift rows too and does not
        // tell them apart.
        if (masked) {
            drawText(p, box, QStringLiteral("***"), {.align = alignOf(ctx)});
            return;
        }
        if (intOf(rowOf(ctx), "sku_cart_state") == 1) {
            drawText(p, box, QStringLiteral("赠送"), {.color = BillColor::gift(), .align = alignOf(ctx)});
            return;
        }
        // Zero shows empty, as in the other number columns.
        const QVariant v = ctx.cell ? ctx.cell->value() : QVariant();
        drawText(p, box, v.isNull() || v.toDouble() == 0 ? QString() : roundToPrice(v.toDouble()),
                 {.align = alignOf(ctx)});
    };
}

// H: no discount shows nothing.
QVariant discountText(const MosraCell &cell) {
    if (cell.value().isNull())
        return QString();
    const double rate = cell.value().toDouble();
    // The rate is a factor of the price, so 1 means no discount, while 0.9 is shown with the
    // configured number of decimals.
    if (rate == 1)
        return QString();
    return roundToStr(rate, {.len = BillDecimals::discount(), .emptyZero = true});
}

// M: the user may not see this bill type's cost prices.
bool costMasked(int typeId) {
    if (!BillGroup::costMasked.contains(typeId))
        return false;
    // Costs show only when the permission is both set and true; a permission that was never set
    // counts as a refusal.
    return !Firm::data.viewCostPrice.isSet() || !*Firm::data.viewCostPrice;
}

// Replaces the number type by text, because the formatter now answers *** for whatever the cell
// holds. The total is switched off as well, since a sum would reveal the amounts that the rows
// hide.
void mask(MosraColumn &c) {
    c.type = MosraColumnType::text();
    c.formatter = [](const MosraCell &) { return QVariant(QStringLiteral("***")); };
    c.showTotal = false;
}

MosraColumnTypePtr decimalType(int places, bool emptyZero = true) {
    return MosraColumnType::decimal({.decimalPoint = places, .emptyZero = emptyZero});
}

// The minimum width is 40 or the starting width, whichever is smaller: 115 gives 40, and a column
// of width 0 keeps a minimum of 0.
MosraColumnPtr textColumn(const char *field, const QString &title, double width, bool readOnly, bool hide) {
    return MosraColumn::make({.title = title, .field = QString::fromLatin1(field), .type = MosraColumnType::text(),
                              .readOnly = readOnly, .width = width, .minWidth = std::min(width, 40.0), .hide = hide});
}

// Right-aligned, which the custom painters pick up through alignOf(). With emptyZero, the default,
// the column type is told to leave zeros blank.
MosraColumnPtr numberColumn(const char *field, const QString &title, int places, double width, bool readOnly,
                            bool hide, bool total, bool emptyZero = true) {
    return MosraColumn::make({.title = title, .field = QString::fromLatin1(field),
                              .type = decimalType(places, emptyZero), .readOnly = readOnly, .width = width,
                              .minWidth = std::min(width, 40.0), .textAlign = MosraColumnTextAlign::right,
                              .hide = hide, .showTotal = total});
}

// The firm's own word for colour once its configuration is loaded, a fixed word before that. It is
// read when the columns are built, so grids that already exist keep the title they were given.
QString colorTitle() { return Firm::config ? *Firm::config->colorTypeName : QStringLiteral("颜色"); }
QString sizeTitle() { return Firm::config ? *Firm::config->sizeTypeName : QStringLiteral("尺码"); }

} // namespace
} // namespace goods_bill_columns

// Columns of the main bill lines. Every type gets the same fields in the same order; the type
// decides which are hidden, editable, summed or masked. Code that picks a column by position must
// therefore count the hidden ones too.
FormGridColumns getGoodsBillColumns(int typeId) {
    using namespace goods_bill_columns;
    const bool trade = BillGroup::trade.contains(typeId);
    const bool sale = BillGroup::isSale(typeId);
    const bool stockType = !trade; // every goods type that is not a trade
    const bool batchEditable = BT::inStockType(typeId, false);
    const bool masked = costMasked(typeId);
    const int qtyPlaces = BillDecimals::qty(), pricePlaces = BillDecimals::price(), totalPlaces = BillDecimals::total();

    // Each call makes new columns, so masking or painters set for one bill type do not leak into
    // the grid of another.
    auto cols = std::make_shared<QList<MosraColumnPtr>>();
    auto code = textColumn("code", QStringLiteral("货号"), 115, false, false);
    code->cellPainter = paintCode;
    auto name = textColumn("name", QStringLiteral("名称"), 140, false, false);
    name->cellPainter = paintName;
    auto spec = textColumn("spec_name", QStringLiteral("规格"), 80, true, false);
    spec->formatter = specText;
    // Starts hidden, and can be typed only on types where batches are editable; the batch code
    // further down follows the same flag.
    auto prodDate = textColumn("prod_date", QStringLiteral("生产日期"), 92, !batchEditable, true);
    prodDate->inputFormatter = QList<MosraInputFormatter>{dateMaskFormatter()};
    auto stock = numberColumn("stock_qty", QStringLiteral("库存"), qtyPlaces, 80, true, false, false);
    stock->cellPainter = stockPainter(false);
    auto serials = textColumn("sku_sn_list", QStringLiteral("序列号"), 140, true, true);
    serials->cellPainter = paintSerials;
    // On type 10 the quantity is what was counted, so a zero is a real result and is shown; on
    // other types it stays blank.
    auto qty = numberColumn("sku_qty", typeId == 10 ? QStringLiteral("实盘数") : QStringLiteral("数量"), qtyPlaces, 70,
                            false, false, true, typeId != 10);
    // Shown on type 10 alone, beside the counted quantity, and read-only.
    auto diff = numberColumn("sku_diff_qty", QStringLiteral("盈亏数"), qtyPlaces, 70, true, typeId != 10, true);
    diff->cellPainter = paintDiff;
    // Where a second price stands beside it, on trades and type 12, this one is titled as the
    // original price; elsewhere it is the unit price. It can be edited only on the types that
    // BT::costPriceType() names.
    auto price = numberColumn("sku_price", typeId == 12 || trade ? QStringLiteral("原价") : QStringLiteral("单价"),
                              pricePlaces, 80, !BT::costPriceType(typeId), false, false);
    const QString cartTitle = typeId == 12 ? QStringLiteral("新价") : sale ? QStringLiteral("售价") : QStringLiteral("进价");
    // Hidden on types that are neither a trade nor type 12, as those lines carry a single price.
    // Type 12 uses it for the new price next to the old one.
    auto cartPrice = numberColumn("sku_cart_price", cartTitle, pricePlaces, 80, false, stockType && typeId != 12, false);
    cartPrice->cellPainter = cartPricePainter(masked);
    // Trades hide this plain amount and show discount, reduction and final amount instead; other
    // types do the reverse. Both sets are always in the list, and only their hide flags differ.
    auto total = numberColumn("sku_total", QStringLiteral("金额"), totalPlaces, 80, stockType, trade, true);
    auto discount = numberColumn("sku_discount", QStringLiteral("折扣率"), BillDecimals::discount(), 72, stockType,
                                 !trade, false);
    discount->formatter = discountText;
    auto round = numberColumn("sku_round", QStringLiteral("优惠"), totalPlaces, 60, stockType, !trade, true);
    auto cartTotal = numberColumn("sku_cart_total", QStringLiteral("成交金额"), totalPlaces, 80, stockType, !trade, true);
    // The cart price is not in this list because its painter was given the same flag and draws the
    // *** itself.
    if (masked)
        for (auto *c : {price.get(), total.get(), cartTotal.get()})
            mask(*c);
    *cols << code << name << spec << textColumn("color_name", colorTitle(), 60, true, true)
          << textColumn("size_name", sizeTitle(), 60, true, true)
          << textColumn("batch_code", QStringLiteral("批次号"), 70, !batchEditable, true) << prodDate
          // Derived from the production date: a typed value would be dropped.
          << textColumn("exp_date", QStringLiteral("到期日期"), 92, true, true) << stock << serials << qty << diff
          << price << cartPrice << total << discount << round << cartTotal
          << textColumn("comment", QStringLiteral("备注"), 120, false, false)
          << textColumn("batch_id", QStringLiteral("备注"), 0, true, true);
    // Meant for batch_id, the hidden column of width 0, which therefore has to remain the last one
    // appended.
    cols->last()->minWidth = 0;
    return cols;
}

// Columns of the product lines. There is no cart price, discount or reduction here: a line has one
// price and one amount. Serial numbers are plain text, without the hint that paintSerials() gives
// in the main grid.
FormGridColumns getGoodsBillExpandColumns(int typeId) {
    using namespace goods_bill_columns;
    const bool batchEditable = BT::inStockType(typeId, true);
    const bool masked = costMasked(typeId);
    const int qtyPlaces = BillDecimals::qty();

    auto cols = std::make_shared<QList<MosraColumnPtr>>();
    auto code = textColumn("code", QStringLiteral("货号"), 80, false, false);
    code->cellPainter = paintCode;
    auto name = textColumn("name", QStringLiteral("名称"), 120, false, false);
    name->cellPainter = paintProductName;
    auto prodDate = textColumn("prod_date", QStringLiteral("生产日期"), 92, !batchEditable, true);
    prodDate->inputFormatter = QList<MosraInputFormatter>{dateMaskFormatter()};
    auto stock = numberColumn("stock_qty", QStringLiteral("库存"), qtyPlaces, 70, true, false, false);
    stock->cellPainter = stockPainter(true);
    // Editable on every bill type, unlike the main grid, where the type decides.
    auto price = numberColumn("sku_price", QStringLiteral("单价"), BillDecimals::price(), 80, false, false, false);
    // The amount follows quantity and price; a typed one would be dropped.
    auto total = numberColumn("sku_total", QStringLiteral("金额"), BillDecimals::total(), 80, true, false, false);
    if (masked)
        for (auto *c : {price.get(), total.get()})
            mask(*c);
    *cols << code << name << textColumn("spec_name", QStringLiteral("规格"), 80, true, false)
          << textColumn("color_name", colorTitle(), 80, true, true) << textColumn("size_name", sizeTitle(), 80, true, true)
          << textColumn("batch_code", QStringLiteral("批次号"), 80, !batchEditable, true) << prodDate
          << textColumn("exp_date", QStringLiteral("到期日期"), 92, true, true) << stock
          << textColumn("sku_sn_list", QStringLiteral("序列号"), 120, true, true)
          << numberColumn("sku_qty", QStringLiteral("入库数量"), qtyPlaces, 70, false, false, true) << price << total
          << textColumn("comment", QStringLiteral("备注"), 80, false, false);
    // Of these columns only sku_qty asks for a total; the amount, which is summed in the main
    // grid, is not summed here.
    return cols;
}
