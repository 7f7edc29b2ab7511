/*
 * Turns a grid into a printable report in three steps: the grid's columns and rows become plain
 * texts with a totals row, the texts are measured and spread over pages, and a document is built
 * that paints those pages on demand. Painting recomputes little and trusts the measured heights,
 * so measuring and drawing must use the same fonts, paddings and wrap flags. Lengths are in
 * points, and painting counts from the corner inside the margins.
 */
#include "print/report/report_print_table.h"

#include "model/print/print_row.h"

#include "util/num_util.h"
#include "util/pub_function.h"
#include "widgets/grid/form_grid/form_grid_controller.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/grid/mosra_grid/model/mosra_column_group.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace report_print_table {
namespace {

constexpr double kGap = 5;
// Inner space on each side of a cell, taken off both when a text is measured and when it is drawn;
// the two must agree or the wrapping differs from the row height.
constexpr double kCellPad = 3;
constexpr double kSubtitlePad = 2;

QFont fontOf(const QString &family, double size) {
    QFont f(family.isEmpty() ? QStringLiteral("Noto Sans CJK SC") : family);
    f.setPointSizeF(size); // the PDF is at 72 dpi: points are pixels
    return f;
}

// Texts are measured as the PDF writer lays them out, at 72 dpi: measured at the
// screen's dpi (96 and more) every row came out a third taller than its text.
QFontMetricsF pointMetrics(const QFont &font) {
    // Built on the first call and kept, since metrics are asked for many times; 2835 dots per
    // metre times 0.0254 gives about 72 per inch.
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        image.setDotsPerMeterX(2835); // 72 dpi
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return QFontMetricsF(font, &device);
}

// A number or code ("NZ1029/01", "188.5") is never broken: it stays on one
// line, drawn narrower when wider than its cell.
bool oneWord(const QString &text) {
    // An empty text does not count as a word, because all_of alone would be true for it.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return PrintCell::isWordChar(c); });
}

// Height of a cell with its padding: a column 60 wide leaves 54 for the text. A single word is one
// line at any width, because drawCellText squeezes it instead of wrapping.
double wrappedHeight(const QFontMetricsF &fm, const QString &text, double width) {
    if (oneWord(text))
        return fm.height() + 2 * kCellPad;
    // At least 1 wide, so a column narrower than its padding still gives a valid box; the height
    // of 1e6 never limits the wrapping. An empty text is measured as a space to keep one line's
    // height.
    const QRectF r = fm.boundingRect(QRectF(0, 0, std::max(1.0, width - 2 * kCellPad), 1e6),
                                     Qt::TextWordWrap | Qt::TextWrapAnywhere, text.isEmpty() ? QStringLiteral(" ") : text);
    return r.height() + 2 * kCellPad;
}

// The box comes already inset by the padding. The wrap flags for ordinary text match those in
// wrappedHeight, so the text breaks where it was measured to break.
void drawCellText(QPainter &p, const QRectF &box, Qt::Alignment a, const QString &text) {
    if (!oneWord(text)) {
        p.drawText(box, int(a | Qt::AlignVCenter) | Qt::TextWordWrap | Qt::TextWrapAnywhere, text);
        return;
    }
    const double natural = pointMetrics(p.font()).horizontalAdvance(text);
    if (natural <= box.width()) {
        p.drawText(box, int(a | Qt::AlignVCenter) | Qt::TextSingleLine, text);
        return;
    }
    // The origin moves to the box's left edge before scaling, so only the text shrinks and not its
    // position: a word 80 wide in a box of 60 is drawn at 0.75. It then fills the box, so the
    // column's alignment no longer matters, and restore keeps the scale off the next cells.
    p.save();
    p.translate(box.left(), 0);
    p.scale(box.width() / natural, 1);
    p.drawText(QRectF(0, box.top(), natural, box.height()), int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine, text);
    p.restore();
}

} // namespace
} // namespace report_print_table

using namespace report_print_table;

QString reportTotalText(double value) {
    const double rounded = roundTo(value, 2);
    QString text = Decimal::fromDouble(rounded).toString();
    if (!text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

ReportTable reportTableOf(FormGridController *grid, const std::optional<QList<MosraRowPtr>> &given) {
    ReportTable t;
    if (!grid)
        return t;
    QList<MosraColumnPtr> printed;
    for (const MosraColumnPtr &c : grid->columns())
        if (c->print && !c->sys)
            printed << c;
    // Without a state manager there are no groups, and the headers are the bare column titles.
    const QList<MosraColumnGroupPtr> groups =
        grid->stateManager() ? grid->stateManager()->columnGroups() : QList<MosraColumnGroupPtr>();
    for (const MosraColumnPtr &c : printed) {
        QString header = c->title;
        // The first group holding the field wins, and its title goes directly before the column's
        // own.
        for (const MosraColumnGroupPtr &g : groups)
            if (g && g->fields.contains(c->field)) {
                header = g->title + c->title;
                break;
            }
        t.headers << header;
        t.widths << c->width;
        switch (c->textAlign) {
        case MosraColumnTextAlign::start:
        case MosraColumnTextAlign::left: t.alignments << Qt::AlignLeft; break;
        case MosraColumnTextAlign::center: t.alignments << Qt::AlignHCenter; break;
        default: t.alignments << Qt::AlignRight; break;
        }
    }
    // One entry per printed column: no value means the column is not summed and its total stays
    // blank, which differs from a sum of 0.
    QList<std::optional<double>> totals;
    for (const MosraColumnPtr &c : printed)
        totals << (c->showTotal ? std::optional<double>(0.0) : std::nullopt);
    // An empty list counts as given and prints no data rows; only an absent one falls back to the
    // grid's own rows.
    const QList<MosraRowPtr> rows = given ? *given : grid->rows();
    for (const MosraRowPtr &row : rows) {
        if (!row)
            continue;
        QStringList cells;
        for (int k = 0; k < printed.size(); ++k) {
            const MosraCell *cell = row->cell(printed[k]->field);
            cells << printed[k]->formattedValueForDisplay(cell);
            // Sums come from the cell's raw value, not from the formatted text printed above.
            if (totals[k] && cell && !cell->value().isNull()) {
                try {
                    const Number n = strToNum(cell->value().toString());
                    *totals[k] += std::holds_alternative<qint64>(n) ? double(std::get<qint64>(n)) : std::get<double>(n);
                } catch (...) {
                    // a text that is no number counts 0
                }
            }
        }
        t.rows << cells;
    }
    if (!printed.isEmpty()) {
        QStringList sums;
        for (const auto &total : totals)
            sums << (total ? reportTotalText(*total) : QString());
        // The label takes the first cell even when that column has a total. Without printed
        // columns there is no such cell, hence the check before.
        sums[0] = QStringLiteral("合计");
        t.rows << sums;
    }
    return t;
}

namespace {
// The order is fixed: layout and painting take these by index as left, centre and right.
QStringList footTexts(const ReportPageArgs &args, int page, int count) {
    return {QStringLiteral("制单人：") + args.maker,
            QStringLiteral("打印时间：") + args.printTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
            QStringLiteral("页码：%1/%2").arg(page).arg(count)};
}

// The foot on one line, centre text clear of both ends (page numbers up to 999/999).
double footWidth(const QFontMetricsF &fm, const ReportPageArgs &args) {
    // The page count is not known yet, as it depends on the foot's height, so the widest expected
    // number stands in. The centred text needs the longer side free on both sides: 150 in the
    // centre and 60 for the longer side need 150 + 120 + 20 = 290.
    const QStringList parts = footTexts(args, 999, 999);
    const double side = std::max(fm.horizontalAdvance(parts[0]), fm.horizontalAdvance(parts[2]));
    return fm.horizontalAdvance(parts[1]) + 2 * side + 4 * kGap;
}
} // namespace

ReportLayout layoutReport(const ReportTable &table, const ReportPageArgs &args) {
    ReportLayout l;
    l.format = args.format;
    l.pageWidth = args.format.width;
    // a roll of paper prints on pages three widths high
    l.pageHeight = std::isfinite(args.format.height) ? args.format.height : args.format.width * 3;
    const double printableWidth = l.pageWidth - args.format.marginLeft - args.format.marginRight;
    const double printableHeight = l.pageHeight - args.format.marginTop - args.format.marginBottom;
    double sum = 0;
    for (double w : table.widths)
        sum += w;
    // fixed widths wider than the paper shrink in proportion instead of cutting columns off
    const double k = sum > printableWidth && sum > 0 ? printableWidth / sum : 1.0;
    for (double w : table.widths)
        l.widths << w * k;
    l.tableLeft = std::max(0.0, (printableWidth - sum * k) / 2);

    const QFontMetricsF cellFm = pointMetrics(fontOf(args.fontFamily, args.fontSize));
    // Uses the scaled widths, so those must be filled first. The tallest cell sets the row's
    // height, never below one line, and cells beyond the last column are ignored.
    const auto heightOf = [&](const QStringList &cells) {
        double h = cellFm.height() + 2 * kCellPad;
        for (int c = 0; c < cells.size() && c < l.widths.size(); ++c)
            h = std::max(h, wrappedHeight(cellFm, cells[c], l.widths[c]));
        return h;
    };
    l.headerHeight = table.headers.isEmpty() ? 0 : heightOf(table.headers);
    for (const QStringList &row : table.rows)
        l.rowHeights << heightOf(row);
    if (!args.title.isEmpty())
        l.titleHeight = pointMetrics(fontOf(args.fontFamily, args.fontSize * 2)).height();
    const QFontMetricsF subFm = pointMetrics(fontOf(args.fontFamily, args.fontSize * 1.2));
    // wrappedHeight includes the cell padding, which is swapped here for the smaller subtitle
    // padding; the painting repeats this sum line by line.
    for (const QString &s : args.subtitles)
        l.subtitleHeight += wrappedHeight(subFm, s, printableWidth) - 2 * kCellPad + 2 * kSubtitlePad;
    // the maker, print time and page number share one line where they fit, else one line each
    l.footStacked = footWidth(cellFm, args) > printableWidth;
    l.footHeight = cellFm.height() * (l.footStacked ? 3 : 1) + kGap;

    const double bottom = printableHeight - l.footHeight;
    ReportLayout::Page page;
    page.tableTop = l.titleHeight + kGap + l.subtitleHeight + kGap;
    // Only the first page starts below the title and subtitles; a later page has tableTop 0 and
    // starts right under its repeated header.
    double y = page.tableTop + l.headerHeight;
    for (int i = 0; i < l.rowHeights.size(); ++i) {
        // With bottom at 180, a first row at 50 and rows 40 high, three rows end at 170 and the
        // fourth would reach 210, so it opens the next page. A page without rows takes the row
        // whatever its height, so no page is left empty by a tall one.
        if (y + l.rowHeights[i] > bottom && !page.rows.isEmpty()) {
            l.pages << page;
            page = ReportLayout::Page{};
            y = page.tableTop + l.headerHeight;
        }
        page.rows << i;
        y += l.rowHeights[i];
    }
    // Added even without rows, so there is at least one page to paint.
    l.pages << page;
    return l;
}

PrintDocument reportDocument(const ReportTable &table, const ReportLayout &l, const ReportPageArgs &args) {
    PrintDocument doc;
    doc.title = QStringLiteral("报表打印");
    // a page wider than high is a portrait size turned, as printers expect it
    const bool wide = l.pageWidth > l.pageHeight;
    const QSizeF portrait = wide ? QSizeF(l.pageHeight, l.pageWidth) : QSizeF(l.pageWidth, l.pageHeight);
    // ExactMatch keeps the given size instead of snapping to a near standard one. A page of 800 by
    // 600 is passed as 600 by 800 in landscape.
    const QPageLayout pageLayout(QPageSize(portrait, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                 wide ? QPageLayout::Landscape : QPageLayout::Portrait,
                                 QMarginsF(l.format.marginLeft, l.format.marginTop, l.format.marginRight,
                                           l.format.marginBottom),
                                 QPageLayout::Point);
    for (int i = 0; i < l.pages.size(); ++i)
        doc.pages << pageLayout;
    const int count = int(l.pages.size());
    // The table, layout and arguments are captured by value, because painting happens after this
    // function has returned.
    doc.paintPage = [table, l, args, count](QPainter &p, int index) {
        const double width = l.pageWidth - l.format.marginLeft - l.format.marginRight;
        const double height = l.pageHeight - l.format.marginTop - l.format.marginBottom;
        const QFont cellFont = fontOf(args.fontFamily, args.fontSize);
        p.setPen(QPen(Qt::black, 0.5));
        if (index == 0) {
            if (!args.title.isEmpty()) {
                // The factors 2 and 1.2 for title and subtitles must equal those in layoutReport,
                // which reserved the heights.
                p.setFont(fontOf(args.fontFamily, args.fontSize * 2));
                p.drawText(QRectF(0, 0, width, l.titleHeight), Qt::AlignCenter, args.title);
            }
            p.setFont(fontOf(args.fontFamily, args.fontSize * 1.2));
            double y = l.titleHeight + kGap;
            const QFontMetricsF fm = pointMetrics(p.font());
            for (const QString &s : args.subtitles) {
                const double h = wrappedHeight(fm, s, width) - 2 * kCellPad;
                p.drawText(QRectF(kSubtitlePad, y + kSubtitlePad, width - 2 * kSubtitlePad, h),
                           Qt::AlignHCenter | Qt::TextWordWrap, s);
                y += h + 2 * kSubtitlePad;
            }
        }
        const ReportLayout::Page &page = l.pages[index];
        p.setFont(cellFont);
        // Draws a frame for each column even when the row has fewer cells; value(c) then gives an
        // empty text.
        const auto drawRow = [&](const QStringList &cells, double y, double h) {
            double x = l.tableLeft;
            for (int c = 0; c < l.widths.size(); ++c) {
                const QRectF box(x, y, l.widths[c], h);
                p.drawRect(box);
                const Qt::Alignment a = c < table.alignments.size() ? table.alignments[c] : Qt::AlignLeft;
                drawCellText(p, box.adjusted(kCellPad, kCellPad, -kCellPad, -kCellPad), a, cells.value(c));
                x += l.widths[c];
            }
        };
        double y = index == 0 ? page.tableTop : 0;
        if (!table.headers.isEmpty()) {
            drawRow(table.headers, y, l.headerHeight);
            y += l.headerHeight;
        }
        for (int r : page.rows) {
            drawRow(table.rows[r], y, l.rowHeights[r]);
            y += l.rowHeights[r];
        }
        // Starts one gap below the limit the rows were kept to, and ends at the bottom margin.
        const QRectF foot(0, height - l.footHeight + kGap, width, l.footHeight - kGap);
        const QStringList parts = footTexts(args, index + 1, count);
        if (l.footStacked) {
            // The height without its gap is three text lines when stacked, so each part gets
            // exactly one.
            const double line = (l.footHeight - kGap) / 3;
            for (int i = 0; i < 3; ++i)
                p.drawText(QRectF(0, foot.top() + i * line, width, line), Qt::AlignLeft | Qt::AlignVCenter, parts[i]);
        } else {
            p.drawText(foot, Qt::AlignLeft | Qt::AlignVCenter, parts[0]);
            p.drawText(foot, Qt::AlignHCenter | Qt::AlignVCenter, parts[1]);
            p.drawText(foot, Qt::AlignRight | Qt::AlignVCenter, parts[2]);
        }
    };
    return doc;
}
