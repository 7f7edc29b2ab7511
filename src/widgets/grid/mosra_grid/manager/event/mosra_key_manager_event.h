#pragma once

#include <QString>
#include <Qt>

class MosraFocusNode;

// A raw key event as a value: tests build them without a window.
struct MosraKeyEvent {
    int key = 0; // Qt::Key
    Qt::KeyboardModifiers modifiers;
    QString text;
    bool release = false;
    quint32 nativeVirtualKey = 0;
};

struct MosraKeyManagerEvent {
    MosraFocusNode *focusNode = nullptr;
    MosraKeyEvent event;

    bool isEnter() const { return event.key == Qt::Key_Return || event.key == Qt::Key_Enter; }
    bool isEsc() const { return event.key == Qt::Key_Escape; }
    bool isTab() const { return event.key == Qt::Key_Tab || event.key == Qt::Key_Backtab; }
    bool isLeft() const { return event.key == Qt::Key_Left; }
    bool isRight() const { return event.key == Qt::Key_Right; }
    bool isUp() const { return event.key == Qt::Key_Up; }
    bool isDown() const { return event.key == Qt::Key_Down; }
    bool isHorizontal() const { return isLeft() || isRight(); }
    bool isVertical() const { return isUp() || isDown(); }
    bool isMoving() const { return isHorizontal() || isVertical(); }
    bool isHome() const { return event.key == Qt::Key_Home; }
    bool isEnd() const { return event.key == Qt::Key_End; }
    // Some platforms deliver these with only the native key code.
    bool isPageUp() const { return event.key == Qt::Key_PageUp || (unmapped() && (event.nativeVirtualKey & 0xFF) == 0x21); }
    bool isPageDown() const {
        return event.key == Qt::Key_PageDown || (unmapped() && (event.nativeVirtualKey & 0xFF) == 0x22);
    }
    bool isF2() const { return event.key == Qt::Key_F2; }
    bool isF3() const { return event.key == Qt::Key_F3; }
    bool isDelete() const { return event.key == Qt::Key_Delete; }
    // Keys that type a character: every printable ASCII key (Qt gives shifted
    // symbols their own keys) and the yen key; numpad keys are the same keys.
    bool isCharacter() const { return (event.key >= Qt::Key_Space && event.key <= Qt::Key_AsciiTilde) || event.key == Qt::Key_yen; }
    bool isShiftPressed() const { return event.modifiers & Qt::ShiftModifier; }
    bool isCtrlPressed() const { return event.modifiers & (Qt::ControlModifier | Qt::MetaModifier); }
    bool isAltPressed() const { return event.modifiers & Qt::AltModifier; }
    bool isCtrlC() const { return isCtrlPressed() && event.key == Qt::Key_C; }
    bool isCtrlV() const { return isCtrlPressed() && event.key == Qt::Key_V; }
    bool isCtrlA() const { return isCtrlPressed() && event.key == Qt::Key_A; }
    bool isKeyUpEvent() const { return event.release; }
    bool needsThrottle() const { return isMoving() || isTab() || isPageUp() || isPageDown(); }

private:
    bool unmapped() const { return event.key == 0 || event.key == Qt::Key_unknown; }
};
