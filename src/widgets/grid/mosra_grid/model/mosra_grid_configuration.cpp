/*
 * Makes changed copies of a grid's settings and prepares its columns for filtering. Both copyWith
 * methods leave their source untouched: the style copy starts from the current style, the
 * configuration copy from the defaults, so a member added later is carried over by the first but
 * has to be assigned by hand in the second.
 */
#include "widgets/grid/mosra_grid/model/mosra_grid_configuration.h"

MosraGridStyleConfig MosraGridStyleConfig::copyWith(double radius, const MosraGridStyleConfigCopy &o) const {
    MosraGridStyleConfig c = *this;
    // The radius is no optional, so it is replaced on each copy; an absent option keeps the
    // current value, for example a rowHeight of 30.
    c.gridBorderRadius = radius;
    if (o.activatedBorderColor)
        c.activatedBorderColor = *o.activatedBorderColor;
    if (o.activatedColor)
        c.activatedColor = *o.activatedColor;
    if (o.borderColor)
        c.borderColor = *o.borderColor;
    if (o.defaultCellPadding)
        c.defaultCellPadding = *o.defaultCellPadding;
    if (o.enableCellBorderHorizontal)
        c.enableCellBorderHorizontal = *o.enableCellBorderHorizontal;
    if (o.enableCellBorderVertical)
        c.enableCellBorderVertical = *o.enableCellBorderVertical;
    if (o.enableColumnBorderHorizontal)
        c.enableColumnBorderHorizontal = *o.enableColumnBorderHorizontal;
    if (o.enableColumnBorderVertical)
        c.enableColumnBorderVertical = *o.enableColumnBorderVertical;
    if (o.gridBorderColor)
        c.gridBorderColor = *o.gridBorderColor;
    if (o.inactivatedBorderColor)
        c.inactivatedBorderColor = *o.inactivatedBorderColor;
    if (o.rowHeight)
        c.rowHeight = *o.rowHeight;
    // Whatever the source had, the title colour goes back to the theme's background.
    c.columnTitleColor = GridColor::background();
    return c;
}

std::array<QString, MosraFilterType::count> MosraGridLocaleText::filterTitles() const {
    return {filterContains,    filterEquals,   filterStartsWith, filterEndsWith, filterGreaterThan,
            filterGreaterThanOrEqualTo, filterLessThan, filterLessThanOrEqualTo};
}

MosraGridConfiguration MosraGridConfiguration::copyWith(std::optional<MosraGridStyleConfig> newStyle,
                                                        std::optional<MosraGridColumnSizeConfig> newSize) const {
    // columnFilter is not assigned below and so keeps its defaults, such as the 300 ms debounce.
    MosraGridConfiguration c;
    c.enterKeyAction = enterKeyAction;
    c.style = newStyle ? *newStyle : style;
    c.scrollbar = scrollbar;
    c.columnSize = newSize ? *newSize : columnSize;
    c.localeText = localeText;
    c.showSum = false;
    return c;
}

void MosraGridConfiguration::applyColumnFilter(const QList<MosraColumnPtr> &columns) {
    // Hidden columns keep the default filter they had.
    for (const auto &c : columns)
        if (!c->hide)
            c->defaultFilter = MosraFilterType::Contains;
}
