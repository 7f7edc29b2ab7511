#include "util/ui_service.h"

namespace {
UiPresenter *g_presenter = nullptr;
}

void UiService::setPresenter(UiPresenter *presenter) { g_presenter = presenter; }
UiPresenter *UiService::presenter() { return g_presenter; }

QCoro::Task<QStringList> UiService::openFiles(OpenFilesArgs args) {
    if (!g_presenter)
        co_return QStringList();
    auto task = g_presenter->openFiles(std::move(args));
    co_return co_await task;
}

QCoro::Task<std::optional<QString>> UiService::saveFile(SaveFileArgs args) {
    if (!g_presenter)
        co_return std::nullopt;
    auto task = g_presenter->saveFile(std::move(args));
    co_return co_await task;
}

QCoro::Task<> UiService::showTips(QString title, QString content) {
    if (g_presenter) {
        auto task = g_presenter->showTips(std::move(title), std::move(content));
        co_await task;
    }
}

QCoro::Task<bool> UiService::confirm(QString message) {
    if (!g_presenter)
        co_return false;
    auto task = g_presenter->confirm(std::move(message));
    co_return co_await task;
}

QCoro::Task<std::optional<QString>> UiPresenter::askText(AskTextArgs) { co_return std::nullopt; }

QCoro::Task<std::optional<QString>> UiService::askText(AskTextArgs args) {
    if (!g_presenter)
        co_return std::nullopt;
    auto task = g_presenter->askText(std::move(args));
    co_return co_await task;
}

void UiService::showLoading(const QString &title) {
    if (g_presenter)
        g_presenter->showLoading(title);
}

void UiService::closeLoading() {
    if (g_presenter)
        g_presenter->closeLoading();
}

void UiPresenter::setLoadingProgress(int, int, const QString &) {}

QCoro::Task<> UiPresenter::showRouteTips(RouteTipsArgs args) {
    auto tips = showTips(std::move(args.title), std::move(args.content));
    co_await tips;
}

void UiService::setLoadingProgress(int value, int maximum, const QString &text) {
    if (g_presenter)
        g_presenter->setLoadingProgress(value, maximum, text);
}

QCoro::Task<> UiService::showRouteTips(RouteTipsArgs args) {
    if (g_presenter) {
        auto task = g_presenter->showRouteTips(std::move(args));
        co_await task;
    }
}
