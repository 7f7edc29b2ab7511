/*
 * Holds a grid's settings as nested value structs with ready defaults, so a host sets just what
 * differs. A MosraGridConfiguration contains its style, scrollbar, filter, size and text parts by
 * value, so changing a copy's settings leaves the source alone. The copyWith methods answer new
 * objects, and an empty optional passed to them means that the current value stays.
 * applyColumnFilter works differently: it writes to the columns themselves, through the pointers
 * in the list.
 */
#pragma once

#include "util/theme.h"
#include "widgets/grid/mosra_grid/model/mosra_column.h"
#include "widgets/grid/mosra_grid/model/mosra_filter_type.h"

#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QString>
#include <array>
#include <optional>

enum class MosraGridEnterKeyAction { editingAndMoveDown, editingAndMoveRight, toggleEditing, none };
enum class MosraAutoSizeMode { none };
enum class MosraResizeMode { none, normal, pushAndPull };

// Lets a copy tell "clear this member" (a MosraOptional holding none) from
// "keep it" (no MosraOptional at all).
template <class T>
struct MosraOptional {
    // Wrapped in another optional this gives three states: no wrapper keeps the member, a wrapper
    // with an empty value clears it, and a wrapper with a colour sets it.
    std::optional<T> value{};
};

// The size is in pixels at 96 dpi: the editors turn 14 into 14 * 72 / 96 = 10.5 points. The weight
// is used as a QFont::Weight, where 400 is normal and 600 is demi-bold.
struct MosraTextStyle {
    QColor color{};
    double fontSize = 14;
    int fontWeight = 400;
    bool operator==(const MosraTextStyle &) const = default;
};

struct MosraGridColumnFilterConfig {
    // How long the filter field asks for its change event to be held back while the user types.
    int debounceMilliseconds = 300;
    // Starts with the eight types in the order of their kinds.
    std::array<MosraFilterType, MosraFilterType::count> filters = MosraFilterType::all();
};

struct MosraGridColumnSizeConfig {
    MosraAutoSizeMode autoSizeMode = MosraAutoSizeMode::none;
    MosraResizeMode resizeMode = MosraResizeMode::normal;
    // autoSizeMode has a single value, so resizeMode alone can tell two settings apart. A second
    // auto size mode would have to be compared here too.
    bool operator==(const MosraGridColumnSizeConfig &o) const { return resizeMode == o.resizeMode; }
};

struct MosraGridScrollbarConfig {
    // Each measure comes as a pair, at rest and while dragged; both default radii are half of
    // their thickness, 1.5 of 3 and 4 of 8.
    double scrollbarThickness = 3;
    double scrollbarThicknessWhileDragging = 8;
    double scrollbarRadius = 1.5;
    double scrollbarRadiusWhileDragging = 4;
};

// Declared ahead because copyWith takes it by reference before the struct itself is defined.
struct MosraGridStyleConfigCopy;

// The colour defaults are calls, run anew for each default-built style. A style that already
// exists keeps the colours it was built with, even if those calls later answer others.
struct MosraGridStyleConfig {
    bool enableColumnBorderVertical = true;
    bool enableColumnBorderHorizontal = true;
    bool enableCellBorderVertical = true;
    bool enableCellBorderHorizontal = true;
    QColor gridBackgroundColor = GridColor::background();
    QColor rowColor = GridColor::background();
    QColor activatedColor = GridColor::activated();
    QColor checkedColor = GridColor::checked();
    QColor cellColorInEditState = GridColor::background();
    QColor cellColorInReadOnlyState = GridColor::readOnlyCell();
    QColor iconColor = GridColor::icon();
    QColor gridBorderColor = GridColor::gridBorder();
    QColor borderColor = GridColor::border();
    QColor activatedBorderColor = GridColor::activatedBorder();
    QColor inactivatedBorderColor = GridColor::readOnlyCell();
    double iconSize = 18;
    double rowHeight = 30;
    double columnHeight = 30;
    double columnFilterHeight = 30;
    // Left, top, right, bottom: 6 at the sides and nothing above or below.
    QMarginsF defaultCellPadding{6, 0, 6, 0};
    // Titles and cells differ in weight alone, 600 against 400.
    MosraTextStyle columnTextStyle{GridColor::text(), 14, 600};
    MosraTextStyle cellTextStyle{GridColor::text(), 14, 400};
    double gridBorderRadius = 0;
    QColor columnTitleColor = GridColor::background();

    // The radius has to be passed each time; to keep the current one, pass the style's own
    // gridBorderRadius.
    MosraGridStyleConfig copyWith(double gridBorderRadius, const MosraGridStyleConfigCopy &options) const;
};

// The options of MosraGridStyleConfig::copyWith; the last four are accepted
// and have no effect.
struct MosraGridStyleConfigCopy {
    std::optional<QColor> activatedBorderColor{};
    std::optional<QColor> activatedColor{};
    std::optional<QColor> borderColor{};
    std::optional<QMarginsF> defaultCellPadding{};
    // An optional bool has three states: absent keeps the setting, while a present false switches
    // the border off. Testing the bool itself instead of its presence would lose the false.
    std::optional<bool> enableCellBorderHorizontal{};
    std::optional<bool> enableCellBorderVertical{};
    std::optional<bool> enableColumnBorderHorizontal{};
    std::optional<bool> enableColumnBorderVertical{};
    std::optional<QColor> gridBorderColor{};
    std::optional<QColor> inactivatedBorderColor{};
    std::optional<double> rowHeight{};
    std::optional<QMarginsF> defaultColumnTitlePadding{};
    std::optional<bool> enableRowColorAnimation{};
    std::optional<MosraOptional<QColor>> oddRowColor{};
    std::optional<MosraOptional<QColor>> evenRowColor{};
};

// The defaults are English. A host replaces single members, and the rest keep their text.
struct MosraGridLocaleText {
    QString menuUnfreeze = QStringLiteral("Unfreeze");
    QString menuFreezeToStart = QStringLiteral("Freeze to start");
    QString menuFreezeToEnd = QStringLiteral("Freeze to end");
    QString menuAutoFit = QStringLiteral("Auto fit");
    QString menuHideColumn = QStringLiteral("Hide column");
    QString menuSetColumns = QStringLiteral("Set columns");
    QString menuSetFilter = QStringLiteral("Set filter");
    QString menuResetFilter = QStringLiteral("Reset filter");
    QString menuColumnTitle = QStringLiteral("Column title");
    QString filterColumnTitle = QStringLiteral("Column");
    QString filterTypeTitle = QStringLiteral("Type");
    QString filterValueTitle = QStringLiteral("Value");
    QString filterAllColumns = QStringLiteral("All columns");
    // These eight are gathered by filterTitles; a new filter type needs a text here and a place in
    // that array.
    QString filterContains = QStringLiteral("Contains");
    QString filterEquals = QStringLiteral("Equals");
    QString filterStartsWith = QStringLiteral("Starts with");
    QString filterEndsWith = QStringLiteral("Ends with");
    QString filterGreaterThan = QStringLiteral("Greater than");
    QString filterGreaterThanOrEqualTo = QStringLiteral("Greater than or equal to");
    QString filterLessThan = QStringLiteral("Less than");
    QString filterLessThanOrEqualTo = QStringLiteral("Less than or equal to");
    QString sunday = QStringLiteral("Su");
    QString monday = QStringLiteral("Mo");
    QString tuesday = QStringLiteral("Tu");
    QString wednesday = QStringLiteral("We");
    QString thursday = QStringLiteral("Th");
    QString friday = QStringLiteral("Fr");
    QString saturday = QStringLiteral("Sa");
    QString hour = QStringLiteral("Hour");
    QString minute = QStringLiteral("Minute");
    QString loadingText = QStringLiteral("Loading");

    // The title of each filter type, in the types' order.
    std::array<QString, MosraFilterType::count> filterTitles() const;
};

// One grid's configuration; copied, never changed in place.
struct MosraGridConfiguration {
    // Pop-up copies made with copyWith take this action over from their source.
    MosraGridEnterKeyAction enterKeyAction = MosraGridEnterKeyAction::editingAndMoveDown;
    MosraGridStyleConfig style{};
    MosraGridScrollbarConfig scrollbar{};
    // Left out of copyWith, so a changed debounce or filter list does not reach a pop-up's copy.
    MosraGridColumnFilterConfig columnFilter{};
    MosraGridColumnSizeConfig columnSize{};
    MosraGridLocaleText localeText{};
    // copyWith sets this to false even when the source shows sums.
    bool showSum = false;
    // A select-mode grid counts its rows under the last one; pickers do not.
    bool showRowCount = true;

    // A copy for pop-ups: new style and size settings when given, the
    // default column filter settings and never a sum footer.
    MosraGridConfiguration copyWith(std::optional<MosraGridStyleConfig> style = std::nullopt,
                                    std::optional<MosraGridColumnSizeConfig> columnSize = std::nullopt) const;

    // Every visible column proposes Contains.
    static void applyColumnFilter(const QList<MosraColumnPtr> &columns);
};
