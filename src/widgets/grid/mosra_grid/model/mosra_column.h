#pragma once

#include "widgets/grid/mosra_grid/model/mosra_column_type.h"
#include "widgets/grid/mosra_grid/model/mosra_filter_type.h"
#include "widgets/grid/mosra_grid/model/mosra_key.h"

#include <QMarginsF>
#include <QString>
#include <Qt>
#include <functional>
#include <memory>
#include <optional>

class MosraCell;
class MosraRow;
class MosraFocusNode;
class MosraGridStateManager;
class QPainter;
class QRectF;
class QWidget; // views are made by the view layer; the engine only carries the builders
struct MosraColumnGroup;
struct MosraColumn;
using MosraColumnPtr = std::shared_ptr<MosraColumn>;
using MosraColumnGroupPtr = std::shared_ptr<MosraColumnGroup>;

enum class MosraColumnTextAlign { start, left, center, right, end };
enum class MosraColumnFrozen { none, start, end };
enum class MosraColumnSort { none, ascending, descending };

// The text alignment and the box alignment (vertically centred) of an alignment.
Qt::Alignment mosraTextAlignValue(MosraColumnTextAlign align);
Qt::Alignment mosraAlignmentValue(MosraColumnTextAlign align);

struct MosraColumnRendererContext {
    MosraColumn *column = nullptr;
    int rowIdx = 0;
    MosraRow *row = nullptr;
    MosraCell *cell = nullptr;
    MosraGridStateManager *stateManager = nullptr;
};

// Draws a cell's content into its padded box.
using MosraCellPainter = std::function<void(QPainter &, const QRectF &, const MosraColumnRendererContext &)>;

// Accepts or rewrites the text an editor is about to take: (old, new) → text.
using MosraInputFormatter = std::function<QString(const QString &oldText, const QString &newText)>;

// One column. Built with designated initializers in member order:
//   MosraColumn{.title = "数量", .field = "qty", .type = MosraColumnType::decimal({.decimalPoint = 2})}
struct MosraColumn {
    QString title{};
    QString field{};
    MosraColumnTypePtr type = MosraColumnType::text();
    bool readOnly = false;
    double width = 200;
    double minWidth = 80;
    std::optional<QMarginsF> titlePadding{};
    std::optional<QMarginsF> cellPadding{};
    MosraColumnTextAlign textAlign = MosraColumnTextAlign::start;
    MosraColumnTextAlign titleTextAlign = MosraColumnTextAlign::start;
    MosraColumnFrozen frozen = MosraColumnFrozen::none;
    MosraColumnSort sort = MosraColumnSort::none;
    std::function<QVariant(const MosraCell &)> formatter{};
    bool applyFormatterInEditing = false;
    std::function<QWidget *(const MosraColumnRendererContext &)> renderer{};
    bool enableColumnDrag = true;
    bool enableRowChecked = false;
    bool enableSorting = true;
    bool enableDropToResize = true;
    bool enableFilterMenuItem = true;
    bool enableHideColumnMenuItem = true;
    bool enableEditingMode = true;
    bool hide = false;
    bool sys = false;
    bool print = true;
    bool showTotal = false;
    std::optional<QList<MosraInputFormatter>> inputFormatter{};
    std::function<QWidget *(const MosraColumn &)> titleWidget{};
    quint64 key = mosraNewId();
    double startPosition = 0;
    MosraColumnGroupPtr group{};
    std::optional<MosraFilterType> defaultFilter{};
    MosraFocusNode *filterFocusNode = nullptr;
    // Paints a cell's content in its padded box instead of its text. A
    // column with a `renderer` and no painter is painted through one that
    // draws a picture of the renderer's view.
    MosraCellPainter cellPainter{};

    static MosraColumnPtr make(MosraColumn column) { return std::make_shared<MosraColumn>(std::move(column)); }

    // Display text of a cell: the formatter's value (when there is one) or
    // the cell's value, written by the column type. nullptr counts as none.
    QString formattedValueForDisplay(const MosraCell *cell) const;
    QString formattedValueForType(const QVariant &value) const;
    QString formattedValueForDisplayInEditing(const MosraCell *cell) const;
    bool checkReadOnly(const MosraRow *, const MosraCell *) const { return readOnly; }
    QString titleWithGroup() const;
    bool isShowRightIcon() const { return enableDropToResize || sort != MosraColumnSort::none; }
};
