#pragma once

#include "model/print/print_page_type.h"
#include "print/desktop/print_document.h"
#include "widgets/grid/mosra_grid/model/mosra_row.h"

#include <QDateTime>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class FormGridController;

// A report as one printed table: the grid's printable columns, its rows as
// shown and a totals row.
struct ReportTable {
    QStringList headers;
    QList<double> widths;            // fixed widths, one per column
    QList<Qt::Alignment> alignments; // left, centre or right
    QList<QStringList> rows;         // the totals row last
};

// The printable columns of a grid and the rows given (none: the grid's own),
// each cell as the grid shows it; the totals row has "合计" in its first cell and
// each summed column's total to two places.
ReportTable reportTableOf(FormGridController *grid, const std::optional<QList<MosraRowPtr>> &rows);
// A total as printed: two places, half away from zero, at least one decimal (12.0, 12.35).
QString reportTotalText(double value);

struct ReportPageArgs {
    QString title;
    QStringList subtitles;
    PageFormat format; // a roll's height is infinite
    double fontSize = 11;
    QString fontFamily;
    QString maker;
    QDateTime printTime;
};

// Rows placed on pages, before anything is painted. The title and header lines
// lead the first page; the table's header row heads every page.
struct ReportLayout {
    double pageWidth = 0, pageHeight = 0;
    PageFormat format;
    QList<double> widths;   // scaled to the printable width when wider
    double tableLeft = 0;   // from the left margin: the table is centred
    double headerHeight = 0;
    QList<double> rowHeights; // each row wrapped to its column's width
    double titleHeight = 0, subtitleHeight = 0, footHeight = 0;
    bool footStacked = false; // the foot texts one under another (narrow paper)
    struct Page {
        QList<int> rows;
        double tableTop = 0; // from the top margin
    };
    QList<Page> pages;
};

ReportLayout layoutReport(const ReportTable &table, const ReportPageArgs &args);
// The laid-out table drawn page by page ("报表打印", at 72 dpi for the PDF).
PrintDocument reportDocument(const ReportTable &table, const ReportLayout &layout, const ReportPageArgs &args);
