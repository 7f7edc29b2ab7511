/*
 * Turns stock figures and batch dates into short coloured texts, and wraps such a computation as a
 * grid column. The limit and expiry functions return a Mark by value and keep no state; an empty
 * text means there is nothing to show. A column runs its mark function anew for the formatter and
 * for each painting, so that function should stay cheap.
 */
#include "forms/report/stock/stock_report_cells.h"

#include "util/pub_function.h"
#include "util/stock_report_theme.h"
#include "util/text_style.h"
#include "util/theme.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/grid/mosra_grid/model/mosra_row.h"

#include <QPainter>

namespace stock_report_cells {

Mark warnInfo(double qty, std::optional<double> lower, std::optional<double> upper, const QString &unit) {
    // Both limit tests are strict, so a quantity equal to its limit gets no mark. With an upper
    // limit of 100, a stock of 120 reports a gap of 20.
    if (upper && *upper != 0 && qty > *upper)
        return {QStringLiteral("积压：") + roundToQty(qty - *upper) + unit, StockReportColor::overstock(), true};
    // A missing lower limit counts as 0, so then only a negative stock is short: -3 reports 3.
    const double l = lower.value_or(0);
    if (qty < l)
        return {QStringLiteral("缺货：") + roundToQty(l - qty) + unit, StockReportColor::shortage(), true};
    return {};
}

QDate expiryOf(const QString &prodDate, int expDays) {
    // Only the first ten characters are parsed, so a time after the date does no harm.
    const QDate made = QDate::fromString(prodDate.left(10), QStringLiteral("yyyy-MM-dd"));
    return made.isValid() && expDays > 0 ? made.addDays(expDays) : QDate();
}

Mark expiryStatus(const QString &prodDate, int expDays, int warnDays, const QDate &today) {
    const QDate expiry = expiryOf(prodDate, expDays);
    if (!expiry.isValid())
        return {};
    const qint64 left = today.daysTo(expiry);
    if (left == 0)
        return {QStringLiteral("已到期"), StockReportColor::expiring()};
    Mark m{left < 0 ? QStringLiteral("过期%1天").arg(-left) : QStringLiteral("剩余%1天").arg(left)};
    // Zero has already returned, so below 1 means overdue here. With 10 days left, the text is
    // coloured once warnDays is 10 or more.
    if (left <= warnDays)
        m.color = left < 1 ? StockReportColor::overstock() : StockReportColor::expiring();
    return m;
}

MosraColumnPtr markColumn(const char *field, const char *title, double width, std::function<Mark(const MosraRow &)> mark,
                          double size, MosraColumnTextAlign align) {
    auto c = MosraColumn::make({.title = QString::fromUtf8(title), .field = QString::fromLatin1(field), .width = width,
                                .minWidth = std::min(width, 60.0), .textAlign = align});
    c->formatter = [mark](const MosraCell &cell) -> QVariant { return mark(cell.row()).text; };
    c->cellPainter = [mark, size, align](QPainter &p, const QRectF &box, const MosraColumnRendererContext &ctx) {
        if (!ctx.row)
            return;
        const Mark m = mark(*ctx.row);
        if (m.text.isEmpty())
            return;
        QFont f = p.font();
        setFontPx(f, size);
        f.setBold(m.bold);
        p.setFont(f);
        p.setPen(m.color.value_or(ThemeColor::text()));
        // Only the horizontal bits of the alignment are kept, so the vertical centring is not
        // mixed with another vertical flag.
        p.drawText(box, int((mosraTextAlignValue(align) & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine),
                   m.text);
    };
    return c;
}

} // namespace stock_report_cells
