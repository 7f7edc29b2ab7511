#pragma once

#include "model/print/print_line_values.h"
#include "model/print/print_page_type.h"
#include "model/print/print_row.h"
#include "entity/other/prt_field_entity.h"
#include "entity/other/template_list_entity.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

class BM;
class CartGoods;
class TableLayoutMemo;

// A continuation line recorded during layout: its line's index and its cells.
struct AppendRow {
    int idx = 0;
    QList<PrintCell> cells;
};

// What a table line is made with.
struct TableRowArgs {
    std::optional<int> rowIndex; // else the line's place among the table's lines
    bool levelHeadRow = false;
    bool levelDetailRow = false;
    bool startTableLine = false;
    bool endTableLine = false;
    int rowHeight = 0;
};

// The print engine of the run: the current template and paper, a bill's print
// data and the lines laid out from them. `changed()` tells the screens that
// draw the lines.
class PrintModel : public QObject {
    Q_OBJECT
public:
    static PrintModel &instance();

    PrintTemplate printTemplate;
    int maxCharLength = 0;
    double maxImageWidth = 0;
    double previewWidth = 0;
    // The print font size of the run; the print form sets it from "desktopFontSize".
    double printFontSize = 11;
    nlohmann::ordered_json moduleData = nlohmann::ordered_json::object();
    QList<PrintRowPtr> printRowList;
    QHash<int, QList<PrintRowPtr>> billPrintRows; // bill id → its lines
    QList<PrintRowPtr> templateRowList;
    QList<PrintRowPtr> tableRowList;
    QList<AppendRow> appendRowList;
    QList<PrintFieldPtr> tableFields;
    QList<PrintFieldPtr> levelFields;
    bool templateMode = false;

    // Empties the laid-out lines; with a template makes it current and applies
    // its paper. A "page_type" that names no paper kind is taken from "page_width".
    void initTemplate(const std::optional<PrtTemplateData> &record);
    void setPrintPage(int index);
    void clearBillPrintData();
    // The lines of a laid-out bill; empty when it is not laid out (any more).
    QList<PrintRowPtr> billRows(int billId) const { return billPrintRows.value(billId); }

    // Module data of the bill, then every row of the template laid out.
    void buildPrintData(const BM &bill);
    // Without `goodsMaps` the goods' list stays empty: the goods tables read
    // the bill's lines, or make the maps when they need them, while it lives.
    void _getPrtModuleData(const BM &bill, bool goodsMaps = true);
    // A goods line's map as the tables read it, its cost prices masked.
    static nlohmann::ordered_json goodsMap(const CartGoods &line, bool costMasked);
    // A cost-priced bill whose cost prices this user may not see.
    static bool costMasked(const BM &bill);
    // A goods table laid out from the bill's lines themselves, through their
    // values (print_line_values.h), rather than from their maps.
    static bool readsBillLines(const PrintTemplateRow &row);
    void buildPrintRowList();
    PrintRowPtr _buildPrintRow(QList<PrintCell> cells, PrintRowPtr line, int rowHeight = 0);
    QList<PrintCell> buildRowData(QList<PrintCell> cells, const PrintRow &line);
    // Half-width columns a laid-out line takes, its bars included.
    static int rowColumns(const PrintRow &line);
    // The first editor row wider than the paper (more cells than their least
    // widths and bars leave room for), else -1.
    int templateRowPastPaper() const;
    // The lines of a table row over its data list (print_table.cpp). The list's
    // sub-lists are sorted and given "horzList" in place.
    QList<PrintRowPtr> buildTableData(const PrintRowPtr &line, nlohmann::ordered_json &list);
    // The same over the bill's goods lines when `bill` is given (readsBillLines), the list unread.
    QList<PrintRowPtr> buildTableData(const PrintRowPtr &line, nlohmann::ordered_json &list, const BM *bill);
    PrintRowPtr _addTableRow(QList<PrintCell> cells, const PrintRowPtr &tableLine, const TableRowArgs &args = {});
    static void _groupByData(nlohmann::ordered_json &groups, const std::string &groupId,
                             const nlohmann::ordered_json &subLine, const std::string &key);
    static QString _packageFieldStr(const PrtTemplateDataRowField &column, const nlohmann::ordered_json &item,
                                    const nlohmann::ordered_json *groupValues);

    // Border lines of the table being laid out (print_table_border.cpp).
    void _insertTableBorderChar(const PrintRowPtr &tableLine);
    static QString _getHorzTableChar(const QList<PrintCell> &cells, const QString &left, const QString &horz,
                                     const QString &right, const QString &join);
    static PrintCell _tabCharCell(const QString &text);

    // The editors' lines (print_row_edit.cpp): one per template row with field titles.
    void buildTemplateRowList();
    void buildExampleTable(const PrintRowPtr &line, bool refresh = true);
    void insertTemplateRow(QList<PrintCell> cells, const PrintRowPtr &line);
    void editTemplateRow(const PrintRowPtr &line);
    void deletePrintRow(const PrintRowPtr &line);

    // The two example goods of the template editors, a new list each call.
    static nlohmann::ordered_json initExampleData();
    // A module value as printed: a text unchanged, a number by doubleToStr, none "".
    static QString valueText(const nlohmann::ordered_json &value);
    static QString valueText(const LineValue &value);

    // The template store of the firm (print_store.cpp). Failures show the
    // service's message and give an empty list, none or false.
    QCoro::Task<QList<TemplateListData>> loadTemplateList(int billTypeId);
    QCoro::Task<std::optional<PrtTemplateData>> loadTemplateDetail(qint64 templateId);
    QCoro::Task<bool> topTemplate(qint64 templateId);
    QCoro::Task<bool> deleteTemplate(qint64 templateId);
    // Saves the current template with the editor's lines; the reply's code (a
    // negative one on failure, reported by the caller). New pictures get their
    // object names, and are uploaded, only once the save succeeded.
    QCoro::Task<int> saveTemplate(QString name, QList<int> billTypeIds);
    // The service's message of the last refused save, for the caller to show.
    QString saveFailure;
    QCoro::Task<QList<PrtFieldData>> loadFieldList();

Q_SIGNALS:
    void changed();

private:
    PrintModel() = default;
    // Set while a table is laid out (buildTableData).
    TableLayoutMemo *tableMemo_ = nullptr;
    // Set while a bill's lines are laid out (buildPrintRowList), not the editors'.
    bool billLayout_ = false;
    // The bill of the module data whose goods' maps are not made.
    QPointer<const BM> linesBill_;
};
