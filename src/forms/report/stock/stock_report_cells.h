#pragma once

#include "widgets/grid/mosra_grid/model/mosra_column.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <optional>

class MosraRow;

// The cells of the stock reports computed from other cells of their row. Each
// is drawn by a cell painter (a renderer's picture is kept per cell value and
// would repeat one row's text) and written by a formatter with the same text,
// so export and print carry it.
namespace stock_report_cells {

struct Mark {
    QString text;
    std::optional<QColor> color; // none: the grid's text colour
    bool bold = false;
};

// The warning of a stock against its limits; an upper limit absent or 0 is no limit.
Mark warnInfo(double qty, std::optional<double> lower, std::optional<double> upper, const QString &unit);

// The expiry date of a batch: production date + shelf life; invalid without
// either (a shelf life of 0 or less is none).
QDate expiryOf(const QString &prodDate, int expDays);
// The expiry status on `today`, empty without an expiry date.
Mark expiryStatus(const QString &prodDate, int expDays, int warnDays, const QDate &today);

// A text column whose cells are computed from their row: painted in the mark's
// colour at size 13.6 (`size`), written by the same text.
MosraColumnPtr markColumn(const char *field, const char *title, double width,
                          std::function<Mark(const MosraRow &)> mark, double size = 13,
                          MosraColumnTextAlign align = MosraColumnTextAlign::left);

} // namespace stock_report_cells
