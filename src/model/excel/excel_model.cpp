/*
 * Writes rows of variants into a one-sheet workbook with libxlsxwriter and passes the bytes on for
 * sharing. The library writes to a path, so the workbook goes through a temporary folder and is
 * read back into memory. Column widths are worked out from all rows first, then the cells are
 * written row by row. Building reports trouble by throwing, and exportExcelFile turns that into a
 * toast.
 */
#include "model/excel/excel_model.h"

#include "util/file_share.h"
#include "util/toast.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <stdexcept>
#include <xlsxwriter.h>

namespace {

void writeCell(lxw_worksheet *sheet, lxw_row_t r, lxw_col_t c, const QVariant &v, lxw_format *format) {
    switch (v.typeId()) {
    case QMetaType::Bool:
        worksheet_write_boolean(sheet, r, c, v.toBool(), format);
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Double:
    case QMetaType::Float:
        // Every numeric kind goes through double, so integers beyond 2^53 lose digits:
        // 9007199254740993 is written as 9007199254740992.
        worksheet_write_number(sheet, r, c, v.toDouble(), format);
        break;
    default: {
        const QByteArray text = v.toString().toUtf8();
        if (text.isEmpty())
            worksheet_write_string(sheet, r, c, "", format); // keeps the row's place
        else
            worksheet_write_string(sheet, r, c, text.constData(), format);
    }
    }
}

// Each column as wide as its longest cell (wide characters count two), so that
// nothing written is hidden behind the next column; a row of one cell (a
// title over the sheet) widens nothing.
void fitColumns(lxw_worksheet *sheet, const ExcelModel::Rows &rows) {
    QList<int> widths;
    for (const QVariantList &row : rows) {
        if (row.size() < 2)
            continue;
        if (widths.size() < row.size())
            widths.resize(row.size(), 0);
        for (int c = 0; c < row.size(); ++c) {
            // Width is counted in narrow characters: "数量ab" counts 2 + 2 + 1 + 1 = 6.
            int n = 0;
            for (const QChar ch : row[c].toString())
                n += ch.unicode() > 255 ? 2 : 1;
            widths[c] = std::max(widths[c], n);
        }
    }
    // Adds two characters of room and keeps the width between 8 and 80: a longest cell of 3 gives
    // 8, of 20 gives 22, of 100 gives 80.
    for (int c = 0; c < widths.size(); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::clamp(widths[c] + 2, 8, 80), nullptr);
}

} // namespace

QByteArray ExcelModel::workbookBytes(const Rows &rows, const RowStyle &rowStyle) {
    // The folder and the workbook in it are removed when this object goes out of scope, so the
    // bytes must be read before returning.
    QTemporaryDir dir;
    if (!dir.isValid())
        throw std::runtime_error("no temporary folder");
    const QByteArray path = dir.filePath(QStringLiteral("book.xlsx")).toLocal8Bit();
    lxw_workbook *book = workbook_new(path.constData());
    if (!book)
        throw std::runtime_error("workbook not created");
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    if (!sheet)
        sheet = workbook_add_worksheet(book, "tmp");
    fitColumns(sheet, rows);
    // r counts written rows and i the given ones. They part after an empty row: in {A}, {}, {B}, B
    // lands on sheet row 1 but takes the style stored under 2.
    lxw_row_t r = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const QVariantList &row = rows[i];
        if (row.isEmpty())
            continue; // a row with no values adds no row
        lxw_format *format = nullptr;
        if (auto it = rowStyle.constFind(i); it != rowStyle.constEnd()) {
            format = workbook_add_format(book);
            if (it->bold)
                format_set_bold(format);
            if (it->fontSize)
                format_set_font_size(format, *it->fontSize);
            if (it->fontColor) {
                bool ok = false;
                // Read as hexadecimal with the alpha byte masked off, so "FF1094E2" gives
                // 0x1094E2; a text that doesn't parse leaves the default colour.
                const uint argb = it->fontColor->toUInt(&ok, 16);
                if (ok)
                    format_set_font_color(format, argb & 0xFFFFFF);
            }
        }
        for (int j = 0; j < row.size(); ++j)
            if (row[j].isValid() && !row[j].isNull())
                writeCell(sheet, r, lxw_col_t(j), row[j], format);
        ++r;
    }
    // The file is written only here, so it can't be read earlier; the call also frees book, sheet
    // and the formats.
    const lxw_error err = workbook_close(book);
    if (err != LXW_NO_ERROR)
        throw std::runtime_error(lxw_strerror(err));
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QCoro::Task<> ExcelModel::exportExcelFile(QString fileName, Rows rows, RowStyle rowStyle) {
    // The try also covers the co_await, so a std::exception from sharing ends in the same toast as
    // one from building.
    try {
        QByteArray bytes = workbookBytes(rows, rowStyle);
        co_await FileShare::shareBytesFile(std::move(bytes), fileName, QString::fromLatin1(kMimeType), fileName);
    } catch (const std::exception &e) {
        Toast::show(QStringLiteral("excel导出失败: ") + QString::fromUtf8(e.what()));
    }
}
