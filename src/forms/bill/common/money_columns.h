#pragma once

#include "widgets/grid/form_grid/form_grid.h"

#include <QString>

class BM;
class QPainter;
class QRectF;
class QWidget;
class SubjectModel;

// The pieces the money grids of the money and expense bill forms share: the
// settlement account icon, the check mark and the account grid's columns.
namespace money_columns {

// The glyph of a settlement account by its subject code: cash, bank, third, other.
int accountGlyph(const QString &code);
// A check mark in the middle of the box: in the primary colour when on, grey when off.
void paintCheckMark(QPainter &p, const QRectF &box, bool on);
// The account grid: "图", the account's name, its amount and "填充".
FormGridColumns accountColumns(const QString &nameTitle, const QString &moneyTitle);
// The account grid of a bill: every account at once, an amount typed goes to
// its account, a tap on "填充" calls `fill` with the row; `beforeLoad` runs
// before each load (the grid's mode follows the bill).
FormGridArgs accountGridArgs(BM &bm, FormGridController *controller, FormGridColumns columns, QString saveConfigKey,
                             std::function<void()> beforeLoad, std::function<void(const MosraRowPtr &)> fill);
// The rows of a money model's items, in their order.
QList<FormRecord> subjectRows(const SubjectModel &model);
// The index of the item of this code, -1 when none.
int indexOfCode(const SubjectModel &model, const QString &code);
// Does any item hold an amount other than 0?
bool anyMoney(const SubjectModel &model);
// "+" below the rows: a new subject under the parent code, made on the
// service in a small window, joins the items and the grid.
QCoro::Task<> addSubjectRow(QWidget *form, SubjectModel &model, FormGridController *controller, QString parCode);
// The row of the grid that holds this cell's row.
MosraRowPtr rowPtrOf(FormGridController *controller, const MosraRow &row);

QVariant cellOf(const MosraRow &row, const char *key);
inline double numberOf(const MosraRow &row, const char *key) { return cellOf(row, key).toDouble(); }
inline QString textOf(const MosraRow &row, const char *key) {
    const QVariant v = cellOf(row, key);
    return v.isNull() ? QString() : v.toString();
}

} // namespace money_columns
