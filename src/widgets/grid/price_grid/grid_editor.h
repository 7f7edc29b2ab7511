#pragma once

#include "widgets/grid/price_grid/price_grid_controller.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QScrollArea;
class QScrollBar;
class TextController;
class TextEditor;

namespace price_grid {
class GridCell;
}

// Told after every change of the edited cell's text: the column's key, the row's
// index, the new text, the editor's own table (the caller may write other cells'
// texts into it) and the function that repaints the editor.
using GridChanged = std::function<void(const QString &columnKey, int row, const QString &text, GridData &table,
                                       const std::function<void()> &repaint)>;

struct GridEditorArgs {
    GridData *data = nullptr; // the caller's prices, written at every edit
    QList<GridColumn> columns;
    QList<GridRow> rows;
    QWidget *cornerView = nullptr; // the top-left header cell; the editor takes it
    std::function<void(int column)> onTitleTap;
    GridChanged onChanged;
    std::optional<int> decimalPlaces;
    double maxWidth = 0; // room available for the table
};

// A small hand-made table of texts: a fixed first column of row titles and a
// horizontally scrolling strip of value columns, every row 60 high. One value
// cell at a time is edited with a numeric field; Enter moves on to the next cell.
class GridEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 60;
    static constexpr int kLeft = 10;

    explicit GridEditor(GridEditorArgs args, QWidget *parent = nullptr);
    ~GridEditor() override;

    // New lists (after the controller rebuilt them): editing ends and the
    // table is read again from the caller's data.
    void setGrid(QList<GridColumn> columns, QList<GridRow> rows);
    void setMaxWidth(double maxWidth);
    // Shows the table and the edited cell anew (what `onChanged` hands out).
    void refresh();

    const GridData &table() const { return table_; }
    QString editColumnKey() const { return editColumnKey_; }
    QString editRowKey() const { return editRowKey_; }
    int gridHeight() const { return gridHeight_; }
    double columnWidth() const { return columnWidth_; }
    bool showHeader() const { return showHeader_; }
    TextController *textController() const { return controller_; }
    // The cell of row `row`, column `column`; none for the hidden header row
    // or outside the table.
    QWidget *cell(int row, int column) const;
    // The field of the edited cell; none when no cell shows one.
    TextEditor *cellEditor() const { return editor_; }
    // What a cell shows as text ("" for the field and the corner).
    QString shownText(int row, int column) const;
    QScrollArea *strip() const { return area_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setUp();
    void build();
    void layoutWidths();
    void showCells();
    void tapCell(int row, int column);
    void editingComplete(int row, int column);
    void textEdited(int row, int column, const QString &text);
    QString tableText(const QString &rowKey, const QString &columnKey) const;
    int rowIndex(const QString &key) const;
    int columnIndex(const QString &key) const;
    int shownWidth(int column) const;
    void placeParts();

    GridEditorArgs args_;
    TextController *controller_;
    QString editColumnKey_, editRowKey_;
    GridData table_;
    QList<GridColumn> columns_;
    QList<GridRow> rows_;
    int gridHeight_ = 0;
    double columnWidth_ = -1;
    bool showHeader_ = false;
    QPointer<QWidget> corner_;

    QWidget *fixed_ = nullptr;  // the column of row titles
    QScrollArea *area_ = nullptr;
    QWidget *strip_ = nullptr;  // the value columns side by side
    QScrollBar *bar_ = nullptr; // slim bar over the strip's foot
    QList<QWidget *> columnViews_;
    QList<QList<price_grid::GridCell *>> cells_; // [row][column]; row 0 empty without header
    QPointer<TextEditor> editor_;
    price_grid::GridCell *editorCell_ = nullptr;
};
