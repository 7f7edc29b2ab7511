#pragma once

// What every report screen on the frame is checked for: figures painted whole
// and an export that is the grid.
#include "stock_report/stock_fixture.h"

#include "model/excel/xlsx_reader.h"
#include "support/text_recorder.h"
#include "support/ui_recorder.h"
#include "widgets/overlay/overlay_entry_sheet.h"

#include <QTemporaryDir>
#include <cmath>

namespace framecheck {

using stocktest::GridDriver;

// A figure as the grid writes it, read back as a number.
inline double figure(QString text) { return text.remove(QLatin1Char(',')).toDouble(); }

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
        for (int i = 0; i < shownRows; ++i) {
            const QString text = c->formattedValueForDisplay(rows[i]->cell(c->field));
            if (text.isEmpty())
                continue;
            ++checked;
            if (!paintedWhole(text))
                clipped << QStringLiteral("%1 row %2: %3").arg(c->field).arg(i).arg(text);
        }
        if (c->showTotal) {
            const QString total = view->footerText(*c);
            ++checked;
            if (!paintedWhole(total))
                clipped << QStringLiteral("%1 total: %2").arg(c->field, total);
        }
    }
    return clipped;
}

// "导出excel" from the grid's menu, pressed on a cell of `field`: the file
// written, under the name `name`.xlsx; empty when none was.
inline QString exportFromMenu(FormGrid *grid, const QString &field, const QString &name, UiRecorder &dialogs,
                              const QTemporaryDir &dir) {
    dialogs.savePath = dir.filePath(QStringLiteral("out.xlsx"));
    GridDriver driver{grid};
    drive::click(driver.view(), Qt::RightButton, {}, driver.cellCenter(field, 0));
    QWidget *entry = nullptr;
    FormGridController *c = grid->controller();
    if (!QTest::qWaitFor([&] {
            return c->menuSheet()->card() &&
                   (entry = c->menuSheet()->card()->findChild<QWidget *>(QStringLiteral("导出excel")));
        }, 60000))
        return {};
    drive::press(entry);
    if (!QTest::qWaitFor([&] { return QFile::exists(*dialogs.savePath); }, 60000))
        return {};
    if (dialogs.suggested.isEmpty() || dialogs.suggested.last() != name + QStringLiteral(".xlsx"))
        return {};
    return *dialogs.savePath;
}

// Where the workbook differs from the grid: its headings, every row in its
// order, each cell as shown, then the total row.
inline QStringList exportDiffers(const QString &file, FormGrid *grid) {
    const auto sheet = XlsxReader::readFirstSheetFile(file);
    if (!sheet)
        return {QStringLiteral("no workbook")};
    FormGridController *c = grid->controller();
    const QList<MosraColumnPtr> cols = c->exportColumns();
    const auto rows = c->rows();
    QStringList wrong, titles;
    for (const MosraColumnPtr &col : cols)
        titles << col->title;
    if (sheet->value(1) != titles)
        wrong << QStringLiteral("headings: ") + sheet->value(1).join(u',');
    const auto same = [](const MosraColumn &col, const QString &cell, const QString &shown) {
        const auto k = col.type->kind();
        if (k == MosraColumnTypeKind::decimal || k == MosraColumnTypeKind::integer)
            return shown.isEmpty() ? cell.isEmpty() : figure(cell) == figure(shown);
        return cell == shown;
    };
    for (int i = 0; i < rows.size(); ++i)
        for (int j = 0; j < cols.size(); ++j) {
            const QString cell = sheet->value(2 + i).value(j);
            const QString shown = cols[j]->formattedValueForDisplay(rows[i]->cell(cols[j]->field));
            if (!same(*cols[j], cell, shown))
                wrong << QStringLiteral("row %1 %2: %3 written, %4 shown").arg(i).arg(cols[j]->title, cell, shown);
        }
    if (grid->grid()->stateManager()->configuration().showSum) {
        const QStringList total = sheet->value(2 + int(rows.size()));
        if (total.value(0) != QStringLiteral("合计"))
            wrong << QStringLiteral("no total row");
        for (int j = 0; j < cols.size(); ++j)
            if (cols[j]->showTotal && figure(total.value(j)) != figure(grid->grid()->footerText(*cols[j])))
                wrong << QStringLiteral("total %1: %2").arg(cols[j]->title, total.value(j));
    }
    return wrong;
}

} // namespace framecheck
