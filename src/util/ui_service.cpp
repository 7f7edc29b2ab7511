/*
 * Passes dialog requests from core code to one process-wide presenter, and supplies the fallbacks
 * for what a presenter leaves out. The forwarding calls test the pointer first; with no presenter
 * they finish at once. The fallback dialogs are built from the presenter's own showTips, openFiles
 * and showLoading, so a presenter that implements just the pure virtual methods can serve the
 * whole interface. The pointer is not owned here, so a presenter has to outlive the dialogs it has
 * open.
 */
#include "util/ui_service.h"

namespace {
UiPresenter *g_uiPresenter = nullptr;
}

void UiService::setPresenter(UiPresenter *presenter) { g_uiPresenter = presenter; }
UiPresenter *UiService::presenter() { return g_uiPresenter; }

QCoro::Task<QStringList> UiService::openFiles(OpenFilesArgs args) {
    if (!g_uiPresenter)
        co_return QStringList();
    auto task = g_uiPresenter->openFiles(std::move(args));
    co_return co_await task;
}

QCoro::Task<std::optional<QString>> UiService::saveFile(SaveFileArgs args) {
    if (!g_uiPresenter)
        co_return std::nullopt;
    auto task = g_uiPresenter->saveFile(std::move(args));
    co_return co_await task;
}

QCoro::Task<> UiService::showTips(QString title, QString content) {
    if (g_uiPresenter) {
        auto task = g_uiPresenter->showTips(std::move(title), std::move(content));
        co_await task;
    }
}

QCoro::Task<bool> UiService::confirm(QString message) {
    if (!g_uiPresenter)
        co_return false;
    auto task = g_uiPresenter->confirm(std::move(message));
    co_return co_await task;
}

QCoro::Task<std::optional<QString>> UiPresenter::askText(AskTextArgs) { co_return std::nullopt; }

QCoro::Task<std::optional<QString>> UiService::askText(AskTextArgs args) {
    if (!g_uiPresenter)
        co_return std::nullopt;
    auto task = g_uiPresenter->askText(std::move(args));
    co_return co_await task;
}

void UiService::showLoading(const QString &title) {
    if (g_uiPresenter)
        g_uiPresenter->showLoading(title);
}

void UiService::closeLoading() {
    if (g_uiPresenter)
        g_uiPresenter->closeLoading();
}

void UiPresenter::setLoadingProgress(int, int, const QString &) {}

// Only title and content are used; the width, the button and the route are dropped.
QCoro::Task<> UiPresenter::showRouteTips(RouteTipsArgs args) {
    auto tips = showTips(std::move(args.title), std::move(args.content));
    co_await tips;
}

void UiService::setLoadingProgress(int value, int maximum, const QString &text) {
    if (g_uiPresenter)
        g_uiPresenter->setLoadingProgress(value, maximum, text);
}

QCoro::Task<> UiService::showRouteTips(RouteTipsArgs args) {
    if (g_uiPresenter) {
        auto task = g_uiPresenter->showRouteTips(std::move(args));
        co_await task;
    }
}

QCoro::Task<> UiPresenter::showMarkedTips(MarkedTipsArgs args) {
    // Removes each marker character, so "a┋b┋c" is shown as "abc"; the mark style, font size and
    // centring have no effect here.
    auto tips = showTips(std::move(args.heading), args.text.remove(QChar(0x250B)));
    co_await tips;
}

QCoro::Task<> UiService::showMarkedTips(MarkedTipsArgs args) {
    if (g_uiPresenter) {
        auto task = g_uiPresenter->showMarkedTips(std::move(args));
        co_await task;
    }
}

QCoro::Task<> UiPresenter::showUploadOutcome(UploadOutcomeArgs args) {
    QString text = args.summary;
    // The failure takes a second line only when there is one. onSave is not called in this
    // fallback, so refused rows cannot be saved from it.
    if (!args.failure.isEmpty())
        text += QLatin1Char('\n') + args.failure;
    auto tips = showTips(QString(), text);
    co_await tips;
}

QCoro::Task<std::optional<QString>> UiPresenter::showBillImportDialog(std::function<bool(const QString &)> accept) {
    OpenFilesArgs ask{.kind = FileKind::any};
    auto picking = openFiles(std::move(ask));
    const QStringList chosen = co_await picking;
    // The empty test comes first because first() needs a non-empty list. accept runs once here: a
    // refused file ends the dialog with no path instead of asking again.
    if (chosen.isEmpty() || !accept(chosen.first()))
        co_return std::nullopt;
    co_return chosen.first();
}

QCoro::Task<> UiPresenter::showImportSummary(ImportSummaryArgs args) {
    QString text = args.text.remove(QChar(0x250B));
    // A summary "2 of 3" with one failure "row 4" becomes two lines, "2 of 3" and "row 4".
    for (const QString &f : args.failures)
        text += QLatin1Char('\n') + f;
    auto tips = showTips(args.title, text);
    co_await tips;
}

void UiPresenter::showProgress(const QString &text, int maximum) {
    // The box opens before its bar is set, since progress applies to a box that is showing. Both
    // calls are virtual, so overriding setLoadingProgress alone is enough to receive the maximum.
    showLoading(text);
    setLoadingProgress(0, maximum, text);
}

QCoro::Task<> UiService::showUploadOutcome(UploadOutcomeArgs args) {
    if (g_uiPresenter) {
        auto task = g_uiPresenter->showUploadOutcome(std::move(args));
        co_await task;
    }
}

QCoro::Task<std::optional<QString>> UiService::showBillImportDialog(std::function<bool(const QString &)> accept) {
    if (!g_uiPresenter)
        co_return std::nullopt;
    // The callback may run long after this call began, so whatever it captures must live until the
    // task ends.
    auto task = g_uiPresenter->showBillImportDialog(std::move(accept));
    co_return co_await task;
}

QCoro::Task<> UiService::showImportSummary(ImportSummaryArgs args) {
    if (g_uiPresenter) {
        auto task = g_uiPresenter->showImportSummary(std::move(args));
        co_await task;
    }
}

void UiService::showProgress(const QString &text, int maximum) {
    if (g_uiPresenter)
        g_uiPresenter->showProgress(text, maximum);
}
