#pragma once

#include "widgets/grid/form_grid/form_grid_controller.h"

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

class AddBaseButton;
class QHBoxLayout;

// What the master-data list forms share.
namespace list_form_parts {

// A text column; a hidden one rides along in the rows, unprinted.
MosraColumnPtr column(const QString &title, const QString &field, double width, bool hidden = false);

// The head row: the title over its grey note, and at the right the print
// button of the grid and, 10 further right, "新增".
QHBoxLayout *head(const QString &title, const QString &note, FormGridController *ctrl, const QString &printTitle,
                  AddBaseButton *add);

// Awaits an editor; when it saved and the form is still shown, the grid is
// loaded again from page 1.
QCoro::Task<> reloadIfSaved(QPointer<QObject> form, FormGridController *ctrl, QCoro::Task<bool> editing);

} // namespace list_form_parts
