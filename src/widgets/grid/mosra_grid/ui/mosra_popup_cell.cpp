/*
 * Provides the in-cell editors whose value is picked in a pop-up instead of typed: a read-only
 * field with a glyph button beside it. The button, a left click, F2 or a character key all lead to
 * openPopup, which calls the subclass's showPopup. The pop-up's callbacks then come back to the
 * cell, and choose writes the picked value through the state manager and refreshes the field.
 * popupShown_ is set on opening and cleared in choose, and it decides whether a key opens the
 * pop-up or goes to the grid's key manager. The pop-up can outlive the cell, so its callbacks hold
 * guarded pointers.
 */
#include "widgets/grid/mosra_grid/ui/mosra_popup_cell.h"

#include "widgets/grid/mosra_grid/helper/mosra_date_time_helper.h"
#include "widgets/grid/mosra_grid/helper/mosra_value.h"
#include "widgets/grid/mosra_grid/manager/event/mosra_grid_key_manager.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/ui/mosra_cell_editor.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid_date_picker.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid_glyphs.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid_popup.h"
#include "widgets/grid/mosra_grid/ui/mosra_time_cell.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

namespace {

// The event carries the grid's focus node although the field has the keyboard focus, so the key
// manager receives it as one of the grid's own.
MosraKeyManagerEvent keyEventOfInMosraPopupCell(MosraGridStateManager &sm, const QKeyEvent *e) {
    return {sm.gridFocusNode(),
            {e->key(), e->modifiers(), e->text(), e->type() == QEvent::KeyRelease, e->nativeVirtualKey()}};
}

} // namespace

// ======================================================== shared behaviour

bool MosraPopupCell::showsFor(const MosraColumn &column) {
    // A read-only select column still gets this editor, while read-only date and time columns do
    // not. Whether the pop-up may open is checked separately in openPopup.
    switch (column.type->kind()) {
    case MosraColumnTypeKind::select: return true;
    case MosraColumnTypeKind::date:
    case MosraColumnTypeKind::time: return !column.readOnly;
    default: return false;
    }
}

// Handles the same kinds as showsFor but does not look at readOnly. The new widget is a child of
// `grid`, which deletes it unless it is deleted earlier; other kinds give null.
MosraPopupCell *MosraPopupCell::create(MosraGrid *grid, MosraGridStateManager &sm, MosraCell *cell,
                                       MosraColumnPtr column, MosraRowPtr row) {
    switch (column->type->kind()) {
    case MosraColumnTypeKind::select: return new MosraSelectCell(grid, sm, cell, std::move(column), std::move(row));
    case MosraColumnTypeKind::date: return new MosraDateCell(grid, sm, cell, std::move(column), std::move(row));
    case MosraColumnTypeKind::time: return new MosraTimeCell(grid, sm, cell, std::move(column), std::move(row));
    default: return nullptr;
    }
}

// `column` and `row` are moved from in the initializer list, so the body has to read column_ and
// row_.
MosraPopupCell::MosraPopupCell(MosraGrid *grid, MosraGridStateManager &sm, MosraCell *cell, MosraColumnPtr column,
                               MosraRowPtr row, char16_t glyph)
    : QWidget(grid), grid_(grid), sm_(sm), cell_(cell), column_(std::move(column)), row_(std::move(row)) {
    setObjectName(QStringLiteral("mosraPopupCell"));
    const MosraGridStyleConfig &st = sm.style();
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("mosraPopupCellField"));
    field_->setFrame(false);
    field_->setTextMargins(0, 0, 0, 0);
    field_->setReadOnly(true);
    field_->setFont(mosraTextFont(grid->font(), st.cellTextStyle));
    QPalette pal = field_->palette();
    // A transparent base lets whatever is painted behind the field show through.
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, st.cellTextStyle.color);
    field_->setPalette(pal);
    field_->setAlignment(mosraTextAlignValue(column_->textAlign) | Qt::AlignVCenter);
    field_->setText(column_->formattedValueForDisplayInEditing(cell));
    // The filter sees the field's events before the field does, which is how keys and clicks
    // become pop-up actions.
    field_->installEventFilter(this);
    button_ = new MosraGlyphButton({.glyph = glyph, .color = st.iconColor, .size = st.iconSize,
                                    .onPressed = [this] { openPopup(); }},
                                   this);
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(field_, 1);
    box->addWidget(button_);
    // Focus given to the cell lands on the field, the object whose keys the filter watches.
    setFocusProxy(field_);
}

// Uses the state manager, which therefore has to outlive every cell editor.
MosraPopupCell::~MosraPopupCell() { sm_.keyPressed().reset(); }

void MosraPopupCell::openPopup() {
    // The one gate for the button, the mouse and the keyboard. It is asked on each opening, with
    // the row and cell at hand, so the answer may differ between rows of one column.
    if (column_->checkReadOnly(row_.get(), cell_))
        return;
    // Set before showPopup, so that keys reaching the field from then on no longer open a second
    // pop-up.
    popupShown_ = true;
    showPopup();
}

// An empty optional means nothing was picked: the cell keeps its value and just takes the focus
// back. An optional holding an invalid QVariant still counts as a choice and is passed on.
void MosraPopupCell::choose(const std::optional<QVariant> &value) {
    popupShown_ = false;
    if (!value) {
        sm_.setKeepFocus(true);
        field_->setFocus();
        return;
    }
    // a value the column refuses leaves the cell as it was
    sm_.handleAfterSelectingRow(cell_, *value);
    // Read back from the cell rather than from `value`, so a refused choice shows the old text
    // again.
    field_->setText(column_->formattedValueForDisplayInEditing(cell_));
    field_->setFocus();
}

// Returns true on every path, so the line edit itself never handles a key. Releases are swallowed
// without further effect.
bool MosraPopupCell::handleKey(QKeyEvent *e) {
    if (e->type() == QEvent::KeyRelease)
        return true;
    const MosraKeyManagerEvent ke = keyEventOfInMosraPopupCell(sm_, e);
    // The character that opens the pop-up is used up by that and is not passed on. With a pop-up
    // already marked as shown, the same keys go to the key manager instead.
    if ((ke.isF2() || ke.isCharacter()) && !popupShown_) {
        openPopup();
        return true;
    }
    // Enter too goes to the grid, which applies its enter action; it opens nothing
    if (sm_.keyManager())
        sm_.keyManager()->addEvent(ke);
    return true;
}

bool MosraPopupCell::eventFilter(QObject *watched, QEvent *event) {
    if (watched != field_)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: return handleKey(static_cast<QKeyEvent *>(event));
    // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary KeyPress, which then
    // arrives in handleKey.
    case QEvent::ShortcutOverride:
        // Tab and the moving keys must reach the key filter, not shortcuts
        if (mosraEditorKeepsKey(*static_cast<QKeyEvent *>(event)))
            event->accept();
        return false;
    // Opening waits for the release, and returning false still lets the field finish its own click
    // handling.
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            openPopup();
        return false;
    default: return false;
    }
}

// ======================================================== select

MosraSelectCell::MosraSelectCell(MosraGrid *grid, MosraGridStateManager &sm, MosraCell *cell, MosraColumnPtr column,
                                 MosraRowPtr row)
    : MosraPopupCell(grid, sm, cell, std::move(column), std::move(row), MosraGlyph::arrowDropDown),
      choiceField_(column_->title) {
    // The column's title serves as both heading and field key, so the rows below must use the same
    // string. The formatter is shared, so the entries are formatted by the same function as the
    // column's values.
    choiceColumns_ = {MosraColumn::make({.title = choiceField_,
                                         .field = choiceField_,
                                         .type = MosraColumnType::text(),
                                         .readOnly = true,
                                         .formatter = column_->formatter,
                                         .enableFilterMenuItem = false,
                                         .enableHideColumnMenuItem = false})};
    const MosraRowFieldsPtr fields = MosraRowFields::of({choiceField_});
    // One row per item, in the order of the items; onLoaded relies on this when it uses the index
    // in choiceRows_ as the row index in the list.
    for (const QVariant &item : column_->type->asSelect().items)
        choiceRows_.append(MosraRow::create(fields, {item}));
}

double MosraSelectCell::choiceHeight() const {
    const MosraGridStyleConfig &st = sm_.style();
    // Title height, one row height plus 1 per item, and 2 more. With a title and rows of 45 and
    // three items this is 45 + 3 * 46 + 2 = 185; without items it is 47.
    return st.columnHeight + double(choiceRows_.size()) * (st.rowHeight + 1) + 2;
}

void MosraSelectCell::showPopup() {
    // Starts at 1, so a single column 200 wide asks for a content width of 201.
    double width = 1;
    for (const MosraColumnPtr &c : choiceColumns_)
        width += c->width;
    const MosraGridConfiguration &parent = sm_.configuration();
    // Turns null if the cell is destroyed while the pop-up is open, and each callback then does
    // nothing.
    QPointer<MosraSelectCell> self(this);
    MosraGridPopup::open({
        .context = this,
        .columns = choiceColumns_,
        .rows = choiceRows_,
        .mode = MosraGridMode::select,
        .onLoaded = [self](const MosraGridOnLoadedEvent &e) { if (self) self->onLoaded(e); },
        .onSelected =
            [self](const MosraGridOnSelectedEvent &e) {
                if (!self)
                    return;
                // Stays empty when the event has neither a usable row nor a cell, which choose
                // treats as no choice. The row's choice field is preferred over the event's cell.
                std::optional<QVariant> value;
                if (const MosraCell *item = e.row ? e.row->cell(self->choiceField_) : nullptr)
                    value = item->value();
                else if (e.cell)
                    value = e.cell->value();
                self->choose(value);
            },
        .configuration = parent.copyWith(mosraPopupStyle(parent.style, {.defaultCellPadding = QMarginsF(6, 0, 6, 0),
                                                                       .rowHeight = parent.style.rowHeight,
                                                                       .defaultColumnTitlePadding = QMarginsF(6, 0, 6, 0),
                                                                       .enableRowColorAnimation = false,
                                                                       .oddRowColor = MosraOptional<QColor>{},
                                                                       .evenRowColor = MosraOptional<QColor>{}})),
        .width = width,
        .height = choiceHeight(),
        .onClosed = [self] { if (self) self->popupClosed(); },
    });
}

void MosraSelectCell::onLoaded(const MosraGridOnLoadedEvent &event) {
    MosraGridStateManager &list = *event.stateManager;
    const QString value = MosraValue::text(cell_->value());
    for (int i = 0; i < choiceRows_.size(); ++i) {
        MosraCell *item = choiceRows_[i]->cell(choiceField_);
        // Compared as text, not as QVariants, so the stored value and the item may differ in type.
        // Among duplicates the first match becomes current; without a match no cell is set here.
        if (item && MosraValue::text(item->value()) == value) {
            list.setCurrentCell(item, i);
            break;
        }
    }
    // The scroll target is one past the current row: index 1 gives 2, and index 4 of five rows
    // gives 5, the upper limit. With no current row the list is not scrolled.
    if (const auto i = list.currentRowIdx())
        list.moveScrollByRow(MosraMoveDirection::up, std::min(*i + 1, int(list.refRows().length())));
    list.setSelectingMode(MosraGridSelectingMode::none);
}

// ======================================================== date

MosraDateCell::MosraDateCell(MosraGrid *grid, MosraGridStateManager &sm, MosraCell *cell, MosraColumnPtr column,
                             MosraRowPtr row)
    : MosraPopupCell(grid, sm, cell, std::move(column), std::move(row), MosraGlyph::calendar) {}

void MosraDateCell::showPopup() {
    const MosraColumnTypeDate &type = column_->type->asDate();
    // The picker may still be open when the cell goes, so the callbacks test this first, as in the
    // select cell.
    QPointer<MosraDateCell> self(this);
    MosraGridDatePicker::open({
        .context = this,
        .initialDate = MosraDateTimeHelper::parseOrNullWithFormat(MosraValue::text(cell_->value())),
        .dateFormat = type.dateFormat,
        .headerDateFormat = type.headerDateFormat,
        .onSelected =
            [self](const MosraGridOnSelectedEvent &e) {
                // The picked date is read from the event's cell. Without one, choose gets an empty
                // optional and the old date stays.
                if (self)
                    self->choose(e.cell ? std::optional<QVariant>(e.cell->value()) : std::nullopt);
            },
        .rowExtent = sm_.rowHeight() + 1,
        .configuration = sm_.configuration(),
        .onClosed = [self] { if (self) self->popupClosed(); },
    });
}

