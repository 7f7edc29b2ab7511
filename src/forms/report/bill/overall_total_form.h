#pragma once

#include "forms/report/report_frame.h"
#include "model/report_model.h"

#include <QDateTime>
#include <qcoro/qcorotask.h>

class CheckBoxList;
class DateScopeCombo;
class ExCheckBox;

// "经营综合统计": purchases, sales, returns, stock checks, transfers, assembly
// and money of a period side by side, grouped by the ticked dimensions and at
// most one attribute type; a double click opens the bills behind a figure.
class OverallTotalForm : public ReportFrame {
    Q_OBJECT
public:
    explicit OverallTotalForm(QWidget *parent = nullptr);

    FormGridController *gridController() const { return controller(); }
    DateScopeCombo *dateCombo() const { return dates_; }
    CheckBoxList *dimensions() const { return dims_; }
    CheckBoxList *targets() const { return targets_; }
    QList<ExCheckBox *> attrBoxes() const { return attrBoxes_; }
    QWidget *filterButton() const { return filterButton_; }
    BillTotalDrawerData &filter() { return args_.filter; }
    const OverallTotalArgs &queryArgs() const { return args_; }
    // The bill types behind a clicked field; empty: every type.
    static QList<int> typesOfField(const QString &field);

    QCoro::Task<> openFilter();
    void openCell(const MosraRowPtr &row, const MosraColumnPtr &column);

    static constexpr const char *kLayoutKey = "overall_total_form";

private:
    QCoro::Task<QList<FormRecord>> loadPage(int page, int pageSize);
    void onPeriod(const QDateTime &start, const QDateTime &end);
    void onDimensions(const QList<int> &ticked);
    void onTargets(const QList<int> &ticked);
    void onAttrType(int typeId);
    void buildColumns();

    FormGridColumns tabCols_;
    QList<MosraColumnGroupPtr> grpCols_;
    OverallTotalArgs args_; // period, switches and filter, as the loader sends them
    DateScopeCombo *dates_ = nullptr;
    CheckBoxList *dims_ = nullptr;
    CheckBoxList *targets_ = nullptr;
    QList<ExCheckBox *> attrBoxes_;
    QWidget *filterButton_ = nullptr;
};
