#pragma once

#include "widgets/grid/form_grid/form_grid_controller.h"
#include "widgets/grid/mosra_grid/model/mosra_column.h"

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

// The columns and the delete of the customer and supplier list forms.
namespace tp_list {

MosraColumnPtr textColumn(const char *field, const char *title, double width);
// An amount with the firm's total decimals, zero shown empty.
MosraColumnPtr moneyColumn(const char *field, const char *title, double width);
// "创建时间" as "yyyy-MM-dd HH:mm".
MosraColumnPtr createTimeColumn();
// "状态": "启用" for 1, else "停用"; not printed.
MosraColumnPtr statusColumn();

// Asks `question` + the row's name + "】"; on yes deletes the row's partner
// through the partner list and, once the service deleted it, the row.
QCoro::Task<> removeRow(QPointer<FormGridController> ctrl, MosraRowPtr row, QString question);

} // namespace tp_list
