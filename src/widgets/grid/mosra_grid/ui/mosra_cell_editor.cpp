/*
 * Provides the two text fields of the grid: one edits a cell, the other takes a column's filter
 * text. Each installs itself as its own event filter, which sees keys first and splits them
 * between grid and field. In the cell editor typed text runs through filterText and then
 * handleOnChanged, which writes a differing text to the cell and has the totals refreshed. Flags
 * set around a key press fold its signals into one notification. The filter field sends its text
 * as an event with a debounce time, and leave returns to the cells.
 */
#include "widgets/grid/mosra_grid/ui/mosra_cell_editor.h"

#include "widgets/ex_icon.h"
#include "widgets/grid/mosra_grid/helper/mosra_value.h"
#include "widgets/grid/mosra_grid/manager/event/mosra_grid_event_manager.h"
#include "widgets/grid/mosra_grid/manager/event/mosra_grid_key_manager.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_scroll_controller.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/model/mosra_focus_node.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid.h"
#include "util/theme.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>

namespace {
QFont fontOf(const QFont &base, const MosraTextStyle &s) {
    QFont f = base;
    // Style sizes are pixels at 96 dpi while Qt takes points: 14 becomes 10.5.
    f.setPointSizeF(s.fontSize * 72.0 / 96.0);
    f.setWeight(QFont::Weight(s.fontWeight));
    return f;
}

// The plain text form of a value, as the editor compares texts.
QString plainText(const QVariant &v) { return MosraValue::text(v); }

MosraKeyManagerEvent keyEventOf(MosraGridStateManager &sm, QKeyEvent *e) {
    // Carries the grid's focus node, so the key manager gets the key as one of the grid's, though
    // the field had the focus.
    return {sm.gridFocusNode(),
            {e->key(), e->modifiers(), e->text(), e->type() == QEvent::KeyRelease, e->nativeVirtualKey()}};
}
} // namespace

// ======================================================== cell editor

MosraCellEditor::MosraCellEditor(MosraGrid *grid, MosraGridStateManager &sm, MosraCell *cell, MosraColumnPtr column,
                                 MosraRowPtr row)
    : QLineEdit(grid), grid_(grid), sm_(sm), cell_(cell), column_(std::move(column)), row_(std::move(row)) {
    setObjectName(QStringLiteral("mosraCellEditor"));
    setFrame(false);
    setTextMargins(0, 0, 0, 0);
    setContentsMargins(0, 0, 0, 0);
    const MosraGridStyleConfig &st = sm.style();
    setFont(fontOf(grid->font(), st.cellTextStyle));
    QPalette pal = palette();
    // A transparent base lets whatever is painted beneath the field show through.
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, st.cellTextStyle.color);
    setPalette(pal);
    setAutoFillBackground(false);
    setAlignment(mosraTextAlignValue(column_->textAlign) | Qt::AlignVCenter);
    setReadOnly(column_->checkReadOnly(row_.get(), cell));
    // As a filter on itself the editor gets Tab before QWidget turns it into a focus change;
    // keyPressEvent would be too late for that.
    installEventFilter(this);
    sm.setTextEditingController(this);
    // The base setText is used because the editor's own would go on to handleOnChanged and could
    // write to the cell. The signals are connected further down for the same reason.
    QLineEdit::setText(column_->formattedValueForDisplayInEditing(cell));
    lastText_ = QLineEdit::text();
    // Kept as the value itself, not as text, so that restoreText can put back exactly what was
    // there.
    startValue_ = cell->value();
    // typing and pasting go through the column's filter
    connect(this, &QLineEdit::textEdited, this, [this](const QString &t) {
        const QString filtered = filterText(*column_, lastText_, t);
        if (filtered != t) {
            // Typing "a" after "12" in an integer column leaves the caret at 3, but the filtered
            // text is "12", so the caret is brought back to 2.
            const int caret = std::min(cursorPosition(), int(filtered.size()));
            // setText moves the caret, and that signal would reach handleOnChanged in the middle
            // of the correction; the flag makes it return at once.
            programmatic_ = true;
            QLineEdit::setText(filtered);
            setCursorPosition(caret);
            programmatic_ = false;
        }
        // Remembers the accepted text, which is the old text for the next edit's formatters.
        lastText_ = QLineEdit::text();
        if (inKey_)
            textChangedInKey_ = true;
        handleOnChanged(lastText_);
    });
    // a caret or selection move is a notification of its own, but the caret
    // move that comes with an edit is part of that edit's one notification
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] {
        // During a key press the move is just noted; keyPressEvent decides afterwards whether it
        // needs a notification.
        if (inKey_)
            caretMovedInKey_ = true;
        else
            handleOnChanged(QLineEdit::text());
    });
    connect(this, &QLineEdit::selectionChanged, this, [this] {
        if (inKey_)
            caretMovedInKey_ = true;
    });
}

MosraCellEditor::~MosraCellEditor() {
    removeEventFilter(this);
    // Another editor may have registered itself by now, and its registration must stay.
    if (sm_.textEditingController() == this)
        sm_.setTextEditingController(nullptr);
}

void MosraCellEditor::setText(const QString &text) {
    // The base call does not emit textEdited, which is why the filter is skipped and the change
    // has to be passed on by hand below.
    QLineEdit::setText(text); // not filtered
    lastText_ = text;
    handleOnChanged(text);
}

QString MosraCellEditor::filterText(const MosraColumn &column, const QString &oldText, const QString &newText) {
    const auto kind = column.type->kind();
    // Numbers keep the longest valid start of the text: with two decimal places "12.345" becomes
    // "12.34", in an integer column "12a" becomes "12", and "abc" becomes empty. Input formatters
    // are not run for these columns.
    if (kind == MosraColumnTypeKind::integer || kind == MosraColumnTypeKind::decimal) {
        QString pattern = QStringLiteral("^(\\d+|-\\d+)");
        if (kind == MosraColumnTypeKind::decimal)
            pattern += QStringLiteral("(\\.)?[0-9]{0,%1}").arg(column.type->asDouble().decimalPoint);
        // Keyed by the pattern, since columns with different decimal places need different
        // expressions; each is compiled once.
        static QHash<QString, QRegularExpression> cache;
        auto it = cache.find(pattern);
        if (it == cache.end())
            it = cache.insert(pattern, QRegularExpression(pattern));
        const auto m = it->match(newText);
        return m.hasMatch() ? m.captured(0) : QString();
    }
    // The formatters form a chain: each gets the previous one's result as the new text, but the
    // same old text from before the edit.
    QString out = newText;
    if (column.inputFormatter)
        for (const MosraInputFormatter &f : *column.inputFormatter)
            out = f(oldText, out);
    return out;
}

std::optional<QPointF> MosraCellEditor::offset() const {
    // An editor that is hidden and was given no size has no place to report. Otherwise the answer
    // is its lower left corner in window coordinates.
    if (!isVisible() && geometry().isEmpty())
        return std::nullopt;
    return QPointF(mapTo(window(), QPoint(0, height())));
}

void MosraCellEditor::handleOnChanged(const QString &text) {
    if (programmatic_)
        return;
    // The field is compared with the cell's present text. With "5" in the cell, "57" is a change
    // and is written; a caret move after that finds both equal and writes nothing.
    const QString current = plainText(cell_->value());
    if (current == text)
        status_ = plainText(startValue_) == text ? Status::init : Status::updated;
    else
        status_ = Status::changed;
    if (status_ != Status::changed)
        return;
    // Changing the value may run code that closes this editor. The pointer then turns null, and
    // the members used for the totals are not touched.
    QPointer<MosraCellEditor> self(this);
    // Taken before the change, because the totals need the old and the new value.
    const QVariant before = cell_->value();
    if (sm_.changeCellValue(cell_, text, offset()) && self)
        grid_->refreshTotals(column_.get(), before, cell_->value());
}

// Tells whether Left or Right should leave the cell instead of moving the caret. In "abc" Right
// does so with the caret at 3 but not at 1; in an empty field both do.
bool MosraCellEditor::moveHorizontal(QKeyEvent *e) const {
    if (e->key() != Qt::Key_Left && e->key() != Qt::Key_Right)
        return false;
    if (column_->readOnly)
        return true;
    // With a selection the arrow first collapses it, which is the field's own work.
    if (hasSelectedText())
        return false;
    if (cursorPosition() == 0 && e->key() == Qt::Key_Left)
        return true;
    return cursorPosition() == QLineEdit::text().size() && e->key() == Qt::Key_Right;
}

void MosraCellEditor::restoreText() {
    if (status_ != Status::changed)
        return;
    // This writes the start value as text; the change below then puts the original value back in
    // its own type.
    setText(plainText(startValue_));
    if (MosraCell *current = sm_.currentCell()) {
        const QVariant before = current->value();
        if (sm_.changeCellValue(current, startValue_, offset()) && current->hasColumn())
            grid_->refreshTotals(&current->column(), before, current->value());
    }
}

// True means that the key is used up and the field does not see it; false lets it go on to
// keyPressEvent.
bool MosraCellEditor::handleKey(QKeyEvent *e) {
    if (e->type() == QEvent::KeyRelease)
        return true;
    const int k = e->key();
    const bool gridKey = k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_Escape || k == Qt::Key_Tab ||
                         k == Qt::Key_Backtab || k == Qt::Key_F3 || k == Qt::Key_Return || k == Qt::Key_Enter ||
                         moveHorizontal(e);
    if (!gridKey)
        return false; // the field's own key
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        if (sm_.keyManager())
            sm_.keyManager()->addEvent(keyEventOf(sm_, e));
        return true; // commits nothing of its own; the grid's enter action runs
    }
    // Done before the key is passed on, so that the grid gets Escape after the start text is
    // restored.
    if (k == Qt::Key_Escape)
        restoreText();
    if (sm_.keyManager())
        sm_.keyManager()->addEvent(keyEventOf(sm_, e));
    return true;
}

bool mosraEditorKeepsKey(const QKeyEvent &e) {
    // Shift is not in this mask, so capitals and Shift+Tab are kept by the field. With Ctrl, Alt
    // or Meta held just the standard editing keys are kept: copy is, while an application shortcut
    // goes its own way.
    if (!(e.modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)))
        return true;
    for (auto k : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo,
                   QKeySequence::SelectAll})
        if (e.matches(k))
            return true;
    return false;
}

bool MosraCellEditor::eventFilter(QObject *watched, QEvent *event) {
    if (watched == this && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->type() == QEvent::KeyRelease)
            return true;
        return handleKey(ke);
    }
    if (watched == this && event->type() == QEvent::ShortcutOverride) {
        // Tab and the moving keys must reach the key filter, not shortcuts
        if (mosraEditorKeepsKey(*static_cast<QKeyEvent *>(event)))
            event->accept();
        // False lets the field handle the event as well; accepting it is what turns the shortcut
        // into an ordinary key press.
        return false;
    }
    return QLineEdit::eventFilter(watched, event);
}

void MosraCellEditor::keyPressEvent(QKeyEvent *e) {
    inKey_ = true;
    // Cleared for each key, or a caret move would be judged by what an earlier key did.
    textChangedInKey_ = caretMovedInKey_ = false;
    QLineEdit::keyPressEvent(e);
    inKey_ = false;
    // Typing a character sets both flags and was already notified by the textEdited handler; an
    // arrow key sets just the caret flag and is notified here.
    if (caretMovedInKey_ && !textChangedInKey_)
        handleOnChanged(QLineEdit::text());
}

void MosraCellEditor::focusInEvent(QFocusEvent *e) {
    QLineEdit::focusInEvent(e);
    focusListener();
}

void MosraCellEditor::mousePressEvent(QMouseEvent *e) {
    QLineEdit::mousePressEvent(e);
    // Set before the focus callback runs, so that the callback finds the grid already keeping its
    // focus.
    sm_.setKeepFocus(true);
    focusListener();
}

void MosraCellEditor::mouseDoubleClickEvent(QMouseEvent *e) {
    QLineEdit::mouseDoubleClickEvent(e);
    // The base class selects the word under the pointer; this widens the selection to the whole
    // text.
    selectAll();
}

// An input method's composition stays in the field until it commits; the
// committed characters then change the text like typing and are committed.
void MosraCellEditor::inputMethodEvent(QInputMethodEvent *e) {
    // text() leaves out a composition still in progress, so before and after stay equal until
    // something is committed.
    const QString before = QLineEdit::text();
    QLineEdit::inputMethodEvent(e);
    const QString after = QLineEdit::text();
    if (after != before) {
        const QString filtered = filterText(*column_, before, after);
        if (filtered != after) {
            programmatic_ = true;
            QLineEdit::setText(filtered);
            programmatic_ = false;
        }
        lastText_ = QLineEdit::text();
        handleOnChanged(lastText_);
    }
}

void MosraCellEditor::focusListener() {
    if (!sm_.onFocusedCell || !hasFocus())
        return;
    // A missing offset is reported as the point (0, 0), because the event's field is not optional.
    sm_.onFocusedCell({row_, cell_, column_, offset().value_or(QPointF())});
}

// ======================================================== filter field

MosraColumnFilterEditor::MosraColumnFilterEditor(MosraGrid *grid, MosraGridStateManager &sm)
    : QLineEdit(grid), grid_(grid), sm_(sm) {
    setObjectName(QStringLiteral("mosraColumnFilterEditor"));
    setFrame(false);
    // The wide right margin keeps the text clear of the 20 pixel strip where the clear icon is
    // drawn and pressed.
    setTextMargins(5, 0, 22, 0);
    const MosraGridStyleConfig &st = sm.style();
    setFont(fontOf(grid->font(), st.cellTextStyle));
    QPalette pal = palette();
    pal.setColor(QPalette::Base, st.cellColorInEditState);
    pal.setColor(QPalette::Text, st.cellTextStyle.color);
    setPalette(pal);
    installEventFilter(this);
    // textEdited comes from the user's edits and not from setText, so binding the field to another
    // column sends no filter change.
    connect(this, &QLineEdit::textEdited, this, &MosraColumnFilterEditor::sendChange);
    hide();
}

void MosraColumnFilterEditor::bind(const MosraColumnPtr &column, const QString &text) {
    column_ = column;
    QLineEdit::setText(text);
    // The empty field shows the title of the filter type it will apply, Contains when the column
    // has no default.
    setPlaceholderText(column->defaultFilter.value_or(MosraFilterType::Contains).title());
}

void MosraColumnFilterEditor::sendChange(const QString &text) {
    if (!column_ || !sm_.eventManager())
        return;
    sm_.eventManager()->addEvent(std::make_shared<MosraGridChangeColumnFilterEvent>(
        column_, column_->defaultFilter.value_or(MosraFilterType::Contains), text,
        sm_.configuration().columnFilter.debounceMilliseconds));
    // Repaints the whole field, as the clear icon comes and goes with the text.
    update();
}

void MosraColumnFilterEditor::paintEvent(QPaintEvent *e) {
    QLineEdit::paintEvent(e);
    if (QLineEdit::text().isEmpty())
        return;
    QPainter p(this);
    // Drawn after the base class so that it lies on top: in a field 120 wide it takes x from 100
    // to 120.
    ExIcon::paint(p, QRectF(width() - 20, 0, 20, height()), 0xe700, sm_.style().iconColor, 16);
}

void MosraColumnFilterEditor::mousePressEvent(QMouseEvent *e) {
    // The same strip as in paintEvent; the two widths have to be changed together.
    if (!QLineEdit::text().isEmpty() && e->position().x() >= width() - 20) {
        QLineEdit::clear(); // the clear button
        // clear does not emit textEdited, so the emptied filter is sent by hand.
        sendChange(QString());
        return;
    }
    sm_.setKeepFocus(false);
    QLineEdit::mousePressEvent(e);
}

void MosraColumnFilterEditor::leave(bool escape) {
    // A copy of the pointer, so that the column is still at hand whatever closing does to the
    // field.
    const MosraColumnPtr column = column_;
    // Escape returns to the cell that was current; the other keys, or Escape without a current
    // cell, go to this column's cell in the first row.
    const bool keepCurrent = escape && sm_.currentCell();
    grid_->closeFilterEditor(false);
    if (!keepCurrent && column && !sm_.refRows().isEmpty()) {
        if (MosraCell *cell = sm_.refRows()[0]->cell(column->field))
            sm_.setCurrentCell(cell, 0, false);
        sm_.scrollByDirection(MosraMoveDirection::up, 0);
    }
    sm_.setKeepFocus(true, false);
    // Comes last, so that listeners see the cell, scroll position and focus already settled.
    sm_.notifyListeners();
}

bool MosraColumnFilterEditor::eventFilter(QObject *watched, QEvent *event) {
    if (watched != this)
        return QLineEdit::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        if (mosraEditorKeepsKey(*static_cast<QKeyEvent *>(event)))
            event->accept();
        return false;
    }
    if (event->type() == QEvent::KeyRelease)
        return true;
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *ke = static_cast<QKeyEvent *>(event);
    const int k = ke->key();
    const bool hasRows = !sm_.refRows().isEmpty();
    const bool shift = ke->modifiers() & Qt::ShiftModifier;
    // Without rows there is no cell to go to, so these keys fall through to the field.
    if ((k == Qt::Key_Down || k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape) && hasRows) {
        leave(k == Qt::Key_Escape);
        return true;
    }
    if (k == Qt::Key_Tab || k == Qt::Key_Backtab) {
        // Qt usually reports Shift+Tab as Key_Backtab; both forms are taken as the way back.
        if (column_)
            sm_.nextFocusOfColumnFilter(*column_, shift || k == Qt::Key_Backtab);
        return true;
    }
    // The arrows change columns just while the field is empty; with text in it they move the
    // caret.
    if ((k == Qt::Key_Left || k == Qt::Key_Right) && QLineEdit::text().isEmpty()) {
        if (column_)
            sm_.nextFocusOfColumnFilter(*column_, k == Qt::Key_Left || shift);
        return true;
    }
    if (k == Qt::Key_F3) {
        if (column_)
            sm_.showFilterPopup(column_);
        return true;
    }
    // Swallowed, so Up does nothing in the filter field.
    if (k == Qt::Key_Up)
        return true;
    return false; // the field's own key
}
