#pragma once

#include "util/ui_service.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QLabel;
class QProgressBar;

// The dialogs of the Excel exchange that core code asks for through UiService.
namespace ExcelDialogs {

// The outcome of a service import; a press beside it closes it.
QCoro::Task<> showUploadOutcome(UploadOutcomeArgs args);
// The bill-line import dialog: instructions, the example grid, "放弃" and
// "上传Excel文件" (file picker, then `accept`; a refused file keeps it open).
QCoro::Task<std::optional<QString>> showBillImportDialog(std::function<bool(const QString &)> accept);
QCoro::Task<> showImportSummary(ImportSummaryArgs args);

} // namespace ExcelDialogs

// A box with a value bar and a message line over a barrier that takes every
// press and key until it is closed: the bill cannot be edited under an import.
class BlockingProgress : public QWidget {
    Q_OBJECT
public:
    static BlockingProgress *open(const QString &text, int maximum);
    void setProgress(int value, int maximum, const QString &text);
    void close();
    QProgressBar *bar() const { return bar_; }
    QLabel *label() const { return label_; }

private:
    explicit BlockingProgress(const QString &text, int maximum);
    QProgressBar *bar_;
    QLabel *label_;
};
