#pragma once

#include "forms/bill/bill_list_form.h"
#include "model/report_model.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/grid/form_grid/form_grid_controller.h"

#include <QDateTime>
#include <QString>
#include <functional>

class QHBoxLayout;
class QWidget;

// What the two report-centre forms share: their columns, their period, the
// filter button and the drill-down into the bill centre.
namespace report_form {

// The start of the default period: 30 days back at 00:00:00; its end: today 23:59:59.
QDateTime defaultBegin();
QDateTime defaultEnd();

MosraColumnPtr textCol(const char *field, const char *title, double width, bool shown = false);
// A figure summed in the footer, zero shown empty; kind 'q' quantity, 'p' price, 't' total.
MosraColumnPtr numberCol(const char *field, const char *title, char kind, bool shown = false);

// The column at `width`.
MosraColumnPtr sized(MosraColumnPtr column, double width);
// A whole number summed in the footer (a count of bills), shown.
MosraColumnPtr countCol(const char *field, const char *title, double width);

// The amount ÷ quantity of one group, 0 when the quantity is 0 or missing.
double averageOf(const FormRecord &row, const char *total, const char *qty);

// "筛选" with its icon, bordered.
QWidget *filterButton(std::function<void()> onPressed);

// The row's id under `field`, none when absent or not above 0.
std::optional<int> rowId(const FormRecord &row, const char *field);

// "类型": the bill type's name from the firm's bill types, "" for one missing there.
MosraColumnPtr billTypeCol();
// The head of a detail form: the photo 50 × 50, a grey lead line (when not
// empty) over the bold name, then the row of figures in a box named "figures".
struct DetailHead {
    QHBoxLayout *layout = nullptr;
    QHBoxLayout *figureRow = nullptr;
};
DetailHead detailHead(const std::optional<QString> &photo, const QString &lead, const QString &name,
                      const char *leadObject, const char *nameObject, int figureSpacing);
// A figure of a detail form's head: the value bold over its label, centred, named by the label.
QWidget *headFigure(const QString &label, const QString &value);
// Opens the bill of a detail grid's row ("id", "type_id") with every loaded row as previous/next.
void openBillRow(FormGridController *grid, const MosraRowPtr &row);

// What the bill centre opens with, from a row of either report.
struct DrillDown {
    QList<int> typeIds;       // empty: every type
    bool byDate = false, byShop = false, byWhse = false, byTp = false, byGoods = false, byOwner = false;
    bool withWhseEx = false;  // the row's receiving warehouse too
    QDateTime begin, end;     // the report's period
    const BillTotalDrawerData *filter = nullptr;
};
BillListFormArgs billListArgs(const FormRecord &row, const DrillDown &how);
// Opens the bill centre as the tab "BillListForm".
void openBillList(BillListFormArgs args);

} // namespace report_form
