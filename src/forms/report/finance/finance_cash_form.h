#pragma once

#include "forms/report/report_frame.h"
#include "widgets/routes/route_args.h"

#include <QDateTime>
#include <QWidget>
#include <qcoro/qcorotask.h>

class ExCheckBox;

// "账户收支统计": money in and out of the money accounts per shop, account
// and, when asked, day; a row opens its account's ledger.
class FinanceCashForm : public ReportFrame {
    Q_OBJECT
public:
    static constexpr int kPageSize = 50;

    explicit FinanceCashForm(RouteArgs moduleArgs = std::nullopt, QWidget *parent = nullptr);

    ExCheckBox *shopBox() const { return shopBox_; }
    ExCheckBox *subjectBox() const { return subjectBox_; }
    ExCheckBox *dateBox() const { return dateBox_; }

private:
    QCoro::Task<QList<FormRecord>> loadPage(int page, int pageSize);
    void setFlag(bool &flag, bool on, const QStringList &fields);
    void openRow(const MosraRowPtr &row);

    RouteArgs moduleArgs_;
    QDateTime start_, end_;
    bool grpShop_ = true, grpSub_ = true, grpDate_ = false;
    ExCheckBox *shopBox_ = nullptr, *subjectBox_ = nullptr, *dateBox_ = nullptr;
};
