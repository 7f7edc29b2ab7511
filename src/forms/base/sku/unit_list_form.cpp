/*
 * Lists units page by page with a search box, and keeps the loaded units in a map by id beside the
 * grid. Loading fills the map and the rows together; editing and deleting look a unit up in the
 * map first and fall back on the row. A saved unit goes into the map and then into the grid, while
 * a deletion loads the grid again. The search text links box and loader: the one writes it, the
 * other reads it at each load.
 */
#include "forms/base/sku/unit_list_form.h"

#include "model/unit_model.h"
#include "pages/base/unit/unit_info_page.h"
#include "util/theme.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/editor/search_editor.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace unit_list_form {
namespace {

MosraColumnPtr textColumn(const QString &title, const QString &field, double width) {
    return MosraColumn::make({.title = title, .field = field, .width = width});
}

// One page of units as grid records; the form keeps each unit with its specs.
QCoro::Task<QList<FormRecord>> loadUnits(QPointer<UnitListForm> form, QString search, int page, int pageSize) {
    QList<FormRecord> rows;
    auto loading = UnitModel::loadList(page, {.pageSize = pageSize, .q = search});
    const QList<UnitData> units = co_await loading;
    for (const auto &u : units) {
        // The form may have been closed during the wait. The rows are then still built for the
        // caller, but no unit is kept.
        if (form)
            form->keep(u);
        rows.append(u.toJson());
    }
    co_return rows;
}

} // namespace
} // namespace unit_list_form

UnitListForm::UnitListForm(QWidget *parent)
    : QWidget(parent), tabCols_(std::make_shared<QList<MosraColumnPtr>>()), gridCtrl_(new FormGridController(this)) {
    namespace ulf = unit_list_form;
    tabCols_->append(ulf::textColumn(QStringLiteral("单位名称"), QStringLiteral("name"), 200));
    auto type = ulf::textColumn(QStringLiteral("单位类型"), QStringLiteral("unit_type"), 100);
    type->formatter = [](const MosraCell &cell) {
        bool ok = false;
        const int value = cell.value().toInt(&ok);
        // toInt gives 0 for text that is no number, so without the ok test such a cell would be
        // labelled as type 0. A value of "2" shows typeName(2), "abc" or an unset cell shows
        // nothing.
        return QVariant(ok && cell.value().isValid() ? UnitModel::typeName(value) : QString());
    };
    tabCols_->append(type);
    tabCols_->append(ulf::textColumn(QStringLiteral("明细规格"), QStringLiteral("spec_names"), 500));
    // Hidden and unprinted, but needed in each row: unitOf finds the kept unit by this id.
    auto id = ulf::textColumn(QString(), QStringLiteral("id"), 80);
    id->hide = true;
    id->print = false;
    tabCols_->append(id);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 0);
    column->setSpacing(10);
    auto *top = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(textView(QStringLiteral("货品单位"), TST::bigPrimaryBold()));
    titles->addWidget(textView(QStringLiteral("用于管理货品的单位及单位对应的规格明细，右上角新增，双击可修改。"),
                               {.fontSize = 12, .color = ThemeColor::hint()}));
    top->addLayout(titles);
    top->addStretch(1);
    search_ = new SearchEditor({.onSearch =
                                    [this](const QString &text) {
                                        // Must be stored before the reload starts, because the
                                        // loader takes the search text from this member and not
                                        // from the editor.
                                        searchText_ = text;
                                        auto reload = gridCtrl_->buildGridData(true);
                                        // Only silences the unused-variable warning; the load goes
                                        // on after the handle is destroyed at the end of this
                                        // lambda.
                                        Q_UNUSED(reload);
                                    },
                                .width = 260});
    top->addWidget(search_);
    top->addWidget(new PrintReportButton({.controller = gridCtrl_, .title = QStringLiteral("规格资料")}));
    add_ = new AddBaseButton([this] {
        auto adding = addUnit();
        Q_UNUSED(adding);
    });
    top->addWidget(add_);
    column->addLayout(top);

    QPointer<UnitListForm> self(this);
    grid_ = new FormGrid(
        {.columns = tabCols_,
         .mode = MosraGridMode::select,
         .controller = gridCtrl_,
         .loadData = [self](int page, int pageSize) {
             // The text is copied into the coroutine, so a new search does not alter a request
             // already under way. Without a form, an empty search is used.
             return ulf::loadUnits(self, self ? self->searchText_ : QString(), page, pageSize);
         },
         .pageSize = 50,
         .actions = {ActionColumn::del, ActionColumn::modify},
         .saveConfigKey = QStringLiteral("unit_list_form"),
         .onRowDoubleTap = [this](const MosraRowPtr &row, int, const MosraColumnPtr &) {
             auto modifying = modifyUnit(row);
             Q_UNUSED(modifying);
         },
         .onModify = [this](const MosraRowPtr &row, int) {
             auto modifying = modifyUnit(row);
             Q_UNUSED(modifying);
         },
         .onDelete = [this](const MosraRowPtr &row) {
             auto deleting = deleteUnit(row);
             Q_UNUSED(deleting);
         }},
        this);
    column->addWidget(grid_, 1);
}

void UnitListForm::keep(const UnitData &unit) {
    // A unit without an id has no key and is skipped. For a known id, insert replaces the older
    // entry, so the last loaded or saved state counts.
    if (unit.id)
        units_.insert(*unit.id, unit);
}

UnitData UnitListForm::unitOf(const MosraRow &row) const {
    const FormRecord map = gridRowMap(row);
    // Only an integer id counts: a row with 7 is looked up in the map, while null, a missing key
    // or the string "7" leads to the fallback below.
    const auto id = map.contains("id") && map["id"].is_number_integer() ? std::optional<int>(map["id"].get<int>())
                                                                          : std::nullopt;
    if (id && units_.contains(*id))
        return units_.value(*id);
    // Rebuilt from the row alone, so it holds no more than the row's own fields.
    return UnitData::fromJson(map);
}

QCoro::Task<> UnitListForm::addUnit() {
    QPointer<UnitListForm> self(this);
    auto editing = UnitInfoPage::open(InfoAction::ADD, std::nullopt);
    const std::optional<UnitData> saved = co_await editing;
    if (!self || !saved)
        co_return;
    // Kept before the row appears, so that editing the new row at once already finds the full
    // unit.
    keep(*saved);
    gridCtrl_->insertRows({saved->toJson()});
}

QCoro::Task<> UnitListForm::modifyUnit(MosraRowPtr row) {
    if (!row)
        co_return;
    QPointer<UnitListForm> self(this);
    // unitOf runs before the first wait, while the form surely exists, and the page gets its own
    // unit to work on.
    auto editing = UnitInfoPage::open(InfoAction::EDIT, unitOf(*row));
    const std::optional<UnitData> saved = co_await editing;
    if (!self || !saved)
        co_return;
    // Map and row must change together. unitOf prefers the map, so updating only the row would
    // make the next edit open on the old values.
    keep(*saved);
    gridCtrl_->updateRow(saved->toJson(), row);
}

QCoro::Task<> UnitListForm::deleteUnit(MosraRowPtr row) {
    if (!row)
        co_return;
    const UnitData unit = unitOf(*row);
    QPointer<UnitListForm> self(this);
    // A unit without a name is asked about with empty brackets.
    auto asking = showConfirmDialog(QStringLiteral("确认删除当前单位【") + unit.name.value_or(QString())
                                    + QStringLiteral("】及其所有的规格明细"));
    // The answer is awaited first, then the form is tested, then the id, which the call below
    // dereferences. Without an id nothing is sent and the grid is not reloaded.
    if (!co_await asking || !self || !unit.id)
        co_return;
    auto deleting = UnitModel::deleteUnit(*unit.id);
    co_await deleting;
    // Tested once more after the second wait, as the controller is reached through the form.
    if (!self)
        co_return;
    // Reloaded whatever the service answered: a refused unit stays listed.
    auto reloading = gridCtrl_->buildGridData(true);
    co_await reloading;
}
