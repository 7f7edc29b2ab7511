/*
 * Writes rows of cell values to a workbook with plain libxlsxwriter calls and returns the finished
 * file's size in bytes after reading it back whole.
 */
#pragma once

// The peer of the workbook benchmarks: bare libxlsxwriter writing the same
// cells to a file, read back as bytes.
#include "model/excel/excel_model.h"

#include <QFile>
#include <QTemporaryDir>
#include <xlsxwriter.h>

inline qsizetype bareXlsxBytes(const ExcelModel::Rows &rows, const QTemporaryDir &dir) {
    const QByteArray path = dir.filePath("bare.xlsx").toUtf8();
    lxw_workbook *wb = workbook_new(path.constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant &v = rows[r][c];
            // An empty cell is skipped but still counts as a column, so later cells keep their
            // places.
            if (!v.isValid())
                continue;
            if (v.typeId() == QMetaType::QString)
                worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), v.toString().toUtf8().constData(), nullptr);
            else
                worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), v.toDouble(), nullptr);
        }
    // Closing is what assembles and writes the file, and it frees the workbook, so reading must
    // wait until here.
    workbook_close(wb);
    QFile f(QString::fromUtf8(path));
    f.open(QIODevice::ReadOnly);
    return f.readAll().size();
}
