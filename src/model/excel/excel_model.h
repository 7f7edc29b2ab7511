#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>
#include <qcoro/qcorotask.h>

struct ExcelCellStyle {
    bool bold = false;
    std::optional<double> fontSize{};
    std::optional<QString> fontColor{}; // "FF1094E2"
};

// Writes one-sheet workbooks. Values keep their kind: text, integer, real,
// boolean; an invalid QVariant leaves the cell empty.
class ExcelModel {
public:
    using Rows = QList<QVariantList>;
    using RowStyle = QHash<int, ExcelCellStyle>;

    static constexpr const char *kMimeType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

    // The .xlsx bytes of these rows; throws std::runtime_error on failure.
    static QByteArray workbookBytes(const Rows &rows, const RowStyle &rowStyle = {});
    // Builds the workbook and hands it to the user; failures end in the toast
    // "excel导出失败: …", a cancelled save in nothing.
    static QCoro::Task<> exportExcelFile(QString fileName, Rows rows, RowStyle rowStyle = {});
};
