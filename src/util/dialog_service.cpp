#include "util/dialog_service.h"

namespace {
DialogPresenter *g_presenter = nullptr;
}

void DialogService::showProgress(const QString &message) {
    if (g_presenter)
        g_presenter->showProgress(message);
}

void DialogService::closeProgress() {
    if (g_presenter)
        g_presenter->closeProgress();
}

QCoro::Task<> DialogService::showTips(QString content) {
    if (DialogPresenter *p = g_presenter)
        co_await p->showTips(std::move(content));
}

void DialogService::setPresenter(DialogPresenter *presenter) { g_presenter = presenter; }
DialogPresenter *DialogService::presenter() { return g_presenter; }
