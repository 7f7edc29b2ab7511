#pragma once

#include "widgets/grid/form_grid/form_grid_controller.h"
#include "widgets/grid/mosra_grid/model/mosra_column.h"

#include <QString>
#include <functional>

class MosraCell;
class MosraRow;

// The columns the stock reports share: texts, and figures in the firm's
// decimals that show a zero as an empty cell and "***" where the user may
// not see cost prices (a formatter, so export and print take the mask too).
namespace stock_columns {

enum class Places { qty, price, total };
int places(Places kind);

MosraColumnPtr text(const char *field, const char *title, double width);
// "type_id" shown as the firm's name of that bill type (empty when none).
MosraColumnPtr billType(const char *title, double width);
MosraColumnPtr figure(const char *field, const char *title, double width, Places kind, bool showSign = false);
// A cost figure: masked on every row without the cost right, or only on the
// rows `masked` picks.
MosraColumnPtr costFigure(const char *field, const char *title, double width, Places kind, bool showSign = false,
                          std::function<bool(const MosraRow &)> masked = {});

// A cell of a row as a number, whole number or text (0 or "" when absent).
double numOf(const MosraRow &row, const char *field);
int intOf(const MosraRow &row, const char *field);
QString textOf(const MosraRow &row, const char *field);

} // namespace stock_columns
