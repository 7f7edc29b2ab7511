/*
 * Collects colours, sizes and attribute values to be set on many goods in one request. holder_ is
 * the shared state: loadData puts the two stock kinds into it, the selection sheets write the
 * choices, refresh draws the rows from it and requestBody turns it into JSON. Rows know their
 * entry by index, which selectSku and selectAttr check and resolve again when tapped. buildContent
 * must run before refresh, as it creates the boxes that refresh fills.
 */
#include "pages/base/goods/batch_edit_attr.h"

#include "model/attr_model.h"
#include "model/goods_info_model.h"
#include "model/std_module.h"
#include "pages/base/goods/select_sku_sheet_page.h"
#include "util/firm.h"
#include "util/theme.h"
#include "widgets/dialog/input_dialog.h"
#include "widgets/editor/click_item.h"
#include "widgets/list/data_list_sheet.h"
#include "widgets/text/super_rich_text.h"

#include <QPointer>
#include <QVBoxLayout>

namespace batch_edit_attr {
namespace {
// Only absent text shows the unchanged wording. An empty string counts as a value and is drawn as
// such.
QWidget *valueView(const std::optional<QString> &text, const QString &unchanged) {
    if (!text)
        return textView(unchanged, {.fontSize = 12, .color = ThemeColor::hint()});
    return new SuperRichText({}, *text, {.style = TST::smallPrimaryBold(), .maxLines = 2, .overflow = TextOverflow::ellipsis});
}
} // namespace
} // namespace batch_edit_attr

namespace bea = batch_edit_attr;

BatchEditAttr::BatchEditAttr(GoodsListModel *model, QWidget *parent)
    : BatchEditFrame(model,
                     {.path = QStringLiteral("base/goods/batch_edit_attr"),
                      .limit = 100,
                      .shortNoun = QStringLiteral("个货品, "),
                      .longNoun = QStringLiteral("个货品, 可能比较慢, "),
                      .toast = QStringLiteral("货品属性批量修改成功！")},
                     parent),
      holder_(std::make_unique<GoodsInfoModel>()) {}

// Defined here, where the full GoodsInfoModel is included, because deleting it through a
// unique_ptr needs the complete type.
BatchEditAttr::~BatchEditAttr() = default;

// Clearing first keeps a repeated load from doubling the rows. The order matters: colour is index
// 0 and size index 1 for selectSku. Nothing is awaited; co_return alone makes this a coroutine.
QCoro::Task<> BatchEditAttr::loadData() {
    holder_->skuTypeList.clear();
    holder_->skuTypeList.append(SkuType{GoodsInfoModel::kColor, SkuType::nameOf(GoodsInfoModel::kColor)});
    holder_->skuTypeList.append(SkuType{GoodsInfoModel::kSize, SkuType::nameOf(GoodsInfoModel::kSize)});
    co_return;
}

// Lays out three headed boxes and leaves them empty; their rows come from refresh.
QWidget *BatchEditAttr::buildContent() {
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(band(QStringLiteral("库存单位\n默认留空表示不修改，长按可以清空已选商品属性")));
    skuRows_ = linesBox(QStringLiteral("skuRows"));
    l->addWidget(skuRows_);
    l->addWidget(band(QStringLiteral("辅助属性")));
    attrRows_ = linesBox(QStringLiteral("attrRows"));
    l->addWidget(attrRows_);
    l->addWidget(band(QStringLiteral("已选货品列表")));
    names_ = linesBox(QStringLiteral("names"));
    l->addWidget(names_);
    return box;
}

// Rebuilds the rows of all three boxes from the current state instead of patching one, so it can
// be called after any change.
void BatchEditAttr::refresh() {
    const RowBorder line = RowBorder::below(BorderSide{.color = ThemeColor::divider()});
    QList<QWidget *> skus;
    for (int i = 0; i < int(holder_->skuTypeList.size()); ++i) {
        const SkuType &kind = holder_->skuTypeList[i];
        // Asks contains instead of testing for an empty name, so that an untouched kind is told
        // apart from one whose stored name is empty.
        const auto shown = holder_->skuNameMap.contains(kind.id) ? std::optional<QString>(holder_->skuNameMap.value(kind.id))
                                                                 : std::nullopt;
        // The discarded task still runs, since a QCoro task starts when it is called. The callback
        // keeps the index, not the reference kind, which is valid only while the list stays
        // unchanged.
        auto *row = new ClickItem({.onTap = [this, i] { (void)selectSku(i); },
                                   .title = kind.name,
                                   .valueWidget = bea::valueView(shown, QStringLiteral("未修改")),
                                   .border = line,
                                   .titleWidth = 80});
        row->setObjectName(QStringLiteral("sku%1").arg(kind.id));
        skus.append(row);
    }
    setLines(skuRows_, skus);
    QList<QWidget *> attrs;
    for (int i = 0; i < int(Firm::attrTypeList.size()); ++i) {
        const AttrTypeData &type = Firm::attrTypeList[i];
        // Null means nothing has been chosen for this type, and the row then shows a blank value.
        // A type without id uses key 0, the same fallback as in selectAttr.
        const QString *shown = holder_->attrNameMap.find(type.id.value_or(0));
        auto *row = new ClickItem({.onTap = [this, i] { (void)selectAttr(i); },
                                   .title = type.name.value_or(QString()),
                                   .valueWidget = new SuperRichText({}, shown ? *shown : QString(),
                                                                    {.style = TST::smallPrimaryBold(), .maxLines = 2,
                                                                     .overflow = TextOverflow::ellipsis}),
                                   .subtitle = type.classId == 0 ? QStringLiteral("库存属性") : QString(),
                                   .border = line,
                                   .titleWidth = 80});
        row->setObjectName(QStringLiteral("attr%1").arg(type.id.value_or(0)));
        attrs.append(row);
    }
    setLines(attrRows_, attrs);
    QList<QWidget *> names;
    for (const GoodsListData &g : previewGoods()) {
        auto *n = new SuperRichText({}, g.name.value_or(QString()),
                                    {.style = TST::hint(), .maxLines = 1, .overflow = TextOverflow::ellipsis});
        names.append(padded(n, {12, 4, 12, 4}));
    }
    setLines(names_, names);
}

// Opens the sheet with the present choice. Closing it without a result leaves that choice alone; a
// result goes through setGoodsSku, and refresh then shows it.
QCoro::Task<> BatchEditAttr::selectSku(int kindIndex) {
    if (kindIndex < 0 || kindIndex >= holder_->skuTypeList.size())
        co_return;
    QPointer<BatchEditAttr> self(this);
    // A copy, because the kind is needed again after the wait and a reference into the list might
    // no longer hold.
    const SkuType kind = holder_->skuTypeList[kindIndex];
    auto choosing = SelectSkuSheetPage::open(kind, holder_->skuSelectMap.value(kind.id));
    auto chosen = co_await choosing;
    if (!self || !chosen)
        co_return;
    holder_->setGoodsSku(kind.id, std::move(*chosen));
    refresh();
}

// The sheet gets its values from two callbacks, one that loads and searches and one that adds a
// value. The choice reaches holder_ only after the sheet closes with a result.
QCoro::Task<> BatchEditAttr::selectAttr(int typeIndex) {
    if (typeIndex < 0 || typeIndex >= Firm::attrTypeList.size())
        co_return;
    QPointer<BatchEditAttr> self(this);
    const AttrTypeData type = Firm::attrTypeList[typeIndex];
    const int typeId = type.id.value_or(0);
    // A plain pointer to a model the page owns. The callbacks must test self after each wait
    // before using it, since the model dies with the page.
    GoodsInfoModel *holder = holder_.get();
    // Points into the map, so the list is copied into the sheet's arguments before the wait and
    // the pointer isn't used afterwards.
    const QList<AttrData> *now = holder->attrSelectMap.find(typeId);
    SheetStyle style{.columns = 3, .itemHeight = 60, .multiSelect = type.multi, .showAdd = true};
    DataListSheetArgs<AttrData> args{
        .dataListBuilder = [self, holder, typeId](int page, int, QString search) -> QCoro::Task<QList<AttrData>> {
            // Pages hold 50 values whatever size the sheet passes in the unnamed argument. The
            // search text is set only when there is some.
            StdAttrQuery query{.pageSize = 50};
            if (!search.isEmpty())
                query.q = search;
            auto loading = StdModel::loadAttrList(page, typeId, query);
            QList<AttrData> values = co_await loading;
            if (self)
                holder->attrOptionMap.insert(typeId, values);
            co_return values;
        },
        .onAddPressed = [self, holder, type, typeId]() -> QCoro::Task<QList<AttrData>> {
            // Saving returns just an id, so the type's values are loaded again to find the full
            // entry to hand back. An empty list is returned when the input is cancelled or empty,
            // the save fails, the page is gone or the new id isn't among the reloaded values.
            auto asking = showInputDialog(
                textView(QStringLiteral("请输入") + type.name.value_or(QString()) + QStringLiteral("名称"), TST::title()));
            const std::optional<QString> text = co_await asking;
            if (!self || !text || text->isEmpty())
                co_return QList<AttrData>{};
            auto saving = AttrModel::saveAttr(*text, typeId);
            const std::optional<int> id = co_await saving;
            if (!self || !id)
                co_return QList<AttrData>{};
            AttrListArgs listArgs{.typeId = typeId};
            auto reloading = AttrModel::getAttrList(listArgs);
            const QList<AttrData> values = co_await reloading;
            if (!self)
                co_return QList<AttrData>{};
            holder->attrOptionMap.insert(typeId, values);
            for (const AttrData &v : values)
                if (v.id.get() == *id)
                    co_return QList<AttrData>{v};
            co_return QList<AttrData>{};
        },
    };
    auto choosing = showDataListSheet<AttrData>(
        [](const QList<AttrData> &list, const AttrData &v) {
            // Compares ids, because freshly loaded values are different objects from those chosen
            // earlier. -1 stands for not in the list.
            for (int i = 0; i < int(list.size()); ++i)
                if (list[i].id.get() == v.id.get())
                    return i;
            return -1;
        },
        now ? *now : QList<AttrData>(),
        [](const AttrData &v, int, bool selected, std::function<void()>) -> QWidget * {
            return new SuperRichText({}, v.name.value_or(QString()),
                                     {.style = selected ? TST::smallPrimaryBold() : TextStyle{.fontSize = 13, .color = ThemeColor::text()},
                                      .textAlign = Qt::AlignCenter,
                                      .maxLines = 2,
                                      .overflow = TextOverflow::ellipsis});
        },
        std::move(style), std::move(args));
    const std::optional<QList<AttrData>> chosen = co_await choosing;
    // No result leaves the earlier choice untouched, whereas an empty list is a result and is
    // passed on to setGoodsAttr.
    if (!self || !chosen)
        co_return;
    holder_->setGoodsAttr(typeId, *chosen);
    refresh();
}

// Keys are written only for what has been chosen; with no choice at all the body holds just
// id_list and edit_all.
nlohmann::ordered_json BatchEditAttr::requestBody() const {
    using Json = nlohmann::ordered_json;
    Json body{{"id_list", idList()}, {"edit_all", editAll()}};
    // Every chosen value, the types in the order they were first chosen.
    Json attrs = Json::array();
    for (const auto &[typeId, values] : holder_->attrSelectMap)
        for (const AttrData &v : values)
            attrs.push_back(v.toJson());
    if (!attrs.empty())
        body["goods_attr"] = std::move(attrs);
    // Sorts one kind's items into two lists by the ids they carry. An item with both ids enters
    // both lists, one with neither enters none, and an empty list adds no key.
    const auto items = [this](int kind, const char *ownKey, const char *stdKey, Json &out) {
        Json own = Json::array(), standard = Json::array();
        for (const SkuGroupDataSkuList &item : holder_->skuSelectMap.value(kind)) {
            if (item.id)
                own.push_back(*item.id);
            if (item.stdId)
                standard.push_back(*item.stdId);
        }
        if (!own.empty())
            out[ownKey] = std::move(own);
        if (!standard.empty())
            out[stdKey] = std::move(standard);
    };
    // Example: colours {id 7, stdId 3} and {id 9} give color_list [7, 9] and std_color_list [3].
    // If no size is chosen, neither size key appears.
    items(GoodsInfoModel::kColor, "color_list", "std_color_list", body);
    items(GoodsInfoModel::kSize, "size_list", "std_size_list", body);
    return body;
}
