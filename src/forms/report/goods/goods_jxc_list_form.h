#pragma once

#include "forms/report/report_frame.h"

#include <QDateTime>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

class DateScopeCombo;
class SearchEditor;
struct GoodsJxcListData;

// "进销存综合统计": per goods the stock before a period, what purchases, sales,
// transfers and adjustments moved in it and the stock after it, as quantity
// and amount. A row opens the bill lines behind its figures.
class GoodsJxcListForm : public ReportFrame {
    Q_OBJECT
public:
    static constexpr int kPageSize = 50;

    explicit GoodsJxcListForm(QWidget *parent = nullptr);

    DateScopeCombo *dates() const { return dates_; }
    SearchEditor *searchEditor() const { return search_; }
    QDateTime beginTime() const { return beginTime_; }
    QDateTime endTime() const { return endTime_; }

    // A summary row as the grid holds it: the record's keys with its closing
    // figures, the sums of the five movements, beside them.
    static FormRecord rowOf(const GoodsJxcListData &data);
    // The columns, and their six groups.
    static FormGridColumns columns();
    static QList<MosraColumnGroupPtr> columnGroups();

private:
    QCoro::Task<QList<FormRecord>> loadPage(int page, int pageSize);
    void openRow(const MosraRowPtr &row);

    QDateTime beginTime_, endTime_;
    QString searchText_;
    DateScopeCombo *dates_ = nullptr;
    SearchEditor *search_ = nullptr;
};
