/*
 * Adapts the column builders and cell readers of stock_columns for the finance forms, adding a
 * hidden state for text and a footer sum for amounts.
 */
#include "forms/report/finance/finance_columns.h"

#include "forms/report/stock/stock_columns.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/grid/mosra_grid/model/mosra_row.h"

namespace finance_columns {

MosraColumnPtr text(const char *field, const char *title, double width, bool hide) {
    MosraColumnPtr c = stock_columns::text(field, title, width);
    c->hide = hide;
    // a column that starts hidden starts out of the print too
    c->print = !hide;
    return c;
}

// Decimals follow Places::total. A caller whose figures must not be added up, such as a balance,
// turns showTotal off on the returned column.
MosraColumnPtr amount(const char *field, const char *title, double width, bool showSign) {
    MosraColumnPtr c = stock_columns::figure(field, title, width, stock_columns::Places::total, showSign);
    c->showTotal = true;
    return c;
}

// These three forward unchanged, so finance forms read cells by the same rules as the stock forms.
double numOf(const MosraRow &row, const char *field) { return stock_columns::numOf(row, field); }
int intOf(const MosraRow &row, const char *field) { return stock_columns::intOf(row, field); }
QString textOf(const MosraRow &row, const char *field) { return stock_columns::textOf(row, field); }

} // namespace finance_columns
