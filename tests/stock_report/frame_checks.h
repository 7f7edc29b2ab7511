#pragma once

// What every report screen on the frame is checked for: figures painted whole
// and an export that is the grid.
#include "stock_report/stock_fixture.h"

#include "model/excel/xlsx_reader.h"
#include "support/grid_figures.h"
#include "support/ui_recorder.h"
#include "widgets/grid/mosra_grid/model/mosra_column_group.h"
#include "widgets/overlay/overlay_entry_sheet.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

namespace framecheck {

using stocktest::GridDriver;

// A figure as the grid writes it, read back as a number.
inline double figure(QString text) { return text.remove(QLatin1Char(',')).toDouble(); }

inline bool isFigure(const MosraColumn &c) {
    const auto k = c.type->kind();
    return k == MosraColumnTypeKind::decimal || k == MosraColumnTypeKind::integer;
}

// A figure rounded to the places its column shows.
inline double shownRound(const MosraColumn &c, double v) {
    if (c.type->kind() != MosraColumnTypeKind::decimal)
        return std::round(v);
    const double scale = std::pow(10.0, c.type->asDouble().decimalPoint);
    return std::round(v * scale) / scale;
}

inline MosraColumnPtr columnOf(FormGridController *c, const QString &field) {
    for (const MosraColumnPtr &col : c->columns())
        if (col->field == field)
            return col;
    return nullptr;
}

// The texts of a grid's figure columns (and of `fields`) in its first ten
// rows and its total row that are painted clipped; `checked` counts those read.
inline QStringList clippedTexts(FormGrid *grid, const QStringList &fields, int &checked) {
    GridDriver{grid}.settle();
    return figures::cutInGrid(grid, checked, fields);
}

// "导出excel" pressed in the grid's menu opened on a cell of `field` (the first
// text column when empty): the file written, empty when none was.
inline QString pressExport(FormGrid *grid, QString field, UiRecorder &dialogs, const QTemporaryDir &dir) {
    dialogs.savePath = dir.filePath(QStringLiteral("out.xlsx"));
    FormGridController *c = grid->controller();
    for (const MosraColumnPtr &col : c->columns())
        if (field.isEmpty() && !col->hide && !col->sys && col->type->kind() == MosraColumnTypeKind::text)
            field = col->field;
    GridDriver driver{grid};
    drive::click(driver.view(), Qt::RightButton, {}, driver.cellCenter(field, 0));
    QWidget *entry = nullptr;
    if (!QTest::qWaitFor([&] {
            return c->menuSheet()->card() &&
                   (entry = c->menuSheet()->card()->findChild<QWidget *>(QStringLiteral("导出excel")));
        }, 60000))
        return {};
    drive::press(entry);
    if (!QTest::qWaitFor([&] { return QFile::exists(*dialogs.savePath); }, 60000))
        return {};
    return *dialogs.savePath;
}

// The export pressed on a cell of `field`: the file written under the name
// `name`.xlsx; empty when none was.
inline QString exportFromMenu(FormGrid *grid, const QString &field, const QString &name, UiRecorder &dialogs,
                              const QTemporaryDir &dir) {
    const QString file = pressExport(grid, field, dialogs, dir);
    if (file.isEmpty() || dialogs.suggested.isEmpty() || dialogs.suggested.last() != name + QStringLiteral(".xlsx"))
        return {};
    return file;
}

// Where the workbook (a title line, then the headings) differs from the grid:
// its headings (a grouped column's headed by its group and its own title),
// every row in its order, each cell as shown, then the total row.
inline QStringList sheetDiffers(const QList<QStringList> &sheet, FormGrid *grid) {
    FormGridController *c = grid->controller();
    const QList<MosraColumnPtr> cols = c->exportColumns();
    const auto rows = c->rows();
    QStringList titles;
    for (const MosraColumnPtr &col : cols) {
        QString group;
        for (const MosraColumnGroupPtr &g : grid->grid()->stateManager()->columnGroups())
            if (group.isEmpty() && g->fields.contains(col->field))
                group = g->title;
        titles << group + col->title;
    }
    QStringList wrong;
    if (sheet.value(1) != titles)
        wrong << QStringLiteral("headings: ") + sheet.value(1).join(u'|');
    const auto same = [](const MosraColumn &col, const QString &cell, const QString &shown) {
        if (isFigure(col))
            return shown.isEmpty() ? cell.isEmpty() : figure(cell) == figure(shown);
        return cell == shown;
    };
    for (int i = 0; i < rows.size(); ++i)
        for (int j = 0; j < cols.size(); ++j) {
            const QString cell = sheet.value(2 + i).value(j);
            const QString shown = cols[j]->formattedValueForDisplay(rows[i]->cell(cols[j]->field));
            if (!same(*cols[j], cell, shown))
                wrong << QStringLiteral("row %1 %2: %3 written, %4 shown").arg(i).arg(cols[j]->title, cell, shown);
        }
    const bool totals = grid->grid()->stateManager()->configuration().showSum &&
                        std::any_of(cols.begin(), cols.end(), [](const MosraColumnPtr &col) { return col->showTotal; });
    const QStringList total = sheet.value(2 + int(rows.size()));
    const bool hasTotal = total.value(0) == QStringLiteral("合计");
    if (totals && !hasTotal)
        wrong << QStringLiteral("no total row: ") + total.join(u'|');
    if (sheet.size() != rows.size() + 2 + (hasTotal ? 1 : 0))
        wrong << QStringLiteral("%1 lines for %2 rows").arg(sheet.size()).arg(rows.size());
    if (hasTotal)
        for (int j = 0; j < cols.size(); ++j)
            if (cols[j]->showTotal && figure(total.value(j)) != figure(grid->grid()->footerText(*cols[j])))
                wrong << QStringLiteral("total %1: %2 written, %3 shown")
                             .arg(cols[j]->title, total.value(j), grid->grid()->footerText(*cols[j]));
    return wrong;
}

inline QStringList exportDiffers(const QString &file, FormGrid *grid) {
    const auto sheet = XlsxReader::readFirstSheetFile(file);
    return sheet ? sheetDiffers(*sheet, grid) : QStringList{QStringLiteral("no workbook")};
}

// The grid exported from its menu and read back: where it differs; `name`
// becomes the file name offered.
inline QStringList exportMismatches(FormGrid *grid, QString &name) {
    UiRecorder dialogs;
    QTemporaryDir dir;
    const QString file = pressExport(grid, {}, dialogs, dir);
    if (file.isEmpty())
        return {QStringLiteral("nothing written")};
    name = dialogs.suggested.value(dialogs.suggested.size() - 1);
    return exportDiffers(file, grid);
}

} // namespace framecheck
