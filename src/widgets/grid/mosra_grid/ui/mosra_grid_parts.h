#pragma once

// The parts of a grid on screen, used only by MosraGrid: their layout, the
// values each follows, their painting and hit-testing.

#include "model/bill/bill_math.h"
#include "widgets/grid/mosra_grid/ui/mosra_glyph_tiles.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid.h"
#include "widgets/grid/mosra_grid/ui/mosra_painted_views.h"
#include "widgets/grid/mosra_grid/ui/mosra_state_with_change.h"
#include "widgets/grid/mosra_grid/ui/mosra_visibility_layout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QRawFont>
#include <QRectF>
#include <QGlyphRun>
#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

class QPainter;

// The rectangles of MosraGridLayoutDelegate.performLayout.
struct MosraGridLayout {
    std::array<QRectF, 14> rects{};
    QRectF &operator[](MosraStackName n) { return rects[size_t(n)]; }
    const QRectF &operator[](MosraStackName n) const { return rects[size_t(n)]; }
    double titleBandHeight = 0;
};

// What one band of cells is made of.
enum class MosraPartSide { left, body, right };

class MosraGridParts {
public:
    MosraGridParts(MosraGrid &grid, MosraGridStateManager &sm) : views(grid, sm), grid_(grid), sm_(sm) {}

    MosraGridLayout layout;
    MosraPaintedViews views; // the columns' own views of cells and titles

    // ---- the values followed (one state per part)
    struct GridWatch : MosraStateWithChange {
        std::optional<std::array<double, 9>> values;
    } gridWatch;
    struct TitleWatch : MosraStateWithChange {
        std::optional<QList<MosraColumnPtr>> columns;
        std::optional<QList<quint64>> marks; // sort, filtered, widths, filter texts
    };
    struct RowsWatch : MosraStateWithChange {
        std::optional<QList<MosraColumnPtr>> columns;
        std::optional<QList<MosraRowPtr>> rows;
        std::optional<quint64> look; // current cell, selection, editing, focus, visible texts
    };
    struct FooterWatch : MosraStateWithChange {
        std::optional<QList<MosraColumnPtr>> columns;
        std::optional<QList<double>> totals;
    } footerWatch;
    std::array<TitleWatch, 3> titleWatch;
    std::array<RowsWatch, 3> rowsWatch;
    QList<double> totals; // per refColumns position

    // Recomputes every part's values; answers which parts changed.
    void updateState();
    bool gridChanged(bool laidOut) { return gridWatch.takeChanged(laidOut); }
    // The sums of the total columns over `rows` (the rows shown).
    void computeTotals(const QList<MosraRowPtr> &rows);
    // A cell of the total column at `columnPos` went from `before` to `after`.
    void moveTotal(qsizetype columnPos, const QVariant &before, const QVariant &after);
    // What one cell adds to a total.
    static double totalValue(const QVariant &v);

    // ---- columns of each part
    QList<MosraColumnPtr> columnsOf(MosraPartSide side) const;
    static MosraStackName titlePart(MosraPartSide s) {
        return s == MosraPartSide::left   ? MosraStackName::leftFrozenColumns
               : s == MosraPartSide::body ? MosraStackName::bodyColumns
                                          : MosraStackName::rightFrozenColumns;
    }
    static MosraStackName rowsPart(MosraPartSide s) {
        return s == MosraPartSide::left   ? MosraStackName::leftFrozenRows
               : s == MosraPartSide::body ? MosraStackName::bodyRows
                                          : MosraStackName::rightFrozenRows;
    }
    bool partShown(MosraPartSide side) const;

    // ---- geometry
    void performLayout(double W, double H, double headerHeight);
    double horizontalOffset(MosraPartSide side) const;
    double verticalOffset() const;
    double footerOffset() const;
    // x of a column's start in grid coordinates, for its part.
    double columnX(MosraPartSide side, const MosraColumn &c) const;
    double rowY(int rowIdx) const;
    std::optional<MosraPartSide> sideOfColumn(const MosraColumn &c) const;
    struct RowHit {
        MosraPartSide side;
        int rowIdx;           // == rows count for the extra last row
        MosraColumnPtr column; // nullptr past the last column
    };
    std::optional<RowHit> hitRows(const QPointF &p) const;
    struct TitleHit {
        MosraPartSide side;
        MosraColumnPtr column;
        bool inFilter = false;
        bool inMark = false;
        bool inCheckAll = false;
        bool inFilterMark = false;
        bool inGroupTitle = false;
    };
    std::optional<TitleHit> hitTitle(const QPointF &p) const;
    QRectF titleCellRect(MosraPartSide side, const MosraColumn &c) const; // column title incl. filter band
    QRectF titleTextRect(MosraPartSide side, const MosraColumn &c) const; // the title above the filter band
    QRectF markRect(MosraPartSide side, const MosraColumn &c) const;
    QRectF checkAllRect(MosraPartSide side, const MosraColumn &c) const;
    QRectF filterMarkRect(MosraPartSide side, const MosraColumn &c) const;
    QRectF filterFieldRect(MosraPartSide side, const MosraColumn &c) const;
    QRectF closeFilterButtonRect() const;
    // The padded box of a cell's content (after its row-check box).
    QRectF cellContentRect(const QRectF &cell, const MosraColumn &c, bool current) const;
    // Where a title view stands: the title's padded box after the check-all box.
    QRectF titleViewRect(MosraPartSide side, const MosraColumn &c) const;
    // The cell or title whose column's own view is at `p`.
    std::optional<MosraViewSpot> viewSpotAt(const QPointF &p) const;
    QRectF addRowButtonRect() const;
    QRectF lastRowRect() const;

    // ---- painting (into grid coordinates)
    void paintTitles(QPainter &p, MosraPartSide side, const QRectF &clip);
    void paintRows(QPainter &p, MosraPartSide side, const QRectF &clip);
    void paintFooter(QPainter &p, const QRectF &clip);
    void paintSumLabel(QPainter &p);
    void paintDividers(QPainter &p);
    void paintDragFeedback(QPainter &p);

    QString lastRowText() const;
    QString filterValue(const MosraColumn &c) const;
    bool filterEnabled(const MosraColumn &c) const;
    QString footerText(int columnPos) const;
    // Whether the footer and the count show the whole result the grid was told.
    bool wholeShown() const;

    // Column drag in progress (title drag-move).
    struct ColumnDrag {
        MosraColumnPtr column;
        QPointF pointer;
        MosraColumnPtr target; // an acceptable title under the pointer
    };
    std::optional<ColumnDrag> columnDrag;

    QFont font(const MosraTextStyle &s) const;
    void clearTextCache();
    // The text pictures go (the grid is hidden); the texts stay laid out.
    void dropTextPictures();

private:
    // The sums as last counted, exact (money adds without binary drift). Rows
    // shown after the counted ones only add their own cells; a row whose
    // values changed, a row gone or moved, or other columns count all again.
    struct CountedTotals {
        QList<const MosraColumn *> columns; // refColumns when counted
        QList<QString> fields;
        QList<bool> summed;
        QList<MosraRowPtr> rows;         // counted, in order
        std::vector<quint32> revisions;  // their value revisions when counted
        std::vector<BillMath::Sum> sums; // per refColumns position
    } counted_;

    void paintCell(QPainter &p, const QRectF &r, MosraCell *cell, const MosraColumnPtr &column, const MosraRowPtr &row,
                   int rowIdx, const QColor &rowColor);
    void paintColumnTitle(QPainter &p, MosraPartSide side, const MosraColumnPtr &c, const QRectF &r, double titleH);
    void paintSortMark(QPainter &p, MosraPartSide side, const MosraColumn &c);
    void paintFilterField(QPainter &p, const MosraColumnPtr &c, const QRectF &band);
    void paintCheckbox(QPainter &p, const QRectF &box, std::optional<bool> value);
    quint64 rowsLook(MosraPartSide side) const;
    double titleTop() const; // top of the title bands
    // After a paint of rows, the page the scroll heads to is readied when the
    // program is idle: its texts formatted, fitted and shaped (and drawn as
    // pictures on the plain row colour where the paints stand on whole
    // pixels), so that painting it draws kept glyphs or copies pictures.
    void scheduleReadying(MosraPartSide side, int first, int last);
    void readyRows(MosraPartSide side, int first, int last);
    std::array<int, 3> lastFirstRow_{{-1, -1, -1}};
    std::array<bool, 3> readying_{{false, false, false}};
    std::array<std::pair<int, int>, 3> readyRange_{};

    MosraGrid &grid_;
    MosraGridStateManager &sm_;
    mutable QHash<quint64, QFont> fonts_;
    const QFontMetricsF *cellMetrics_ = nullptr; // of the cell font, while rows paint
    bool pixelAligned_ = false; // in the last paint of rows: cells stood on whole device pixels
    // A cell text drawn at one place of a cell on one background: the cell's
    // pixels around the line, so drawing it again copies opaque pixels.
    struct TextPicture {
        QRgb background = 0, pen = 0;
        QPointF at;  // the start of the text's baseline in the cell
        QRect room;  // the part of the cell it may cover
        QPoint origin; // of the picture in the cell
        QImage image;
    };
    using QuickPlaced = MosraPlacedGlyph; // fonts in quickFonts_
    struct CachedText {
        QString full;
        bool laidOut = false;
        bool shaped = false;
        quint16 paints = 0; // of cells whose text is not kept by cell
        int availWidth = 0;
        double width = 0;
        QString shown; // elided when it does not fit
        QList<QGlyphRun> runs; // at a baseline of 0; none: drawn as text (or from `quick`)
        std::vector<QuickPlaced> quick; // laid out without shaping
        std::vector<TextPicture> pictures;
    };
    // Laid out for `width`, or again when it no longer fits; true when just laid out.
    bool fitText(CachedText &text, double width);
    // Texts of characters that each draw one glyph of their own, whatever
    // stands beside them (digits, Han characters, common punctuation), are
    // laid out from their characters' kept glyphs and advances, without
    // shaping: a page of rows never shown costs the glyphs' drawing alone.
    // False when the text has another character or does not fit.
    bool quickLayout(CachedText &text, double width);
    void useCellFont(const QFont &font, Qt::LayoutDirection direction);
    struct QuickGlyph {
        int font = -1; // in quickFonts_; -1: shaped as usual
        quint32 index = 0;
        double advance = 0;
    };
    QFont quickFont_;
    bool quickFontSet_ = false;
    bool quickLtr_ = true;
    std::vector<QRawFont> quickFonts_;
    QString quickMainFamily_;
    // by character, in pages of 256 (font -2: not looked up yet)
    std::array<std::unique_ptr<std::array<QuickGlyph, 256>>, 256> quickGlyphs_;
    const QuickGlyph &quickGlyph(char16_t c);
    // The glyphs of a row's texts laid out from kept glyphs, drawn in one run
    // per font and layer when the row ends: the texts stand inside their own
    // cells, so glyphs of different cells never meet and only the order of a
    // text's own runs counts.
    struct GlyphBatch {
        QList<quint32> indexes;
        QList<QPointF> positions;
    };
    std::vector<std::vector<GlyphBatch>> batches_; // by layer, then font
    bool batched_ = false;
    QColor batchPen_;
    void drawQuick(QPainter &p, const CachedText &text, const QPointF &baseline);
    void flushGlyphs(QPainter &p);
    // The text of a cell at `baseline`: batched where it stays inside the cell.
    void drawCellText(QPainter &p, CachedText &text, const QPointF &baseline, const QRectF &cell);
    // Glyphs copied where the painter would blend them over a plain background.
    MosraGlyphTiles tiles_;
    bool tilesOn_ = false; // in this paint of rows
    QRgb textUnder_ = 0;   // the plain colour under the cell text being drawn; 0: none known
    QRectF textRoom_;      // where that colour lies in the cell
    QColor underChecked_;  // the last colour under a text, and its pixel (0: not one of 8 bits a channel)
    QRgb underRgb_ = 0;
    double baselineShift_ = 0; // from a content box's middle, of the cell font
    void shape(CachedText &text, const QFont &font, Qt::LayoutDirection direction) const;
    const TextPicture *textPicture(CachedText &text, const QRectF &cell, const QPointF &at, const QColor &background,
                                   const QColor &pen, const QRect &room, const QFont &font);
    std::unordered_map<QString, CachedText> textCache_; // cell texts as drawn, by their full text
    // What each cell showed last: the value and type its text was made from
    // and the text, so a repaint formats nothing.
    struct ShownCell {
        QVariant value;
        const MosraColumnType *type = nullptr;
        CachedText *text = nullptr; // nullptr: the empty text
        quint16 paints = 0;         // since the text was last made
    };
    QHash<const MosraCell *, ShownCell> shownCells_;
    // Cells painted before they were kept (kept at the next idle turn), and
    // the layout such a cell's text is drawn from when no kept text has it.
    struct PendingCell {
        const MosraCell *cell = nullptr; // a key only, never read
        QVariant value;
        const MosraColumnType *type = nullptr;
        QString text;
        double width = 0; // of the content box it was laid out for
    };
    std::vector<PendingCell> pendingCells_;
    CachedText scratchText_;
    bool keeping_ = false;
    void scheduleKeeping();
    void keepPendingCells();
    int shownRule_ = -2; // the firm's number rule the shown texts follow
    qsizetype pictureCount_ = 0;
    std::vector<CachedText *> pictured_; // the texts holding pictures
    QImage scratch_; // where text pictures are drawn
    qsizetype cellsPainted_ = 0; // in the last paint of rows, for the size of the picture store
    qsizetype storeRoom() const; // how many shown cells and texts are kept
};
