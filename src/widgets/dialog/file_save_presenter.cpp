/*
 * Asks where an exported file should go and reports the finished export. install() registers one
 * presenter with FileShare; choosePath() then shows a save dialog and suspends until it finishes,
 * giving none on cancel. The open dialog is also kept in a file-wide pointer for openDialog().
 */
#include "widgets/dialog/file_save_presenter.h"

#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/modal_route.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <qcoro/qcorosignal.h>

namespace {
// A QPointer, so it turns null by itself once the dialog is deleted.
QPointer<QFileDialog> g_dialog;
}

void FileSavePresenter::install() {
    // Static, so the registered pointer stays valid after install() returns.
    static FileSavePresenter presenter;
    FileShare::setPresenter(&presenter);
}

QFileDialog *FileSavePresenter::openDialog() { return g_dialog.data(); }

QCoro::Task<std::optional<QString>> FileSavePresenter::choosePath(QString fileName, QString mimeType, QString title) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    auto *dialog = new QFileDialog(DialogHost::window(), title, QDir(folder).filePath(fileName));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setMimeTypeFilters({mimeType});
    dialog->selectFile(fileName);
    g_dialog = dialog;
    QPointer<QFileDialog> guard(dialog);
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    if (!guard)
        co_return std::nullopt;
    // read before it goes: deleting on close would take the answer with it
    const QStringList files = guard->selectedFiles();
    // Deleted on cancel too, hence before the result is tested.
    guard->deleteLater();
    if (result != QDialog::Accepted || files.isEmpty())
        co_return std::nullopt;
    co_return files.constFirst();
}

void FileSavePresenter::reportSaved(const QString &path) {
    showTipsDialog({.content = QStringLiteral("导出成功，文件存放到：\n") + path});
}
