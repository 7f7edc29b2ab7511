#pragma once

#include "widgets/grid/form_grid/form_grid.h"

#include <QPointer>
#include <QString>
#include <functional>

class QHBoxLayout;
class QVBoxLayout;

// The column of a master-data list form: its head, then its grid.
QVBoxLayout *baseListColumn(QWidget *form);

// The head row of a master-data list form: the bold title over its grey
// description, then room; the form appends its search box and buttons.
QHBoxLayout *baseListHead(const QString &title, const QString &description);

// A double-click and the modify action run `modify` of the form with the
// row, the delete action `remove`; nothing once the form is gone.
template <class Form, class Modify, class Remove>
void setRowActions(FormGridArgs &args, Form *form, Modify modify, Remove remove) {
    QPointer<Form> self(form);
    args.onRowDoubleTap = [self, modify](const MosraRowPtr &row, int, const MosraColumnPtr &) {
        if (self)
            std::invoke(modify, self.data(), row);
    };
    args.onModify = [self, modify](const MosraRowPtr &row, int) {
        if (self)
            std::invoke(modify, self.data(), row);
    };
    args.onDelete = [self, remove](const MosraRowPtr &row) {
        if (self)
            std::invoke(remove, self.data(), row);
    };
}
