/*
 * Connects the goods bill form to the Excel import and export. The import writes through a small
 * adapter that shows columns and inserts rows in the goods grid; the form then brings columns,
 * totals, footer and focus up to date. The export passes the bill with a description of the grid's
 * columns.
 */
#include "forms/bill/goods_bill_form.h"

#include "model/excel/excel_model.h"
#include "util/toast.h"
#include "widgets/grid/form_grid/form_grid_controller.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/grid/mosra_grid/model/mosra_column.h"

#include <QPointer>

namespace goods_bill_excel {

// The goods grid as the bill-line import fills it.
class LineGrid : public ExcelLineGrid {
public:
    explicit LineGrid(FormGridController *c) : c_(c) {}
    int rowCount() const override { return c_ ? int(c_->rows().size()) : 0; }
    void showColumn(const QString &field) override {
        if (c_)
            c_->showOrHideColumn(field, true);
    }
    void insertRow(const nlohmann::ordered_json &row, int index) override {
        if (c_)
            c_->insertRows({row}, index);
    }

private:
    // Turns null if the controller is destroyed during an import; the adapter then reports 0 rows
    // and ignores writes.
    QPointer<FormGridController> c_;
};

// Hidden and system columns are included with their flags, in grid order.
QList<ExcelGridColumn> exportColumns(const FormGridController &c) {
    QList<ExcelGridColumn> out;
    for (const MosraColumnPtr &col : c.columns())
        out.append({.title = col->title, .field = col->field, .hide = col->hide, .sys = col->sys});
    return out;
}

} // namespace goods_bill_excel

QCoro::Task<bool> GoodsBillForm::importExcel() {
    QPointer<GoodsBillForm> self(this);
    goods_bill_excel::LineGrid grid(gridController);
    auto importing = ExcelModel::importExcelBill(&bm, &grid);
    const bool done = co_await importing;
    // Comes before the checks so that the toast goes away on failure too.
    Toast::cancelToast();
    if (!self || !done)
        co_return done;
    refreshGridColumnHide(gridController);
    // The total is redone before the footer refreshes from it.
    bm.refreshTotal();
    footerProvider.refresh();
    const QList<MosraRowPtr> rows = gridController->rows();
    if (!rows.isEmpty())
        gridController->setFocusCell(QStringLiteral("sku_qty"), rows.last());
    co_return true;
}

QCoro::Task<> GoodsBillForm::exportExcel() {
    auto writing = ExcelModel::exportExcelBill(bm, goods_bill_excel::exportColumns(*gridController));
    co_await writing;
}
