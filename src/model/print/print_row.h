#pragma once

#include "entity/other/prt_field_entity.h"
#include "entity/other/prt_template_entity.h"
#include "util/pub_class.h" // WrapType

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

// The field styles, stored as these texts.
namespace PrintStyle {
inline const QString plain = QStringLiteral("普通文本");   // ex_value and the value
inline const QString repeat = QStringLiteral("循环字符");  // a divider across the line
inline const QString gridLine = QStringLiteral("网格线");  // a border line (engine only)
inline const QString item = QStringLiteral("一级明细");    // table column of the item
inline const QString sub = QStringLiteral("二级明细");     // table column of the sub-list
inline const QString pivot = QStringLiteral("横排展示");   // one column per distinct value
inline const QString pattern = QStringLiteral("组合展示"); // placeholders {0}, {1} … from the keys
} // namespace PrintStyle

// Stored by index.
enum class TableStyle { TOTAL, DETAIL, LEVEL };
enum class TableBorderStyle { NONE, LINE, HEAD, FULL };

// "TableStyle.TOTAL", "TableBorderStyle.FULL".
QString enumText(TableStyle style);
QString enumText(TableBorderStyle style);

// Template fields and rows are shared objects: a laid-out cell, the editors'
// selection and the row's own list all point at the same field, so inserting
// one never leaves another pointing at a moved element. `PrintTemplate::toRecord`
// writes them back into the records that are sent.
using PrintFieldPtr = std::shared_ptr<PrtTemplateDataRowField>;

// The field's "value" ("" while unset: a stored field may lack it).
QString fieldValue(const PrtTemplateDataRowField &field);

struct PrintTemplateRow {
    PrtTemplateDataRow data; // every key but "field" and "selectField"
    QList<PrintFieldPtr> fields;
    PrintFieldPtr selectField; // one of `fields`, or null

    // A new text row: style 0, border 0, first_row_height 0, title shown.
    static std::shared_ptr<PrintTemplateRow> blank();
    // A stored "selectField" selects the row's field of the same "col_order".
    static std::shared_ptr<PrintTemplateRow> fromRecord(const PrtTemplateDataRow &row);
    PrtTemplateDataRow toRecord() const;

    QString rowType() const { return data.rowType.value_or(QString()); }
    TableStyle tableStyle() const;
    TableBorderStyle border() const;
    int firstRowHeight() const;
};
using PrintTemplateRowPtr = std::shared_ptr<PrintTemplateRow>;

struct PrintTemplate {
    PrtTemplateData data; // every key but "row"
    QList<PrintTemplateRowPtr> rows;

    static PrintTemplate fromRecord(const PrtTemplateData &record);
    PrtTemplateData toRecord() const;
};

// One laid-out cell of a line.
struct PrintCell {
    PrintCell() = default;
    PrintCell(const QString &text, PrintFieldPtr f) : field(std::move(f)), value(text) {}

    PrintFieldPtr field; // never null once laid out
    QString value;
    int cellWidth = 1; // half-width columns
    QString imageName;
    QString restValue; // what is left for continuation lines
    int restLength = 0;
    QByteArray bytes; // a picture chosen in the editor
    QString wholeText; // a one-line field's text that `value` cuts: drawn narrowed on paper

    // Columns of the text: a code unit above 255 counts 2, others 1, all
    // doubled in a double-width field.
    int getValueLength(const QString &text) const;
    // The text padded with spaces to the cell width by the field's alignment.
    // `before` and `after` go around the padded text (a table's bars).
    QString fillSpaceChar(const QString &text, QStringView before = {}, QStringView after = {}) const;
    // The longest prefix that fits the cell; never splits a character.
    QString subStrValue(const QString &text) const;
    // The piece of a wrapped text for one line: the longest prefix that fits
    // and does not end inside a number or code ("0571-86881234", "188.5"). A
    // number wider than the cell stays whole when `keepWhole` (the drawing
    // shrinks it), else it is split where the cell ends.
    QString wrapPiece(const QString &text, bool keepWhole) const;
    static bool isWordChar(QChar c);
    static bool _isChinese(QChar c) { return c.unicode() > 255; }

private:
    int unitWidth() const;
};

struct AddFieldArgs {
    qint64 align = 0;
    QByteArray bytes;
    QString exValue;
    std::optional<PrtFieldDataFieldList> field; // the catalogue entry it is added from
    QString style;
    QString value;
    qint64 width = 0;
};

// One laid-out line. The editing operations change the line's template row
// (its own fields, shared with the cells) and its cells.
struct PrintRow {
    PrintRow() = default;
    // A line of that template row (no blank row made only to be replaced).
    explicit PrintRow(PrintTemplateRowPtr row) : templateRow(std::move(row)) {}

    int rowIndex = 0; // index among its table's lines; -1 for borders and continuations
    bool levelDetailRow = false;
    bool levelHeadRow = false;
    bool startTableLine = false;
    bool endTableLine = false;
    QList<PrintCell> cells;
    PrintTemplateRowPtr templateRow = PrintTemplateRow::blank();
    int rowHeight = 0; // 1 double height
    QString imageName;
    QString imageBase64;
    bool changed = false;
    int maxColOrder = 0;
    QByteArray imageBytes;

    // A field is selected (the only one is taken); else the toast
    // "请在上面先点选择列" and false.
    bool setSelectField();
    void addField(const QString &type, const AddFieldArgs &args = {});
    static qint64 getAvgFlexValue(const QList<PrintCell> &cells);
    // The given field, else the selected one, else the only one.
    void removeField(PrintFieldPtr field = nullptr);
    void moveSelectField(bool towardsStart);
    void setSelectFieldWrap(WrapType wrap);
    void setSelectFiledWide(bool wider, qint64 step = 1);
    void setSelectFieldAlign(qint64 align);
    void toggleSelectFieldDoubleWidth();
    void toggleSelectFieldDoubleHeight();
    void toggleFirstRowHeight();
    // At most one pivot column a table.
    void toggleSelectFiledPivot();
    void setTableBorder(TableBorderStyle border);
};
using PrintRowPtr = std::shared_ptr<PrintRow>;
