/*
 * Turns key presses into moves, edits, selections, page turns and clipboard work on the grid's
 * state. A key comes in through handleKeyEvent or straight through addEvent, passes the throttle
 * and waits in the event loop; handle() then records the modifiers and picks one handler by key.
 * Keys are accepted only between init() and dispose(), and acted on only while the grid has the
 * focus and a current cell. The handlers keep nothing themselves: editing, selection and page all
 * live in the state manager.
 */
#include "widgets/grid/mosra_grid/manager/event/mosra_grid_key_manager.h"

#include "widgets/grid/mosra_grid/helper/mosra_clipboard_transformation.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/model/mosra_focus_node.h"

#include <cmath>

MosraGridKeyManager::MosraGridKeyManager(MosraGridStateManager *stateManager, QObject *parent)
    : QObject(parent), stateManager_(stateManager) {}

void MosraGridKeyManager::init() { initialized_ = true; }

void MosraGridKeyManager::dispose() { disposed_ = true; }

MosraKeyEventResult MosraGridKeyManager::handleKeyEvent(const MosraKeyManagerEvent &event) {
    // The flag must be read before consume(), which clears it. An editor's skip() thus holds back
    // exactly one key, and the next is posted again.
    if (!eventResult.isSkipped())
        addEvent(event);
    return eventResult.consume();
}

void MosraGridKeyManager::addEvent(const MosraKeyManagerEvent &event) {
    if (disposed_ || !initialized_)
        return;
    if (event.needsThrottle()) {
        // One clock serves arrows, Tab and the page keys together, and it restarts only on an
        // accepted key. A key 0.4 ms after an accepted one is dropped, one after 1 ms passes.
        // Before the first such key the clock is invalid and nothing is dropped.
        if (throttle_.isValid() && throttle_.nsecsElapsed() < 1'000'000)
            return;
        throttle_.start();
    }
    QMetaObject::invokeMethod(
        this,
        [this, event] {
            // Tested again here because dispose() or the state manager's end may come between
            // posting and handling.
            if (!disposed_ && stateManager_ && !stateManager_->disposed())
                handle(event);
        },
        Qt::QueuedConnection);
}

void MosraGridKeyManager::handle(const MosraKeyManagerEvent &ke) {
    MosraGridStateManager &sm = *stateManager_;
    if (!sm.hasFocus() || !sm.currentCell())
        return;
    // A host that returns false stops the key here, before its modifiers are recorded.
    if (sm.onKeyPressed && !sm.onKeyPressed(ke))
        return;
    // Recorded ahead of the key-up return so that releases update them as well. The cell tap
    // handler reads shift to choose between extending the selection and toggling a row.
    sm.keyPressed().shift = ke.isShiftPressed();
    sm.keyPressed().ctrl = ke.isCtrlPressed();
    if (ke.isKeyUpEvent())
        return;
    if (ke.isMoving())
        handleMoving(ke);
    else if (ke.isEnter())
        handleEnter(ke);
    else if (ke.isTab())
        handleTab(ke);
    else if (ke.isHome() || ke.isEnd())
        handleHomeEnd(ke);
    else if (ke.isPageUp() || ke.isPageDown())
        handlePage(ke);
    else if (ke.isEsc()) {
        if (sm.isEditing())
            sm.setEditing(false);
    } else if (ke.isF2()) {
        if (!sm.isEditing())
            sm.setEditing(true);
    } else if (ke.isF3())
        handleF3();
    else if (ke.isCharacter())
        handleCharacter(ke);
}

namespace {
// Expects a moving key: whatever is not left, right or up comes out as down.
MosraMoveDirection directionOf(const MosraKeyManagerEvent &ke) {
    if (ke.isLeft())
        return MosraMoveDirection::left;
    if (ke.isRight())
        return MosraMoveDirection::right;
    return ke.isUp() ? MosraMoveDirection::up : MosraMoveDirection::down;
}
// Select, date and time columns have no use for Left and Right as caret keys, so those keys leave
// the cell even while editing.
bool isTextLike(const MosraColumn &c) {
    const auto k = c.type->kind();
    return k != MosraColumnTypeKind::select && k != MosraColumnTypeKind::date && k != MosraColumnTypeKind::time;
}
} // namespace

void MosraGridKeyManager::handleMoving(const MosraKeyManagerEvent &ke) {
    MosraGridStateManager &sm = *stateManager_;
    const MosraMoveDirection direction = directionOf(ke);
    // With Shift the current cell stays put: the selection grows, or nothing happens while an
    // editor is open.
    if (ke.isShiftPressed()) {
        if (!sm.isEditing())
            sm.moveSelectingCell(direction);
        return;
    }
    if (ke.isHorizontal() && sm.isEditing()) {
        const MosraColumnPtr column = sm.currentColumn();
        if (column && isTextLike(*column) && !column->readOnly)
            return; // the editor moves its caret
    }
    sm.moveCurrentCell(direction);
}

void MosraGridKeyManager::handleEnter(const MosraKeyManagerEvent &ke) {
    MosraGridStateManager &sm = *stateManager_;
    // Enter acts as a double tap on the row if the host listens for one; otherwise it follows the
    // configured action like in other modes.
    if (sm.isSelectMode() && sm.onRowDoubleTap) {
        sm.onRowDoubleTap({sm.currentRow(), sm.currentCell()});
        return;
    }
    const MosraGridEnterKeyAction action = sm.configuration().enterKeyAction;
    const MosraMoveDirection downOrUp = ke.isShiftPressed() ? MosraMoveDirection::up : MosraMoveDirection::down;
    if (sm.isEditing()) {
        switch (action) {
        case MosraGridEnterKeyAction::none: break;
        case MosraGridEnterKeyAction::toggleEditing: sm.setEditing(false, false); break;
        case MosraGridEnterKeyAction::editingAndMoveDown:
            // The move comes first, so that the editor opens on the new cell and not on the one
            // being left.
            sm.moveCurrentCell(downOrUp, false, false);
            sm.setEditing(true, false);
            break;
        case MosraGridEnterKeyAction::editingAndMoveRight:
            sm.moveCurrentCellToNext();
            sm.setEditing(true, false);
            break;
        }
    } else {
        const MosraColumnPtr column = sm.currentColumn();
        const bool editable = column && column->enableEditingMode;
        switch (action) {
        case MosraGridEnterKeyAction::none: break;
        case MosraGridEnterKeyAction::toggleEditing: sm.setEditing(true, false); break;
        case MosraGridEnterKeyAction::editingAndMoveDown:
            // An editable cell is opened before it is left: the first Enter starts editing, and
            // the second, now in the branch above, moves down and edits there. A cell that cannot
            // be edited is passed by at once.
            if (editable)
                sm.setEditing(true, false);
            else
                sm.moveCurrentCell(downOrUp, false, false);
            break;
        case MosraGridEnterKeyAction::editingAndMoveRight:
            if (editable)
                sm.setEditing(true, false);
            else
                sm.moveCurrentCellToNext();
            break;
        }
    }
    // Runs for every action, none included, once the move and the editing state are both settled.
    sm.notifyListeners();
}

void MosraGridKeyManager::handleTab(const MosraKeyManagerEvent &ke) {
    MosraGridStateManager &sm = *stateManager_;
    // Remembered before the move, so that tabbing out of an open editor opens the next cell's
    // editor too, while tabbing through closed cells leaves them closed.
    const bool wasEditing = sm.isEditing();
    sm.moveCurrentCell(ke.isShiftPressed() ? MosraMoveDirection::left : MosraMoveDirection::right, true, false);
    if (wasEditing)
        sm.setEditing(true, false);
    sm.notifyListeners();
}

void MosraGridKeyManager::handleHomeEnd(const MosraKeyManagerEvent &ke) {
    MosraGridStateManager &sm = *stateManager_;
    if (sm.isEditing())
        return;
    const bool home = ke.isHome();
    // Ctrl picks the first or last row, and no Ctrl the first or last column. Shift stretches the
    // selection there instead of moving the current cell.
    if (ke.isCtrlPressed()) {
        const MosraMoveDirection d = home ? MosraMoveDirection::up : MosraMoveDirection::down;
        if (ke.isShiftPressed())
            sm.moveSelectingCellToEdgeOfRows(d);
        else
            sm.moveCurrentCellToEdgeOfRows(d);
        return;
    }
    const MosraMoveDirection d = home ? MosraMoveDirection::left : MosraMoveDirection::right;
    if (ke.isShiftPressed())
        sm.moveSelectingCellToEdgeOfColumns(d);
    else
        sm.moveCurrentCellToEdgeOfColumns(d);
}

void MosraGridKeyManager::handlePage(const MosraKeyManagerEvent &ke) {
    MosraGridStateManager &sm = *stateManager_;
    const bool up = ke.isPageUp();
    if (ke.isAltPressed() && sm.isPaginated()) {
        // Pages count from 1, so Page Up on page 1 stays there. The inner max keeps the upper
        // bound at 1 when there are no pages, since std::clamp needs its low bound not to exceed
        // the high one.
        const int page = std::clamp(sm.page() + (up ? -1 : 1), 1, std::max(1, sm.totalPage()));
        sm.setPage(page);
        return;
    }
    // Only rows that fit whole count: a height of 500 with rows of 45 gives 11, so Page Up from
    // row 20 aims at row 9.
    const int rowsPerPage = int(std::floor(sm.rowContainerHeight() / sm.rowTotalHeight()));
    const MosraMoveDirection d = up ? MosraMoveDirection::up : MosraMoveDirection::down;
    const int step = up ? -rowsPerPage : rowsPerPage;
    if (ke.isShiftPressed()) {
        // Starts from the selection's moving end if there is one, so that each further press
        // extends it by another page; the first press starts from the current cell.
        const auto &from = sm.currentSelectingPosition() ? sm.currentSelectingPosition() : sm.currentCellPosition();
        if (from)
            sm.moveSelectingCellByRowIdx(from->rowIdx + step, d);
        return;
    }
    if (sm.currentCellPosition())
        sm.moveCurrentCellByRowIdx(sm.currentCellPosition()->rowIdx + step, d);
}

void MosraGridKeyManager::handleF3() {
    MosraGridStateManager &sm = *stateManager_;
    if (!sm.showColumnFilter())
        return;
    const MosraColumnPtr column = sm.currentColumn();
    if (column && column->filterFocusNode && column->filterFocusNode->canRequestFocus()) {
        column->filterFocusNode->requestFocus();
        // The grid must stop holding on to the focus, or the filter field could not keep it.
        // Without a field that can take the focus, the popup is used instead.
        sm.setKeepFocus(false);
        return;
    }
    sm.showFilterPopup(column);
}

void MosraGridKeyManager::handleCharacter(const MosraKeyManagerEvent &ke) {
    MosraGridStateManager &sm = *stateManager_;
    if (sm.isEditing())
        return; // the editor receives the key
    if (ke.isCtrlC()) {
        sm.clipboard().setText(sm.currentSelectingText());
        return;
    }
    if (ke.isCtrlV()) {
        // The text arrives through a callback, by which time the state manager may be gone; the
        // guard is null then. An empty clipboard leaves the cells untouched.
        QPointer<MosraGridStateManager> guard(&sm);
        sm.clipboard().readText([guard](const QString &text) {
            if (!guard || guard->disposed() || text.isEmpty())
                return;
            guard->pasteCellValue(MosraClipboardTransformation::stringToList(text));
        });
        return;
    }
    if (ke.isCtrlA()) {
        sm.setAllCurrentSelecting();
        return;
    }
    sm.setEditing(true);
    const QString typed = ke.event.text;
    // Only a single printable character is handed to the editor. A key with no text or with a
    // control character still opens it, but leaves its text alone.
    if (typed.size() != 1 || !typed.at(0).isPrint())
        return;
    QPointer<MosraGridStateManager> guard(&sm);
    // Set in a later frame, and only if the cell is still being edited and has a text controller
    // by then. setText replaces the old content: typing 5 on a cell showing 120 leaves 5, not
    // 1205.
    sm.postFrame([guard, typed] {
        if (guard && guard->isEditing() && guard->textEditingController())
            guard->textEditingController()->setText(typed);
    });
}
