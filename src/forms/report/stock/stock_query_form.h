#pragma once

#include "forms/report/report_frame.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

class ExCheckBox;
class SearchEditor;
class SelectStockMenu;

// "库存查询": every goods with its stock, average cost and value, for all
// warehouses or one, searched, with or without the goods at zero; a row
// opens the stock of that goods.
class StockQueryForm : public ReportFrame {
    Q_OBJECT
public:
    explicit StockQueryForm(QWidget *parent = nullptr);

    static constexpr int kPageSize = 40;

    ExCheckBox *zeroBox() const { return zero_; }
    SelectStockMenu *whseMenu() const { return whseMenu_; }
    SearchEditor *searchEditor() const { return search_; }
    int whseId() const { return whseId_; }

private:
    QCoro::Task<QList<FormRecord>> loadPage(int page, int pageSize);
    void openRow(const MosraRowPtr &row);

    ExCheckBox *zero_ = nullptr;
    SelectStockMenu *whseMenu_ = nullptr;
    SearchEditor *search_ = nullptr;
    int whseId_ = 0;
    bool showZero_ = true;
    QString searchText_;
};
