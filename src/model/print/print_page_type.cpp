/*
 * Converts millimetres to points and builds the list of paper kinds that printing works with.
 * `defaults()` turns each table row into a `PrintPageType`, and `PAGE_TYPES` holds one such list
 * for the run. The format methods work out size and margins at each call, so a change to an entry
 * shows in the next format taken from it.
 */
#include "model/print/print_page_type.h"

#include <limits>

double mmToPoints(double mm) { return mm * 72 / 25.4; }

PageFormat PrintPageType::originalFormat() const {
    return {width, height, marginLeft, marginTop, marginRight, marginBottom};
}

// Only the size is swapped; each margin keeps its side on the turned sheet.
PageFormat PrintPageType::getFormat() const {
    PageFormat f = originalFormat();
    if (landscape)
        std::swap(f.width, f.height);
    return f;
}

QList<PrintPageType> PrintPageType::defaults() {
    const double roll = std::numeric_limits<double>::infinity();
    // title, chars, width mm, height mm (0: roll), page width, div, print type, margins t b l r
    struct Row {
        const char *title;
        int chars;
        double widthMm, heightMm;
        int pageWidth, div, printType;
        double top, bottom, left, right;
    };
    // The order gives each kind its index in `PAGE_TYPES`, so inserting or moving a row changes
    // what an existing "page_type" selects.
    static const Row rows[] = {
        // A roll is as wide as its paper, with the edges its printers cannot reach
        // (48, 72 and 104 mm printed) as margins.
        {"58~60mm窄幅热敏连续打印纸", 32, 58, 0, 58, 1, 0, 10, 10, mmToPoints(5), mmToPoints(5)},
        {"80mm连续打印纸", 48, 80, 0, 80, 1, 0, 10, 10, mmToPoints(4), mmToPoints(4)},
        {"110mm宽幅连续打印纸", 68, 110, 0, 110, 1, 0, 10, 10, mmToPoints(3), mmToPoints(3)},
        {"148mm×210mm（A5单页)", 88, 148, 210, 148, 1, 1, 10, 10, 10, 10},
        {"210mm×297mm（A4单页）", 126, 210, 297, 210, 1, 1, 20, 20, 20, 20},
        {"241mm针式多联单连续打印纸", 128, 210, 279, 241, 3, 0, 20, 20, 10, 10},
        {"190mm针式多联单连续打印纸", 100, 170, 279, 190, 3, 0, 20, 20, 10, 10},
        {"120mm针式多联单连续打印纸", 64, 100, 279, 120, 3, 0, 20, 20, 10, 10},
        {"297mm×420mm（A3)单页", 252, 297, 420, 297, 1, 1, 20, 20, 20, 20},
    };
    QList<PrintPageType> out;
    for (const Row &r : rows) {
        PrintPageType p;
        p.title = QString::fromUtf8(r.title);
        p.charCount = r.chars;
        p.width = mmToPoints(r.widthMm);
        // A listed 0 becomes infinity, while 297 mm becomes about 841.9 points.
        p.height = r.heightMm > 0 ? mmToPoints(r.heightMm) : roll;
        p.pageHeight = p.height;
        p.pageWidth = r.pageWidth;
        p.pageDiv = r.div;
        p.printType = r.printType;
        // Margins are in points already, unlike the sizes above.
        p.marginTop = r.top;
        p.marginBottom = r.bottom;
        p.marginLeft = r.left;
        p.marginRight = r.right;
        out.append(p);
    }
    return out;
}

QList<PrintPageType> PAGE_TYPES = PrintPageType::defaults();
