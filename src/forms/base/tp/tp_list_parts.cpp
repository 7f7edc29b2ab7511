/*
 * Builds the columns that the customer and supplier grids share and runs their common delete. The
 * formatters change only the text shown for a cell. The delete reads name and id from the row,
 * asks the user, deletes through TpModel and takes the row out of the grid last, so a refused
 * delete leaves it in place.
 */
#include "forms/base/tp/tp_list_parts.h"

#include "model/tp_model.h"
#include "util/date_utils.h"
#include "util/firm.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/grid/mosra_grid/model/mosra_row.h"

namespace tp_list {

namespace {
// Falls back to 2 when no firm is loaded or the setting is unset. It is read when a column is
// built, so existing columns keep their decimals if the setting changes.
int tpTotalPlaces() { return Firm::config && Firm::config->decimalTotal.isSet() ? *Firm::config->decimalTotal : 2; }
QString tpCellText(const MosraCell &cell) { return cell.value().isNull() ? QString() : cell.value().toString(); }
} // namespace

MosraColumnPtr textColumn(const char *field, const char *title, double width) {
    return MosraColumn::make({.title = QString::fromUtf8(title), .field = QLatin1String(field), .width = width});
}

MosraColumnPtr moneyColumn(const char *field, const char *title, double width) {
    return MosraColumn::make({.title = QString::fromUtf8(title),
                              .field = QLatin1String(field),
                              .type = MosraColumnType::decimal({.decimalPoint = tpTotalPlaces(), .emptyZero = true}),
                              .width = width,
                              .textAlign = MosraColumnTextAlign::right});
}

MosraColumnPtr createTimeColumn() {
    auto created = textColumn("create_time", "创建时间", 130);
    created->formatter = [](const MosraCell &c) -> QVariant {
        return readTimeStr(tpCellText(c), QStringLiteral("yyyy-MM-dd HH:mm"));
    };
    return created;
}

MosraColumnPtr statusColumn() {
    auto status = textColumn("status", "状态", 80);
    status->print = false;
    status->formatter = [](const MosraCell &c) -> QVariant {
        // A null status converts to 0 and so shows as "停用".
        return c.value().toInt() == 1 ? QStringLiteral("启用") : QStringLiteral("停用");
    };
    return status;
}

QCoro::Task<> removeRow(QPointer<FormGridController> ctrl, MosraRowPtr row, QString question) {
    if (!row)
        co_return;
    const FormRecord map = gridRowMap(*row);
    const auto name = map.find("name");
    const auto id = map.find("id");
    const QString shown =
        name != map.end() && name->is_string() ? QString::fromStdString(name->get<std::string>()) : QString();
    const bool yes = co_await showConfirmDialog(question + shown + QStringLiteral("】"));
    // Both iterators point into map, which lives in the coroutine and so is still valid after the
    // wait. A row without an integer id ends here even after a yes.
    if (!ctrl || !yes || id == map.end() || !id->is_number_integer())
        co_return;
    QList<int> ids{id->get<int>()};
    const bool removed = co_await TpModel::deleteTp(std::move(ids));
    if (ctrl && removed)
        ctrl->deleteRow({row});
}

} // namespace tp_list
