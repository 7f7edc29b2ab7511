/*
 * Edits one template line at a time, keeping two lists in step: the template row's fields and the
 * line's cells, which refer to the same field objects. Operations on the selected field first go
 * through setSelectField, which either settles a selection or shows a toast and makes the caller
 * return without a change. The PrintModel methods build the editors' list of lines from the
 * template and insert, re-lay or delete lines in it. Lines and template share the row objects, so
 * an edit of a line's field reaches the template at once.
 */
#include "model/print/print_model.h"

#include "util/toast.h"

#include <algorithm>

// ---- Operations of one line of the editors

bool PrintRow::setSelectField() {
    // True means selectField is set and may be dereferenced. A row with a single field selects it
    // by itself; with none or several, the user is asked to pick one and the caller must stop.
    PrintTemplateRow &row = *templateRow;
    if (row.selectField)
        return true;
    if (row.fields.size() == 1) {
        row.selectField = row.fields.first();
        return true;
    }
    Toast::show(QStringLiteral("请在上面先点选择列"), {.position = ToastPosition::top()});
    return false;
}

// Integer average, rounded down: values 1, 2 and 2 give 5 / 3 = 1. An unset flexValue counts 1,
// and the early return for an empty list also keeps the division from having a zero divisor.
qint64 PrintRow::getAvgFlexValue(const QList<PrintCell> &cells) {
    if (cells.isEmpty())
        return 1;
    qint64 sum = 0;
    for (const PrintCell &c : cells)
        sum += c.field->flexValue.value_or(1);
    return sum / cells.size();
}

// The new field goes right after the selected one, or at the end without a selection, and then
// becomes the selection itself, so several adds in a row come out in the order they were made.
void PrintRow::addField(const QString &type, const AddFieldArgs &args) {
    PrintTemplateRow &row = *templateRow;
    for (const PrintCell &c : cells)
        maxColOrder = std::max<int>(maxColOrder, int(c.field->colOrder.value_or(0)));
    auto f = std::make_shared<PrtTemplateDataRowField>();
    f->type = type;
    if (args.field) {
        f->fieldId = args.field->id;
        f->entity = args.field->entity;
        f->subEntity = args.field->subEntity;
        f->key = args.field->key;
        f->pivotKey = args.field->pivotKey.raw();
        f->title = args.field->title.value_or(QString());
    } else {
        f->title = QString();
    }
    f->style = !args.style.isEmpty() ? std::optional<QString>(args.style)
                                     : (args.field ? args.field->style : std::optional<QString>());
    f->value = args.value;
    f->exValue = args.exValue;
    f->align = args.align;
    f->width = args.width;
    f->weight = 0;
    f->height = 0;
    f->colOrder = ++maxColOrder;
    // Taken before the new cell joins the list, so the column starts at the average width of its
    // neighbours.
    f->flexValue = getAvgFlexValue(cells);
    PrintCell cell(args.value, f);
    cell.bytes = args.bytes;

    // The place is looked up in each list separately, by field pointer, because a field's position
    // among the cells need not equal its position in the row.
    qsizetype fieldAt = row.fields.size(), cellAt = cells.size();
    if (row.selectField) {
        if (const qsizetype i = row.fields.indexOf(row.selectField); i >= 0)
            fieldAt = i + 1;
        for (qsizetype i = 0; i < cells.size(); ++i)
            if (cells[i].field == row.selectField)
                cellAt = i + 1;
    }
    row.fields.insert(fieldAt, f);
    cells.insert(std::min(cellAt, cells.size()), cell);
    row.selectField = f;
    // Renumbering makes colOrder follow the list again. With three fields ordered 0 to 2, a field
    // added after the first arrives with 3, ends as 1, and the two behind it become 2 and 3.
    for (int i = 0; i < row.fields.size(); ++i)
        row.fields[i]->colOrder = i;
    changed = true;
}

// Without a field given, the selection is removed, or the row's only field; failing both, nothing
// happens. The pointer is taken by value, so it still names the field while the lists and the
// selection let go of it.
void PrintRow::removeField(PrintFieldPtr field) {
    PrintTemplateRow &row = *templateRow;
    if (!field)
        field = row.selectField;
    if (!field && row.fields.size() == 1)
        field = row.fields.first();
    if (!field)
        return;
    row.fields.removeAll(field);
    cells.removeIf([&](const PrintCell &c) { return c.field == field; });
    // The selection must not stay on a field the row no longer has, so it passes to the last one
    // left, or to none.
    if (row.selectField == field)
        row.selectField = row.fields.isEmpty() ? nullptr : row.fields.last();
    changed = true;
}

void PrintRow::moveSelectField(bool towardsStart) {
    if (!setSelectField())
        return;
    PrintTemplateRow &row = *templateRow;
    const qsizetype i = row.fields.indexOf(row.selectField);
    const qsizetype j = towardsStart ? i - 1 : i + 1;
    // Covers a selection that is not in the list as well as a field already at the edge it is
    // moved towards.
    if (i < 0 || j < 0 || j >= row.fields.size())
        return;
    // These refer to the field objects, not to list slots, so they still name the same two fields
    // after the swap below. Exchanging colOrder too keeps the orders matching the new positions.
    PrtTemplateDataRowField &a = *row.fields[i], &b = *row.fields[j];
    std::swap(a.colOrder, b.colOrder);
    row.fields.swapItemsAt(i, j);
    qsizetype ci = -1, cj = -1;
    for (qsizetype k = 0; k < cells.size(); ++k) {
        if (cells[k].field.get() == &a)
            ci = k;
        if (cells[k].field.get() == &b)
            cj = k;
    }
    if (ci >= 0 && cj >= 0)
        cells.swapItemsAt(ci, cj);
    changed = true;
}

void PrintRow::setSelectFieldWrap(WrapType wrap) {
    if (setSelectField())
        templateRow->selectField->wrap = qint64(wrap);
}

// Narrowing stops at 1: a flexValue of 2 with a step of 3 gives max(1, -1) = 1.
void PrintRow::setSelectFiledWide(bool wider, qint64 step) {
    if (!setSelectField())
        return;
    PrtTemplateDataRowField &f = *templateRow->selectField;
    const qint64 flex = f.flexValue.value_or(1);
    f.flexValue = wider ? flex + step : std::max<qint64>(1, flex - step);
    changed = true;
}

void PrintRow::setSelectFieldAlign(qint64 align) {
    if (!setSelectField())
        return;
    templateRow->selectField->align = align;
    changed = true;
}

void PrintRow::toggleSelectFieldDoubleWidth() {
    if (!setSelectField())
        return;
    PrtTemplateDataRowField &f = *templateRow->selectField;
    if (f.width)
        f.width = *f.width > 0 ? *f.width - 1 : *f.width + 1;
}

// A set height goes from 0 to 1 and back, and the line's rowHeight is set along with it. An unset
// height leaves both alone.
void PrintRow::toggleSelectFieldDoubleHeight() {
    if (!setSelectField())
        return;
    PrtTemplateDataRowField &f = *templateRow->selectField;
    if (!f.height)
        return;
    if (*f.height > 0) {
        f.height = *f.height - 1;
        rowHeight = 0;
    } else {
        f.height = *f.height + 1;
        rowHeight = 1;
    }
}

void PrintRow::toggleFirstRowHeight() {
    templateRow->data.firstRowHeight = templateRow->firstRowHeight() == 0 ? 1 : 0;
}

void PrintRow::toggleSelectFiledPivot() {
    if (!setSelectField())
        return;
    const PrintFieldPtr &selected = templateRow->selectField;
    selected->style = selected->style == PrintStyle::pivot ? PrintStyle::sub : PrintStyle::pivot;
    // A table has one pivot column, since buildTableData keeps just the last one it meets. Making
    // this field the pivot therefore turns any other pivot of the row into a plain sub column.
    for (const PrintFieldPtr &f : templateRow->fields)
        if (f != selected && f->style == PrintStyle::pivot)
            f->style = PrintStyle::sub;
}

void PrintRow::setTableBorder(TableBorderStyle border) { templateRow->data.rowTableBorder = qint64(border); }

// ---- The editors' lines

void PrintModel::buildTemplateRowList() {
    templateMode = true;
    templateRowList.clear();
    for (const PrintTemplateRowPtr &row : printTemplate.rows) {
        auto line = std::make_shared<PrintRow>();
        line->templateRow = row;
        QList<PrintCell> cells;
        for (const PrintFieldPtr &f : row->fields)
            cells << PrintCell(f->title ? *f->title : fieldValue(*f), f);
        line->rowHeight = 0;
        line->cells = buildRowData(cells, *line);
        templateRowList << line;
    }
}

void PrintModel::buildExampleTable(const PrintRowPtr &line, bool refresh) {
    // The example data is made at the first call and reused afterwards. buildTableData gets the
    // kept list itself, not a copy, and may add to its items.
    if (!moduleData.contains("example"))
        moduleData["example"] = initExampleData();
    tableRowList = buildTableData(line, moduleData["example"]);
    if (refresh)
        Q_EMIT changed();
}

void PrintModel::insertTemplateRow(QList<PrintCell> cells, const PrintRowPtr &line) {
    templateRowList << _buildPrintRow(std::move(cells), line);
    // A missing rowOrder counts 0. The sort is stable, so a new line whose order equals that of
    // others lands behind them.
    std::stable_sort(templateRowList.begin(), templateRowList.end(), [](const PrintRowPtr &a, const PrintRowPtr &b) {
        return a->templateRow->data.rowOrder.value_or(0) < b->templateRow->data.rowOrder.value_or(0);
    });
    Q_EMIT changed();
}

void PrintModel::editTemplateRow(const PrintRowPtr &line) {
    if (line->cells.isEmpty()) {
        deletePrintRow(line);
        return;
    }
    // From the fields' titles again, as the list was built: a laid-out value
    // already carries its padding and bars.
    QList<PrintCell> cells = line->cells;
    for (PrintCell &c : cells)
        c.value = c.field->title ? *c.field->title : fieldValue(*c.field);
    line->cells = buildRowData(cells, *line);
    Q_EMIT changed();
}

void PrintModel::deletePrintRow(const PrintRowPtr &line) {
    // Takes the line out of the editors' list alone; printTemplate.rows keeps its row.
    // saveTemplate writes out templateRowList, so that is enough to leave the row out of the saved
    // template.
    templateRowList.removeAll(line);
    Q_EMIT changed();
}
