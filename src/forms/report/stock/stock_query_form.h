#pragma once

#include "entity/base/whse_entity.h"
#include "widgets/grid/form_grid/form_grid_controller.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

class ExCheckBox;
class FormGrid;
class SearchEditor;
class SelectStockMenu;

// "库存查询": every goods with its stock, average cost and value, for all
// warehouses or one, searched, with or without the goods at zero; a row
// opens the stock of that goods.
class StockQueryForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageSize = 40;

    explicit StockQueryForm(QWidget *parent = nullptr);

    FormGrid *grid() const { return grid_; }
    FormGridController *controller() const { return gridCtrl_; }
    ExCheckBox *zeroBox() const { return zero_; }
    SelectStockMenu *whseMenu() const { return whseMenu_; }
    SearchEditor *searchEditor() const { return search_; }
    int whseId() const { return whseId_; }

private:
    QCoro::Task<> loadWarehouses();
    QCoro::Task<QList<FormRecord>> loadPage(int page, int pageSize);
    void reload();
    void openRow(const MosraRowPtr &row);

    FormGridColumns tabCols_;
    FormGridController *gridCtrl_;
    FormGrid *grid_ = nullptr;
    ExCheckBox *zero_ = nullptr;
    SelectStockMenu *whseMenu_ = nullptr;
    SearchEditor *search_ = nullptr;
    int whseId_ = 0;
    bool showZero_ = true;
    QString searchText_;
    QList<WhseData> whseList_;
};
