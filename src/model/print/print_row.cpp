/*
 * Moves templates between their stored records and the shared rows and fields that layout and
 * editors work on, and fits text into cells. Loading empties the lists inside the copied records
 * and keeps their contents as shared objects; `toRecord` fills the lists again from those objects.
 * Text is measured in half-width columns, and cutting, wrapping and padding all rest on that one
 * measure.
 */
#include "model/print/print_row.h"

#include <algorithm>
#include <cmath>

QString enumText(TableStyle style) {
    // Indexed by the enum's value, so the names must keep the order of its declaration.
    static const char *names[] = {"TOTAL", "DETAIL", "LEVEL"};
    return QStringLiteral("TableStyle.") + QLatin1String(names[int(style)]);
}

QString enumText(TableBorderStyle style) {
    static const char *names[] = {"NONE", "LINE", "HEAD", "FULL"};
    return QStringLiteral("TableBorderStyle.") + QLatin1String(names[int(style)]);
}

QString fieldValue(const PrtTemplateDataRowField &field) {
    return field.value.isSet() ? field.value.get() : QString();
}

std::shared_ptr<PrintTemplateRow> PrintTemplateRow::blank() {
    auto row = std::make_shared<PrintTemplateRow>();
    row->data.rowType = QStringLiteral("text");
    row->data.rowTableStyle = 0;
    row->data.rowTableBorder = 0;
    row->data.firstRowHeight = 0;
    row->data.rowTableHideTitle = false;
    return row;
}

std::shared_ptr<PrintTemplateRow> PrintTemplateRow::fromRecord(const PrtTemplateDataRow &record) {
    auto row = std::make_shared<PrintTemplateRow>();
    row->data = record;
    row->data.field.clear();
    row->data.selectField.reset();
    for (const auto &f : record.field)
        row->fields.append(std::make_shared<PrtTemplateDataRowField>(f));
    // The stored selection is a separate copy, so it is matched by `colOrder` to point at the
    // row's own field. The first match wins; without one nothing is selected.
    if (record.selectField)
        for (const auto &f : row->fields)
            if (f->colOrder == record.selectField->colOrder) {
                row->selectField = f;
                break;
            }
    return row;
}

PrtTemplateDataRow PrintTemplateRow::toRecord() const {
    PrtTemplateDataRow out = data;
    out.field.clear();
    for (const auto &f : fields)
        out.field.append(*f);
    if (selectField)
        out.selectField = *selectField;
    else
        out.selectField.reset();
    return out;
}

TableStyle PrintTemplateRow::tableStyle() const {
    const qint64 s = data.rowTableStyle.value_or(0);
    // An unset or unknown style counts as TOTAL.
    return s == 1 ? TableStyle::DETAIL : s == 2 ? TableStyle::LEVEL : TableStyle::TOTAL;
}

TableBorderStyle PrintTemplateRow::border() const {
    const qint64 b = data.rowTableBorder;
    // The range is checked before the cast, so a stored 7 gives NONE.
    return b >= 0 && b <= 3 ? TableBorderStyle(b) : TableBorderStyle::NONE;
}

int PrintTemplateRow::firstRowHeight() const {
    return data.firstRowHeight.isSet() ? int(data.firstRowHeight.get()) : 0;
}

PrintTemplate PrintTemplate::fromRecord(const PrtTemplateData &record) {
    PrintTemplate t;
    t.data = record;
    t.data.row.clear();
    for (const auto &r : record.row)
        t.rows.append(PrintTemplateRow::fromRecord(r));
    return t;
}

PrtTemplateData PrintTemplate::toRecord() const {
    PrtTemplateData out = data;
    out.row.clear();
    for (const auto &r : rows)
        out.row.append(r->toRecord());
    return out;
}

// Columns of one half-width character: width 0 or no field gives 1, width 1 gives 2.
int PrintCell::unitWidth() const { return field ? int(field->width.value_or(0)) + 1 : 1; }

int PrintCell::getValueLength(const QString &text) const {
    const int unit = unitWidth();
    int length = 0;
    // Counts code units, so a surrogate pair takes 4 columns. In a field of width 1, "A中" takes 2
    // + 4 = 6.
    for (QChar c : text)
        length += _isChinese(c) ? unit * 2 : unit;
    return length;
}

QString PrintCell::subStrValue(const QString &text) const {
    const int unit = unitWidth();
    int length = 0;
    qsizetype i = 0;
    while (i < text.size() && i < cellWidth) {
        const QChar c = text.at(i);
        // A surrogate pair fits whole or not at all.
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const int need = (pair ? 2 : 1) * (_isChinese(c) ? unit * 2 : unit);
        // With a cell of 5 columns, "中文字" stops after two characters, since the third would need
        // 6. The result is empty when even the first character is too wide.
        if (length + need > cellWidth || (pair && i + 2 > cellWidth))
            break;
        length += need;
        i += pair ? 2 : 1;
    }
    return text.left(i);
}

bool PrintCell::isWordChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'.' || u == u'-'
        || u == u'/' || u == u':' || u == u'+' || u == u'%' || u == u'_' || u == u'#' || u == u'@' || u == u'~'
        || u == u',' || u == u'*';
}

// Takes the prefix that fits, then moves the cut if it falls inside a word. In 10 columns "Tel
// 0571-86881234" is first cut after "0571-8", and stepping back to the word's start leaves "Tel ".
QString PrintCell::wrapPiece(const QString &text, bool keepWhole) const {
    const QString piece = subStrValue(text);
    const qsizetype end = piece.size();
    // The cut stands when the whole text fits, nothing fits, or either neighbour of the cut is no
    // word character.
    if (end >= text.size() || end == 0 || !isWordChar(text.at(end)) || !isWordChar(text.at(end - 1)))
        return piece;
    qsizetype start = end - 1;
    while (start > 0 && isWordChar(text.at(start - 1)))
        --start;
    if (start > 0)
        return text.left(start); // the word goes whole to the next line
    if (!keepWhole)
        return piece;
    // The word fills the line from its start, so the piece runs on to the word's end and may be
    // wider than the cell: "0571-86881234" in 8 columns comes back whole.
    qsizetype stop = end;
    while (stop < text.size() && isWordChar(text.at(stop)))
        ++stop;
    return text.left(stop);
}

QString PrintCell::fillSpaceChar(const QString &text, QStringView before, QStringView after) const {
    // Spaces are as wide as the field's characters, so the free columns are divided by the unit
    // and a remainder is dropped. Text wider than the cell gets no padding and is not cut.
    const int pad = std::max(0, (cellWidth - getValueLength(text)) / unitWidth());
    const qint64 align = field ? field->align.value_or(0) : 0;
    // Align 2 puts all spaces in front, 1 centres, anything else puts them behind. Centring "abc"
    // in 10 columns has 7 spaces: 4 before, 3 after.
    const int lead = align == 2 ? pad : align == 1 ? int(std::lround(pad / 2.0)) : 0;
    // One string for the bars, the spaces and the text: a table has thousands of cells.
    QString out(before.size() + pad + text.size() + after.size(), Qt::Uninitialized);
    // The string starts uninitialised, so the copies and fills below must add up to exactly its
    // size.
    QChar *d = out.data();
    d = std::copy(before.begin(), before.end(), d);
    d = std::fill_n(d, lead, QChar(u' '));
    d = std::copy(text.begin(), text.end(), d);
    d = std::fill_n(d, pad - lead, QChar(u' '));
    std::copy(after.begin(), after.end(), d);
    return out;
}
