#include "model/print/print_model.h"

#include "util/pub_function.h"

#include <QHash>

namespace print_border_detail {

const QString bar = QStringLiteral("┃"), horz = QStringLiteral("━");
const QString topLeft = QStringLiteral("┏"), topRight = QStringLiteral("┓");
const QString bottomLeft = QStringLiteral("┗"), bottomRight = QStringLiteral("┛");
const QString left = QStringLiteral("┣"), right = QStringLiteral("┫");
const QString down = QStringLiteral("┳"), up = QStringLiteral("┻"), cross = QStringLiteral("╋");

} // namespace print_border_detail

PrintCell PrintModel::_tabCharCell(const QString &text) {
    auto f = std::make_shared<PrtTemplateDataRowField>();
    f->type = QStringLiteral("text");
    f->style = PrintStyle::gridLine;
    f->value = text;
    f->align = 0;
    f->colOrder = 0;
    f->flexValue = 1;
    f->weight = 0;
    f->height = 0;
    f->width = 0;
    return PrintCell(text, f);
}

QString PrintModel::_getHorzTableChar(const QList<PrintCell> &cells, const QString &left, const QString &horz,
                                      const QString &right, const QString &join) {
    QString out = left;
    for (int i = 0; i < cells.size(); ++i) {
        if (i > 0)
            out += join;
        out += repeatChar(cells[i].cellWidth / 2, horz);
    }
    return out + right;
}

void PrintModel::_insertTableBorderChar(const PrintRowPtr &tableLine) {
    using namespace print_border_detail;
    const TableBorderStyle border = tableLine->templateRow->border();
    if (tableRowList.isEmpty() || border == TableBorderStyle::NONE || tableLine->templateRow->fields.isEmpty())
        return;
    // The widths of the table's columns: the first line that has them, not a
    // full-width line (a hidden title, an expanded value above the first goods).
    QList<PrintCell> columns = tableRowList.first()->cells;
    for (const PrintRowPtr &l : tableRowList)
        if (l->cells.size() > 1) {
            columns = l->cells;
            break;
        }
    const int n = int(tableRowList.size());
    // One border line at most in each gap: gaps[i] stands above line i, gaps[n] below the last.
    QList<QString> gaps(n + 1);
    if (border == TableBorderStyle::LINE) {
        const QString rule = repeatChar(maxCharLength / 2, horz);
        gaps[0] = gaps[n] = rule;
        if (n > 1)
            gaps[1] = rule;
        for (int i = 0; i < n; ++i)
            if (tableRowList[i]->levelHeadRow)
                gaps[i] = gaps[i + 1] = rule;
    } else if (border == TableBorderStyle::HEAD) {
        if (n > 1)
            gaps[1] = _getHorzTableChar(columns, left, horz, right, cross);
        for (int i = 0; i < n; ++i)
            if (tableRowList[i]->levelHeadRow) {
                if (i > 0)
                    gaps[i] = _getHorzTableChar(columns, left, horz, right, down);
                if (i + 1 < n)
                    gaps[i + 1] = _getHorzTableChar(columns, left, horz, right, up);
            }
    } else {
        // A rule under every line: three kinds of it, each made once.
        const QString crossing = _getHorzTableChar(columns, left, horz, right, cross);
        QString under, over;
        for (int i = 1; i < n; ++i) {
            if (tableRowList[i]->levelDetailRow)
                gaps[i] = over.isEmpty() ? (over = _getHorzTableChar(columns, left, horz, right, up)) : over;
            else if (tableRowList[i - 1]->levelDetailRow)
                gaps[i] = under.isEmpty() ? (under = _getHorzTableChar(columns, left, horz, right, down)) : under;
            else
                gaps[i] = crossing;
        }
    }
    // Lines of one text share their laid-out cell: nothing edits a bill's laid-out lines.
    // The gaps share their rule's text, so most lines find it without hashing it.
    QHash<QString, QList<PrintCell>> gridCells;
    QString lastText; // held, so its data is not freed and taken by another text
    QList<PrintCell> lastCells;
    // A bill's rules inside the table are one line each, shown wherever they
    // stand; the editors' lines are picked one by one, so each is its own.
    QHash<QString, PrintRowPtr> gridLines;
    PrintRowPtr lastLine;
    const auto borderLine = [&](const QString &text, const TableRowArgs &args) {
        const bool shared = billLayout_ && !args.startTableLine && !args.endTableLine;
        if (text.isNull() || !text.isSharedWith(lastText)) {
            auto it = gridCells.find(text);
            if (it == gridCells.end())
                it = gridCells.insert(text, buildRowData({_tabCharCell(text)}, *tableLine));
            lastText = text;
            lastCells = *it;
            lastLine = shared ? gridLines.value(text) : nullptr;
        }
        if (shared && lastLine)
            return lastLine;
        auto l = std::make_shared<PrintRow>(tableLine->templateRow);
        l->rowIndex = -1;
        l->startTableLine = args.startTableLine;
        l->endTableLine = args.endTableLine;
        l->cells = lastCells;
        if (shared)
            gridLines.insert(text, lastLine = l);
        return l;
    };
    QList<PrintRowPtr> out;
    out.reserve(2 * n + 1);
    const bool grid = border == TableBorderStyle::HEAD || border == TableBorderStyle::FULL;
    if (grid)
        out << borderLine(_getHorzTableChar(columns, topLeft, horz, topRight, down), {.startTableLine = true});
    for (int i = 0; i < n; ++i) {
        if (!gaps[i].isEmpty() && !(grid && i == 0))
            out << borderLine(gaps[i], {});
        out << tableRowList[i];
    }
    if (grid)
        out << borderLine(_getHorzTableChar(columns, bottomLeft, horz, bottomRight,
                                            tableRowList.last()->levelDetailRow ? horz : up),
                          {.endTableLine = true});
    else if (!gaps[n].isEmpty())
        out << borderLine(gaps[n], {});
    tableRowList = out;
}
