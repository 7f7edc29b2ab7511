#pragma once

#include "util/ui_service.h"

#include <QPointer>

class BlockingProgress;
class LoadingDialog;
class QFileDialog;

// The dialogs of UiService on screen: the platform's file dialogs (opened and
// awaited, never run in a loop of their own), the tips dialog and the loading box.
class WidgetUiPresenter : public UiPresenter {
public:
    QCoro::Task<QStringList> openFiles(OpenFilesArgs args) override;
    QCoro::Task<std::optional<QString>> saveFile(SaveFileArgs args) override;
    QCoro::Task<> showTips(QString title, QString content) override;
    QCoro::Task<bool> confirm(QString message) override;
    QCoro::Task<std::optional<QString>> askText(AskTextArgs args) override;
    void showLoading(const QString &title) override;
    void closeLoading() override;
    void setLoadingProgress(int value, int maximum, const QString &text) override;
    QCoro::Task<> showRouteTips(RouteTipsArgs args) override;
    QCoro::Task<> showMarkedTips(MarkedTipsArgs args) override;
    QCoro::Task<> showUploadOutcome(UploadOutcomeArgs args) override;
    QCoro::Task<std::optional<QString>> showBillImportDialog(std::function<bool(const QString &)> accept) override;
    QCoro::Task<> showImportSummary(ImportSummaryArgs args) override;
    void showProgress(const QString &text, int maximum) override;

    // The name filters offered for a kind of file.
    static QStringList nameFilters(FileKind kind);
    // Tests: the dialog on screen, to be driven.
    static QFileDialog *current();

    // Installs this presenter, the update dialog and the sound player for the whole run.
    static void install();

private:
    QPointer<LoadingDialog> loading_;
    QPointer<BlockingProgress> progress_;
};
