#pragma once

#include <QString>
#include <Qt>
#include <optional>

// Where a toast stands: an alignment in the window and a vertical offset
// (negative moves it up).
struct ToastPosition {
    Qt::Alignment alignment = Qt::AlignCenter;
    int offset = 0;

    static ToastPosition center() { return {Qt::AlignCenter, 0}; }
    static ToastPosition bottom() { return {Qt::AlignHCenter | Qt::AlignBottom, -30}; }
    static ToastPosition top() { return {Qt::AlignHCenter | Qt::AlignTop, 75}; }
    bool operator==(const ToastPosition &) const = default;
};

// Draws toasts; the widget layer installs one at start-up, tests a recorder.
class ToastPresenter {
public:
    virtual ~ToastPresenter() = default;
    virtual void showToast(const QString &text, int durationMs, ToastPosition position) = 0;
    virtual void cancelAll() = 0;
};

struct ToastArgs {
    int duration = 2500;
    std::optional<ToastPosition> position;
};

class Toast {
public:
    Toast() = delete;

    // A null text shows nothing.
    static void show(const QString &text, ToastArgs args = {});
    static void cancelToast();

    static void setPresenter(ToastPresenter *presenter);
    static ToastPresenter *presenter();
};
