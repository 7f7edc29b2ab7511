/*
 * Passes an exit code to the installed handler, held in a static built on first use, else to Qt.
 */
#include "util/app_exit.h"

#include <QCoreApplication>

namespace {
std::function<void(int)> &handler() {
    static std::function<void(int)> h;
    return h;
}
} // namespace

void AppExit::exit(int code) {
    if (handler())
        handler()(code);
    else
        QCoreApplication::exit(code);
}

void AppExit::setHandler(std::function<void(int)> h) { handler() = std::move(h); }
