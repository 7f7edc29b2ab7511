#pragma once

#include "widgets/paint/box_decoration.h"
#include "widgets/dialog/modal_route.h"

#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class WindowProvider;

struct CustomDialogArgs {
    bool barrierDismissible = true;
    std::optional<Insets> insetPadding; // none: 30 left and right, 20 above and below
};

struct ScaffoldDialogArgs {
    bool barrierDismissible = true;
    int footFlex = 1;
    std::optional<double> height;
    std::optional<bool> resizeToAvoidBottomInset;
    std::optional<QString> title;
    std::optional<double> width;
};

namespace detail {
QCoro::Task<std::any> showCustomDialogAny(QWidget *child, CustomDialogArgs args);
QCoro::Task<std::any> showScaffoldDialogAny(QWidget *child, ScaffoldDialogArgs args);
QCoro::Task<std::any> showDrawerDialogAny(QWidget *child);
} // namespace detail

// Any view in a rounded modal dialog; clears the toasts first. The view
// closes its route with a value of type T (ModalRoute::of(view)->close(v)).
template <typename T = bool>
QCoro::Task<std::optional<T>> showCustomDialog(QWidget *child, CustomDialogArgs args = {}) {
    co_return anyAs<T>(co_await detail::showCustomDialogAny(child, std::move(args)));
}

// A view as a floating window of the desktop layout, with a draggable title
// bar and a close button when a title is given.
template <typename T = bool>
QCoro::Task<std::optional<T>> showScaffoldDialog(QWidget *child, ScaffoldDialogArgs args = {}) {
    co_return anyAs<T>(co_await detail::showScaffoldDialogAny(child, std::move(args)));
}

// A side drawer beside a strip that closes it.
template <typename T = bool>
QCoro::Task<std::optional<T>> showDrawerDialog(QWidget *child) {
    co_return anyAs<T>(co_await detail::showDrawerDialogAny(child));
}

// The draggable title area of a floating in-app window: dragging it moves the
// window it stands in, never more than half out on the left, nor above the
// top, and with at least 100 pixels inside on the right and at the bottom.
class MouseMovedTitle : public QWidget {
    Q_OBJECT
public:
    explicit MouseMovedTitle(QWidget *child, std::optional<Insets> padding = std::nullopt, QWidget *parent = nullptr);

    // Moves a window by a drag step, within the bounds above.
    static void moveWindow(WindowProvider &window, QPointF delta);
    // The window provider of the floating window holding `w`, or none.
    static WindowProvider *providerOf(const QWidget *w);
    bool draggable() const { return draggable_; }

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    bool draggable_;
    std::optional<QPointF> last_;
};

// A title that drags the operating-system window itself (on Windows, and
// wherever the window is frameless and so has no caption of the system's).
class MouseMovedWindow : public QWidget {
    Q_OBJECT
public:
    explicit MouseMovedWindow(QWidget *title, QWidget *parent = nullptr);
    bool movesWindow() const;

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    std::optional<QPoint> grab_;
};
