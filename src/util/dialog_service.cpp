/*
 * Passes questions and notices on to the installed presenter and waits for its answer.
 */
#include "util/dialog_service.h"

namespace {
// Not owned; it must be reset with setPresenter(nullptr) before the presenter is destroyed.
DialogPresenter *g_presenter = nullptr;
}

QCoro::Task<bool> DialogService::confirm(QString message) {
    if (!g_presenter)
        co_return false;
    co_return co_await g_presenter->confirm(std::move(message));
}

QCoro::Task<> DialogService::tips(QString message) {
    if (g_presenter)
        co_await g_presenter->tips(std::move(message));
}

void DialogService::setPresenter(DialogPresenter *presenter) { g_presenter = presenter; }
DialogPresenter *DialogService::presenter() { return g_presenter; }
