#pragma once

#include "model/print/print_page_type.h"
#include "model/print/print_row.h"

#include <QHash>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>
#include <functional>

// A piece of a cell's text in its box (band coordinates, points).
struct PdfTextItem {
    QRectF box;
    QString text;
    int align = 0; // 0 left, 1 centre, 2 right
    bool bold = false;
    bool cut = false;    // one line at most
    bool repeat = false; // stretched to fill the box's width exactly
    double hScale = 1;   // about the alignment point, drawing only
    double vScale = 1;
    double fontSize = 11;
};

// One box-drawing character of a table border, drawn as lines.
struct PdfBoxItem {
    QRectF box;
    QChar ch;
};

// One laid-out line: a row of cell boxes or a picture, at `y` on its page.
struct PdfBand {
    double y = 0;
    double height = 0;
    double scaleY = 1; // the whole band stretched about its centre (double-height lines)
    QList<PdfTextItem> texts;
    QList<PdfBoxItem> boxes;
    QString picture; // the picture's path; its box is `pictureBox`
    QRectF pictureBox;
};

struct PdfPage {
    double height = 0; // of the paper: a roll's is as high as its bands
    QList<PdfBand> bands;
};

struct PdfBandLayout {
    PageFormat format; // the paper (width and margins; height of a sheet)
    double strokeWidth = 0.8;
    QList<PdfPage> pages;
    // The widest line ran past the printable width.
    bool overflows = false;
};

struct PdfBandLayoutArgs {
    QList<PrintRowPtr> lines;
    PageFormat format;
    double fontSize = 11;
    double maxImageWidth = 0;   // the printable width the lines were made for
    double templatePageWidth = 0; // the template's "page_width" in millimetres
    // The size in pixels of a loaded picture; an empty size: not loaded.
    std::function<QSize(const QString &path)> pictureSize;
};

// The box-drawing characters of table borders.
bool isBoxChar(QChar c);

// Lays the lines out in bands and pages: a pure function of its arguments.
PdfBandLayout layoutPdfBands(const PdfBandLayoutArgs &args);
