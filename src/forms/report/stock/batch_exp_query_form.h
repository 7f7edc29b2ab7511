#pragma once

#include "forms/report/report_frame.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

class SearchEditor;
class SelectStockMenu;

// "批次保质期查询": the stock batches with production date, shelf life,
// expiry date and status against the goods' warning days, searched by batch
// and by goods, for all warehouses or one. A row opens the stock of that goods
// in that warehouse.
class BatchExpQueryForm : public ReportFrame {
    Q_OBJECT
public:
    explicit BatchExpQueryForm(int expState = 0, QWidget *parent = nullptr);

    SelectStockMenu *whseMenu() const { return whseMenu_; }
    SearchEditor *batchSearch() const { return batchSearch_; }
    SearchEditor *goodsSearch() const { return goodsSearch_; }
    int expState() const { return expState_; }

private:
    QCoro::Task<QList<FormRecord>> loadPage(int page, int pageSize);
    void openRow(const MosraRowPtr &row);

    const int expState_;
    SelectStockMenu *whseMenu_ = nullptr;
    SearchEditor *batchSearch_ = nullptr;
    SearchEditor *goodsSearch_ = nullptr;
    int whseId_ = 0;
    QString goodsText_, batchText_;
};
