/*
 * Edits the filter rows of a calling grid in a small pop-up grid with a column, a type and a value
 * per row. Each change hands the whole list of rows back to the calling grid through
 * applyFilter(). Edits to cells arrive by the pop-up's onChanged callback, while added and removed
 * rows are noticed in onPopupChanged() by comparing the rows with seen_. The header's buttons
 * therefore change just the pop-up's rows and leave the filtering to that path.
 */
#include "widgets/grid/mosra_grid/ui/mosra_grid_filter_popup.h"

#include "widgets/dialog/modal_route.h"
#include "widgets/grid/mosra_grid/helper/filter_helper.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid_glyphs.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid_popup.h"
#include "widgets/grid/mosra_grid/ui/mosra_state_with_change.h"

#include <QHBoxLayout>
#include <QScrollArea>

namespace {

// Add, remove and clear, in a row that scrolls sideways when narrow.
QWidget *filterPopupHeader(const MosraGridStyleConfig &st, std::function<void()> onAdd, std::function<void()> onRemove,
                           std::function<void()> onClear) {
    // The area is created without a parent, so whoever receives it has to take ownership.
    auto *area = new QScrollArea;
    area->setObjectName(QStringLiteral("mosraGridFilterPopupHeader"));
    area->setFrameShape(QFrame::NoFrame);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setWidgetResizable(true);
    // the grid's background shows through
    QPalette clear = area->palette();
    clear.setColor(QPalette::Window, Qt::transparent);
    area->setPalette(clear);
    area->viewport()->setAutoFillBackground(false);
    auto *row = new QWidget;
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(6, 3, 6, 3);
    l->setSpacing(6);
    // The lambda captures by reference and is used up before the function returns; the buttons
    // keep their own moved-in callbacks.
    const auto button = [&](const char *name, char16_t glyph, QColor color, std::function<void()> onPressed) {
        auto *b = new MosraGlyphButton(
            {.glyph = glyph, .color = color, .size = st.iconSize, .padding = 3, .onPressed = std::move(onPressed)});
        b->setObjectName(QString::fromLatin1(name));
        l->addWidget(b);
    };
    button("filterAdd", MosraGlyph::add, st.iconColor, std::move(onAdd));
    button("filterRemove", MosraGlyph::remove, st.iconColor, std::move(onRemove));
    button("filterClear", MosraGlyph::clear, QColor(Qt::red), std::move(onClear));
    l->addStretch();
    area->setWidget(row);
    // Has to follow setWidget(), which switches the widget's background filling on.
    row->setAutoFillBackground(false);
    // Measured after the buttons have been added, since the size hint depends on them.
    area->setFixedHeight(row->sizeHint().height());
    return area;
}

} // namespace

// The choices for the first column are the all-columns marker followed by the fields of those
// columns that have enableFilterMenuItem set. The pop-up's own columns switch that flag off.
QList<MosraColumnPtr> MosraGridFilterPopup::makeColumns(const MosraGridStateManager &grid) {
    const MosraGridLocaleText &t = grid.localeText();
    QVariantList fields{FilterHelper::filterFieldAllColumns};
    // Titles are copied into the formatter, which then needs no access to the calling grid when it
    // runs. They stay as they were when the pop-up opened.
    QHash<QString, QString> titles;
    for (int i = 0; i < grid.refColumns().length(); ++i)
        if (const MosraColumnPtr c = grid.columnAtPosition(i); c && c->enableFilterMenuItem) {
            fields.append(c->field);
            titles.insert(c->field, c->titleWithGroup());
        }
    const QString all = t.filterAllColumns;
    QVariantList types;
    for (const MosraFilterType &type : MosraFilterType::all())
        types.append(QVariant::fromValue(type));
    return {
        MosraColumn::make({.title = t.filterColumnTitle,
                           .field = FilterHelper::filterFieldColumn,
                           .type = MosraColumnType::select(fields),
                           .formatter =
                               [all, titles](const MosraCell &cell) -> QVariant {
                                   // A field without an entry in titles, such as one whose column
                                   // has its filter menu item off, is shown as empty text.
                                   const QString field = cell.value().toString();
                                   return field == FilterHelper::filterFieldAllColumns ? all : titles.value(field);
                               },
                           .applyFormatterInEditing = true,
                           .enableFilterMenuItem = false}),
        MosraColumn::make({.title = t.filterTypeTitle,
                           .field = FilterHelper::filterFieldType,
                           .type = MosraColumnType::select(types),
                           .formatter =
                               [](const MosraCell &cell) -> QVariant {
                                   // A value that holds no filter type gives empty text, where the
                                   // conversion below would produce a default-made type and show
                                   // its title.
                                   if (!cell.value().canConvert<MosraFilterType>())
                                       return QString();
                                   return cell.value().value<MosraFilterType>().title();
                               },
                           .applyFormatterInEditing = true,
                           .enableFilterMenuItem = false}),
        MosraColumn::make({.title = t.filterValueTitle,
                           .field = FilterHelper::filterFieldValue,
                           .type = MosraColumnType::text(),
                           .enableFilterMenuItem = false}),
    };
}

MosraGridFilterPopup::MosraGridFilterPopup(MosraGridStateManager &grid, QList<MosraRowPtr> rows, bool createdNew)
    : grid_(&grid), rows_(std::move(rows)), createdNew_(createdNew) {}

// A row can be in both lists and is then unlinked twice. rows_ still has the rows from the opening
// that were removed in the pop-up, and seen_ has those added later.
MosraGridFilterPopup::~MosraGridFilterPopup() {
    // the filter rows outlive the pop-up's columns their cells were linked to
    for (const QList<MosraRowPtr> *rows : {&rows_, &seen_})
        for (const MosraRowPtr &r : *rows)
            r->unlink();
}

ModalRoute *MosraGridFilterPopup::route() const { return route_; }

// Works on the calling grid's existing filter rows if there are any. Otherwise a first row is
// prepared for the column it was called from; with neither, the pop-up starts empty.
MosraGridFilterPopup *MosraGridFilterPopup::open(MosraGrid *grid, const MosraColumnPtr &calledColumn) {
    MosraGridStateManager &sm = *grid->stateManager();
    QList<MosraRowPtr> rows = sm.filterRows();
    const bool createdNew = rows.isEmpty() && calledColumn;
    // A column that cannot be filtered by itself gets a row for all columns, and one without a
    // default filter starts with Contains.
    if (createdNew)
        rows = {FilterHelper::createFilterRow(
            {.columnField = calledColumn->enableFilterMenuItem ? calledColumn->field : FilterHelper::filterFieldAllColumns,
             .filterType = calledColumn->defaultFilter.value_or(MosraFilterType::Contains)})};
    const MosraGridConfiguration &parent = sm.configuration();
    const MosraGridConfiguration configuration = parent.copyWith(mosraPopupStyle(
        parent.style,
        {.enableRowColorAnimation = false, .oddRowColor = MosraOptional<QColor>{}, .evenRowColor = MosraOptional<QColor>{}}));

    // Created before the pop-up, because the callbacks passed to it refer to this object.
    auto *state = new MosraGridFilterPopup(sm, rows, createdNew);
    QPointer<MosraGridFilterPopup> self(state);
    const MosraGridStyleConfig style = configuration.style;
    state->route_ = MosraGridPopup::open({
        .context = grid,
        .columns = makeColumns(sm),
        .rows = rows,
        .mode = MosraGridMode::popup,
        .onLoaded = [self](const MosraGridOnLoadedEvent &e) { if (self) self->onLoaded(e); },
        .onChanged = [self](const MosraGridOnChangedEvent &) { if (self) self->applyFilter(); },
        .createHeader = [self, style](MosraGridStateManager &) -> QWidget * {
            return filterPopupHeader(style, [self] { if (self) self->addRow(); },
                                     [self] { if (self) self->removeRows(); },
                                     [self] { if (self) self->clearRows(); });
        },
        .configuration = configuration,
        .width = width,
        .height = height,
    });
    // The page takes ownership, so this object and its signal connection end with the dialog.
    state->setParent(state->route_->page());
    return state;
}

// Puts the current cell on the value of the first row, and opens it for editing when that row was
// made just for this pop-up, so that typing can start at once.
void MosraGridFilterPopup::onLoaded(const MosraGridOnLoadedEvent &event) {
    popup_ = event.stateManager;
    MosraGridStateManager &sm = *popup_;
    sm.setSelectingMode(MosraGridSelectingMode::row, false);
    if (!sm.refRows().isEmpty()) {
        sm.setKeepFocus(true, false);
        sm.setCurrentCell(sm.refRows()[0]->cell(FilterHelper::filterFieldValue), 0, false);
        if (createdNew_)
            sm.setEditing(true, false);
    }
    sm.notifyListeners();
    // Recorded after the set-up and before connecting, so the rows present at the start do not
    // count as a change. A newly made row thus reaches the calling grid with the first edit or
    // change of rows, not by opening the pop-up.
    seen_ = sm.refRows().toList();
    connect(&sm, &MosraChangeNotifier::changed, this, &MosraGridFilterPopup::onPopupChanged);
}

// The signal also comes for changes that leave the rows alone, such as a move of the current cell.
// Comparing the lists keeps those from filtering the calling grid again.
void MosraGridFilterPopup::onPopupChanged() {
    if (!popup_)
        return;
    const QList<MosraRowPtr> now = popup_->refRows().toList();
    if (sameElements(now, seen_))
        return;
    // Stored before filtering, so that a further signal during applyFilter() finds equal lists and
    // stops there.
    seen_ = now;
    applyFilter();
}

// Passes the complete list every time, including an empty one after the last row has gone.
void MosraGridFilterPopup::applyFilter() {
    if (grid_ && popup_)
        grid_->setFilterWithFilterRows(popup_->refRows().toList());
}

void MosraGridFilterPopup::addRow() {
    if (popup_)
        popup_->appendRows({FilterHelper::createFilterRow()});
}

// Selected rows take precedence; the current row is removed when nothing is selected.
void MosraGridFilterPopup::removeRows() {
    if (!popup_)
        return;
    if (const QList<MosraRowPtr> selected = popup_->currentSelectingRows(); !selected.isEmpty())
        popup_->removeRows(selected);
    else
        popup_->removeCurrentRow();
}

// Works in two stages: the first press removes the rows, and a press with no rows left closes the
// pop-up.
void MosraGridFilterPopup::clearRows() {
    if (!popup_)
        return;
    if (popup_->refRows().isEmpty()) {
        if (route_)
            route_->close();
        return;
    }
    popup_->removeAllRows();
    // Announces the empty list, so that onPopupChanged() sees the difference and applies it to the
    // calling grid.
    popup_->notifyListeners();
}
