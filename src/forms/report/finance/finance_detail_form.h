#pragma once

#include "entity/report/finance_total_entity.h"
#include "forms/report/report_frame.h"

#include <QDateTime>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

// "…明细账": the bills booked on one account subject within a period (none:
// no bound) and a shop (none or 0: every shop); a row opens its bill, which
// steps through the grid's rows with previous and next.
class FinanceDetailForm : public ReportFrame {
    Q_OBJECT
public:
    static constexpr int kPageSize = 50;

    FinanceDetailForm(FinanceTotalData data, std::optional<QDateTime> startTime, std::optional<QDateTime> endTime,
                      std::optional<int> shopId, QWidget *parent = nullptr);

    // Opens the ledger as the tab "FinanceDetailForm" titled with the subject's name and
    // "明细账", under the opener's module arguments (its rights).
    static void open(const FinanceTotalData &data, std::optional<QDateTime> startTime,
                     std::optional<QDateTime> endTime, std::optional<int> shopId,
                     const std::optional<nlohmann::ordered_json> &moduleArgs = std::nullopt);

    static QString headingOf(const FinanceTotalData &data);
    QString heading() const;
    const FinanceTotalData &subject() const { return data_; }
    const std::optional<QDateTime> &startTime() const { return startTime_; }
    const std::optional<QDateTime> &endTime() const { return endTime_; }
    std::optional<int> shopId() const { return shopId_; }

private:
    QCoro::Task<QList<FormRecord>> loadPage(int page, int pageSize);
    void openRow(const MosraRowPtr &row);

    FinanceTotalData data_;
    std::optional<QDateTime> startTime_, endTime_;
    std::optional<int> shopId_;
};
