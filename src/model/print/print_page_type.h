#pragma once

#include <QList>
#include <QString>

// The page of a paper kind in points: size and the four margins.
struct PageFormat {
    double width = 0;
    double height = 0;
    double marginLeft = 0;
    double marginTop = 0;
    double marginRight = 0;
    double marginBottom = 0;
    bool operator==(const PageFormat &) const = default;
};

// One paper kind. Lengths are points (mm × 72 / 25.4); a roll's height is
// infinite. The print forms change margins, split, height and orientation of
// the shared entries in place.
struct PrintPageType {
    QString title;
    int charCount = 0;   // characters per line in half-width columns
    double width = 0;    // printable width of a roll, sheet width otherwise
    double height = 0;
    double pageHeight = 0; // the height as listed
    double marginLeft = 0;
    double marginRight = 0;
    double marginTop = 10;
    double marginBottom = 10;
    int pageDiv = 1;  // the most equal parts a sheet may be split into
    int divCount = 1; // parts it is split into now
    int pageWidth = 0; // nominal width in millimetres
    int printType = 0; // 1 single sheet, 0 continuous
    bool landscape = false;

    // Width and height swapped when landscape.
    PageFormat getFormat() const;
    PageFormat originalFormat() const;

    // The nine paper kinds as the program starts with them.
    static QList<PrintPageType> defaults();
};

double mmToPoints(double mm);

// The paper kinds of the run, by "page_type" index; entries are changed in place.
extern QList<PrintPageType> PAGE_TYPES;
