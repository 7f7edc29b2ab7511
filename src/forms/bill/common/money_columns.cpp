/*
 * Builds the account grid that money bill forms share and ties it to the bill's cash model. The
 * grid loads its rows from the model as records. A typed amount or a tap finds its way back to the
 * model by the row's subject code or through a row callback, and the changed item is then written
 * over the row. The model therefore holds the truth and the grid shows a copy of it.
 */
#include "forms/bill/common/money_columns.h"

#include "model/bill/bill_actions.h"

#include "model/bill/bill_groups.h"
#include "model/bill/bill_model.h"
#include "model/bill/subject_model.h"
#include "pages/base/subject/subject_info_page.h"
#include "widgets/routes/form_routes.h"
#include "util/bill_theme.h"
#include "util/pub_function.h"
#include "widgets/ex_icon.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"

#include <QPainter>
#include <QPointer>
#include <any>

namespace money_columns {

// The whole code must match, so a longer code such as "100101" gets the last glyph, as does an
// empty one.
int accountGlyph(const QString &code) {
    if (code == QLatin1String("1001"))
        return 59268;
    if (code == QLatin1String("1002"))
        return 58938;
    if (code == QLatin1String("1003"))
        return 58950;
    return 58934;
}

// Centred from the box's middle, so a box 45 wide leaves 11.5 on each side of the 22 wide mark.
void paintCheckMark(QPainter &p, const QRectF &box, bool on) {
    constexpr double size = 22;
    const QRectF mark(box.center().x() - size / 2, box.center().y() - size / 2, size, size);
    ExIcon::paint(p, mark, on ? 58906 : 58936, on ? RGB::primary : KitColor::secondaryText(), size);
}

// A field the row lacks gives an invalid QVariant, which textOf turns into an empty string and
// numberOf into 0.
QVariant cellOf(const MosraRow &row, const char *key) {
    const MosraCell *c = row.cell(QString::fromLatin1(key));
    return c ? c->value() : QVariant();
}

// Each call makes new column objects with the decimals of that moment; a caller that sets its args
// again keeps the list and passes the same one.
FormGridColumns accountColumns(const QString &nameTitle, const QString &moneyTitle) {
    auto cols = std::make_shared<QList<MosraColumnPtr>>();
    // The icon follows the row's code; the cell itself holds nothing, so it is
    // painted per row rather than kept as one picture per cell value.
    auto picture = MosraColumn::make({.title = QStringLiteral("图"), .field = QStringLiteral("money_picture"),
                                      .type = MosraColumnType::dynamic(), .readOnly = true, .width = 40,
                                      .minWidth = 40, .titleTextAlign = MosraColumnTextAlign::center,
                                      .enableEditingMode = false});
    picture->cellPainter = [](QPainter &p, const QRectF &box, const MosraColumnRendererContext &ctx) {
        const QString code = ctx.row ? textOf(*ctx.row, "code") : QString();
        constexpr double size = 26;
        const QRectF icon(box.center().x() - size / 2, box.center().y() - size / 2, size, size);
        ExIcon::paint(p, icon, accountGlyph(code), BillColor::accountIcon(code), size);
    };
    auto name = MosraColumn::make({.title = nameTitle, .field = QStringLiteral("name"), .readOnly = true,
                                   .width = 100, .minWidth = 40});
    auto money = MosraColumn::make({.title = moneyTitle, .field = QStringLiteral("money"),
                                    .type = MosraColumnType::decimal({.decimalPoint = BillDecimals::total(),
                                                                      .emptyZero = true}),
                                    .width = 100, .minWidth = 40, .textAlign = MosraColumnTextAlign::right,
                                    .showTotal = true});
    auto fill = MosraColumn::make({.title = QStringLiteral("填充"), .field = QStringLiteral("is_select"),
                                   .type = MosraColumnType::dynamic(), .readOnly = true, .width = 45,
                                   .minWidth = 45, .titleTextAlign = MosraColumnTextAlign::center,
                                   .enableDropToResize = false, .enableEditingMode = false});
    fill->cellPainter = [](QPainter &p, const QRectF &box, const MosraColumnRendererContext &ctx) {
        paintCheckMark(p, box, ctx.cell && ctx.cell->value().toBool());
    };
    *cols << picture << name << money << fill;
    return cols;
}

// The callbacks keep the bill's address and the controller pointer after this call returns, so
// both must live as long as the grid that uses these args.
FormGridArgs accountGridArgs(BM &bm, FormGridController *controller, FormGridColumns columns, QString saveConfigKey,
                             std::function<void()> beforeLoad, std::function<void(const MosraRowPtr &)> fill) {
    FormGridArgs a;
    a.columns = std::move(columns);
    a.mode = bm.editable ? MosraGridMode::normal : MosraGridMode::select;
    a.controller = controller;
    BM *bill = &bm;
    a.loadData = [bill, beforeLoad](int, int) -> QCoro::Task<QList<FormRecord>> {
        // Runs first so that the grid's state is settled before the rows are handed over.
        beforeLoad();
        co_return subjectRows(bill->cash);
    };
    a.pageSize = 0;
    a.actions = {ActionColumn::number};
    a.saveConfigKey = std::move(saveConfigKey);
    // Only the amount column writes to the bill. The order matters: the amount is stored, the
    // total is redone from it, and the row is then rewritten from the item.
    a.onChanged = [bill, controller](const MosraGridOnChangedEvent &e) {
        if (!e.column || e.column->field != QLatin1String("money") || !e.row)
            return;
        const int at = indexOfCode(bill->cash, textOf(*e.row, "code"));
        if (at < 0)
            return;
        // An emptied cell converts to 0, so clearing an amount stores 0 for the account.
        bill->cash.setMoney(at, e.value.toDouble());
        bill->refreshTotal();
        controller->updateRow(bill->cash.items[at]->toJson(), e.row); // the mark follows the amount
    };
    a.onCellTap = [controller, fill](const MosraGridOnCellTapEvent &e) {
        if (!e.cell || !e.cell->hasColumn() || e.cell->column().field != QLatin1String("is_select"))
            return;
        // The event gives a plain reference to the row, while fill needs the shared pointer that
        // the controller holds.
        if (MosraRowPtr row = rowPtrOf(controller, e.cell->row()))
            fill(row);
    };
    return a;
}

QList<FormRecord> subjectRows(const SubjectModel &model) {
    QList<FormRecord> rows;
    for (const auto &item : model.items)
        rows.append(item->toJson());
    return rows;
}

// The first match wins. An item without a code counts as having an empty one, so an empty code
// finds the first such item.
int indexOfCode(const SubjectModel &model, const QString &code) {
    for (int i = 0; i < model.items.size(); ++i)
        if (model.items[i]->code.value_or(QString()) == code)
            return i;
    return -1;
}

bool anyMoney(const SubjectModel &model) { return BillActions::anyMoney(model); }

// The model and the controller are used again after the window closes, so they must belong to the
// form, whose life is the only one checked. The parent code is taken by value to stay valid across
// the wait.
QCoro::Task<> addSubjectRow(QWidget *form, SubjectModel &model, FormGridController *controller, QString parCode) {
    QPointer<QWidget> self(form);
    ToArgs window{.width = SubjectInfoPage::kAddWidth, .height = SubjectInfoPage::kAddHeight};
    const std::any result = co_await Routes::inst().to(new SubjectInfoPage(std::nullopt, parCode), std::move(window));
    if (!self) // the form and its bill went meanwhile
        co_return;
    // The pointer form of any_cast gives null instead of throwing when the window returned no
    // subject, and then nothing is added. The item joins the model before the grid, so a later
    // edit of the new row finds its code.
    if (const auto *item = std::any_cast<SubjectItem>(&result)) {
        model.items.append(std::make_shared<SubjectItem>(*item));
        controller->appendRows({item->toJson()});
    }
}

// Compares addresses, not codes, so a copy of a row is not found; the result is then a null
// pointer.
MosraRowPtr rowPtrOf(FormGridController *controller, const MosraRow &row) {
    for (const MosraRowPtr &r : controller->rows())
        if (r.get() == &row)
            return r;
    return {};
}

} // namespace money_columns
