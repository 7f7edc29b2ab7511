/*
 * Lays out, hit-tests and paints the grid's title bands, row areas and footer from the state
 * manager and the scroll positions. performLayout fills `layout`, which the geometry, hit and
 * paint methods read, so it has to run before them; an empty rectangle there means a part is not
 * shown. updateState hands what the parts show to their watches and recounts the totals. Cell
 * texts go from paintCell through fitText to kept glyphs, glyph batches or small pictures; the
 * three row areas share these stores, and zero-delay timers fill them further between paints.
 */
#include "widgets/grid/mosra_grid/ui/mosra_grid_parts.h"

#include "widgets/ex_icon.h"
#include "widgets/media/load_image.h"
#include "widgets/media/net_image_cache.h"
#include "widgets/grid/mosra_grid/helper/mosra_number_text.h"
#include "widgets/grid/mosra_grid/helper/mosra_value.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_scroll_controller.h"
#include "widgets/grid/mosra_grid/model/mosra_column_group.h"
#include "widgets/grid/mosra_grid/widgets/mosra_shadow.h"
#include "util/firm.h"
#include "util/theme.h"
#include "json/number_text.h"

#include <algorithm>
#include <QGlyphRun>
#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QTextLayout>
#include <QPixmap>
#include <QPainterPath>
#include <cmath>

namespace {
bool g_plainCellTexts = false; // for tests: see MosraGrid::drawTextsPlainForTest
constexpr int kIconAddRow = 0xE622;
constexpr int kIconClear = 0xe700;
// Comes to 21.48: the 15.48-pixel box that paintCheckbox draws, plus 6 of room. checkAllRect works
// out the same figure for the title's box, so the two have to change together.
constexpr double kRowCheckWidth = 18 * 0.86 + 6; // the row-check box before a cell's content
const QString kCloseFilter = QStringLiteral("关闭复合筛选");
const QString kLoading = QStringLiteral("加载中...");

// Folds v into h so that order counts: the same values in another order give another result.
// Overflow just wraps, as unsigned arithmetic does.
quint64 mix(quint64 h, quint64 v) { return (h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2))); }
quint64 mixText(quint64 h, const QString &s) { return mix(h, qHash(s)); }

// The sort mark: three bars shortening downwards (turned for ascending).
void paintSortMark(QPainter &p, const QRectF &box, const QColor &color) {
    // In a 20-pixel square s is 14 and a bar is 2 high: the bars start 5 above, 1 above and 3
    // below the centre, 14, 9.8 and 5.6 wide, and share their left edge.
    const double s = std::min(box.width(), box.height()) * 0.7;
    const QPointF c = box.center();
    const double h = s / 7;
    for (int i = 0; i < 3; ++i) {
        const double w = s * (1.0 - i * 0.3);
        p.fillRect(QRectF(c.x() - s / 2, c.y() - s / 2 + h * (1 + 2 * i), w, h), color);
    }
}

// A funnel outline.
void paintFunnel(QPainter &p, const QRectF &box, const QColor &color) {
    const double s = std::min(box.width(), box.height()) * 0.7;
    const QPointF c = box.center();
    // The spout's lower corners lie at different depths, s / 2.2 on the right and s / 3 on the
    // left, which gives the funnel its slanted end.
    QPainterPath path;
    path.moveTo(c.x() - s / 2, c.y() - s / 2.4);
    path.lineTo(c.x() + s / 2, c.y() - s / 2.4);
    path.lineTo(c.x() + s / 10, c.y() + s / 20);
    path.lineTo(c.x() + s / 10, c.y() + s / 2.2);
    path.lineTo(c.x() - s / 10, c.y() + s / 3);
    path.lineTo(c.x() - s / 10, c.y() + s / 20);
    path.closeSubpath();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.restore();
}

// Text x-alignment inside a box, vertically centred.
Qt::Alignment alignOf(MosraColumnTextAlign a) { return mosraTextAlignValue(a) | Qt::AlignVCenter; }

// A colour's pixel when it is one of 8 bits a channel (what glyph tiles are
// made for); 0 otherwise.
QRgb plainPixelOf(const QColor &c) {
    // The trip through QRgb and back changes a colour with finer than 8-bit channels, so the
    // comparison fails for it. Opaque black is 0xff000000 and passes; wholly transparent black has
    // the pixel 0 and so counts as no plain pixel.
    return c.spec() == QColor::Rgb && QColor::fromRgba(c.rgba()) == c ? c.rgba() : 0;
}
} // namespace

QFont MosraGridParts::font(const MosraTextStyle &s) const {
    // Size in hundredths and weight are what set these fonts apart, so a style's colour plays no
    // part in the key. The rest of the font is the grid's own at the moment an entry is made.
    const quint64 key = mix(quint64(s.fontSize * 100), quint64(s.fontWeight));
    auto it = fonts_.find(key);
    if (it != fonts_.end())
        return *it;
    QFont f = grid_.font();
    // Pixels to points, as in mosraTextFont: a 13-pixel style becomes 9.75 points.
    f.setPointSizeF(s.fontSize * 72.0 / 96.0);
    f.setWeight(QFont::Weight(s.fontWeight));
    return *fonts_.insert(key, f);
}

// ---------------------------------------------------------------- columns

QList<MosraColumnPtr> MosraGridParts::columnsOf(MosraPartSide side) const {
    // While frozen columns are not shown both side lists come back empty, so loops over the three
    // sides need no test of their own.
    switch (side) {
    case MosraPartSide::left: return sm_.showFrozenColumn() ? sm_.leftFrozenColumns() : QList<MosraColumnPtr>{};
    case MosraPartSide::right: return sm_.showFrozenColumn() ? sm_.rightFrozenColumns() : QList<MosraColumnPtr>{};
    case MosraPartSide::body: return sm_.bodyColumns();
    }
    return {};
}

bool MosraGridParts::partShown(MosraPartSide side) const {
    if (side == MosraPartSide::body)
        return true;
    // A side needs both the switch and at least one column. performLayout leaves a side's
    // rectangles empty when this is false, and the paint and hit methods then skip it.
    return sm_.showFrozenColumn() && (side == MosraPartSide::left ? sm_.hasLeftFrozenColumns()
                                                                   : sm_.hasRightFrozenColumns());
}

std::optional<MosraPartSide> MosraGridParts::sideOfColumn(const MosraColumn &c) const {
    const MosraColumnFrozen f = sm_.shownFrozen(c);
    if (f == MosraColumnFrozen::start)
        return MosraPartSide::left;
    if (f == MosraColumnFrozen::end)
        return MosraPartSide::right;
    return MosraPartSide::body;
}

// ---------------------------------------------------------------- state

void MosraGridParts::updateState() {
    gridWatch.update(gridWatch.values,
                     std::array<double, 9>{double(sm_.showColumnFilter()), double(sm_.showColumnGroups()),
                                           double(sm_.showFrozenColumn()), double(sm_.showLoading()),
                                           double(sm_.hasLeftFrozenColumns()), double(sm_.hasRightFrozenColumns()),
                                           sm_.bodyLeftOffset(), sm_.bodyRightOffset(), sm_.rightFrozenLeftOffset()});
    const QList<MosraRowPtr> rows = sm_.refRows().toList(); // one copy, shared by the three parts
    // The rows parts draw the rows in view (and the extra last row after
    // them): rows put in or taken out of sight, a page appended below, repaint nothing.
    QList<MosraRowPtr> inView = rows;
    // With rows 20 high, an offset of 50 and a part 100 high this takes rows 2 to 7: first is 50 /
    // 20, end is 150 / 20 plus 1. `first` is held to the list's size before it becomes the lower
    // bound of the second clamp, which needs its bounds in order. With no row area or no row
    // height the whole list stands in, and nothing is divided by zero.
    if (const QRectF part = layout[MosraStackName::bodyRows]; !part.isEmpty() && sm_.rowTotalHeight() > 0) {
        const double rh = sm_.rowTotalHeight();
        const qsizetype first = std::clamp<qsizetype>(qsizetype(verticalOffset() / rh), 0, rows.size());
        const qsizetype end = std::clamp<qsizetype>(qsizetype((verticalOffset() + part.height()) / rh) + 1, first, rows.size());
        inView = rows.mid(first, end - first);
    }
    // One number serves as the side and as the index of its watches, so the enum's values have to
    // stay 0 to 2.
    for (int s = 0; s < 3; ++s) {
        const auto side = MosraPartSide(s);
        const QList<MosraColumnPtr> cols = columnsOf(side);
        TitleWatch &t = titleWatch[s];
        t.update(t.columns, cols, sameElements<MosraColumnPtr>);
        QList<quint64> marks;
        marks.reserve(cols.size() * 3 + 2);
        marks.append(sm_.showColumnGroups());
        for (const MosraColumnPtr &c : cols) {
            // The width is taken in 64ths of a pixel, so a drag of less than a whole pixel still
            // changes the mark: 100 gives 6400 and 100.5 gives 6432.
            marks.append(mix(mix(quint64(c->sort), quint64(c->width * 64)), sm_.isFilteredColumn(*c)));
            if (sm_.showColumnFilter())
                marks.append(mix(qHash(filterValue(*c)), filterEnabled(*c)));
            // Unchecked, checked and no common state become 0, 1 and 2. The mark belongs to the
            // title because the check-all box is drawn there.
            if (c->enableRowChecked)
                marks.append(quint64(sm_.tristateCheckedRow().has_value() ? int(*sm_.tristateCheckedRow()) : 2));
        }
        t.update(t.marks, marks);
        RowsWatch &r = rowsWatch[s];
        r.update(r.columns, cols, sameElements<MosraColumnPtr>);
        r.update(r.rows, inView, sameElements<MosraRowPtr>);
        r.update(r.look, rowsLook(side));
    }
    // Has to come before the footer watch below, which is handed the totals worked out here.
    computeTotals(rows);
    footerWatch.update(footerWatch.columns, sm_.refColumns().toList(), sameElements<MosraColumnPtr>);
    footerWatch.update(footerWatch.totals, totals);
}

// Everything a rows part shows of its visible rows beyond the lists.
quint64 MosraGridParts::rowsLook(MosraPartSide side) const {
    quint64 h = 0;
    const auto &pos = sm_.currentCellPosition();
    // Column and row share one number: column 2 and row 5 give 9 * 1000003 + 5 = 9000032. No
    // current cell gives 1, and a position without a column counts as column -1, so both have a
    // value of their own.
    h = mix(h, pos ? quint64(pos->columnIdx.value_or(-1) + 7) * 1000003 + quint64(pos->rowIdx) : 1);
    h = mix(h, quintptr(sm_.currentCell()));
    h = mix(h, sm_.isEditing());
    h = mix(h, sm_.hasFocus());
    h = mix(h, quint64(sm_.selectingMode()));
    const auto &sel = sm_.currentSelectingPosition();
    h = mix(h, sel ? quint64(sel->columnIdx.value_or(-1) + 3) * 1000003 + quint64(sel->rowIdx) : 2);
    for (const MosraRowPtr &r : sm_.currentSelectingRows())
        h = mix(h, r->key());
    // Two flags in one number: loading weighs 2 and last page 1, so the four cases give 0 to 3.
    h = mix(h, sm_.showLoading() * 2 + sm_.lastPage());
    h = mix(h, quint64(sm_.isDraggingRow()));
    // the texts and checks of the visible rows
    const QRectF rows = layout[rowsPart(side)];
    // Leaves before the division by the row height and before any cell is formatted. What was
    // mixed in so far still tells the state apart.
    if (rows.isEmpty())
        return h;
    const double rh = sm_.rowTotalHeight();
    const int n = int(sm_.refRows().length());
    const int first = std::max(0, int(verticalOffset() / rh));
    const int last = std::min(n - 1, int((verticalOffset() + rows.height()) / rh));
    const QList<MosraColumnPtr> cols = columnsOf(side);
    // Only the body scrolls sideways, so only there are columns left out. For a frozen side the
    // range is all its columns; with none it is 0 to -1 and the loop below does not run.
    const MosraVisibleRange range =
        side == MosraPartSide::body
            ? mosraVisibleRange(cols, horizontalOffset(side), rows.width(),
                                [](const MosraColumnPtr &c) { return c->startPosition; },
                                [](const MosraColumnPtr &c) { return c->width; })
            : MosraVisibleRange{0, int(cols.size()) - 1};
    for (int i = first; i <= last; ++i) {
        const MosraRowPtr &row = sm_.refRows()[i];
        // The texts shown are mixed in, not the raw values, so a value that changes without
        // changing its text leaves the mark alone. The cost grows with the cells on screen, not
        // with the rows loaded.
        h = mix(h, row->checked);
        for (int c = range.first; c <= range.last; ++c)
            h = mixText(h, cols[c]->formattedValueForDisplay(row->cell(cols[c]->field)));
    }
    return h;
}

// One reading of a cell's value for both computeTotals and moveTotal; were they to differ, a total
// moved by an edit would drift from one counted afresh. A value that is neither a text nor a
// number counts as 0.
double MosraGridParts::totalValue(const QVariant &v) {
    if (const QString *text = MosraValue::stringIf(v)) {
        // numeric texts add as numbers; "", "-", "." and words add nothing
        const auto d = MosraNumberText::strToDouble(*text);
        return d ? *d : 0;
    }
    return MosraValue::isNumber(v) ? MosraValue::real(v) : 0;
}

namespace {
void addToTotal(BillMath::Sum &sum, double v) {
    // One infinity or NaN would stay in a running sum for good, since taking it out again gives
    // NaN. Skipped on the way in and on the way out, it leaves the sum whole.
    if (std::isfinite(v)) // a value that is no number adds nothing
        sum += v;
}
} // namespace

// Counts only what is new. If the columns are as before and the rows counted last time still head
// the list with the same revisions, just the rows after them are added: 100 counted and 150 given
// means 50 are read. Any other change, such as a row edited, moved or removed, starts again from
// row 0.
void MosraGridParts::computeTotals(const QList<MosraRowPtr> &rows) {
    CountedTotals &k = counted_;
    const auto &columns = sm_.refColumns();
    // Nothing summed: no rows are kept (a reload's old rows, and what they
    // hold, go when the grid lets them go) and every total is nought.
    if (std::none_of(columns.begin(), columns.end(), [](const MosraColumnPtr &c) { return c->showTotal; })) {
        // The sums go too, while `totals` keeps one nought for each column. That is why moveTotal
        // tests the sizes of both.
        k = {};
        totals.fill(0, columns.length());
        return;
    }
    bool same = k.columns.size() == columns.length() && k.rows.size() <= rows.size();
    for (qsizetype i = 0; same && i < columns.length(); ++i)
        same = k.columns[i] == columns[i].get() && k.summed[i] == columns[i]->showTotal && k.fields[i] == columns[i]->field;
    // Two lists on the same storage hold the same rows, so the element comparison can be left out.
    // k.rows shares that storage, so a writer gets a copy of its own and cannot change it
    // underneath. The revisions are compared in either case, as a cell can change inside an
    // unchanged list.
    const bool sameList = rows.constData() == k.rows.constData();
    for (qsizetype i = 0; same && i < k.rows.size(); ++i)
        same = (sameList || rows[i] == k.rows[i]) && rows[i]->valueRevision() == k.revisions[i];
    qsizetype from = k.rows.size();
    if (!same) {
        // The five lists are filled anew together with the revisions and sums, because the
        // comparison above indexes them side by side. Columns are kept as bare pointers, used only
        // to tell whether they are the same.
        from = 0;
        k.columns.clear();
        k.fields.clear();
        k.summed.clear();
        for (const MosraColumnPtr &c : columns) {
            k.columns.append(c.get());
            k.fields.append(c->field);
            k.summed.append(c->showTotal);
        }
        k.revisions.clear();
        k.sums.assign(size_t(columns.length()), BillMath::Sum());
    }
    for (qsizetype c = 0; c < k.columns.size(); ++c) {
        if (!k.summed[c])
            continue;
        // One lookup serves a column's whole run of rows, hence columns outside and rows inside. A
        // row without the field adds nothing.
        MosraFieldLookup lookup(k.fields[c]);
        for (qsizetype i = from; i < rows.size(); ++i)
            if (const MosraCell *cell = lookup(*rows[i]))
                addToTotal(k.sums[size_t(c)], totalValue(cell->value()));
    }
    k.revisions.reserve(size_t(rows.size()));
    // Starts at `from`, so the list grows in step with the rows: after this, revisions and k.rows
    // are equally long.
    for (qsizetype i = from; i < rows.size(); ++i)
        k.revisions.push_back(rows[i]->valueRevision());
    // Kept for the next comparison; it shares the caller's storage instead of copying the rows,
    // and it keeps those rows' pointers until the next count.
    k.rows = rows;
    totals.resize(k.columns.size());
    for (qsizetype c = 0; c < k.columns.size(); ++c)
        totals[c] = k.summed[c] ? k.sums[size_t(c)].value() : 0;
    // Totals given for the whole result replace the loaded rows' sums, but only in `totals`. The
    // running sums in `k` stay those of the loaded rows, so the next page can still be added to
    // them. A field the given totals lack keeps its own sum.
    if (wholeShown())
        for (qsizetype c = 0; c < k.columns.size(); ++c)
            if (k.summed[c])
                if (const auto it = grid_.whole_->first.constFind(k.fields[c]); it != grid_.whole_->first.cend())
                    totals[c] = *it;
}

bool MosraGridParts::wholeShown() const {
    if (!grid_.whole_)
        return false;
    // the grid's own filter shows part of the loaded rows: their sums, not the result's
    for (const MosraColumnPtr &c : sm_.refColumns())
        if (sm_.isFilteredColumn(*c))
            return false;
    return true;
}

// Moves one column's total by an edit without reading the rows: 30 with a value going from 10 to
// 15 becomes 30 + 15 - 10 = 35. `before` has to be the value that was counted. The kept revisions
// are left alone, so a row whose revision has moved on makes the next computeTotals count afresh.
void MosraGridParts::moveTotal(qsizetype pos, const QVariant &before, const QVariant &after) {
    // The sums are tested apart from the totals because they are empty when no column is summed.
    // The size tests come first, so `summed` is not read out of range.
    if (pos < 0 || pos >= totals.size() || size_t(pos) >= counted_.sums.size() || !counted_.summed[pos])
        return;
    BillMath::Sum &sum = counted_.sums[size_t(pos)];
    addToTotal(sum, totalValue(after));
    addToTotal(sum, -totalValue(before));
    totals[pos] = sum.value();
}

QString MosraGridParts::footerText(int pos) const {
    // Columns and totals can differ in length until computeTotals has run, so the position is held
    // against both.
    if (pos < 0 || pos >= sm_.refColumns().length() || pos >= totals.size())
        return {};
    const MosraColumnPtr &c = sm_.refColumns()[pos];
    if (!c->showTotal)
        return {};
    const double total = totals[pos];
    // Decimal columns use their type's own digits, sign and rule for nought, so a total reads like
    // the cells above it. Dates have no sum to show.
    switch (c->type->kind()) {
    case MosraColumnTypeKind::decimal: {
        const auto &d = c->type->asDouble();
        return MosraNumberText::roundToStr(total, d.decimalPoint, d.showSign, d.emptyZero);
    }
    case MosraColumnTypeKind::integer: return MosraNumberText::intToStr(total);
    case MosraColumnTypeKind::date: return {};
    default: return kelvo::realQText(total);
    }
}

// ---------------------------------------------------------------- layout

double MosraGridParts::titleTop() const { return layout[MosraStackName::bodyColumns].top(); }

// Hands out the space from the outside in: header and footer, then the frozen sides, and the body
// gets what is left. In a height of 600 with a header of 40, a title band of 90 and a footer of
// 90, the divider lies at 130 and the rows run from 131 for 379 pixels.
void MosraGridParts::performLayout(double W, double H, double headerHeight) {
    MosraGridLayout l;
    double top = 0, bottom = 0, left = 0, right = 0;
    const double bandH = sm_.columnHeight() + sm_.columnGroupHeight() + sm_.columnFilterHeight();
    l.titleBandHeight = bandH;
    if (headerHeight > 0) {
        l[MosraStackName::header] = QRectF(0, 0, W, headerHeight);
        top = headerHeight;
        // `top` is not moved on for this line, so it lies over the first pixel row of the title
        // band.
        l[MosraStackName::headerDivider] = QRectF(0, top, W, 1);
    }
    if (sm_.configuration().showSum) {
        bottom = sm_.columnHeight() + sm_.columnFilterHeight();
        l[MosraStackName::footer] = QRectF(0, H - bottom, W, bottom);
        l[MosraStackName::footerDivider] = QRectF(0, H - bottom, W, 1);
    }
    const bool showLeft = partShown(MosraPartSide::left);
    const bool showRight = partShown(MosraPartSide::right);
    if (showLeft) {
        const double w = sm_.leftFrozenColumnsWidth();
        l[MosraStackName::leftFrozenColumns] = QRectF(0, top, w, bandH);
        left = w;
        // The divider lies on the last pixel column of the frozen part and takes no width from the
        // body.
        l[MosraStackName::leftFrozenDivider] = QRectF(left - 1, top, 1, H - top - bottom);
    }
    if (showRight) {
        const double w = sm_.rightFrozenColumnsWidth();
        l[MosraStackName::rightFrozenColumns] = QRectF(W - w + 1, top, w, bandH);
        right = w;
        l[MosraStackName::rightFrozenDivider] = QRectF(W - right - 1, top, 1, H - top - bottom);
        // Here the divider has a pixel of its own. With 800 in all, 100 frozen on the left and 120
        // on the right, the body starts at 100 and is 579 wide, and the divider stands at 679.
        right += 1;
    }
    // Frozen parts wider than the grid leave the body a width of 0, not a negative one.
    const double bodyW = std::max(0.0, W - left - right);
    l[MosraStackName::bodyColumns] = QRectF(left, top, bodyW, bandH);
    top += bandH;
    l[MosraStackName::columnRowDivider] = QRectF(0, top, W, 1);
    top += 1;
    // The same for a grid too low for its bands: no rows area, so the row methods return early on
    // the empty rectangle.
    const double rowsH = std::max(0.0, H - top - bottom);
    if (showLeft)
        l[MosraStackName::leftFrozenRows] = QRectF(0, top, left, rowsH);
    if (showRight)
        l[MosraStackName::rightFrozenRows] = QRectF(W - right + 1, top, right - 1, rowsH);
    l[MosraStackName::bodyRows] = QRectF(left, top, bodyW, rowsH);
    if (sm_.configuration().showSum)
        l[MosraStackName::sumTotalText] = QRectF(0, H - bottom, std::max(sm_.leftFrozenColumnsWidth(), 60.0),
                                                 sm_.rowHeight());
    // Built aside and put in place whole. What was not set above is an empty rectangle, so a part
    // that has just been hidden does not keep its old place.
    layout = l;
}

static double pixelsOf(LinkedScrollController *c) {
    // Before a scroll view is attached there is no position, and the parts then stand unscrolled.
    if (!c || !c->position())
        return 0;
    const LinkedScrollPosition *p = c->position();
    // Holds a position beyond its ends to the nearest end: -30 in a range of 0 to 500 gives 0. The
    // inner max keeps the bounds in order when the maximum lies below the minimum, as std::clamp
    // requires.
    return std::clamp(p->pixels(), p->minScrollExtent(), std::max(p->minScrollExtent(), p->maxScrollExtent()));
}

double MosraGridParts::horizontalOffset(MosraPartSide side) const {
    return side == MosraPartSide::body ? pixelsOf(grid_.bodyRowsH_) : 0;
}
double MosraGridParts::verticalOffset() const { return pixelsOf(grid_.bodyRowsV_); }
double MosraGridParts::footerOffset() const { return pixelsOf(grid_.footerH_); }

// A column starting at 250, scrolled by 80 in a band at 100, stands at 270. startPosition counts
// from the start of its own part, not of the grid.
double MosraGridParts::columnX(MosraPartSide side, const MosraColumn &c) const {
    return layout[titlePart(side)].left() + c.startPosition - horizontalOffset(side);
}

// The row count itself is a valid argument: it gives the top of the extra last row. Rows of the
// frozen parts share these positions, as the three parts have the same top and vertical offset.
double MosraGridParts::rowY(int rowIdx) const {
    return layout[MosraStackName::bodyRows].top() + rowIdx * sm_.rowTotalHeight() - verticalOffset();
}

// Finds the part, then the row by division and the column by binary search. The row index may
// equal the row count, which means the extra last row or the space below the rows; the column is
// then null, so callers have to test both before they fetch a cell.
std::optional<MosraGridParts::RowHit> MosraGridParts::hitRows(const QPointF &p) const {
    const QList<MosraRowPtr> rows = sm_.refRows().toList(); // one copy, shared by the three parts
    for (int s = 0; s < 3; ++s) {
        const auto side = MosraPartSide(s);
        const QRectF r = layout[rowsPart(side)];
        if (r.isEmpty() || !r.contains(p))
            continue;
        const int rowIdx = int(std::floor((p.y() - r.top() + verticalOffset()) / sm_.rowTotalHeight()));
        const int n = int(sm_.refRows().length());
        // Far below the last row the index is held to the row count, so the empty space counts as
        // the extra last row.
        if (rowIdx < 0 || rowIdx > n)
            return RowHit{side, std::min(std::max(rowIdx, 0), n), nullptr};
        const double x = p.x() - r.left() + horizontalOffset(side);
        const QList<MosraColumnPtr> cols = columnsOf(side);
        // Finds the first column that ends beyond x, which needs the columns in order of position.
        // An end belongs to the next column: with widths 100 and 80, x = 100 is in the second.
        auto it = std::partition_point(cols.begin(), cols.end(),
                                       [&](const MosraColumnPtr &c) { return c->startPosition + c->width <= x; });
        // Past the last column, or in a gap before the one found, there is no column to name.
        MosraColumnPtr col = it != cols.end() && (*it)->startPosition <= x ? *it : nullptr;
        return RowHit{side, rowIdx, rowIdx < n ? col : nullptr};
    }
    return std::nullopt;
}

// The whole title cell, filter field included. It starts below the group row, except for the
// column of an expanded group, which has no separate group title and takes that row as well.
QRectF MosraGridParts::titleCellRect(MosraPartSide side, const MosraColumn &c) const {
    const QRectF band = layout[titlePart(side)];
    double top = band.top() + sm_.columnGroupHeight();
    if (sm_.showColumnGroups()) {
        // a column of an expanded group spans the group row too
        for (const MosraColumnGroupPair &pair : sm_.separateLinkedGroup(sm_.columnGroups(), columnsOf(side)))
            if (pair.group && pair.group->expandedColumn && !pair.columns.isEmpty() && pair.columns.first().get() == &c)
                top = band.top();
    }
    return QRectF(columnX(side, c), top, c.width, band.bottom() - top);
}

QRectF MosraGridParts::titleTextRect(MosraPartSide side, const MosraColumn &c) const {
    // The filter strip lies at the bottom of the cell; without one its height takes nothing off.
    const QRectF r = titleCellRect(side, c);
    return r.adjusted(0, 0, 0, -sm_.columnFilterHeight());
}

QRectF MosraGridParts::markRect(MosraPartSide side, const MosraColumn &c) const {
    const QRectF t = titleTextRect(side, c);
    const double s = sm_.style().iconSize;
    // An icon of 18 starts 15 pixels before the column's end and reaches 3 past it. hitTitle,
    // paintTitles and paintColumnTitle each allow for these 3 pixels.
    return QRectF(t.right() - s + 3, t.top(), s, t.height());
}

QRectF MosraGridParts::checkAllRect(MosraPartSide side, const MosraColumn &c) const {
    const QRectF t = titleTextRect(side, c);
    const double pad = c.titlePadding ? c.titlePadding->left() : 6;
    // The same 21.48 pixels as kRowCheckWidth.
    const double box = 18 * 0.86 + 6;
    return QRectF(t.left() + pad, t.center().y() - box / 2, box, box);
}

// The funnel follows the title text, or stands where the text is cut. For a column 120 wide with
// padding 6, icons of 18 and a sort mark, 120 - 12 - 18 - 18 = 72 is left for text: a title 50
// wide puts the funnel 56 from the left, one 90 wide puts it at 78.
QRectF MosraGridParts::filterMarkRect(MosraPartSide side, const MosraColumn &c) const {
    const QRectF t = titleTextRect(side, c);
    const double pad = c.titlePadding ? c.titlePadding->left() : 6;
    double x = t.left() + pad + (c.enableRowChecked ? checkAllRect(side, c).width() : 0);
    const QFontMetricsF fm(font(sm_.style().columnTextStyle));
    const double avail = t.width() - 2 * pad - sm_.style().iconSize - (c.isShowRightIcon() ? sm_.style().iconSize : 0);
    x += std::min(fm.horizontalAdvance(c.title), std::max(0.0, avail));
    const double s = sm_.style().iconSize;
    return QRectF(x, t.center().y() - s / 2, s, s);
}

// A field 24 high, centred in a strip drawn in by 5 on each side. paintFilterField does the same
// sums, and the two have to agree for anything placed here to cover the painted field.
QRectF MosraGridParts::filterFieldRect(MosraPartSide side, const MosraColumn &c) const {
    const QRectF cell = titleCellRect(side, c);
    const QRectF band(cell.left(), cell.bottom() - sm_.columnFilterHeight(), cell.width(), sm_.columnFilterHeight());
    const QRectF inner = band.adjusted(5, 5, -5, -5);
    return QRectF(inner.left(), inner.center().y() - 12, inner.width(), 24);
}

// Tells which column's title lies under a point and what part of it. The group row and the filter
// field are settled first and return at once; only then are the mark, the check box and the funnel
// tried, so those flags are false in the other two places.
std::optional<MosraGridParts::TitleHit> MosraGridParts::hitTitle(const QPointF &p) const {
    const QList<MosraRowPtr> rows = sm_.refRows().toList(); // one copy, shared by the three parts
    for (int s = 0; s < 3; ++s) {
        const auto side = MosraPartSide(s);
        const QRectF band = layout[titlePart(side)];
        if (band.isEmpty() || !band.contains(p))
            continue;
        // Into the part's own coordinates, so that columns scrolled out on the left are counted.
        const double x = p.x() - band.left() + horizontalOffset(side);
        const QList<MosraColumnPtr> cols = columnsOf(side);
        auto it = std::partition_point(cols.begin(), cols.end(),
                                       [&](const MosraColumnPtr &c) { return c->startPosition + c->width <= x; });
        // the mark area sticks out 3 pixels past the end edge
        if (it != cols.end() && it != cols.begin() && x - (*it)->startPosition < 3 && (*(it - 1))->isShowRightIcon())
            --it;
        // Beyond the last column, its 3 pixels of overhang still belong to it: with an end at 200,
        // x = 202 steps back to it and x = 203 is no title at all.
        if (it == cols.end()) {
            if (!cols.isEmpty() && x < cols.last()->startPosition + cols.last()->width + 3)
                --it;
            else
                return std::nullopt;
        }
        TitleHit hit{side, *it};
        const QRectF cell = titleCellRect(side, **it);
        // Only a cell that starts below the group row can have the point above it, so this is the
        // group's own title.
        if (p.y() < cell.top()) {
            hit.inGroupTitle = true;
            return hit;
        }
        if (sm_.showColumnFilter() && p.y() >= cell.bottom() - sm_.columnFilterHeight()) {
            hit.inFilter = true;
            return hit;
        }
        hit.inMark = (*it)->isShowRightIcon() && markRect(side, **it).contains(p);
        hit.inCheckAll = (*it)->enableRowChecked && checkAllRect(side, **it).contains(p);
        // A title drawn by a view has no funnel, so there is none to hit there.
        hit.inFilterMark = sm_.isFilteredColumn(**it) && !(*it)->titleWidget && filterMarkRect(side, **it).contains(p);
        return hit;
    }
    return std::nullopt;
}

// Follows the rows up and down but not sideways: no horizontal offset is taken off, so its text
// stays in view when the columns scroll.
QRectF MosraGridParts::lastRowRect() const {
    const QRectF body = layout[MosraStackName::bodyRows];
    return QRectF(body.left(), rowY(int(sm_.refRows().length())), body.width(), sm_.rowHeight());
}

// Loading comes before the count, so the count does not show while a further page is on its way.
// The count is that of the whole result when that is known and no column is filtered, otherwise
// that of the rows in the grid.
QString MosraGridParts::lastRowText() const {
    if (!sm_.lastPage() && sm_.showLoading())
        return kLoading;
    if (sm_.mode() == MosraGridMode::select && sm_.configuration().showRowCount)
        return QStringLiteral("  共%1条数据").arg(wholeShown() ? grid_.whole_->second : sm_.refRows().length());
    return {};
}

// Stands 10 pixels after whatever the last row already shows: the loading box, the row count or
// the view for an empty grid.
QRectF MosraGridParts::closeFilterButtonRect() const {
    if (!sm_.showColumnFilter())
        return {};
    const QRectF last = lastRowRect();
    double x = last.left();
    const QString text = lastRowText();
    if (!text.isEmpty()) {
        // The sum for loading is the width of the box that paintRows draws: 10, the text, 10, a
        // spinner of 18 and 5. Changed in one place only, the button would overlap the box or
        // stand off from it.
        const QFontMetricsF fm(font({{}, 13, 400}));
        x += (text == kLoading ? 10 + fm.horizontalAdvance(text) + 10 + 18 + 5 : fm.horizontalAdvance(text));
    } else if (sm_.refRows().isEmpty() && grid_.emptyView_) {
        x += grid_.emptyView_->width();
    }
    const QFontMetricsF fm(font({{}, 13, 700}));
    const double w = fm.horizontalAdvance(kCloseFilter) + 6;
    return QRectF(x + 10, last.center().y() - 11, w, 22);
}

// With a left padding of 10 a common cell's content starts 10 pixels in and ends 10 before the
// end; a current cell's starts 9 in. Painting, the view spots and the readying all place texts by
// this, and a kept picture is found again only if they agree.
QRectF MosraGridParts::cellContentRect(const QRectF &cell, const MosraColumn &c, bool current) const {
    const QMarginsF pad = c.cellPadding.value_or(sm_.style().defaultCellPadding);
    const double h = std::max(pad.left() - (current ? 1 : 0), 0.0);
    QRectF content = cell.adjusted(h, pad.top(), -h - (current ? 1 : 0), -pad.top());
    if (c.enableRowChecked)
        content.setLeft(content.left() + kRowCheckWidth + 2);
    return content;
}

// Where a title's view is drawn and where it can be hit; both paintColumnTitle and viewSpotAt ask
// here, so the two cannot part.
QRectF MosraGridParts::titleViewRect(MosraPartSide side, const MosraColumn &c) const {
    const QRectF t = titleTextRect(side, c);
    const QMarginsF pad = c.titlePadding.value_or(QMarginsF(6, 0, 6, 0));
    QRectF content = t.adjusted(pad.left(), pad.top(), -pad.right(), -pad.bottom());
    if (c.enableRowChecked)
        content.setLeft(checkAllRect(side, c).right());
    // the gap for the mark, where the mark would otherwise cover the view's end
    if (c.isShowRightIcon() && (c.titleTextAlign == MosraColumnTextAlign::right || sm_.isRTL()))
        content.setRight(content.right() - sm_.style().iconSize);
    return content;
}

// Finds the view, in a title or in a cell, whose box holds the point. A point in a title band is
// settled there and does not go on to the rows. The box is the view's content area, so padding,
// check boxes and marks around it give nothing.
std::optional<MosraViewSpot> MosraGridParts::viewSpotAt(const QPointF &p) const {
    if (const auto t = hitTitle(p)) {
        if (!t->column || !t->column->titleWidget || t->inFilter || t->inGroupTitle || t->inCheckAll || t->inMark)
            return std::nullopt;
        const QRectF box = titleViewRect(t->side, *t->column);
        if (!box.contains(p))
            return std::nullopt;
        return MosraViewSpot{.kind = MosraViewSpot::Kind::title, .column = t->column, .box = box};
    }
    const auto hit = hitRows(p);
    // The index test comes before the row is fetched, as hitRows may give the row count. A column
    // with a cell painter has no view to reach, nor has one without a renderer.
    if (!hit || !hit->column || hit->rowIdx >= sm_.refRows().length() || hit->column->cellPainter ||
        !hit->column->renderer)
        return std::nullopt;
    const MosraRowPtr &row = sm_.refRows()[hit->rowIdx];
    MosraCell *cell = row->cell(hit->column->field);
    const bool current = cell && sm_.currentCell() == cell;
    // The open editor covers the cell, so the view beneath it is out of reach.
    if (current && sm_.isEditing() && grid_.editor_)
        return std::nullopt;
    const QRectF r(columnX(hit->side, *hit->column), rowY(hit->rowIdx), hit->column->width, sm_.rowHeight());
    // `current` shifts the content by a pixel, so it has to be the same test as in paintCell.
    const QRectF box = cellContentRect(r, *hit->column, current);
    if (!box.contains(p))
        return std::nullopt;
    return MosraViewSpot{.kind = MosraViewSpot::Kind::cell, .column = hit->column, .row = row, .rowIdx = hit->rowIdx,
                         .cell = cell, .box = box};
}

// The button fills the extra last row in the first left frozen column, so it needs that part as
// well as the callback; otherwise the rectangle is empty.
QRectF MosraGridParts::addRowButtonRect() const {
    if (!sm_.onAddRow || !partShown(MosraPartSide::left))
        return {};
    const QList<MosraColumnPtr> cols = columnsOf(MosraPartSide::left);
    if (cols.isEmpty())
        return {};
    const QRectF r = layout[MosraStackName::leftFrozenRows];
    return QRectF(r.left(), rowY(int(sm_.refRows().length())), cols.first()->width, sm_.rowHeight());
}

// A field can have more than one filter row; the first one's value is shown. filterEnabled turns
// the field off in that case, so it is not edited as if it were the only one.
QString MosraGridParts::filterValue(const MosraColumn &c) const {
    const QList<MosraRowPtr> rows = sm_.filterRowsByField(c.field);
    if (rows.isEmpty())
        return {};
    const MosraCell *v = rows.first()->cell(QStringLiteral("value"));
    return v ? v->value().toString() : QString();
}

// A column's field stands for one filter row at most. It is off when the column is not open to
// filtering, when two or more rows name the column, and when any row filters all columns at once.
bool MosraGridParts::filterEnabled(const MosraColumn &c) const {
    if (!c.enableFilterMenuItem)
        return false;
    if (sm_.filterRowsByField(c.field).size() > 1)
        return false;
    for (const MosraRowPtr &r : sm_.filterRows())
        if (const MosraCell *col = r->cell(QStringLiteral("column")); col && col->value().toString() == QStringLiteral("mosraFilterAllColumns"))
            return false;
    return true;
}

// ---------------------------------------------------------------- painting

void MosraGridParts::paintCheckbox(QPainter &p, const QRectF &box, std::optional<bool> value) {
    // Three looks: false is an outline, true a filled box with a tick, and no value a filled box
    // with a dash.
    const MosraGridStyleConfig &st = sm_.style();
    const double s = 18 * 0.86;
    const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (value.has_value() && !*value) {
        p.setPen(QPen(st.iconColor, 2));
        p.setBrush(Qt::NoBrush);
        // The pen is 2 wide and lies half on either side of its path, so drawing in by 1 keeps the
        // outline as large as the filled box.
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 2, 2);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(value.has_value() ? st.activatedBorderColor : st.iconColor);
        p.drawRoundedRect(r, 2, 2);
        p.setPen(QPen(QColor(Qt::white), 2));
        if (value.has_value()) {
            QPainterPath tick;
            tick.moveTo(r.left() + s * 0.22, r.top() + s * 0.52);
            tick.lineTo(r.left() + s * 0.42, r.top() + s * 0.72);
            tick.lineTo(r.left() + s * 0.78, r.top() + s * 0.3);
            p.setBrush(Qt::NoBrush);
            p.drawPath(tick);
        } else {
            p.drawLine(QPointF(r.left() + s * 0.25, r.center().y()), QPointF(r.right() - s * 0.25, r.center().y()));
        }
    }
    p.restore();
}

// Each thing drawn takes its room off `content` before the text is cut to what remains: first the
// check box, then the sort mark, then the funnel. A view in place of the text ends the method
// early.
void MosraGridParts::paintColumnTitle(QPainter &p, MosraPartSide side, const MosraColumnPtr &c, const QRectF &cell,
                                      double titleH) {
    const MosraGridStyleConfig &st = sm_.style();
    const QRectF t(cell.left(), cell.top(), cell.width(), titleH);
    const bool dropTarget = columnDrag && columnDrag->target == c;
    p.fillRect(t, dropTarget ? GridColor::activated() : st.columnTitleColor);
    if (st.enableColumnBorderVertical)
        p.fillRect(QRectF(t.right() - 1, t.top(), 1, t.height()), st.borderColor);
    const QMarginsF pad = c->titlePadding.value_or(QMarginsF(6, 0, 6, 0));
    QRectF content = t.adjusted(pad.left(), pad.top(), -pad.right(), -pad.bottom());
    if (c->enableRowChecked) {
        const QRectF box = checkAllRect(side, *c);
        // Without a common state the box is drawn unchecked, so paintCheckbox's dash does not
        // appear in titles.
        paintCheckbox(p, box, sm_.tristateCheckedRow().has_value() ? sm_.tristateCheckedRow()
                                                                   : std::optional<bool>(false));
        content.setLeft(box.right());
    }
    if (c->titleWidget) {
        // the view replaces the title text and its filter mark
        const QRectF box = titleViewRect(side, *c);
        p.save();
        // Intersected, not replaced: the clip set by paintTitles has to go on holding, or a
        // half-scrolled column's view would draw over the frozen parts.
        p.setClipRect(box, Qt::IntersectClip);
        views.paintTitle(p, box, c);
        p.restore();
        return;
    }
    const bool mark = c->isShowRightIcon();
    // Only iconSize - 3 is given up, as the mark stands 3 pixels beyond the column's end.
    if (mark)
        content.setRight(content.right() - st.iconSize + 3);
    const bool filtered = sm_.isFilteredColumn(*c);
    // Taken off before the text is cut, so that a long title leaves its funnel room.
    if (filtered)
        content.setRight(content.right() - st.iconSize);
    p.setFont(font(st.columnTextStyle));
    p.setPen(st.columnTextStyle.color);
    const QFontMetricsF fm(p.font());
    const QString text = fm.elidedText(c->title, Qt::ElideRight, std::max(0.0, content.width()));
    p.drawText(content, alignOf(c->titleTextAlign) | Qt::TextSingleLine, text);
    if (filtered) {
        const QRectF fr = filterMarkRect(side, *c);
        paintFunnel(p, fr, st.iconColor);
    }
}

// After every title of the band, since the mark sticks out past its column's end.
void MosraGridParts::paintSortMark(QPainter &p, MosraPartSide side, const MosraColumn &c) {
    if (c.sort == MosraColumnSort::none)
        return;
    const MosraGridStyleConfig &st = sm_.style();
    const QRectF mr = markRect(side, c);
    p.save();
    // The origin goes to the middle of the mark first, so the half turn for ascending leaves the
    // mark in place and only turns its bars over.
    p.translate(mr.center());
    const bool asc = c.sort == MosraColumnSort::ascending;
    if (asc)
        p.rotate(180);
    ::paintSortMark(p, QRectF(-mr.width() / 2, -st.iconSize / 2, mr.width(), st.iconSize),
                    asc ? QColor(Qt::darkGreen) : QColor(Qt::red));
    p.restore();
}

void MosraGridParts::paintFilterField(QPainter &p, const MosraColumnPtr &c, const QRectF &band) {
    const MosraGridStyleConfig &st = sm_.style();
    p.fillRect(QRectF(band.left(), band.top(), band.width(), 1), st.borderColor);
    if (st.enableColumnBorderVertical)
        p.fillRect(QRectF(band.right() - 1, band.top(), 1, band.height()), st.borderColor);
    // A field that is off is filled in the read-only colour and shows no hint when empty. A value
    // is drawn either way.
    const bool enabled = filterEnabled(*c);
    const QRectF inner = band.adjusted(5, 5, -5, -5);
    const QRectF field(inner.left(), inner.center().y() - 12, inner.width(), 24);
    p.fillRect(field, enabled ? st.cellColorInEditState : st.cellColorInReadOnlyState);
    const QString value = filterValue(*c);
    // With a value, 25 pixels are kept at the end: 20 for the clear icon and 5 of space. An empty
    // field has no icon and keeps 5.
    const QRectF textBox = field.adjusted(5, 0, value.isEmpty() ? -5 : -25, 0);
    p.setFont(font(st.cellTextStyle));
    if (value.isEmpty()) {
        if (enabled) {
            p.setPen(KitColor::secondaryText());
            p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                       c->defaultFilter.value_or(MosraFilterType::Contains).title());
        }
        return;
    }
    p.setPen(st.cellTextStyle.color);
    const QFontMetricsF fm(p.font());
    p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(value, Qt::ElideRight, textBox.width()));
    ExIcon::paint(p, QRectF(field.right() - 20, field.top(), 20, field.height()), kIconClear, st.iconColor, 16);
}

// Groups come first, then titles with their filter fields, then the sort marks. A title fills its
// own background, so a mark drawn along with its column would be half covered by the next one.
void MosraGridParts::paintTitles(QPainter &p, MosraPartSide side, const QRectF &clip) {
    const QRectF band = layout[titlePart(side)];
    if (band.isEmpty())
        return;
    const MosraGridStyleConfig &st = sm_.style();
    p.save();
    p.setClipRect(band.intersected(clip));
    p.fillRect(band, st.columnTitleColor);
    const QList<MosraColumnPtr> cols = columnsOf(side);
    const double off = horizontalOffset(side);
    // Widths count 3 more here, so that a column just scrolled out of the clip is still painted
    // while its mark reaches in.
    const MosraVisibleRange range =
        mosraVisibleRange(cols, off + (clip.left() - band.left()), clip.width(),
                          [](const MosraColumnPtr &c) { return c->startPosition; },
                          [](const MosraColumnPtr &c) { return c->width + 3; });
    const double groupH = sm_.columnGroupHeight();
    if (sm_.showColumnGroups()) {
        for (const MosraColumnGroupPair &pair : sm_.separateLinkedGroup(sm_.columnGroups(), cols)) {
            // The column of an expanded group fills the group row itself through titleCellRect, so
            // no group title is drawn for it.
            if (pair.columns.isEmpty() || !pair.group || pair.group->expandedColumn)
                continue;
            const double x = band.left() + pair.startPosition() - off;
            const QRectF g(x, band.top(), pair.width(), groupH);
            if (!g.intersects(clip))
                continue;
            p.fillRect(g, st.columnTitleColor);
            if (st.enableColumnBorderVertical)
                p.fillRect(QRectF(g.right() - 1, g.top(), 1, g.height()), st.borderColor);
            if (st.enableColumnBorderHorizontal)
                p.fillRect(QRectF(g.left(), g.bottom() - 1, g.width(), 1), st.borderColor);
            p.setFont(font(st.columnTextStyle));
            p.setPen(st.columnTextStyle.color);
            const QRectF tr = g.adjusted(6, 0, -6, 0);
            p.drawText(tr, Qt::AlignCenter | Qt::TextSingleLine,
                       QFontMetricsF(p.font()).elidedText(pair.group->title, Qt::ElideRight, tr.width()));
        }
    }
    for (int i = range.first; i <= range.last; ++i) {
        const MosraColumnPtr &c = cols[i];
        const QRectF cell = titleCellRect(side, *c);
        const double titleH = cell.height() - sm_.columnFilterHeight();
        paintColumnTitle(p, side, c, cell, titleH);
        if (sm_.showColumnFilter())
            paintFilterField(p, c, QRectF(cell.left(), cell.bottom() - sm_.columnFilterHeight(), cell.width(),
                                          sm_.columnFilterHeight()));
    }
    for (int i = range.first; i <= range.last; ++i)
        paintSortMark(p, side, *cols[i]);
    p.restore();
}

namespace {

// Characters drawn as one glyph of their own in any company: no kerning,
// ligature or mark joins them to a neighbour.
bool mosraQuickChar(char16_t c) {
    // Digits and the few signs below cover plain numbers, dates and times without spaces. A space
    // or a letter is not in the set, and one such character sends the whole text the slower way.
    if (c >= u'0' && c <= u'9')
        return true;
    switch (c) {
    case u'.': case u',': case u'-': case u':': case u'/': case u'%': case u'+': case u'#':
    case u'(': case u')': return true;
    default: break;
    }
    // Ideographs, their punctuation and full-width forms. Surrogates lie outside these ranges, so
    // in a text that passes each char16_t is a whole character and can be looked up alone.
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x3001 && c <= 0x3011) ||
           (c >= 0xFF01 && c <= 0xFF5E);
}

bool mosraQuickText(const QString &text) {
    for (const QChar c : text)
        if (!mosraQuickChar(c.unicode()))
            return false;
    return true;
}

} // namespace

// Fill and border first, then the check box, then a view, a picture or the text. The text takes
// the cheapest way open to it: a kept picture, glyph tiles, a batch flushed at the row's end, or
// glyphs drawn at once. `cell` may be null, for a row without this column's field.
void MosraGridParts::paintCell(QPainter &p, const QRectF &r, MosraCell *cell, const MosraColumnPtr &column,
                               const MosraRowPtr &row, int rowIdx, const QColor &rowColor) {
    const MosraGridStyleConfig &st = sm_.style();
    const bool current = cell && sm_.currentCell() == cell;
    const bool editing = current && sm_.isEditing();
    const bool selected = !current && sm_.isSelectedCell(*column, rowIdx);
    // Each fill below records its colour here, because glyph tiles are made for one text colour on
    // one background.
    QColor under = rowColor; // what the text stands on
    if (current) {
        if (editing)
            p.fillRect(r, under = column->readOnly ? st.cellColorInReadOnlyState : st.cellColorInEditState);
        else if (sm_.selectingMode() == MosraGridSelectingMode::row)
            p.fillRect(r, under = st.activatedColor);
        p.setPen(QPen(st.activatedBorderColor, 1));
        p.setBrush(Qt::NoBrush);
        // The half pixels put a 1-wide pen on whole pixels. The right side is drawn in one further
        // than for a selected cell, which leaves the last pixel column free.
        p.drawRect(r.adjusted(0.5, 0.5, -1.5, -0.5));
    } else if (selected) {
        p.fillRect(r, under = st.activatedColor);
        p.setPen(QPen(sm_.hasFocus() ? st.activatedBorderColor : st.inactivatedBorderColor, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    } else if (st.enableCellBorderVertical) {
        p.fillRect(QRectF(r.right() - 1, r.top(), 1, r.height()), st.borderColor);
    }
    if (editing && grid_.editor_)
        return; // the editor shows the value
    // Asked with `current`, so the content moves by a pixel when the cell becomes the current one;
    // a picture made for the other place does not match then.
    const QRectF content = cellContentRect(r, *column, current);
    if (column->enableRowChecked)
        paintCheckbox(p, QRectF(content.left() - kRowCheckWidth - 2, content.center().y() - 9, kRowCheckWidth, 18),
                      row->checked);
    if (const MosraCellPainter *painter = views.painterOf(*column)) {
        // Glyphs of earlier cells are still waiting in the batches. Drawn after this cell they
        // would lie on top of whatever its view has put over its neighbours.
        flushGlyphs(p); // a view draws where it likes
        p.save();
        (*painter)(p, content, {column.get(), rowIdx, row.get(), cell, &sm_});
        p.restore();
        return;
    }
    if (column->type->kind() == MosraColumnTypeKind::image) {
        flushGlyphs(p);
        const QVariant v = cell ? cell->value() : QVariant();
        if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
            return; // an empty text shows nothing
        const QString url = MosraGrid::imageCellUrl(v);
        // The grid's own picture source, when set, takes the place of the shared cache. Until it
        // has a picture the cell shows only its fill.
        if (grid_.imageProvider_) {
            const QSize size(int(column->width), int(st.rowHeight));
            // The callback may run long after this paint, so it holds the grid weakly and does
            // nothing once the grid is gone.
            QPointer<MosraGrid> g(&grid_);
            const QPixmap *pm = grid_.imageProvider_(url, size, [g] {
                if (g)
                    g->update();
            });
            if (pm && !pm->isNull())
                paintPicture(p, r, pm->toImage(), BoxFit::cover, std::nullopt);
            return;
        }
        // the shared picture cache: asked only for cells being painted
        QImage picture;
        // An empty address asks nothing of the cache. Though marked as failed it gets the
        // placeholder, as a picture being loaded does; only a request that failed leaves the plain
        // box.
        const auto state = url.isEmpty() ? NetImageCache::State::failed : NetImageCache::instance().request(url, &picture);
        if (url.isEmpty() || state == NetImageCache::State::loading) {
            // Notes which addresses this grid waits for; an empty one is not noted, as nothing
            // will arrive for it.
            if (!url.isEmpty())
                grid_.waitingImages_.insert(url);
            paintPicture(p, r, LoadImage::placeholder(), BoxFit::cover, std::nullopt);
        } else if (state == NetImageCache::State::ready) {
            paintPicture(p, r, picture, BoxFit::cover, std::nullopt);
        } else {
            p.fillRect(r.adjusted(0, 0, -1, 0), ThemeColor::canvas()); // failed: an empty box
        }
        return;
    }
    // The text: formatted once per value and shaped once per text, so a
    // repaint of the same cells (a move of the current cell, the scrollbar
    // fading) formats and shapes nothing, and draws kept glyphs or pictures.
    CachedText *ct = nullptr;
    bool again = false; // the cell has shown this text in paints before
    const auto entry = [this](const QString &text) -> CachedText * {
        if (text.isEmpty())
            return nullptr;
        // shownCells_ and pictured_ keep pointers to these entries, so the map has to leave its
        // elements in place as it grows, and clearing it has to clear those two as well.
        auto [it, added] = textCache_.try_emplace(text);
        if (added)
            it->second.full = text;
        return &it->second;
    };
    if (cell && !column->formatter) {
        // without a formatter the text follows from the value and the type alone
        const auto found = shownCells_.find(cell);
        // Only the store for cells is looked at here, not filled: a fast scroll then pays for
        // formatting and drawing alone.
        if (found == shownCells_.end()) {
            // never shown: drawn from its kept text or a scratch layout; the cell
            // goes into the store when the program is idle, not while the user waits
            if (pendingCells_.size() >= size_t(storeRoom()))
                pendingCells_.clear(); // no idle turn for long: they are made again when shown
            QString text = column->formattedValueForDisplay(cell);
            if (!text.isEmpty()) {
                // a text of kept glyphs is laid out as fast as it is looked up
                const auto kept = mosraQuickText(text) ? textCache_.end() : textCache_.find(text);
                if (kept != textCache_.end()) {
                    ct = &kept->second;
                } else {
                    // With laidOut false, fitText lays the text out whatever the scratch held
                    // before. The one scratch serves cell after cell, so no pointer to it may
                    // outlast this call.
                    scratchText_.full = text;
                    scratchText_.laidOut = false;
                    ct = &scratchText_;
                }
            }
            // Takes all that keepPendingCells needs, the value and width included, because the
            // cell is not read again there. The text can be moved away, as the drawing below uses
            // the entry's own.
            pendingCells_.push_back({cell, cell->value(), column->type.get(), std::move(text), content.width()});
            scheduleKeeping();
        } else {
            ShownCell &shown = *found;
            const QVariant &v = cell->value();
            // The metatypes are compared as well because QVariant holds an integer 1 and a double
            // 1.0 to be equal, though the two can be shown as different texts.
            if (!shown.type || shown.type != column->type.get() || shown.value.metaType() != v.metaType() ||
                shown.value != v) {
                shown.text = entry(column->formattedValueForDisplay(cell));
                shown.value = v;
                shown.type = column->type.get();
                shown.paints = 0;
            } else {
                // The first paint went through the pending list and left the count at 0, the
                // second makes it 1 and the third 2, which turns `again` on. readyRows starts its
                // cells at 1, so their first paint on screen already counts.
                again = ++shown.paints >= 2;
            }
            ct = shown.text;
        }
    } else {
        // A formatter's text may depend on more than the value, so it is made at each paint and
        // the count is kept for each text instead of each cell.
        ct = entry(column->formattedValueForDisplay(cell));
        again = ct && ct->laidOut && ++ct->paints >= 2;
    }
    if (!ct)
        return;
    // inside the cell's borders (a current cell's too) and after its check box
    if (tilesOn_ && under != underChecked_) {
        // Neighbouring cells mostly stand on one colour, so the last answer is kept and the
        // conversion runs only when the colour changes.
        underChecked_ = under;
        underRgb_ = plainPixelOf(under);
    }
    // 0 tells drawCellText that there is no plain background here, and it then leaves the tiles
    // out.
    textUnder_ = tilesOn_ ? underRgb_ : 0;
    textRoom_ = QRectF(QPointF(column->enableRowChecked ? content.left() - 1 : r.left() + 1, r.top() + 1),
                       QPointF(r.right() - 2, r.bottom() - 1));
    // True when the text was laid out just now, for instance after its column was made narrower.
    // Its pictures went with the old layout, so it is drawn directly this time.
    const bool fresh = fitText(*ct, content.width());
    if (fresh)
        again = false;
    const double w = ct->width;
    const Qt::Alignment h = mosraTextAlignValue(column->textAlign) & Qt::AlignHorizontal_Mask;
    // Qt's AlignRight without AlignAbsolute means the end of the line. Right-to-left, a column
    // aligned to the start is therefore drawn at the right edge, and one aligned to the end at the
    // left.
    bool toRight = h & Qt::AlignRight;
    if (sm_.isRTL() && !(h & Qt::AlignAbsolute) && !(h & Qt::AlignHCenter))
        toRight = !toRight; // start and end follow the text direction
    double x = toRight ? content.right() - w : content.left();
    if (h & Qt::AlignHCenter)
        x = content.center().x() - w / 2;
    // one baseline for every text of a row, whatever fonts its glyphs come from
    const QPointF baseline(x, content.center().y() + baselineShift_);
    if (fresh) {
        // a text scrolled past once is worth no more: drawn as it is, or from
        // the glyphs it was laid out with
        drawCellText(p, *ct, baseline, r);
        // A text on the scratch always leaves here, since it is always laid out anew. So no
        // picture and no shaped glyphs are kept for an entry that the next cell overwrites.
        return;
    }
    // a plain cell painted a third time (not one scrolled past), on whole
    // pixels over an opaque row: its picture on the row's colour
    const bool plain = again && !g_plainCellTexts && !current && !selected && !sm_.isDraggingRow() && rowColor.alpha() == 255;
    // A picture is copied pixel for pixel, so a cell at half a pixel, or with a fractional size,
    // would shift or blur its text; such cells are drawn from glyphs.
    if (plain && pixelAligned_ && r.left() == std::floor(r.left()) && r.top() == std::floor(r.top()) &&
        r.width() == std::floor(r.width()) && r.height() == std::floor(r.height())) {
        // between the row-check box and the end border
        const QRect room(column->enableRowChecked ? int(content.left() - r.left()) - 2 : 0, 0,
                         int(r.width()) - (st.enableCellBorderVertical ? 1 : 0), int(r.height()));
        if (const TextPicture *pic = textPicture(*ct, r, baseline, rowColor, st.cellTextStyle.color, room, p.font())) {
            p.drawImage(QPoint(int(r.left()) + pic->origin.x(), int(r.top()) + pic->origin.y()), pic->image);
            return;
        }
    }
    // elsewhere the text's glyphs, shaped once
    if (!ct->shaped)
        shape(*ct, p.font(), p.layoutDirection());
    drawCellText(p, *ct, baseline, r);
}

// Glyphs that stay inside the cell may wait for the row's flush, as nothing drawn in between can
// cover or be covered by them. Any that may reach out are drawn now, in order. Outside paintRows
// batched_ is false, and all is drawn at once.
void MosraGridParts::drawCellText(QPainter &p, CachedText &ct, const QPointF &baseline, const QRectF &cell) {
    // glyphs reach a little past their advances; the end border is the cell's own
    const bool inside = baseline.x() - 3 >= cell.left() && baseline.x() + ct.width + 3 <= cell.right() - 1;
    if (!ct.quick.empty() && inside && batched_ && !g_plainCellTexts) {
        // When the tiles take the text it is finished; otherwise the same glyphs go into the
        // batches.
        if (textUnder_ && tiles_.draw(quickFonts_, ct.quick.data(), ct.quick.size(), baseline, textUnder_,
                                      batchPen_.rgba(), textRoom_))
            return;
        // A batch holds the glyphs of one font in one layer, the layer being the number of the
        // font run within its text. A whole row thus needs few draw calls, and a text's later runs
        // still go over its earlier ones.
        for (const QuickPlaced &g : ct.quick) {
            if (batches_.size() <= g.layer)
                batches_.resize(size_t(g.layer) + 1);
            std::vector<GlyphBatch> &layer = batches_[g.layer];
            if (layer.size() <= g.font)
                layer.resize(size_t(g.font) + 1);
            GlyphBatch &b = layer[g.font];
            b.indexes.append(g.index);
            // as drawing the text's own run at the baseline adds them
            b.positions.append(baseline + QPointF(g.x, 0));
        }
        return;
    }
    if (!inside)
        flushGlyphs(p); // it may cover a batched neighbour: the order counts
    // paintCell may have left a border's pen on the painter.
    p.setPen(batchPen_);
    if (g_plainCellTexts)
        p.drawText(baseline, ct.shown);
    else if (!ct.quick.empty())
        drawQuick(p, ct, baseline);
    else if (!ct.shaped || ct.runs.isEmpty())
        p.drawText(baseline, ct.shown);
    else
        for (const QGlyphRun &run : ct.runs)
            p.drawGlyphRun(baseline, run);
}

// Draws one run for each stretch of equal layer. If the ideograph in 12元3 comes from another font
// than the digits, the layers are 0, 0, 1, 2 and three runs are drawn.
void MosraGridParts::drawQuick(QPainter &p, const CachedText &ct, const QPointF &baseline) {
    for (size_t i = 0; i < ct.quick.size();) {
        size_t j = i;
        QList<quint32> indexes;
        QList<QPointF> positions;
        for (; j < ct.quick.size() && ct.quick[j].layer == ct.quick[i].layer; ++j) {
            indexes.append(ct.quick[j].index);
            positions.append(QPointF(ct.quick[j].x, 0));
        }
        QGlyphRun run;
        run.setRawFont(quickFonts_[ct.quick[i].font]);
        run.setGlyphIndexes(indexes);
        run.setPositions(positions);
        p.drawGlyphRun(baseline, run);
        i = j;
    }
}

// Has to run before anything that may cover waiting texts: a view, a text reaching out of its
// cell, or the next row's fill. Layers go in rising order. With nothing waiting, the painter's pen
// is left as it was.
void MosraGridParts::flushGlyphs(QPainter &p) {
    bool penSet = false;
    for (std::vector<GlyphBatch> &layer : batches_) {
        for (size_t f = 0; f < layer.size(); ++f) {
            GlyphBatch &b = layer[f];
            if (b.indexes.isEmpty())
                continue;
            if (!penSet) {
                p.setPen(batchPen_);
                penSet = true;
            }
            {
                // The run shares the batch's lists. It ends with this block, before they are
                // cleared, so the lists can keep their storage for the next row instead of taking
                // new.
                QGlyphRun run;
                run.setRawFont(quickFonts_[f]);
                run.setGlyphIndexes(b.indexes);
                run.setPositions(b.positions);
                p.drawGlyphRun(QPointF(0, 0), run);
            }
            b.indexes.clear();
            b.positions.clear();
        }
    }
}



// Has to be called before fitText lays anything out for a font. The direction is taken over even
// when the font is unchanged, because quickLayout works for left-to-right alone.
void MosraGridParts::useCellFont(const QFont &font, Qt::LayoutDirection direction) {
    quickLtr_ = direction == Qt::LeftToRight;
    if (quickFontSet_ && quickFont_ == font && quickFont_.key() == font.key())
        return;
    // the kept layouts name the fonts by their place
    if (quickFontSet_)
        clearTextCache();
    quickFont_ = font;
    quickFontSet_ = true;
    // Tiles, glyph pages and batches all name a font by its place in this list, so they are
    // emptied together with it. One left behind would draw its glyph numbers from a different
    // font.
    quickFonts_.clear();
    tiles_.clear();
    for (auto &page : quickGlyphs_)
        page.reset();
    batches_.clear();
    // the font the metrics take the ellipsis from
    quickMainFamily_ = QRawFont::fromFont(font).familyName();
}

// Glyphs are kept in pages of 256, made when first needed: U+4E2D is slot 0x2D of page 0x4E. In
// `font`, -2 means not tried yet, -1 not usable, and 0 or more is a place in quickFonts_.
const MosraGridParts::QuickGlyph &MosraGridParts::quickGlyph(char16_t c) {
    auto &page = quickGlyphs_[c >> 8];
    if (!page) {
        page = std::make_unique<std::array<QuickGlyph, 256>>();
        page->fill(QuickGlyph{-2, 0, 0});
    }
    QuickGlyph &g = (*page)[c & 0xFF];
    if (g.font != -2)
        return g;
    // the character shaped alone once: its glyph, font and advance
    g.font = -1;
    QTextLayout layout(QString(QChar(c)), quickFont_);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    // Glyph 0 is a font's mark for a missing character. That, or a character that takes several
    // glyphs, stays at -1, and texts with it go the slower way.
    if (runs.size() == 1 && runs[0].glyphIndexes().size() == 1 && runs[0].glyphIndexes()[0] != 0) {
        const QRawFont raw = runs[0].rawFont();
        // The same raw font gets the same place, so glyphs of one font can share a batch.
        auto f = std::find(quickFonts_.begin(), quickFonts_.end(), raw);
        if (f == quickFonts_.end())
            f = quickFonts_.insert(quickFonts_.end(), raw);
        g.font = int(f - quickFonts_.begin());
        g.index = runs[0].glyphIndexes()[0];
        g.advance = line.naturalTextWidth();
    }
    return g;
}

void MosraGrid::drawTextsPlainForTest(bool plain) { g_plainCellTexts = plain; }

// Places a text by adding up kept advances, without the text engine. It returns false, leaving the
// job to fitText's slower way, for texts that are empty, longer than 64, right-to-left or hold a
// character that is not quick. These tests come before `ct` is written to, so a refusal leaves it
// as it was.
bool MosraGridParts::quickLayout(CachedText &ct, double width) {
    const qsizetype n = ct.full.size();
    if (!quickFontSet_ || !quickLtr_ || n == 0 || n > 64 || g_plainCellTexts)
        return false;
    const char16_t *u = reinterpret_cast<const char16_t *>(ct.full.utf16());
    QuickGlyph glyphs[65];
    double natural = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (!mosraQuickChar(u[i]))
            return false;
        glyphs[i] = quickGlyph(u[i]);
        if (glyphs[i].font < 0)
            return false;
        natural += glyphs[i].advance;
    }
    // widths as the text engine compares them, in 64ths of a pixel
    const double avail = std::trunc(width * 64) / 64;
    qsizetype shownCount = n;
    if (natural > avail && n > 1) {
        // cut at the end as the font metrics cut: the longest start that
        // leaves room for the ellipsis (the main font's), then the ellipsis
        const QuickGlyph ellipsis = quickGlyph(u'\x2026');
        // If the ellipsis would come from a substitute font, the metrics are left to cut the text,
        // so that both ways give the same ending.
        if (ellipsis.font < 0 || quickFonts_[size_t(ellipsis.font)].familyName() != quickMainFamily_)
            return false; // the metrics cut with three dots
        const double room = avail - ellipsis.advance;
        if (room < 0)
            return false;
        double current = 0;
        qsizetype pos = 0, next = 0;
        // With 8 glyphs of 10, an ellipsis of 10 and 55 to fill, room is 45. The sum reaches 50 at
        // pos 4, so 4 characters and the ellipsis remain, 50 wide. A sum that just equals the room
        // also stops, and that last character goes too. One step is always taken, so pos is valid.
        do {
            pos = next++;
            current += glyphs[pos].advance;
        } while (next < n && current < room);
        shownCount = pos + 1;
        glyphs[pos] = ellipsis;
        ct.shown = ct.full.left(pos) + QChar(u'\x2026');
        natural = 0;
        for (qsizetype i = 0; i < shownCount; ++i)
            natural += glyphs[i].advance;
    } else {
        ct.shown = ct.full;
    }
    ct.width = natural;
    // Marked as shaped with no runs: the quick glyphs take their place, and shape is not called
    // for this layout.
    ct.shaped = true;
    ct.runs.clear();
    ct.quick.resize(size_t(shownCount));
    double x = 0;
    quint16 layer = 0;
    for (qsizetype i = 0; i < shownCount; ++i) {
        // The layer rises with each change of font, so going back to an earlier font still opens a
        // new one and the drawing order is kept.
        if (i > 0 && glyphs[i].font != glyphs[i - 1].font)
            ++layer; // a run of another font
        ct.quick[size_t(i)] = {x, glyphs[i].index, quint16(glyphs[i].font), layer};
        x += glyphs[i].advance;
    }
    return true;
}

// Lays a text out for a width unless the kept layout still serves, and returns whether it did. It
// measures with cellMetrics_, which the caller must have pointed at the cell font's metrics.
bool MosraGridParts::fitText(CachedText &ct, double width) {
    const int avail = int(width);
    // Widths are told apart by whole pixels: a column going from 100.2 to 100.7 keeps its layout.
    if (ct.laidOut && ct.availWidth == avail)
        return false;
    // a text that fits whole fits every column at least as wide
    if (ct.laidOut && ct.shown.size() == ct.full.size() && ct.width <= width)
        return false;
    const QFontMetricsF &metrics = *cellMetrics_;
    ct.availWidth = avail;
    ct.laidOut = true;
    // The pictures show the old layout. The count goes down by as many as are dropped, since
    // textPicture decides by it when to start again. The entry may stay in pictured_; clearing an
    // empty list there does no harm.
    pictureCount_ -= qsizetype(ct.pictures.size());
    ct.pictures.clear();
    ct.quick.clear();
    if (quickLayout(ct, width))
        return true;
    // For texts quickLayout refused: measured whole, cut by the metrics if too wide, and left for
    // shape to do when the text is painted again.
    const double natural = metrics.horizontalAdvance(ct.full);
    ct.shown = natural > width ? metrics.elidedText(ct.full, Qt::ElideRight, width) : ct.full;
    ct.width = ct.shown.size() == ct.full.size() ? natural : metrics.horizontalAdvance(ct.shown);
    ct.shaped = false;
    ct.runs.clear();
    return true;
}

// The glyphs where drawing the text at a baseline of 0 puts them.
void MosraGridParts::shape(CachedText &ct, const QFont &font, Qt::LayoutDirection direction) const {
    // Set first, so a text with a tab or a break is looked at only once. It keeps no runs, and
    // drawCellText then draws it as text each time.
    ct.shaped = true;
    ct.runs.clear();
    for (const QChar c : ct.shown)
        if (c.category() == QChar::Other_Control)
            return; // tabs and breaks: drawn as text every time
    QTextLayout layout(ct.shown, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Far wider than a cell, so the line neither wraps nor is cut; the cutting was done in
    // fitText.
    line.setLineWidth(1e6);
    layout.endLayout();
    // The layout counts from the top of its line. With an ascent of 12, a glyph placed at 12 comes
    // to 0, so the runs can be drawn straight at a baseline.
    const double ascent = line.ascent();
    for (QGlyphRun run : layout.glyphRuns()) {
        QList<QPointF> positions = run.positions();
        for (QPointF &pt : positions)
            pt.ry() -= ascent;
        run.setPositions(positions);
        ct.runs.append(run);
    }
}

// The picture covers the cell's pixels a little past the line, so glyphs
// that reach out of their advance are in it; it is drawn the way the text
// would be drawn there, onto the same colour, so the pixels are the same.
const MosraGridParts::TextPicture *MosraGridParts::textPicture(CachedText &ct, const QRectF &cell, const QPointF &at,
                                                               const QColor &background, const QColor &pen,
                                                               const QRect &room, const QFont &font) {
    // Taken relative to the cell, so a picture still fits after its row has scrolled, and cells
    // with the same text, width and colours can share one.
    const QPointF in = at - cell.topLeft();
    for (const TextPicture &t : ct.pictures)
        if (t.at == in && t.room == room && t.background == background.rgba() && t.pen == pen.rgba())
            return &t;
    const QFontMetricsF &metrics = *cellMetrics_;
    // A margin of 3 pixels round the line, held inside the room. For a text 40.5 wide at 6 in a
    // room of 100, x0 is 3 and x1 is 50. The + 1 is there because QRect::right names the last
    // pixel, not the one after it.
    const int x0 = std::max(room.left(), int(std::floor(in.x())) - 3);
    const int x1 = std::min(room.right() + 1, int(std::ceil(in.x() + ct.width)) + 3);
    const int y0 = std::max(room.top(), int(std::floor(in.y() - metrics.ascent())) - 3);
    const int y1 = std::min(room.bottom() + 1, int(std::ceil(in.y() + metrics.descent())) + 3);
    if (x1 <= x0 || y1 <= y0)
        return nullptr;
    // the store holds a few screens of cells; past that it starts again
    if (pictureCount_ > std::max<qsizetype>(2048, 3 * cellsPainted_))
        dropTextPictures();
    // drawn on one scratch image, whose painter and glyph cache stay, then copied out
    const QSize size(x1 - x0, y1 - y0);
    // The scratch only grows, from at least 256 by 64, so that most texts reuse it. Its format has
    // no alpha, so backgrounds have to be opaque; paintCell and readyRows both test for that
    // before they come here.
    if (scratch_.width() < size.width() || scratch_.height() < size.height())
        scratch_ = QImage(std::max(size.width(), std::max(scratch_.width(), 256)),
                          std::max(size.height(), std::max(scratch_.height(), 64)), QImage::Format_RGB32);
    {
        QPainter ip(&scratch_);
        ip.fillRect(QRect(QPoint(0, 0), size), background);
        ip.setFont(font);
        ip.setPen(pen);
        ip.drawText(in - QPointF(x0, y0), ct.shown); // as the first paint drew it
    }
    TextPicture t{background.rgba(), pen.rgba(), in, room, QPoint(x0, y0), scratch_.copy(QRect(QPoint(0, 0), size))};
    ++pictureCount_;
    // Lists the texts that have pictures, so dropping all pictures need not walk through every
    // kept text.
    if (ct.pictures.empty())
        pictured_.push_back(&ct);
    ct.pictures.push_back(std::move(t));
    // Good only until the next picture is made, since the list may move as it grows or be emptied.
    // Callers draw it at once or ignore it.
    return &ct.pictures.back();
}

// 60 cells on screen give 2400, raised to 4096; 300 give 12000; 600 would give 24000 and are held
// to 20000.
qsizetype MosraGridParts::storeRoom() const { return std::clamp<qsizetype>(40 * cellsPainted_, 4096, 20000); }

// Asks for one turn of keepPendingCells once control is back in the event loop, however many cells
// a paint adds. With the grid as context object and the weak pointer, nothing runs after the grid
// is gone.
void MosraGridParts::scheduleKeeping() {
    if (keeping_)
        return;
    keeping_ = true;
    QPointer<MosraGrid> g(&grid_);
    QTimer::singleShot(0, &grid_, [this, g] {
        if (g)
            keepPendingCells();
    });
}

// Moves the cells painted for the first time into the stores, so that their next paint formats and
// lays out nothing.
void MosraGridParts::keepPendingCells() {
    keeping_ = false;
    std::vector<PendingCell> pending;
    // Worked on from a list of its own because clearTextCache, which may be called just below,
    // empties pendingCells_ too.
    pending.swap(pendingCells_);
    if (pending.empty() || sm_.disposed())
        return;
    const qsizetype room = storeRoom();
    // Shown cells point into the texts, so clearing the texts takes the cells along, while the
    // cells can go alone and leave the texts.
    if (qsizetype(textCache_.size() + pending.size()) > room)
        clearTextCache();
    else if (qsizetype(shownCells_.size() + pending.size()) > room)
        shownCells_.clear();
    // laid out as the paint laid them out, so the next paint of them draws kept glyphs
    const QFont cellFont = font(sm_.style().cellTextStyle);
    const QFontMetricsF metrics(cellFont);
    const QFontMetricsF *before = cellMetrics_;
    // Points at a local object, so it is put back before the method returns.
    cellMetrics_ = &metrics;
    useCellFont(cellFont, sm_.isRTL() ? Qt::RightToLeft : grid_.layoutDirection());
    for (PendingCell &c : pending) {
        // The cell's address serves as a key only; value, type and text were taken down when it
        // was painted.
        ShownCell &shown = shownCells_[c.cell];
        shown.value = std::move(c.value);
        shown.type = c.type;
        shown.paints = 0;
        shown.text = nullptr;
        if (!c.text.isEmpty()) {
            auto [it, added] = textCache_.try_emplace(c.text);
            if (added)
                it->second.full = c.text;
            shown.text = &it->second;
            fitText(it->second, c.width);
        }
    }
    cellMetrics_ = before;
}

// All of these go together: shown cells and pictured_ hold pointers into textCache_, and the
// picture count is that of the texts just dropped.
void MosraGridParts::clearTextCache() {
    pendingCells_.clear();
    textCache_.clear();
    shownCells_.clear();
    pictured_.clear();
    pictureCount_ = 0;
}

// Frees the pictures but keeps the texts' layouts, so cells fall back to drawing glyphs, not to
// measuring again.
void MosraGridParts::dropTextPictures() {
    for (CachedText *ct : pictured_)
        ct->pictures.clear();
    pictured_.clear();
    pictureCount_ = 0;
}

// With rows 20 to 39 painted a page is 20 rows: after moving down, or with no move, 40 to 59 are
// readied; after moving up, 0 to 19. At the very top, moving up leaves nothing to ready.
void MosraGridParts::scheduleReadying(MosraPartSide side, int first, int last) {
    const int s = int(side);
    // the page past the screen's end in the way the rows moved (down at first)
    const bool up = lastFirstRow_[size_t(s)] >= 0 && first < lastFirstRow_[size_t(s)];
    lastFirstRow_[size_t(s)] = first;
    const int page = last - first + 1;
    const int from = up ? std::max(0, first - page) : last + 1;
    const int to = up ? first - 1 : last + page;
    if (to < from)
        return;
    // the latest paint's page is the one readied
    readyRange_[size_t(s)] = {from, to};
    // A timer already waiting reads readyRange_ when it fires, so further paints just change the
    // range and add no timers.
    if (readying_[size_t(s)])
        return;
    readying_[size_t(s)] = true;
    QPointer<MosraGrid> g(&grid_);
    QTimer::singleShot(0, &grid_, [this, g, side] {
        if (!g)
            return;
        readying_[size_t(side)] = false;
        const auto [a, b] = readyRange_[size_t(side)];
        readyRows(side, a, b);
    });
}

// Does ahead of time what paintCell would do for these rows: text, layout, glyphs and, where
// possible, picture. Whatever a picture is looked up by has to be worked out just as it is there,
// or the work is wasted.
void MosraGridParts::readyRows(MosraPartSide side, int first, int last) {
    const QRectF area = layout[rowsPart(side)];
    const int n = int(sm_.refRows().length());
    // The page asked for may run past the end, and rows may have gone since the paint that asked.
    last = std::min(last, n - 1);
    if (area.isEmpty() || first > last || sm_.disposed())
        return;
    const MosraGridStyleConfig &st = sm_.style();
    if (st.rowColor.alpha() != 255 || sm_.isDraggingRow())
        return; // no cell of such rows is painted from a picture
    const double hOff = horizontalOffset(side);
    const QList<MosraColumnPtr> cols = columnsOf(side);
    const MosraVisibleRange range =
        mosraVisibleRange(cols, hOff, area.width(), [](const MosraColumnPtr &c) { return c->startPosition; },
                          [](const MosraColumnPtr &c) { return c->width; });
    if (range.last < range.first)
        return;
    const QFont cellFont = font(st.cellTextStyle);
    const Qt::LayoutDirection direction = grid_.layoutDirection();
    // pictures where the last paint stood on whole pixels, as the next one likely does
    const bool pictures = pixelAligned_ && hOff == std::floor(hOff) && area.left() == std::floor(area.left());
    const QFontMetricsF metrics(cellFont);
    const QFontMetricsF *before = cellMetrics_;
    cellMetrics_ = &metrics;
    useCellFont(cellFont, sm_.isRTL() ? Qt::RightToLeft : direction);
    // room for the readied pictures, without dropping them halfway
    const qsizetype cells = qsizetype(last - first + 1) * (range.last - range.first + 1);
    // Makes room before the loop. Were textPicture to find the store full halfway, it would drop
    // the pictures just made.
    if (pictures && pictureCount_ + cells > std::max<qsizetype>(2048, 3 * cellsPainted_))
        dropTextPictures();
    const int rule = Firm::config && Firm::config->decimalEndZero.isSet() ? int(*Firm::config->decimalEndZero) : -1;
    if (rule != shownRule_) {
        // `metrics` is about to go out of scope, so the pointer is put back on this way out too.
        cellMetrics_ = before;
        return; // the next paint starts the stores again
    }
    // the page shown next is worth more than the one on screen
    if (qsizetype(textCache_.size()) + cells > storeRoom())
        clearTextCache();
    else if (shownCells_.size() + cells > storeRoom())
        shownCells_.clear();
    for (int c = range.first; c <= range.last; ++c) {
        const MosraColumnPtr &column = cols[c];
        if (column->formatter || column->enableRowChecked || column->renderer || column->cellPainter ||
            column->type->kind() == MosraColumnTypeKind::image)
            continue; // painted otherwise, or their texts are not kept by cell
        MosraFieldLookup lookup(column->field);
        // The top is 0 for every row, because pictures are kept relative to their cell. Left and
        // width do count, as they decide whether the cell stands on whole pixels.
        const QRectF r(area.left() + column->startPosition - hOff, 0, column->width, st.rowHeight);
        const bool picture = pictures && r.left() == std::floor(r.left()) && r.width() == std::floor(r.width()) &&
                             r.height() == std::floor(r.height());
        const QRectF content = cellContentRect(r, *column, false);
        const Qt::Alignment h = mosraTextAlignValue(column->textAlign) & Qt::AlignHorizontal_Mask;
        bool toRight = h & Qt::AlignRight;
        if (sm_.isRTL() && !(h & Qt::AlignAbsolute) && !(h & Qt::AlignHCenter))
            toRight = !toRight;
        const QRect room(0, 0, int(r.width()) - (st.enableCellBorderVertical ? 1 : 0), int(r.height()));
        for (int i = first; i <= last; ++i) {
            MosraCell *cell = lookup(*sm_.refRows()[i]);
            // The current cell has its own border and content offset and is not painted from a
            // picture.
            if (!cell || sm_.currentCell() == cell)
                continue;
            // as the paint makes it, and counted as painted once
            ShownCell &shown = shownCells_[cell];
            const QVariant &v = cell->value();
            if (!shown.type || shown.type != column->type.get() || shown.value.metaType() != v.metaType() ||
                shown.value != v) {
                const QString text = column->formattedValueForDisplay(cell);
                CachedText *ct = nullptr;
                if (!text.isEmpty()) {
                    auto [it, added] = textCache_.try_emplace(text);
                    if (added)
                        it->second.full = text;
                    ct = &it->second;
                }
                shown.text = ct;
                shown.value = v;
                shown.type = column->type.get();
                // One paint ahead, so the first real one brings the count to 2 and may use the
                // picture at once.
                shown.paints = 1;
            }
            CachedText *ct = shown.text;
            if (!ct)
                continue;
            fitText(*ct, content.width());
            if (!ct->shaped)
                shape(*ct, cellFont, direction); // what a paint off whole pixels draws
            if (!picture)
                continue;
            double x = toRight ? content.right() - ct->width : content.left();
            if (h & Qt::AlignHCenter)
                x = content.center().x() - ct->width / 2;
            // The same shift as baselineShift_ in paintRows; a different one would put the picture
            // at another place in the cell, and it would not be found.
            const QPointF baseline(x, content.center().y() + (metrics.ascent() - metrics.descent()) / 2);
            // The result is not needed here: the picture stays with the text for the next paint.
            textPicture(*ct, r, baseline, st.rowColor, st.cellTextStyle.color, room, cellFont);
        }
    }
    cellMetrics_ = before;
}

// Paints the rows and columns that meet the clip. Everything paintCell relies on, such as metrics,
// font, baseline, batches, tiles and store room, is set up before the row loop, and the batch and
// tile state is switched off again after it.
void MosraGridParts::paintRows(QPainter &p, MosraPartSide side, const QRectF &clip) {
    const QRectF area = layout[rowsPart(side)];
    if (area.isEmpty())
        return;
    const QRectF visible = area.intersected(clip);
    if (visible.isEmpty())
        return;
    const MosraGridStyleConfig &st = sm_.style();
    p.save();
    p.setClipRect(visible);
    const QList<MosraColumnPtr> cols = columnsOf(side);
    const double hOff = horizontalOffset(side);
    const double vOff = verticalOffset();
    const double rh = sm_.rowTotalHeight();
    const int n = int(sm_.refRows().length());
    // With rows 46 high, an offset of 100, and a visible strip from the area's top to 369 below
    // it, first is 100 / 46 = 2 and last is 469 / 46 = 10. An empty grid gives a last of -1, and
    // the loop does not run.
    const int first = std::max(0, int((visible.top() - area.top() + vOff) / rh));
    const int last = std::min(n - 1, int((visible.bottom() - area.top() + vOff) / rh));
    const MosraVisibleRange range =
        mosraVisibleRange(cols, hOff + (visible.left() - area.left()), visible.width(),
                          [](const MosraColumnPtr &c) { return c->startPosition; },
                          [](const MosraColumnPtr &c) { return c->width; });
    double rowsWidth = 0;
    for (const MosraColumnPtr &c : cols)
        rowsWidth += c->width;
    // the background only where no row lies: every pixel is filled once
    {
        const double rowsRight = area.left() - hOff + rowsWidth;
        const double rowsBottom = area.top() + n * rh - vOff;
        if (rowsBottom < visible.bottom())
            p.fillRect(QRectF(visible.left(), std::max(visible.top(), rowsBottom), visible.width(),
                              visible.bottom() - std::max(visible.top(), rowsBottom)),
                       st.gridBackgroundColor);
        if (rowsRight < visible.right())
            p.fillRect(QRectF(rowsRight, visible.top(), visible.right() - rowsRight, visible.height()),
                       st.gridBackgroundColor);
    }
    const auto &curPos = sm_.currentCellPosition();
    const bool rowMode = sm_.selectingMode() == MosraGridSelectingMode::row;
    p.setFont(font(st.cellTextStyle));
    const QFontMetricsF metrics(p.font());
    // Points at a local of this call, so code that runs from a timer has to set its own before it
    // measures.
    cellMetrics_ = &metrics;
    baselineShift_ = (metrics.ascent() - metrics.descent()) / 2;
    // After cellMetrics_ and before any store is used: a changed font empties the texts laid out
    // in the old one.
    useCellFont(p.font(), sm_.isRTL() ? Qt::RightToLeft : grid_.layoutDirection());
    batched_ = true;
    batchPen_ = st.cellTextStyle.color;
    // Tiles need a plain text colour as well as a plain background. begin is asked last, so it
    // runs only when the other two conditions hold.
    tilesOn_ = !g_plainCellTexts && plainPixelOf(batchPen_) && tiles_.begin(p, visible);
    {
        // texts are pictures only where one logical pixel is one device pixel
        const QTransform t = p.deviceTransform();
        // A type of at most TxTranslate rules out scaling and turning, so on a screen scaled by
        // 1.5 no pictures are used. Whole shifts and whole scroll offsets are needed besides, or
        // texts would fall between pixels.
        pixelAligned_ = t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) &&
                        t.dy() == std::floor(t.dy()) && hOff == std::floor(hOff) && vOff == std::floor(vOff);
        // the shown texts of numbers follow the firm's rule of trailing zeros
        const int rule = Firm::config && Firm::config->decimalEndZero.isSet() ? int(*Firm::config->decimalEndZero) : -1;
        // Both lists hold texts made under the old rule, which an unchanged cell value would not
        // reveal. The kept texts may stay, since they are found by the text itself.
        if (rule != shownRule_) {
            shownCells_.clear();
            pendingCells_.clear();
            shownRule_ = rule;
        }
        const qsizetype cells = qsizetype(std::max(0, last - first + 1)) * std::max(0, range.last - range.first + 1);
        // The body alone sets the measure for storeRoom, so a narrow frozen part does not shrink
        // the stores for all three.
        if (side == MosraPartSide::body)
            cellsPainted_ = cells;
        // a few screens' worth is kept;
        // past that it starts again (the readying makes its own room)
        const qsizetype room = storeRoom();
        // Done before any cell is painted, since paintCell holds pointers into these stores while
        // it works.
        if (qsizetype(textCache_.size()) + cells > room)
            clearTextCache(); // the shown cells point into the texts
        else if (shownCells_.size() + cells > room)
            shownCells_.clear();
        // they fill up without growing their tables
        if (shownCells_.capacity() < room)
            shownCells_.reserve(room);
        if (textCache_.bucket_count() < size_t(room))
            textCache_.reserve(size_t(room));
    }
    std::vector<MosraFieldLookup> lookups;
    lookups.reserve(size_t(std::max(0, range.last - range.first + 1)));
    // One lookup for each visible column, used for every row; the first belongs to range.first,
    // hence the subtraction where they are called.
    for (int c = range.first; c <= range.last; ++c)
        lookups.emplace_back(cols[c]->field);
    for (int i = first; i <= last; ++i) {
        const MosraRowPtr &row = sm_.refRows()[i];
        const double y = area.top() + i * rh - vOff;
        const QRectF rowRect(area.left() - hOff, y, rowsWidth, st.rowHeight);
        // row container: background and bottom border
        const bool currentRow = curPos && curPos->rowIdx == i;
        QColor bg = st.rowColor;
        // A row being dragged over comes before any selection. Otherwise the current row is marked
        // when nothing is selected outside row mode, and the selected rows in row mode.
        if (sm_.isDraggingRow() && sm_.isRowIdxDragTarget(i))
            bg = st.cellColorInReadOnlyState;
        else if ((!rowMode && currentRow && !sm_.currentSelectingPosition()) ||
                 (rowMode && sm_.isSelectedRow(row->key())))
            bg = st.activatedColor;
        p.fillRect(QRectF(rowRect.left(), y, rowRect.width(), st.rowHeight).intersected(visible), bg);
        const QRectF bottomLine = QRectF(rowRect.left(), y + st.rowHeight, rowRect.width(), 1).intersected(visible);
        if (sm_.isDraggingRow() && sm_.isRowIdxBottomDragTarget(i))
            p.fillRect(bottomLine, st.activatedBorderColor);
        else
            p.fillRect(bottomLine, st.enableCellBorderHorizontal ? st.borderColor : bg);
        if (sm_.isDraggingRow() && sm_.isRowIdxTopDragTarget(i))
            p.fillRect(QRectF(rowRect.left(), y, rowRect.width(), 1), st.activatedBorderColor);
        for (int c = range.first; c <= range.last; ++c) {
            const MosraColumnPtr &column = cols[c];
            MosraCell *cell = lookups[size_t(c - range.first)](*row);
            const QRectF cr(area.left() + column->startPosition - hOff, y, column->width, st.rowHeight);
            paintCell(p, cr, cell, column, row, i, bg);
        }
        flushGlyphs(p); // before the next row's fill
    }
    // Texts drawn from here on go straight to the painter, as no flush follows.
    batched_ = false;
    tilesOn_ = false;
    textUnder_ = 0;
    tiles_.end();
    if (n > 0 && last >= first)
        scheduleReadying(side, first, last);
    // the extra last row
    if (side != MosraPartSide::right) {
        const double y = area.top() + n * rh - vOff;
        if (y < visible.bottom()) {
            if (side == MosraPartSide::body) {
                const QString text = lastRowText();
                if (text == kLoading) {
                    const QFontMetricsF fm(font({{}, 13, 400}));
                    // The same width as in closeFilterButtonRect, which places its button after
                    // this box.
                    const double w = 10 + fm.horizontalAdvance(text) + 10 + 18 + 5;
                    const QRectF box(area.left(), y, w, st.rowHeight);
                    p.fillRect(QRectF(box.right() - 1, y, 1, st.rowHeight), st.borderColor);
                    p.fillRect(QRectF(box.left(), box.bottom() - 1, box.width(), 1), st.borderColor);
                    p.setFont(font({{}, 13, 400}));
                    p.setPen(ThemeColor::text());
                    p.drawText(QRectF(box.left() + 10, y, fm.horizontalAdvance(text) + 1, st.rowHeight),
                               Qt::AlignLeft | Qt::AlignVCenter, text);
                    p.setRenderHint(QPainter::Antialiasing);
                    p.setPen(QPen(KitColor::accent(), 2));
                    const QRectF spin(box.right() - 5 - 18 + 1, y + (st.rowHeight - 18) / 2 + 1, 16, 16);
                    // Qt counts in sixteenths of a degree, anticlockwise from three o'clock: this
                    // starts at twelve and runs three quarters of a circle clockwise.
                    p.drawArc(spin, 90 * 16, -270 * 16);
                } else if (!text.isEmpty()) {
                    p.setFont(font({{}, 13, 400}));
                    p.setPen(KitColor::secondaryText());
                    p.drawText(QRectF(area.left(), y, area.width(), st.rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                               text);
                }
                if (sm_.showColumnFilter()) {
                    const QRectF b = closeFilterButtonRect();
                    p.setFont(font({{}, 13, 700}));
                    p.setPen(RGB::primary);
                    p.drawText(b, Qt::AlignCenter, kCloseFilter);
                }
            } else if (side == MosraPartSide::left && sm_.onAddRow) {
                const QRectF b = addRowButtonRect();
                p.fillRect(QRectF(b.left(), b.bottom() - 1, b.width(), 1), st.borderColor);
                ExIcon::paint(p, b, kIconAddRow, ThemeColor::text(), 18);
            }
        }
    }
    p.restore();
}

// One strip for the columns of all three parts, moved by the footer's own scroll position, so a
// total need not stand below its column.
void MosraGridParts::paintFooter(QPainter &p, const QRectF &clip) {
    const QRectF band = layout[MosraStackName::footer];
    if (band.isEmpty())
        return;
    const MosraGridStyleConfig &st = sm_.style();
    p.save();
    p.setClipRect(band.intersected(clip));
    p.fillRect(band, st.gridBackgroundColor);
    const auto &cols = sm_.refColumns();
    const double off = footerOffset();
    const QFont cellFont = font(st.cellTextStyle);
    const QFontMetricsF metrics(cellFont);
    p.setFont(cellFont);
    double x = band.left() - off;
    for (qsizetype i = 0; i < cols.length(); ++i) {
        const MosraColumnPtr &c = cols[i];
        const QRectF r(x, band.top(), c->width, band.height());
        // Added before the column can be skipped, so that those after it keep their places.
        x += c->width;
        if (r.right() < clip.left() || r.left() > clip.right())
            continue;
        // A column without a total still gets an end line when the next one has a total, so each
        // total is closed on both sides.
        const bool nextHasTotal = i + 1 < cols.length() && cols[i + 1]->showTotal;
        if (c->showTotal || nextHasTotal)
            p.fillRect(QRectF(r.right() - 1, r.top(), 1, r.height()), st.borderColor);
        if (!c->showTotal)
            continue;
        const QMarginsF pad = st.defaultCellPadding;
        const QRectF box = r.adjusted(pad.left(), pad.top(), -pad.right() - 1, -pad.bottom());
        const QString text = footerText(int(i));
        p.setPen(st.cellTextStyle.color);
        // A sum wider than its column shrinks to fit: cut, it would lose its leading digits.
        const double need = metrics.horizontalAdvance(text);
        if (need > box.width() && box.width() > 0) {
            QFont smaller = cellFont;
            // A text 120 wide in a box of 90 takes a 9.75-point font to 7.3125. The steps of a
            // quarter point stop near 1 point, so a very narrow box cannot keep the loop going or
            // bring the size down to nothing.
            double size = cellFont.pointSizeF() * box.width() / need;
            smaller.setPointSizeF(size);
            // hinting does not scale evenly: step down until it fits
            while (size > 1 && QFontMetricsF(smaller).horizontalAdvance(text) > box.width())
                smaller.setPointSizeF(size -= 0.25);
            p.setFont(smaller);
        }
        p.drawText(box, alignOf(c->textAlign) | Qt::TextSingleLine, text);
        // The next column measures and draws with the full size again.
        p.setFont(cellFont);
    }
    p.restore();
}

// Fills its own background over the start of the footer, so it has to be painted after
// paintFooter, whose scrolled totals would otherwise run through the label.
void MosraGridParts::paintSumLabel(QPainter &p) {
    const QRectF r = layout[MosraStackName::sumTotalText];
    if (r.isEmpty())
        return;
    const MosraGridStyleConfig &st = sm_.style();
    p.fillRect(r, st.gridBackgroundColor);
    p.setFont(font(st.cellTextStyle));
    p.setPen(st.cellTextStyle.color);
    p.drawText(r.adjusted(10, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, grid_.sumLabelText());
}

void MosraGridParts::paintDividers(QPainter &p) {
    const MosraGridStyleConfig &st = sm_.style();
    const auto line = [&](MosraStackName n, Qt::Orientation o, const QColor &c) {
        // A part that is not shown has no divider rectangle, so nothing is drawn for it.
        if (!layout[n].isEmpty())
            MosraShadowLine{o, c}.paint(p, layout[n]);
    };
    line(MosraStackName::leftFrozenDivider, Qt::Vertical, st.borderColor);
    line(MosraStackName::rightFrozenDivider, Qt::Vertical, st.gridBorderColor);
    line(MosraStackName::columnRowDivider, Qt::Horizontal, st.gridBorderColor);
    line(MosraStackName::headerDivider, Qt::Horizontal, st.gridBorderColor);
    line(MosraStackName::footerDivider, Qt::Horizontal, st.gridBorderColor);
}

// Draws the dragged title in a box 80 wide, centred on the pointer; without a drag it does
// nothing. The style is copied because only this box takes the smaller text size.
void MosraGridParts::paintDragFeedback(QPainter &p) {
    if (!columnDrag)
        return;
    const MosraGridStyleConfig &st = sm_.style();
    const QRectF r(columnDrag->pointer.x() - 40, columnDrag->pointer.y() - st.columnHeight / 2, 80, st.columnHeight);
    const QRectF content = MosraShadowContainer{r, 10, st.gridBackgroundColor, st.gridBorderColor}.paint(p);
    MosraTextStyle ts = st.columnTextStyle;
    ts.fontSize = 12;
    p.setFont(font(ts));
    p.setPen(ts.color);
    p.drawText(content, alignOf(columnDrag->column->titleTextAlign) | Qt::TextSingleLine,
               QFontMetricsF(p.font()).elidedText(columnDrag->column->title, Qt::ElideRight, content.width()));
}
