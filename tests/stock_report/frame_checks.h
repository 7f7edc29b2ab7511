#pragma once

// What every report frame must hold, read off its grid: figures painted
// whole, and an export that is the grid as shown.
#include "stock_report/stock_fixture.h"

#include "model/excel/xlsx_reader.h"
#include "support/text_recorder.h"
#include "support/ui_recorder.h"
#include "widgets/overlay/overlay_entry_sheet.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>

namespace frametest {

using namespace stocktest;

// A figure as the grid writes it, read back as a number.
inline double figure(QString text) { return text.remove(QLatin1Char(',')).toDouble(); }

inline MosraColumnPtr frameColumn(FormGridController *c, const QString &field) {
    for (const MosraColumnPtr &col : c->columns())
        if (col->field == field)
            return col;
    return nullptr;
}

// The texts of a grid's figure columns (and of `fields`) in its first ten
// rows and its total row that are painted clipped; `checked` counts those read.
inline QStringList clippedTexts(FormGrid *grid, const QStringList &fields, int &checked) {
    GridDriver driver{grid};
    driver.settle();
    MosraGrid *view = driver.view();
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
        const auto k = c->type->kind();
        const bool figure = k == MosraColumnTypeKind::decimal || k == MosraColumnTypeKind::integer;
        if (c->hide || c->sys || !(figure || fields.contains(c->field)))
            continue;
        // a column scrolled out of the view is not cut
        const std::optional<QRectF> cell = view->cellRect(driver.pos(c->field), 0);
        if (!cell || cell->right() > view->width())
            continue;
        for (int i = 0; i < shownRows; ++i) {
            const QString text = c->formattedValueForDisplay(rows[i]->cell(c->field));
            if (text.isEmpty())
                continue;
            ++checked;
            if (!paintedWhole(text))
                clipped << QStringLiteral("%1 row %2: %3").arg(c->field).arg(i).arg(text);
        }
        if (c->showTotal && !view->footerText(*c).isEmpty()) {
            const QString total = view->footerText(*c);
            ++checked;
            if (!paintedWhole(total))
                clipped << QStringLiteral("%1 total: %2").arg(c->field, total);
        }
    }
    return clipped;
}

// "导出excel" from the menu of a right click on a row, the file read back:
// the mismatches against the grid (headings, every row in its order, each
// cell as shown, then the total row); the file's suggested name in `name`.
inline QStringList exportMismatches(FormGrid *form, QString &name) {
    UiRecorder dialogs;
    QTemporaryDir dir;
    dialogs.savePath = dir.filePath(QStringLiteral("out.xlsx"));
    FormGridController *c = form->controller();
    GridDriver grid{form};
    QString field;
    for (const MosraColumnPtr &col : c->columns())
        if (!col->hide && !col->sys && col->type->kind() == MosraColumnTypeKind::text && field.isEmpty())
            field = col->field;
    drive::click(grid.view(), Qt::RightButton, {}, grid.cellCenter(field, 0));
    QWidget *entry = nullptr;
    if (!QTest::qWaitFor([&] {
            return c->menuSheet()->card() &&
                   (entry = c->menuSheet()->card()->findChild<QWidget *>(QStringLiteral("导出excel")));
        }, 60000))
        return {QStringLiteral("no 导出excel in the menu")};
    drive::press(entry);
    if (!QTest::qWaitFor([&] { return QFile::exists(*dialogs.savePath); }, 60000))
        return {QStringLiteral("nothing written")};
    name = dialogs.suggested.value(dialogs.suggested.size() - 1);
    const auto sheet = XlsxReader::readFirstSheetFile(*dialogs.savePath);
    if (!sheet)
        return {QStringLiteral("unreadable")};
    const QList<MosraColumnPtr> cols = c->exportColumns();
    const auto rows = c->rows();
    // a column under a group heading is headed by both
    QStringList titles;
    for (const MosraColumnPtr &col : cols)
        titles << (col->group ? col->group->title + col->title : col->title);
    const int head = 1; // under the title
    QStringList wrong;
    if (sheet->value(head) != titles)
        wrong << QStringLiteral("headings %1 for %2").arg(sheet->value(head).join(u','), titles.join(u','));
    const bool totals = std::any_of(cols.begin(), cols.end(), [](const MosraColumnPtr &col) { return col->showTotal; });
    if (sheet->size() != rows.size() + head + 1 + (totals ? 1 : 0))
        wrong << QStringLiteral("%1 rows written for %2").arg(sheet->size()).arg(rows.size());
    const auto same = [](const MosraColumn &col, const QString &cell, const QString &shown) {
        const auto k = col.type->kind();
        if (k == MosraColumnTypeKind::decimal || k == MosraColumnTypeKind::integer)
            return shown.isEmpty() ? cell.isEmpty() : figure(cell) == figure(shown);
        return cell == shown;
    };
    for (int i = 0; i < rows.size(); ++i)
        for (int j = 0; j < cols.size(); ++j) {
            const QString cell = sheet->value(head + 1 + i).value(j);
            const QString shown = cols[j]->formattedValueForDisplay(rows[i]->cell(cols[j]->field));
            if (!same(*cols[j], cell, shown))
                wrong << QStringLiteral("row %1 %2: %3 written, %4 shown").arg(i).arg(cols[j]->title, cell, shown);
        }
    const QStringList total = sheet->value(head + 1 + int(rows.size()));
    if (totals && total.value(0) != QStringLiteral("合计"))
        wrong << QStringLiteral("no total row");
    for (int j = 0; j < cols.size(); ++j)
        if (cols[j]->showTotal && figure(total.value(j)) != figure(grid.view()->footerText(*cols[j])))
            wrong << QStringLiteral("total %1: %2 written").arg(cols[j]->title, total.value(j));
    return wrong;
}

} // namespace frametest
