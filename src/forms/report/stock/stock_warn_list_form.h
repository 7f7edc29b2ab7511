#pragma once

#include "forms/report/report_frame.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class SelectStockMenu;

// "库存预警": the goods whose stock in a warehouse lies above its upper or
// below its lower limit, with the gap spelt out; of one kind ("upper",
// "lower") or both (""), for all warehouses or one. A row opens the stock of
// that goods in that warehouse.
class StockWarnListForm : public ReportFrame {
    Q_OBJECT
public:
    explicit StockWarnListForm(const QString &warnType = QString(), QWidget *parent = nullptr);

    SelectStockMenu *whseMenu() const { return whseMenu_; }
    const QString &warnType() const { return warnType_; }

private:
    QCoro::Task<QList<FormRecord>> loadPage(int page, int pageSize);
    void openRow(const MosraRowPtr &row);

    const QString warnType_;
    SelectStockMenu *whseMenu_ = nullptr;
    std::optional<int> whseId_;
};
