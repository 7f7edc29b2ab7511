/*
 * Lets the user choose among the firm's price levels in a list sheet. selectPriceLevel() filters
 * the firm's list and gives the sheet its parts: a lookup by id, a row builder, and coroutines
 * that add and rename a level through PriceLevelModel. Those two turn a save that yields nothing
 * into a value the sheet can still take.
 */
#include "widgets/dialog/price_level_dialog.h"

#include "model/price_level_model.h"
#include "util/firm.h"
#include "util/theme.h"
#include "widgets/ex_icon.h"
#include "widgets/flex_list.h"
#include "widgets/list/data_list_sheet.h"
#include "widgets/text/super_rich_text.h"

namespace {
// Compares ids alone, so a level is still found after its name has changed; -1 means it is not in
// the list.
int levelIndex(const QList<PriceLevelData> &list, const PriceLevelData &level) {
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].id.raw() == level.id.raw())
            return int(i);
    return -1;
}

QWidget *levelView(const PriceLevelData &level, int, bool chosen, std::function<void()>) {
    auto *name = new SuperRichText({}, level.name.raw().value_or(QString()),
                                   {.style = TextStyle{.fontSize = 13}, .maxLines = 2, .overflow = TextOverflow::ellipsis});
    name->setObjectName(QStringLiteral("levelName"));
    // An unchosen row gets an empty box instead of the tick, so the row still has two children for
    // its 4 to 1 split and the name keeps its width.
    QWidget *mark = chosen ? static_cast<QWidget *>(new ExIcon(58906, {.color = RGB::primary, .size = 20}))
                           : sizedBox(0, 0);
    mark->setObjectName(chosen ? QStringLiteral("levelChecked") : QString());
    return new FlexList({name, mark}, {.axis = FlexAxis::row, .padding = Insets{10, 0, 0, 0}, .flexes = {4, 1}});
}

QCoro::Task<QList<PriceLevelData>> addLevel() {
    auto saving = PriceLevelModel::postLevel();
    const std::optional<PriceLevelData> saved = co_await saving;
    QList<PriceLevelData> out;
    // A save without a result gives an empty list, so there is no level to add.
    if (saved)
        out.append(*saved);
    co_return out;
}

QCoro::Task<PriceLevelData> renameLevel(PriceLevelData level) {
    auto saving = PriceLevelModel::postLevel(level);
    const std::optional<PriceLevelData> saved = co_await saving;
    // Falls back to the level as it was passed in when the save returns nothing.
    PriceLevelData out = saved ? *saved : level;
    co_return out;
}
} // namespace

QCoro::Task<std::optional<QList<PriceLevelData>>> selectPriceLevel(QList<PriceLevelData> selected,
                                                                   SelectPriceLevelArgs args) {
    // Cost levels are never offered, whatever the user may see.
    QList<PriceLevelData> offered;
    // A level without a type compares unequal to "P" and is therefore offered.
    for (const auto &level : Firm::priceLevelList)
        if (level.type.raw() != std::optional<QString>(QStringLiteral("P")))
            offered.append(level);
    SheetStyle style{.columns = 1,
                     .itemHeight = 60,
                     .multiSelect = args.multiSelect,
                     .noBottomPadding = true,
                     .showAdd = true,
                     .showEdit = true,
                     .addAtBottom = false,
                     .title = QString(),
                     .showClear = false,
                     .padding = Insets{6, 0, 6, 6}};
    auto *title = textView(QStringLiteral("请选择报价类型"), TST::contentBold());
    DataListSheetArgs<PriceLevelData> sheet{.dataList = offered,
                                            .onAddPressed = [] { return addLevel(); },
                                            .onEditPressed = [](PriceLevelData level) { return renameLevel(std::move(level)); },
                                            .titleWidget = title};
    auto picking = showDataListSheet<PriceLevelData>(levelIndex, std::move(selected), levelView, std::move(style),
                                                     std::move(sheet));
    co_return co_await picking;
}
