#pragma once

#include "forms/report/report_frame.h"

#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

class ExIconButton;
class TextEditor;

// "序列号跟踪": every bill that moved one serial number, oldest first. The
// number asked for is the one of the last Enter or "查询", so later pages
// follow it even when the field was edited since.
class SnTrackForm : public ReportFrame {
    Q_OBJECT
public:
    static constexpr int kPageSize = 40;

    explicit SnTrackForm(QWidget *parent = nullptr);

    TextEditor *editor() const { return editor_; }
    ExIconButton *queryButton() const { return query_; }

private:
    QCoro::Task<QList<FormRecord>> loadPage(int page, int pageSize);
    void search();

    TextEditor *editor_ = nullptr;
    ExIconButton *query_ = nullptr;
    QString snCode_;
};
