#pragma once

#include "forms/base/base_list_head.h"
#include "forms/base/list_form_parts.h"
#include "util/theme.h"
#include "widgets/ex_icon.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/grid/form_grid/form_grid_controller.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/grid/mosra_grid/model/mosra_column.h"
#include "widgets/text/super_rich_text.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPalette>
#include <initializer_list>
#include <qcoro/qcorotask.h>

// What the staff, warehouse and shop lists share.
namespace master_lists {

inline constexpr int kCheckIcon = 58906;

// The form's ground in the look's colour.
inline void paintGround(QWidget *form) {
    form->setAutoFillBackground(true);
    QPalette pal = form->palette();
    pal.setColor(QPalette::Window, ThemeColor::scaffoldBackground());
    form->setPalette(pal);
}

// The header row: the bold title over its grey hint, the buttons at the right.
inline QHBoxLayout *head(const QString &title, const QString &hint, std::initializer_list<QWidget *> buttons) {
    QHBoxLayout *row = baseListHead(title, hint);
    for (QWidget *b : buttons)
        row->addWidget(b);
    return row;
}

inline MosraColumnPtr textColumn(const QString &title, const char *field, double width = 200) {
    return list_form_parts::column(title, QString::fromLatin1(field), width);
}

// A column that shows the check icon where its cell is true.
inline MosraColumnPtr checkColumn(const QString &title, const char *field, double width) {
    auto column = textColumn(title, field, width);
    column->formatter = [](const MosraCell &c) { return QVariant(c.value().toBool() ? QStringLiteral("√") : QString()); };
    column->cellPainter = [](QPainter &p, const QRectF &box, const MosraColumnRendererContext &ctx) {
        if (ctx.cell && ctx.cell->value().toBool())
            ExIcon::paint(p, QRectF(box.left(), box.center().y() - 8, 16, 16), kCheckIcon, ThemeColor::text(), 16);
    };
    return column;
}

// A whole list as grid rows: the staff, warehouse and shop services have no pages.
template <class T>
QCoro::Task<QList<FormRecord>> rowsOf(QCoro::Task<QList<T>> loading) {
    const QList<T> list = co_await loading;
    QList<FormRecord> rows;
    for (const T &record : list)
        rows.append(record.toJson());
    co_return rows;
}

// The grid of these lists: one load, selection, delete and modify in front,
// a double click modifying too.
struct ListGridArgs {
    FormGridColumns columns;
    FormGridController *controller = nullptr;
    FormGridLoader load;
    QString saveConfigKey;
    std::function<void(const MosraRowPtr &)> onModify;
    std::function<void(const MosraRowPtr &)> onDelete;
};
inline FormGrid *listGrid(ListGridArgs a, QWidget *parent) {
    auto modify = a.onModify;
    return new FormGrid({.columns = a.columns,
                         .mode = MosraGridMode::select,
                         .controller = a.controller,
                         .loadData = std::move(a.load),
                         .pageSize = 0,
                         .actions = {ActionColumn::del, ActionColumn::modify},
                         .saveConfigKey = a.saveConfigKey,
                         .onRowDoubleTap = [modify](const MosraRowPtr &row, int, const MosraColumnPtr &) { modify(row); },
                         .onModify = [modify](const MosraRowPtr &row, int) { modify(row); },
                         .onDelete = std::move(a.onDelete)},
                        parent);
}

// A row's record with what a save gave back laid over it (keys it left null keep the row's).
inline FormRecord merged(const MosraRow &row, const FormRecord &saved) {
    FormRecord out = gridRowMap(row);
    for (const auto &[key, value] : saved.items())
        if (!value.is_null())
            out[key] = value;
    return out;
}

} // namespace master_lists
