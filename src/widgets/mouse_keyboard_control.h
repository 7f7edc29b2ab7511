#pragma once

#include <QPointF>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

class QKeyEvent;
class QMouseEvent;
class QScrollBar;
class QTimer;
class LongPress;
class QVariantAnimation;

enum class KeyResult { handled, ignored };

// A key handler around a screen or dialog: every key that reaches it (from
// itself or a focused view inside) goes to `onKey`, whose answer decides
// whether the key travels on to the views around it. It takes the focus when
// shown. Off the desktop it does nothing.
class DeskTopKeyboardPress : public QWidget {
    Q_OBJECT
public:
    using OnKey = std::function<KeyResult(QWidget *focus, QKeyEvent *event)>;
    DeskTopKeyboardPress(QWidget *child, OnKey onKey, QWidget *parent = nullptr);
    QWidget *child() const { return child_; }

protected:
    void showEvent(QShowEvent *) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;

private:
    void handle(QKeyEvent *e);
    QWidget *child_;
    OnKey onKey_;
};

enum class KeyType { Arrow, Page, Home };

struct MouseKeyboardScrollArgs {
    double scrollStep = 50; // pixels per wheel notch
    QList<KeyType> keyTypes{KeyType::Page};
};

// Wheel steps (on Windows) and animated key scrolling (on the desktop) of a
// list. `scrollBar` is the list's scroll position.
class MouseKeyboardScroll : public QWidget {
    Q_OBJECT
public:
    MouseKeyboardScroll(QWidget *child, QScrollBar *scrollBar, MouseKeyboardScrollArgs args = {},
                        QWidget *parent = nullptr);

    static constexpr int kArrowStep = 200, kPageStep = 500;
    static constexpr int kStepMs = 200, kEndMs = 500;

    // The key handler: starts the animation a key asks for; true when it did.
    bool handleKey(int key);
    // The wheel handler; `dy` > 0 is the wheel turned down.
    void handleWheel(double dy);
    // Where the running key animation ends, if one runs.
    std::optional<int> animationTarget() const;
    QVariantAnimation *animation() const { return anim_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void animateTo(int value, int ms);
    QWidget *child_;
    QPointer<QScrollBar> bar_;
    MouseKeyboardScrollArgs args_;
    QVariantAnimation *anim_;
};

struct DragUpdate {
    QPointF position; // in the handle
    QPointF delta;
};

// The splitter handle between two panels: 10 wide, a resize cursor while
// hovered; every drag step goes to `onPanUpdate`.
class MouseResizeWidget : public QWidget {
    Q_OBJECT
public:
    explicit MouseResizeWidget(std::function<void(const DragUpdate &)> onPanUpdate, QWidget *parent = nullptr);
    bool isHovered() const { return hovered_; }
    QSize sizeHint() const override { return QSize(10, 40); }

protected:
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    std::function<void(const DragUpdate &)> onPanUpdate_;
    bool hovered_ = false;
    std::optional<QPointF> last_;
};

// Right clicks and double clicks on a child, without taking its own gestures.
// A double click is a second non-right press within 300 ms on the same target.
class MouseExtraClick : public QWidget {
    Q_OBJECT
public:
    struct Press {
        Qt::MouseButtons buttons;
        QPointF position; // in the child
        bool mouse = true;
    };
    using Handler = std::function<void(const Press &)>;
    struct Args {
        Handler onDoubleClick;
        Handler onRightClick;
        QVariant target;
    };
    MouseExtraClick(QWidget *child, Args args, QWidget *parent = nullptr);

    void setTarget(const QVariant &target) { args_.target = target; }
    // The press logic at a time in milliseconds.
    void press(const Press &p, qint64 ms);

    static constexpr int kDoubleClickMs = 300;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QObject *o);
    QWidget *child_;
    Args args_;
    std::optional<qint64> lastMs_;
    QVariant lastTarget_;
};

// Opens a menu at the bottom centre of the child on a right click or a long
// press. One menu at a time; a press outside it closes it (and still reaches
// what was pressed).
class RightOrLongPressMenu : public QWidget {
    Q_OBJECT
public:
    using MenuBuilder = std::function<QWidget *(std::function<void()> close)>;
    RightOrLongPressMenu(QWidget *child, std::function<void()> onOpen, MenuBuilder menuBuilder,
                         QWidget *parent = nullptr);
    ~RightOrLongPressMenu() override;

    QWidget *menu() const { return menu_; }
    void showMenu();
    void closeMenu();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *child_;
    std::function<void()> onOpen_;
    MenuBuilder builder_;
    QPointer<QWidget> menu_;
    LongPress *longPress_;
};
