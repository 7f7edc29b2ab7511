/*
 * Shows the selected unit of a goods above an editable price grid and keeps the grid's rows in
 * line with that unit's specs. The unit lives in the GoodsInfoModel and the prices in the
 * PriceGridController, both passed in as plain pointers that must outlive the widget. Choosing a
 * unit, adding a spec and adding a price level wait for a dialog or request and, when there is
 * something new to show, end in rebuildGrid, which refills the controller, hands its columns and
 * rows to the grid and replaces the unit line. Typing goes through priceChanged, which may fill
 * further rows.
 */
#include "pages/base/goods/select_unit_widget.h"

#include "model/goods_info_model.h"
#include "model/price_level_model.h"
#include "model/unit_model.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/click_item.h"
#include "widgets/grid/price_grid/grid_editor.h"
#include "widgets/list/data_list_sheet.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace select_unit_widget {
namespace {

constexpr int kCheckIcon = 58906; // the check mark

// A unit's row in the chooser: its name over its type and specs.
QWidget *unitRow(const UnitData &unit, bool selected) {
    auto *row = new QWidget;
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(10, 4, 10, 4);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The chosen row stands out in the primary colour: white would vanish on the
    // sheet's light highlight.
    const QColor nameColor = selected ? RGB::deepPrimary : ThemeColor::hint();
    texts->addWidget(textView(unit.name.value_or(QString()), {.fontSize = 14.2, .fontWeight = 700, .color = nameColor}));
    texts->addWidget(textView(UnitModel::typeName(unit.unitType) + QLatin1Char('(') + unit.specNames.value_or(QString())
                                  + QLatin1Char(')'),
                              {.fontSize = 12, .color = ThemeColor::hint()}));
    l->addLayout(texts, 1);
    if (selected)
        l->addWidget(new ExIconButton({.icon = kCheckIcon, .text = nullptr, .iconSize = 18, .color = RGB::deepPrimary}));
    return row;
}

// The id of the spec a 多包装 unit counts in: its default spec when the unit
// names one, else its first.
std::optional<int> baseSpecOf(const UnitData &unit) {
    // The default counts only when it is found among the unit's specs: with specs 5 and 8 a
    // default of 8 gives 8, while a default of 9 falls back to 5. No specs, or a first one without
    // an id, give no base.
    if (unit.defaultSpecId.isSet())
        for (const auto &s : unit.specList)
            if (s.id.isSet() && s.id.get() == unit.defaultSpecId.get())
                return s.id.get();
    if (!unit.specList.isEmpty() && unit.specList.first().id.isSet())
        return unit.specList.first().id.get();
    return std::nullopt;
}

QCoro::Task<QList<UnitData>> unitPage(int page, QString search) {
    auto loading = UnitModel::loadList(page, {.pageSize = 30, .q = search});
    co_return co_await loading;
}

QCoro::Task<QList<UnitData>> addUnit(GoodsInfoModel *model) {
    auto adding = model->specAction(std::nullopt, InfoAction::ADD);
    co_return co_await adding;
}

// The unit edited and loaded again; the one shown when none comes back.
QCoro::Task<UnitData> editUnit(GoodsInfoModel *model, UnitData unit) {
    auto editing = model->specAction(unit, InfoAction::EDIT);
    const QList<UnitData> found = co_await editing;
    for (const auto &u : found)
        if (u.id == unit.id)
            co_return u;
    co_return unit;
}

} // namespace
} // namespace select_unit_widget

namespace suw = select_unit_widget;

SelectUnitWidget::SelectUnitWidget(GoodsInfoModel *model, PriceGridController *priceCtrl, double width,
                                   QWidget *parent)
    : QWidget(parent), model_(model), priceCtrl_(priceCtrl), width_(width), column_(new QVBoxLayout(this)) {
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    // The grid below is built from the controller's columns and rows, so these have to be filled
    // first.
    priceCtrl_->buildGridData(model_->selectUnit().specList);
    // The two halves of the corner cell start coroutines whose tasks are dropped; they run on by
    // themselves and check that the widget still exists before touching it again.
    corner_ = new CornerSlash({.width = 85,
                               .onTopRight =
                                   [this] {
                                       auto adding = addPriceLevel();
                                       Q_UNUSED(adding);
                                   },
                               .onBottomLeft =
                                   [this] {
                                       auto adding = addSpec();
                                       Q_UNUSED(adding);
                                   }});
    // Without a firm configuration the editor is given no number of decimals, while priceChanged
    // rounds to 2.
    std::optional<int> decimals;
    if (Firm::config)
        decimals = Firm::config->decimalPrice.get();
    // The editor is given a pointer to the controller's own data, which is why rebuildGrid later
    // passes only columns and rows.
    grid_ = new GridEditor({.data = &priceCtrl_->data,
                            .columns = priceCtrl_->columns,
                            .rows = priceCtrl_->rows,
                            .cornerView = corner_,
                            .onChanged =
                                [this](const QString &key, int row, const QString &text, GridData &table,
                                       const std::function<void()> &repaint) {
                                    priceChanged(key, row, text, table, repaint);
                                },
                            .decimalPlaces = decimals,
                            .maxWidth = width_});
    showUnit();
    column_->addWidget(grid_);
}

void SelectUnitWidget::showUnit() {
    const UnitData &unit = model_->selectUnit();
    QWidget *value = nullptr;
    if (unit.name && !unit.name->isEmpty()) {
        value = new QWidget;
        auto *l = new QVBoxLayout(value);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(1);
        l->addWidget(textView(*unit.name, TST::primaryBold()));
        auto *specs = textView(QLatin1Char('(') + unit.specNames.value_or(QString()) + QLatin1Char(')'),
                               {.fontSize = 12, .color = ThemeColor::hint()});
        l->addWidget(specs);
    }
    auto *item = new ClickItem({.onTap =
                                    [this] {
                                        auto choosing = selectUnit();
                                        Q_UNUSED(choosing);
                                    },
                                .title = QStringLiteral("单位规格"),
                                .valueWidget = value,
                                .maxLines = 2,
                                .hint = QStringLiteral("请选择"),
                                .titleWidth = 70});
    // Null only on the first call, from the constructor; later the new item takes the old one's
    // place in the layout. The old widget goes by deleteLater, because this can run in a chain
    // that its own tap began.
    if (unitItem_) {
        delete column_->replaceWidget(unitItem_, item); // the old item is ours to free
        unitItem_->deleteLater();
    } else {
        column_->insertWidget(0, item);
    }
    unitItem_ = item;
}

void SelectUnitWidget::rebuildGrid() {
    priceCtrl_->buildGridData(model_->selectUnit().specList);
    grid_->setGrid(priceCtrl_->columns, priceCtrl_->rows);
    showUnit();
}

QCoro::Task<> SelectUnitWidget::selectUnit() {
    QPointer<SelectUnitWidget> self(this);
    // The sheet's callbacks hold the model and not the widget, so they don't depend on the widget
    // still being there.
    GoodsInfoModel *model = model_;
    QList<UnitData> chosen;
    if (model->selectUnit().id)
        chosen.append(model->selectUnit());
    DataListSheetArgs<UnitData> args{
        .dataListBuilder = [](int page, int, QString search) { return suw::unitPage(page, std::move(search)); },
        .onAddPressed = [model] { return suw::addUnit(model); },
        .onEditPressed = [model](UnitData unit) { return suw::editUnit(model, std::move(unit)); },
    };
    auto sheet = showDataListSheet<UnitData>(
        [](const QList<UnitData> &list, const UnitData &unit) {
            // Finds a unit by its id, since a loaded unit is another object than the one in
            // chosen; -1 means it isn't in the list.
            for (int i = 0; i < list.size(); ++i)
                if (list[i].id == unit.id)
                    return i;
            return -1;
        },
        chosen,
        [](const UnitData &unit, int, bool selected, std::function<void()>) { return suw::unitRow(unit, selected); },
        SheetStyle{.columns = 1, .itemHeight = 60, .showAdd = true, .showEdit = true}, std::move(args));
    const std::optional<QList<UnitData>> result = co_await sheet;
    if (!self || !result || result->isEmpty())
        co_return;
    model_->selectUnitValue = result->first();
    rebuildGrid();
}

// What happens depends on the unit: none selected gives a toast, type 1 is fixed at its two specs
// and gives a tip, types 2 and 3 get a further spec, and the remaining types lead to a choice of
// another unit.
QCoro::Task<> SelectUnitWidget::addSpec() {
    QPointer<SelectUnitWidget> self(this);
    const UnitData &unit = model_->selectUnit();
    if (!unit.id || *unit.id == 0) {
        Toast::show(QStringLiteral("请在上面先选择一个单位，再添加规格"));
        co_return;
    }
    const int type = unit.unitType.value_or(0);
    if (type == 1) {
        auto tips = showTipsDialog({.content = QStringLiteral("主副单位默认只能有两个规格，主单位和副单位，不能添加或删除")});
        co_await tips;
        co_return;
    }
    if (type == 2 || type == 3) {
        // The model does the adding and the widget is tested afterwards: if it has gone, only the
        // redraw is left out.
        auto appending = model_->appendUnitSpec();
        co_await appending;
        if (self)
            rebuildGrid();
        co_return;
    }
    // A basic unit has one spec: the user is led to another unit.
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(20, 16, 20, 16);
    l->setSpacing(14);
    l->addWidget(textView(QStringLiteral("提示"), TST::bigPrimaryBold()), 0, Qt::AlignHCenter);
    auto *text = textView(QStringLiteral("基本单位默认只能有一个规格，如果希望将扩展多单位，请添加或选择其他多规格单位"),
                          {.fontSize = 14.2, .color = ThemeColor::text()});
    l->addWidget(text);
    auto *other = new ExButton({.text = QStringLiteral("选择其他单位"),
                                .textStyle = {.fontSize = 14.2, .color = QColor(Qt::white)},
                                .color = RGB::deepPrimary,
                                .onPressed = [box] { ModalRoute::closeOwn(box, std::any(true)); },
                                .padding = Insets::symmetric(16, 6)});
    other->setObjectName(QStringLiteral("chooseOtherUnit"));
    l->addWidget(other, 0, Qt::AlignHCenter);
    box->setFixedWidth(300);
    // The button closes the box with a bool, the type asked for here. Closed in another way the
    // dialog gives no value, which counts as no.
    auto dialog = showCustomDialog<bool>(box);
    const std::optional<bool> choose = co_await dialog;
    if (self && choose.value_or(false)) {
        auto choosing = selectUnit();
        co_await choosing;
    }
}

// No result of postLevel is looked at: the grid is rebuilt when the wait ends, whatever came of
// it.
QCoro::Task<> SelectUnitWidget::addPriceLevel() {
    QPointer<SelectUnitWidget> self(this);
    auto posting = PriceLevelModel::postLevel();
    co_await posting;
    if (self)
        rebuildGrid();
}

// In a type 3 unit, typing in the base spec's row fills the same column of the other specs with
// price times rate. A price typed in another row fills nothing else. Row 0 is turned away along
// with numbers past the end.
void SelectUnitWidget::priceChanged(const QString &columnKey, int row, const QString &text, GridData &table,
                                    const std::function<void()> &repaint) {
    const UnitData &unit = model_->selectUnit();
    if (unit.unitType.value_or(0) != 3 || row < 1 || row >= priceCtrl_->rows.size())
        return;
    const auto base = suw::baseSpecOf(unit);
    if (!base || priceCtrl_->rows[row].key != QString::number(*base))
        return;
    double typed = 0;
    // Text that can't be read as a number leaves the other rows with their last values; the
    // exception must not escape into the editor's callback.
    try {
        typed = strToDouble(text);
    } catch (const std::exception &) {
        return;
    }
    const int decimals = Firm::config ? Firm::config->decimalPrice.get() : 2;
    for (const auto &spec : unit.specList) {
        // The cell being typed keeps its text ("5." stays "5.").
        if (!spec.id.isSet() || spec.id.get() == *base)
            continue;
        // With 2.5 typed, a spec of rate 12 gets 30; a spec without a rate counts as 0 and gets 0.
        const QString value = doubleToStr(roundTo(typed * spec.unitRate.value_or(0), decimals));
        const QString key = QString::number(spec.id.get());
        // insert replaces the value already there. Both the table passed in and the controller's
        // data are written, so that they agree whether or not they are the same object.
        table[key].insert(columnKey, value);
        priceCtrl_->data[key].insert(columnKey, value);
    }
    repaint();
}
