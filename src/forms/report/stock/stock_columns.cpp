/*
 * Builds the grid columns the stock reports share and reads typed values back out of their rows.
 * text() is the base that billType() extends with a formatter; figure() is the decimal base that
 * costFigure() turns into a text column when the user may not see cost prices. Decimals and the
 * cost right are read while a column is being built, so a grid keeps them until its columns are
 * built again.
 */
#include "forms/report/stock/stock_columns.h"

#include "util/firm.h"
#include "widgets/grid/mosra_grid/helper/mosra_number_text.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/grid/mosra_grid/model/mosra_row.h"
#include "widgets/text/money_text.h"

namespace stock_columns {

// Falls back to 2 decimals while there is no firm configuration.
int places(Places kind) {
    if (!Firm::config)
        return 2;
    switch (kind) {
    case Places::qty: return Firm::config->decimalQty.get();
    case Places::price: return Firm::config->decimalPrice.get();
    case Places::total: return Firm::config->decimalTotal.get();
    }
    return 2;
}

MosraColumnPtr text(const char *field, const char *title, double width) {
    return MosraColumn::make({.title = QString::fromUtf8(title), .field = QString::fromLatin1(field), .width = width,
                              .minWidth = std::min(width, 60.0)});
}

MosraColumnPtr billType(const char *title, double width) {
    MosraColumnPtr c = text("type_id", title, width);
    c->formatter = [](const MosraCell &cell) -> QVariant {
        if (cell.value().isNull())
            return QString();
        // An id without an entry, or an entry without a name, shows an empty cell rather than the
        // bare number.
        const auto it = Firm::billConfigList.constFind(cell.value().toInt());
        return it == Firm::billConfigList.constEnd() ? QString() : it->typeName.value_or(QString());
    };
    return c;
}

MosraColumnPtr figure(const char *field, const char *title, double width, Places kind, bool showSign) {
    return MosraColumn::make(
        {.title = QString::fromUtf8(title),
         .field = QString::fromLatin1(field),
         .type = MosraColumnType::decimal({.decimalPoint = places(kind), .emptyZero = true, .showSign = showSign}),
         .width = width,
         .minWidth = std::min(width, 60.0),
         .textAlign = MosraColumnTextAlign::right});
}

MosraColumnPtr costFigure(const char *field, const char *title, double width, Places kind, bool showSign,
                          std::function<bool(const MosraRow &)> masked) {
    // With the cost right the plain figure column goes out and `masked` is not used at all.
    MosraColumnPtr c = figure(field, title, width, kind, showSign);
    if (viewCostPrice())
        return c;
    // A text column: the decimal type would read "***" as 0.
    c->type = MosraColumnType::text();
    const int digits = places(kind);
    c->formatter = [digits, showSign, masked = std::move(masked)](const MosraCell &cell) -> QVariant {
        if (!masked || masked(cell.row()))
            return QStringLiteral("***");
        // Rows that escape the mask sit in a text column now, so the number has to be formatted
        // here, with the decimals and sign that figure() would have used.
        const double v = cell.value().isNull() ? 0.0 : cell.value().toDouble();
        return MosraNumberText::roundToStr(v, digits, showSign, true);
    };
    return c;
}

// An absent cell and a null one both read as 0, so a caller cannot tell them from a real zero.
double numOf(const MosraRow &row, const char *field) {
    const MosraCell *c = row.cell(QLatin1String(field));
    return c && !c->value().isNull() ? c->value().toDouble() : 0.0;
}

int intOf(const MosraRow &row, const char *field) {
    const MosraCell *c = row.cell(QLatin1String(field));
    return c && !c->value().isNull() ? c->value().toInt() : 0;
}

QString textOf(const MosraRow &row, const char *field) {
    const MosraCell *c = row.cell(QLatin1String(field));
    return c && !c->value().isNull() ? c->value().toString() : QString();
}

} // namespace stock_columns
