/*
 * Shows an editable table of number texts whose first column stands still while the others scroll
 * sideways in a strip. setUp() copies the caller's texts into table_, build() makes the cell
 * widgets, and refresh() sizes the columns and fills the cells from table_. One text controller
 * serves whichever cell is being edited, and that cell is remembered by its row and column keys.
 * Typing goes straight to the caller's data, while table_ takes the text over only when the edit
 * moves on. Row 0 and column 0 are headings, so editable cells start at index 1 both ways.
 */
#include "widgets/grid/price_grid/grid_editor.h"

#include "util/theme.h"
#include "widgets/button/pressable.h"
#include "widgets/editor/text_editor.h"
#include "widgets/list/measure.h"
#include "widgets/text/super_rich_text.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

namespace price_grid {

// One cell: its content placed by the column's alignment within its padding,
// with a line above (header cells) and below, and a tap.
class GridCell : public Pressable {
public:
    explicit GridCell(QWidget *parent = nullptr) : Pressable(parent) {}

    std::function<void()> onTap;

    void setLines(bool above, bool below, const QColor &color) {
        above_ = above;
        below_ = below;
        color_ = color;
        place();
        update();
    }
    void setBox(const Insets &padding, Qt::Alignment alignment) {
        padding_ = padding;
        alignment_ = alignment;
        place();
    }
    // Puts `w` in place of the content; `fill` stretches it across the cell.
    // What was there goes later: it may be the field whose Enter got us here.
    void setContent(QWidget *w, bool fill) {
        if (content_ == w)
            return;
        // Content that has been given another parent in the meantime is not this cell's to delete.
        if (content_ && content_->parent() == this) {
            content_->hide();
            content_->deleteLater();
        }
        content_ = w;
        fill_ = fill;
        text_.reset();
        if (w) {
            w->setParent(this);
            place();
            w->show();
        }
    }
    // Gives the content back without deleting it (the caller's corner view).
    QWidget *takeContent() {
        QWidget *w = content_;
        content_ = nullptr;
        return w;
    }
    QWidget *content() const { return content_; }

    void showText(const QString &text, const TextStyle &style, Qt::Alignment textAlign) {
        // The early return spares a new label on each refresh. The alignment is not compared, as
        // it changes only with the columns, and then build() makes new cells.
        if (text_ && text_->first == text && text_->second == style)
            return;
        auto *label = new SuperRichText({}, text, SuperRichTextArgs{.style = style, .textAlign = textAlign,
                                                                    .maxLines = 2, .overflow = TextOverflow::ellipsis});
        setContent(label, false);
        // This has to follow setContent(), which clears the remembered text.
        text_ = std::make_pair(text, style);
    }
    // The text shown; none for other content.
    std::optional<QString> text() const {
        return text_ ? std::optional<QString>(text_->first) : std::nullopt;
    }

protected:
    void paintEvent(QPaintEvent *) override {
        if (!above_ && !below_)
            return;
        QPainter p(this);
        if (above_)
            p.fillRect(QRect(0, 0, width(), 1), color_);
        if (below_)
            p.fillRect(QRect(0, height() - 1, width(), 1), color_);
    }
    void resizeEvent(QResizeEvent *) override { place(); }
    // Cells without a tap handler, such as those of the fixed column, do not act as clickable.
    bool hasClick() const override { return bool(onTap); }
    void click() override { call(onTap); }

private:
    void place() {
        if (!content_)
            return;
        // The area loses a pixel for each line drawn, so that the content does not cover the
        // lines.
        QRect area = padding_.shrink(QRectF(rect())).toRect().adjusted(0, above_ ? 1 : 0, 0, below_ ? -1 : 0);
        QSize s(area.width(), 0);
        // Unless it fills the cell, the content gets its preferred width, cut to the area. In an
        // area 100 wide, content of 60 starts 20 in when centred and 40 in when aligned right.
        if (!fill_)
            s.setWidth(std::min(area.width(), std::max(0, content_->sizeHint().width())));
        s.setHeight(std::min(area.height(), heightAt(content_, s.width())));
        int x = area.x();
        if (alignment_ & Qt::AlignHCenter)
            x += (area.width() - s.width()) / 2;
        else if (alignment_ & Qt::AlignRight)
            x += area.width() - s.width();
        // The height is the one needed at the chosen width, and the content is centred vertically
        // whatever the column's alignment.
        content_->setGeometry(x, area.y() + (area.height() - s.height()) / 2, s.width(), s.height());
    }

    QWidget *content_ = nullptr;
    bool fill_ = false;
    std::optional<std::pair<QString, TextStyle>> text_;
    Insets padding_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
    bool above_ = false, below_ = false;
    QColor color_;
};

} // namespace price_grid

using price_grid::GridCell;

namespace {
constexpr int kLineRoom = 2;  // the lines above and below the header
constexpr int kFixedInset = 5; // the fixed column's box is this much narrower than its cells
constexpr int kBarHeight = 8;
} // namespace

GridEditor::GridEditor(GridEditorArgs args, QWidget *parent)
    : QWidget(parent), args_(std::move(args)), controller_(new TextController(QString(), this)),
      corner_(args_.cornerView) {
    // The corner view belongs to this widget from here on and stays hidden until build() puts it
    // into the header; without a header it is not shown.
    if (corner_) {
        corner_->setParent(this);
        corner_->hide();
    }
    area_ = new QScrollArea(this);
    area_->setFrameShape(QFrame::NoFrame);
    area_->setWidgetResizable(false);
    area_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->viewport()->setAutoFillBackground(false);
    area_->setAutoFillBackground(false);
    area_->viewport()->installEventFilter(this);

    // The area's own bar would take the last row's foot: a slim one lies over it instead.
    bar_ = new QScrollBar(Qt::Horizontal, this);
    bar_->setFixedHeight(kBarHeight);
    QScrollBar *inner = area_->horizontalScrollBar();
    // The slim bar copies the range of the hidden inner bar and shows only when there is something
    // to scroll.
    connect(inner, &QScrollBar::rangeChanged, this, [this](int min, int max) {
        bar_->setRange(min, max);
        bar_->setPageStep(area_->viewport()->width());
        bar_->setVisible(max > min);
    });
    // The two bars drive each other. This comes to rest because a scroll bar emits valueChanged
    // only when its value really changes.
    connect(inner, &QScrollBar::valueChanged, bar_, &QScrollBar::setValue);
    connect(bar_, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    bar_->hide();

    columns_ = std::move(args_.columns);
    rows_ = std::move(args_.rows);
    setUp();
}

GridEditor::~GridEditor() = default;

void GridEditor::setGrid(QList<GridColumn> columns, QList<GridRow> rows) {
    columns_ = std::move(columns);
    rows_ = std::move(rows);
    setUp();
}

void GridEditor::setMaxWidth(double maxWidth) {
    if (args_.maxWidth == maxWidth)
        return;
    args_.maxWidth = maxWidth;
    refresh();
}

void GridEditor::setUp() {
    // New rows and columns end the running edit: the keys may no longer exist, and leftover text
    // in the controller would be stored under the next cell's predecessor.
    editColumnKey_.clear();
    editRowKey_.clear();
    controller_->setText(QString());

    showHeader_ = columns_.size() > 2;
    // The list of rows counts the header as its first entry. Four rows take four row heights plus
    // the line room with a header shown, three plus the line room without one.
    gridHeight_ = kRowHeight * (rows_.isEmpty() ? 1 : int(rows_.size())) - (showHeader_ ? 0 : kRowHeight) + kLineRoom;

    table_.clear();
    for (const GridRow &row : rows_) {
        LinkedMap<QString, QString> texts;
        for (const GridColumn &column : columns_)
            texts.insert(column.key, tableText(row.key, column.key));
        table_.insert(row.key, texts);
    }
    build();
    refresh();
}

// The caller's text of a cell, "" where it has none.
QString GridEditor::tableText(const QString &rowKey, const QString &columnKey) const {
    // Missing data, an empty key and an unknown row or column all come out as an empty text.
    if (rowKey.isEmpty() || columnKey.isEmpty() || !args_.data)
        return QString();
    const auto *row = args_.data->find(rowKey);
    const QString *text = row ? row->find(columnKey) : nullptr;
    return text ? *text : QString();
}

void GridEditor::build() {
    // The views being replaced may hold the field whose event runs now.
    if (corner_ && corner_->parent() != this) {
        corner_->hide();
        corner_->setParent(this);
    }
    // The old header cell must let go of the corner view, or it would go on placing a widget that
    // the new header cell takes over.
    for (auto &row : cells_)
        for (GridCell *c : row)
            if (c && c->content() == corner_.data())
                c->takeContent();
    if (fixed_) {
        fixed_->hide();
        fixed_->deleteLater();
    }
    if (QWidget *old = area_->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    cells_.clear();
    columnViews_.clear();
    // Both pointed into the views just discarded. Clearing them also makes showCells() create a
    // new field if a cell is being edited.
    editorCell_ = nullptr;
    editor_ = nullptr;

    fixed_ = new QWidget(this);
    // The strip starts without a parent; setWidget() hands it to the scroll area once it is
    // filled.
    strip_ = new QWidget;
    auto *stripLayout = new QHBoxLayout(strip_);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->setSpacing(0);

    // Row 0 is the header even when no unit row follows.
    cells_.resize(std::max<qsizetype>(1, rows_.size()));
    for (auto &row : cells_)
        row.resize(columns_.size(), nullptr);
    for (int c = 0; c < columns_.size(); ++c) {
        const GridColumn &column = columns_[c];
        QWidget *view = c == 0 ? fixed_ : new QWidget(strip_);
        auto *list = new QVBoxLayout(view);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(0);
        if (showHeader_) {
            auto *head = new GridCell(view);
            // The header carries the extra room for its two lines, so header and rows together add
            // up to gridHeight_.
            head->setFixedHeight(kRowHeight + kLineRoom);
            head->setBox(column.padding, column.alignment);
            if (c == 0) {
                if (corner_)
                    head->setContent(corner_, false);
            } else {
                head->showText(column.title, TextStyle{}, column.textAlign);
                head->onTap = [this, c] {
                    if (args_.onTitleTap)
                        args_.onTitleTap(c);
                };
            }
            list->addWidget(head);
            cells_[0][c] = head;
        }
        for (int r = 1; r < rows_.size(); ++r) {
            auto *cell = new GridCell(view);
            cell->setFixedHeight(kRowHeight);
            cell->setBox(column.padding, column.alignment);
            if (c == 0)
                cell->showText(rows_[r].title, TextStyle{}, column.textAlign);
            else
                cell->onTap = [this, r, c] { tapCell(r, c); };
            list->addWidget(cell);
            cells_[r][c] = cell;
        }
        // Takes up the height left over, for example the line room when no header is shown.
        list->addStretch();
        columnViews_.append(view);
        if (c > 0)
            stripLayout->addWidget(view);
    }
    area_->setWidget(strip_);
    strip_->setAutoFillBackground(false);
    fixed_->show();
}

int GridEditor::shownWidth(int column) const {
    const GridColumn &c = columns_[column];
    if (column == 0)
        return std::max(0, int(std::lround(c.width)) - kFixedInset);
    // Rounding down keeps the widened columns from exceeding the room together; a negative
    // columnWidth_ means that each column uses its own width.
    if (c.expand && columnWidth_ >= 0)
        return int(std::floor(columnWidth_));
    return int(std::lround(c.width));
}

void GridEditor::layoutWidths() {
    double fixedTotal = 0, expandTotal = 0;
    int expanding = 0;
    for (const GridColumn &c : columns_) {
        if (c.expand) {
            expandTotal += c.width;
            ++expanding;
        } else {
            fixedTotal += c.width;
        }
    }
    const double room = args_.maxWidth - fixedTotal - kLeft;
    // Expanding columns share the room equally, but only if their own widths leave some of it
    // free. With 301 pixels of room and two columns of 100, each gets 150.5 and is shown at 150.
    // With less room than their total they keep their widths and the strip scrolls.
    columnWidth_ = expanding > 0 && expandTotal < room ? room / expanding : -1;

    int stripWidth = 0;
    // The first view is the fixed column, which lies outside the strip and so does not count
    // towards its width.
    for (int c = 0; c < columnViews_.size(); ++c) {
        columnViews_[c]->setFixedSize(shownWidth(c), gridHeight_);
        if (c > 0)
            stripWidth += shownWidth(c);
    }
    strip_->setFixedSize(stripWidth, gridHeight_);
    setFixedHeight(gridHeight_);
    updateGeometry();
    placeParts();
}

void GridEditor::showCells() {
    const QColor line = ThemeColor::divider();
    const int last = int(rows_.size()) - 1;
    // The header has a line above and below, the other rows only one below, and the last row none,
    // unless it is the header itself.
    for (int r = 0; r < cells_.size(); ++r)
        for (GridCell *cell : cells_[r])
            if (cell)
                cell->setLines(r == 0, r == 0 || r != last, line);

    const int er = rowIndex(editRowKey_);
    const int ec = columnIndex(editColumnKey_);
    // A masked column gets no field even when its cell was tapped, and keys that are not found
    // answer -1 and leave the table without one.
    GridCell *target = er > 0 && ec > 0 && !columns_[ec].mask ? cells_[er][ec] : nullptr;
    // A refresh during typing finds the same target and keeps the field, with its caret and focus.
    // Only a change of cell replaces it.
    if (target != editorCell_) {
        if (editorCell_)
            editorCell_->setContent(nullptr, false);
        editor_ = nullptr;
        editorCell_ = target;
        if (target) {
            // The field takes its text from the shared controller, which is why tapCell() and
            // editingComplete() load the controller before they call refresh().
            TextEditorArgs field{
                .height = 40,
                .controller = controller_,
                .textInputAction = TextInputAction::done,
                .onChanged = [this, er, ec](const QString &text) { textEdited(er, ec, text); },
                .decimalPlaces = args_.decimalPlaces,
                .enableMinus = false,
                .hintText = QStringLiteral("请输入"),
                .keyboardType = KeyboardType::decimal,
                .autofocus = true,
                .maxLines = 1,
                .maxLength = 7,
                .onEditingComplete = [this, er, ec] { editingComplete(er, ec); },
            };
            editor_ = new TextEditor(std::move(field));
            target->setContent(editor_, true);
            // Moving on with Enter can lead to a cell that is scrolled out of view.
            area_->ensureWidgetVisible(target, 0, 0);
        }
    }

    for (int r = 1; r < cells_.size(); ++r)
        for (int c = 1; c < columns_.size(); ++c) {
            GridCell *cell = cells_[r][c];
            // The edited cell holds the field, which a label would replace.
            if (cell == editorCell_)
                continue;
            const GridColumn &column = columns_[c];
            // A mask hides the cell's text whatever table_ holds.
            if (column.mask) {
                cell->showText(*column.mask, TextStyle{}, column.textAlign);
                continue;
            }
            const auto *texts = table_.find(rows_[r].key);
            const QString *text = texts ? texts->find(column.key) : nullptr;
            if (text && !text->isEmpty())
                cell->showText(*text, TextStyle{}, column.textAlign);
            else
                cell->showText(QStringLiteral("0"), TextStyle{.fontSize = 13}, column.textAlign);
        }
}

void GridEditor::refresh() {
    layoutWidths();
    showCells();
}

int GridEditor::rowIndex(const QString &key) const {
    if (key.isEmpty())
        return -1;
    // The search starts at 1, so the header row is not found by its key. If a key occurs twice,
    // the first row with it is taken.
    for (int r = 1; r < rows_.size(); ++r)
        if (rows_[r].key == key)
            return r;
    return -1;
}

int GridEditor::columnIndex(const QString &key) const {
    if (key.isEmpty())
        return -1;
    for (int c = 1; c < columns_.size(); ++c)
        if (columns_[c].key == key)
            return c;
    return -1;
}

static void dropFocus() {
    if (QWidget *w = QApplication::focusWidget())
        w->clearFocus();
}

void GridEditor::tapCell(int row, int column) {
    dropFocus();
    // The text of the cell being left is stored first, while the keys and the controller still
    // belong to it; setting either earlier would lose it or put it into the wrong cell.
    if (!editRowKey_.isEmpty() || !editColumnKey_.isEmpty())
        table_[editRowKey_][editColumnKey_] = controller_->text();
    editRowKey_ = rows_[row].key;
    editColumnKey_ = columns_[column].key;
    // A second tap on the same cell stores the text above and loads it again here, so nothing
    // typed is lost.
    controller_->setText(table_[editRowKey_][editColumnKey_]);
    refresh();
    // A tap beside the field of the edited cell must not leave it without the caret.
    if (editor_)
        editor_->input()->setFocus(Qt::MouseFocusReason);
}

void GridEditor::editingComplete(int row, int column) {
    dropFocus();
    table_[rows_[row].key][columns_[column].key] = controller_->text();
    // Enter goes to the right, then to the first editable column of the next row. With rows 1 to 2
    // and columns 1 to 3, it leads from row 1, column 3 to row 2, column 1. In the last cell the
    // position stays as it is and the existing field is kept.
    if (column < columns_.size() - 1) {
        ++column;
    } else if (row < rows_.size() - 1) {
        ++row;
        column = 1;
    }
    editRowKey_ = rows_[row].key;
    editColumnKey_ = columns_[column].key;
    const auto *texts = table_.find(editRowKey_);
    const QString *text = texts ? texts->find(editColumnKey_) : nullptr;
    controller_->setText(text ? *text : QString());
    // This runs inside a callback of the field that showCells() is about to remove, which works
    // because setContent() deletes it later.
    refresh();
}

void GridEditor::textEdited(int row, int column, const QString &text) {
    const QString &rowKey = rows_[row].key;
    const QString &columnKey = columns_[column].key;
    // The caller's data follows each change at once, so a later setGrid() reads the new text back
    // from it.
    if (args_.data)
        (*args_.data)[rowKey].insert(columnKey, text);
    if (args_.onChanged) {
        // The caller may keep this function longer than the editor lives, hence the guard.
        const std::function<void()> repaint = [guard = QPointer<GridEditor>(this)] {
            if (guard)
                guard->refresh();
        };
        // table_ does not have the new text of the edited cell yet, so the text is passed beside
        // it.
        args_.onChanged(columnKey, row, text, table_, repaint);
    }
}

QWidget *GridEditor::cell(int row, int column) const {
    // Besides positions outside the table, the header row also answers null while no header is
    // shown.
    if (row < 0 || row >= cells_.size() || column < 0 || column >= columns_.size())
        return nullptr;
    return cells_[row][column];
}

QString GridEditor::shownText(int row, int column) const {
    const auto *c = static_cast<GridCell *>(cell(row, column));
    // The cell being edited holds a field and no label, so it answers an empty text here.
    return c ? c->text().value_or(QString()) : QString();
}

QSize GridEditor::sizeHint() const {
    int w = kLeft;
    for (int c = 0; c < columns_.size(); ++c)
        w += shownWidth(c);
    if (args_.maxWidth > 0)
        w = std::min(w, int(args_.maxWidth));
    return QSize(w, gridHeight_);
}

QSize GridEditor::minimumSizeHint() const {
    // The fixed column stays wholly visible at the smallest size, and the strip may shrink to
    // nothing.
    return QSize(kLeft + (columns_.isEmpty() ? 0 : shownWidth(0)), gridHeight_);
}

void GridEditor::resizeEvent(QResizeEvent *) { placeParts(); }

void GridEditor::placeParts() {
    const int fixedWidth = columns_.isEmpty() ? 0 : shownWidth(0);
    if (fixed_)
        fixed_->setGeometry(kLeft, 0, fixedWidth, gridHeight_);
    const int x = kLeft + fixedWidth;
    area_->setGeometry(x, 0, std::max(0, width() - x), gridHeight_);
    const QRect a = area_->geometry();
    // QRect::bottom() is the last row inside the rectangle, hence the 1. In an area 100 high the
    // bar covers rows 92 to 99.
    bar_->setGeometry(a.x(), a.bottom() + 1 - kBarHeight, a.width(), kBarHeight);
    bar_->setPageStep(area_->viewport()->width());
    bar_->raise();
}

// A mouse wheel without a sideways axis scrolls the strip sideways.
bool GridEditor::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Wheel && watched == area_->viewport()) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        const QPoint d = wheel->angleDelta();
        // With nothing to scroll, or with a sideways movement of its own, the event goes on to the
        // usual handling.
        if (d.x() == 0 && d.y() != 0 && bar_->maximum() > bar_->minimum()) {
            QScrollBar *inner = area_->horizontalScrollBar();
            // A usual wheel notch of 120 moves the strip by three single steps, and turning the
            // wheel up moves it towards the first column.
            inner->setValue(inner->value() - d.y() * inner->singleStep() / 40);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
