/*
 * Forwards toast requests to one process-wide presenter, held as a plain pointer that is not
 * deleted here, and drops them while none is installed.
 */
#include "util/toast.h"

#include "util/env.h"

namespace {
ToastPresenter *g_presenter = nullptr;
}

void Toast::show(const QString &text, ToastArgs args) {
    // An empty but non-null text still goes through.
    if (text.isNull() || !g_presenter)
        return;
    const ToastPosition pos = args.position.value_or(ENV::isDesktopApp ? ToastPosition::center()
                                                                        : ToastPosition::bottom());
    g_presenter->showToast(text, args.duration, pos);
}

void Toast::cancelToast() {
    if (g_presenter)
        g_presenter->cancelAll();
}

void Toast::setPresenter(ToastPresenter *presenter) { g_presenter = presenter; }
ToastPresenter *Toast::presenter() { return g_presenter; }
