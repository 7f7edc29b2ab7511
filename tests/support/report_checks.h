#pragma once

#include "support/text_recorder.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/model/mosra_column_group.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <cmath>

// What a report grid shows checked against what it must: the figures painted
// whole, an exported workbook cell by cell.
namespace reportcheck {

// A figure as the grid writes it, read back as a number.
inline double figure(QString text) { return text.remove(QLatin1Char(',')).toDouble(); }

// A figure rounded to the places its column shows.
inline double shownRound(const MosraColumn &c, double v) {
    const double scale = std::pow(10.0, c.type->asDouble().decimalPoint);
    return std::round(v * scale) / scale;
}

inline bool isFigure(const MosraColumn &c) {
    const auto k = c.type->kind();
    return k == MosraColumnTypeKind::decimal || k == MosraColumnTypeKind::integer;
}

// The texts of a grid's figure columns (and of `fields`) in its first ten
// rows and its total row that are painted clipped; `checked` counts those read.
inline QStringList clippedTexts(FormGrid *grid, const QStringList &fields, int &checked) {
    MosraGrid *view = grid->grid();
    for (int i = 0; i < 4; ++i) {
        view->flushChanges();
        QCoreApplication::processEvents();
    }
    TextRecorder rec(view->size());
    {
        QPainter p(&rec);
        for (const auto part : {MosraStackName::bodyRows, MosraStackName::leftFrozenRows, MosraStackName::footer}) {
            p.save();
            p.translate(view->partRect(part).topLeft());
            view->paintPart(p, part);
            p.restore();
        }
    }
    const auto paintedWhole = [&](const QString &text) {
        return std::any_of(rec.runs.begin(), rec.runs.end(),
                           [&](const TextRecorder::Run &r) { return r.text == text && r.visible == r.extent; });
    };
    QStringList clipped;
    const auto rows = grid->controller()->rows();
    const int shownRows = std::min<int>(int(rows.size()), 10);
    for (const MosraColumnPtr &c : grid->controller()->columns()) {
        if (c->hide || c->sys || !(isFigure(*c) || fields.contains(c->field)))
            continue;
        for (int i = 0; i < shownRows; ++i) {
            const QString text = c->formattedValueForDisplay(rows[i]->cell(c->field));
            if (text.isEmpty())
                continue;
            ++checked;
            if (!paintedWhole(text))
                clipped << QStringLiteral("%1 row %2: %3").arg(c->field).arg(i).arg(text);
        }
        if (const QString total = view->footerText(*c); c->showTotal && !total.isEmpty()) {
            ++checked;
            if (!paintedWhole(total))
                clipped << QStringLiteral("%1 total: %2").arg(c->field, total);
        }
    }
    return clipped;
}

// Where a workbook written from the grid is not the grid: its headings, every
// row in its order, each cell as shown, then the total row.
inline QStringList sheetDiffers(const QList<QStringList> &sheet, FormGrid *grid) {
    FormGridController *c = grid->controller();
    const QList<MosraColumnPtr> cols = c->exportColumns();
    const auto rows = c->rows();
    // a grouped column is headed by its group and its own title, as the grid shows them over each other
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
    if (sheet.size() != rows.size() + 3)
        wrong << QStringLiteral("%1 lines for %2 rows").arg(sheet.size()).arg(rows.size());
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
    const QStringList total = sheet.value(2 + int(rows.size()));
    if (total.value(0) != QStringLiteral("合计"))
        wrong << QStringLiteral("no total row: ") + total.join(u'|');
    for (int j = 0; j < cols.size(); ++j)
        if (cols[j]->showTotal && figure(total.value(j)) != figure(grid->grid()->footerText(*cols[j])))
            wrong << QStringLiteral("total %1: %2 written, %3 shown")
                         .arg(cols[j]->title, total.value(j), grid->grid()->footerText(*cols[j]));
    return wrong;
}

} // namespace reportcheck
