#pragma once

#include "util/file_share.h"

#include <QPointer>

class QFileDialog;

// The desktop's place for handed-over files: a save dialog with the file
// name suggested, awaited without a nested loop, and the tips dialog after.
class FileSavePresenter : public FileSharePresenter {
public:
    static void install();

    QCoro::Task<std::optional<QString>> choosePath(QString fileName, QString mimeType, QString title) override;
    void reportSaved(const QString &path) override;

    // The dialog being shown (tests drive it); nullptr when none.
    static QFileDialog *openDialog();
};
