#pragma once

#include "widgets/grid/form_grid/form_grid_controller.h"

#include <QString>

// What the finance forms share: their columns and the cells they read.
namespace finance_columns {

MosraColumnPtr text(const char *field, const char *title, double width, bool hide = false);
// An amount under the firm's total decimals, zero shown empty, summed in the footer.
MosraColumnPtr amount(const char *field, const char *title, double width, bool showSign = false);

double numOf(const MosraRow &row, const char *field);
int intOf(const MosraRow &row, const char *field);
QString textOf(const MosraRow &row, const char *field);

} // namespace finance_columns
