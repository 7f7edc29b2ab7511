#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

class BM;
struct AttrPackageData;

struct ExcelCellStyle {
    bool bold = false;
    std::optional<double> fontSize{};
    std::optional<QString> fontColor{}; // "FF1094E2"
};

// A column of the goods grid as the bill export sees it.
struct ExcelGridColumn {
    QString title;
    QString field;
    bool hide = false;
    bool sys = false; // the grid's own columns (row number, actions)
};

// What the bill-line import needs of the goods grid it fills.
class ExcelLineGrid {
public:
    virtual ~ExcelLineGrid() = default;
    virtual int rowCount() const = 0;
    virtual void showColumn(const QString &field) = 0;
    virtual void insertRow(const nlohmann::ordered_json &row, int index) = 0;
};

// The Excel exchange: templates, the service's imports, the bill-line import
// and the exports. Writes one-sheet workbooks. Values keep their kind: text, integer, real,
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

    // ---- Import templates
    // 2 (batches: trades 4, 5, 8, 0), 1 (colours and sizes: trade 1), else 0.
    static int goodsTemplateVariant(int tradeId);
    // The goods template of the signed-in firm with these attribute samples.
    static Rows goodsTemplateRows(const QList<AttrPackageData> &packages);
    static RowStyle goodsTemplateStyle();
    // "客户" gives the customer layout, any other title the supplier layout.
    static Rows tpTemplateRows(const QString &title);
    static RowStyle tpTemplateStyle();
    // One integer per price level: seed ÷ position, rounded half away from zero.
    static QList<int> getPriceCols(int seed);
    // One text per package: the names of its first 1…n values, n drawn afresh.
    static QStringList getAttrCols(const QList<AttrPackageData> &packages);
    static QCoro::Task<> shareExcelGoods();
    static QCoro::Task<> shareExcelTp(QString title);

    // ---- Uploads to the service's imports
    // False when nothing was sent (no file, an empty one, a declined question).
    static QCoro::Task<bool> uploadExcelGoods();
    static QCoro::Task<> uploadExcelTp(QString title);
    // Saves the refused rows the service returned (Base64); a text that is not
    // strict Base64 says so in a toast.
    static QCoro::Task<> saveRefusedRows(QByteArray base64, QString fileStem);

    // ---- Bill lines from a workbook
    // True when a sheet was read and the summary shown.
    static QCoro::Task<bool> importExcelBill(BM *bm, ExcelLineGrid *grid);

    // ---- Exports
    static Rows billRows(const BM &bm, const QList<ExcelGridColumn> &columns);
    static QCoro::Task<> exportExcelBill(const BM &bm, QList<ExcelGridColumn> columns);
    // `columns`: "title[,code]" with code q, t, p or d; `fields`: the keys read,
    // "a+b" adding rounded values under q and t.
    static Rows reportRows(const QList<nlohmann::ordered_json> &records, const QString &period,
                           const QStringList &fields, const QStringList &columns);
    static QCoro::Task<> exportReportExcel(QList<nlohmann::ordered_json> records, QString period, QStringList fields,
                                           QStringList columns, bool loadAll);
};
