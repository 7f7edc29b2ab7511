/*
 * Edits a bill list's filter on a working copy and writes it back to the model only when the user
 * confirms. Tags, pickers and the comment dialog change the copy and then rebuild the whole scroll
 * body from it, so what is shown follows the state without single widgets being patched. The
 * quantity and amount ranges are the exception: they live in text controllers that outlast each
 * rebuild and are read when applying. Closing with true tells the opener that the filter was
 * applied or cleared; closing without a result leaves the model as it was.
 */
#include "pages/bill/list/bill_list_filter_page.h"

#include "forms/filter_page_parts.h"
#include "json/json_convert.h"
#include "model/owner_model.h"
#include "model/shop_model.h"
#include "model/warehouse_model.h"
#include "util/bill_list_theme.h"
#include "util/state_page/frame_parts.h"
#include "util/theme.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/input_dialog.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/click_item.h"
#include "widgets/editor/date_selector.h"
#include "widgets/editor/number_editor.h"
#include "widgets/editor/super_selector.h"
#include "widgets/editor/text_editor.h"
#include "widgets/layout/flex_list.h"
#include "widgets/text/super_rich_text.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace bill_list_filter_page {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kCloseIcon = 59322;
constexpr int kApplyIcon = 58906;

// Draws one search result on at most two lines, with the rest cut by an ellipsis. The name is
// joined to its lead before markSearched sees it, so the search text is looked up in the whole
// line. The marker here must be the "┋" that the text carries.
QWidget *pickerRow(const QString &lead, const QString &name, const QString &searched) {
    auto *text = new SuperRichText({MarkerText{QStringLiteral("┋"), {.fontWeight = 700, .color = BillListColor::orange()}}},
                                   markSearched(lead + name, searched),
                                   {.style = TextStyle{.fontSize = 13.6, .color = ThemeColor::text()},
                                    .maxLines = 2,
                                    .overflow = TextOverflow::ellipsis});
    return new FlexList({text}, FlexListArgs{.axis = FlexAxis::column, .padding = Insets::symmetric(10, 8)});
}

QWidget *sectionTitle(const QString &title) {
    return textView(title, {.fontSize = 13.6, .fontWeight = 700, .color = ThemeColor::text()});
}

// A row of tags, one marked.
QWidget *tagRow(const QString &section, const QStringList &texts, int marked, const std::function<void(int)> &onPick) {
    // A marked value of -1 equals no index, so the row then shows no tag as chosen. The predicate
    // takes marked by value and does not depend on this call's arguments staying alive.
    return filter_page::tagGrid(section, texts, [marked](int i) { return i == marked; }, onPick, 10);
}

filter_page::NameRowStyle nameRow() {
    return {.text = {.fontSize = 14.2, .color = ThemeColor::text()}, .padding = Insets::symmetric(15, 10)};
}

} // namespace
} // namespace bill_list_filter_page

// The model must exist here, as its filter is read without a test, although apply and clearAll
// later allow for it being gone. The four controllers are created once and start from the model's
// texts; each rebuild hands the same ones to new editors, which keeps what was typed.
BillListFilterPage::BillListFilterPage(BillListModel *model, QWidget *parent)
    : QWidget(parent), model_(model), minQty_(new TextController(model->drawerData.minQty, this)),
      maxQty_(new TextController(model->drawerData.maxQty, this)),
      minTotal_(new TextController(model->drawerData.minTotal, this)),
      maxTotal_(new TextController(model->drawerData.maxTotal, this)) {
    using namespace bill_list_filter_page;
    working = model->drawerData;
    working.typeIdList = BillTypeIdList(model->drawerData.typeIdList); // a list of its own
    // Both indexes are held apart from the working filter data because the model keeps them
    // outside drawerData; apply has to write them back separately.
    statusIndex = model->statusIndex;
    settleIndex = model->settleIndex;
    fillBackground(this, ThemeColor::card());

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // Leaves without a result, so whatever was changed in the working copy is dropped with the
    // page.
    close_ = new ExIconButton({.icon = kCloseIcon, .text = nullptr, .onPressed = [this] { close(false); }, .iconSize = 22,
                               .color = ThemeColor::text()});
    clear_ = new ExButton({.text = QStringLiteral("清除筛选"),
                           .textStyle = {.fontSize = 13.6, .color = RGB::primary},
                           .borderColor = RGB::primary,
                           .onPressed = [this] { clearAll(); },
                           .width = 90,
                           .height = 30});
    apply_ = new ExIconButton({.icon = kApplyIcon, .text = nullptr, .onPressed = [this] { apply(); }, .iconSize = 24,
                               .color = RGB::primary, .tooltip = QStringLiteral("确定")});
    auto *bar = new FlexList({close_, clear_, apply_}, FlexListArgs{.axis = FlexAxis::row,
                                                                     .mainAlignment = MainAxisAlignment::spaceBetween,
                                                                     .padding = Insets::symmetric(10, 5),
                                                                     .color = ThemeColor::appBar()});
    root->addWidget(new MouseMovedTitle(bar));
    scroll_ = new QScrollArea;
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->verticalScrollBar()->setSingleStep(50);
    root->addWidget(scroll_, 1);
    // This comes last because building the body needs the working copy, the indexes and the
    // controllers, and the result goes into scroll_.
    rebuild();
}

// Replaces the body as a whole, so pointers got from tag() or item() before a rebuild must not be
// used after it.
void BillListFilterPage::rebuild() { filter_page::replaceBody(scroll_, buildBody()); }

QWidget *BillListFilterPage::buildBody() {
    using namespace bill_list_filter_page;
    using filter_page::nameOf;
    QPointer<BillListFilterPage> self(this);
    // Wraps a change so that it runs through afterPress and is followed by a rebuild. It returns a
    // callable and does nothing by itself, hence the extra () where the handlers use it. A change
    // made without it alters the working copy but leaves the old widgets on screen.
    const auto later = [self](std::function<void(BillListFilterPage *)> fn) {
        return filter_page::afterPress(self.data(), [self, fn = std::move(fn)] {
            fn(self);
            self->rebuild();
        });
    };
    QList<QWidget *> column;
    // Only the first four statuses get a tag. If the model stands at index 4 or higher, no tag is
    // marked and statusIndex keeps that value until the user picks one.
    column << sectionTitle(QStringLiteral("状态"))
           << tagRow(QStringLiteral("状态"), model_ ? model_->statusList.mid(0, 4) : QStringList(), statusIndex,
                     [later](int i) { later([i](BillListFilterPage *p) { p->statusIndex = i; })(); });
    column << sectionTitle(QStringLiteral("结算"))
           << tagRow(QStringLiteral("结算"), model_ ? model_->settleList : QStringList(), settleIndex,
                     [later](int i) { later([i](BillListFilterPage *p) { p->settleIndex = i; })(); });
    // An absent source reads as 0 and marks 全部, 1 marks 线下 and 2 marks 微商. Any other value, such
    // as 3, becomes -1 and marks nothing.
    const int sourceTag = working.source.value_or(0);
    column << sectionTitle(QStringLiteral("来源"))
           << tagRow(QStringLiteral("来源"), {QStringLiteral("全部"), QStringLiteral("线下"), QStringLiteral("微商")},
                     sourceTag >= 0 && sourceTag <= 2 ? sourceTag : -1, [later](int i) {
                         later([i](BillListFilterPage *p) {
                             // 全部 is stored as no source at all, not as 0, so that it sets no
                             // condition.
                             p->working.source = i == 0 ? std::nullopt : std::optional<int>(i);
                         })();
                     });
    // The outer lambda may capture by reference because it is called only inside buildBody. The
    // handlers within outlive that call and therefore hold copies. Clearing goes through later to
    // get its rebuild; tapping does not, since the pickers and the comment dialog rebuild by
    // themselves once something was chosen.
    const auto clickItem = [&](const QString &title, const QString &value, std::function<void(BillListFilterPage *)> tap,
                               std::function<void(BillListFilterPage *)> clear) {
        auto *item = new ClickItem({.onTap = [self, tap] { if (self) tap(self); },
                                    .onClear = [later, clear] { later(clear)(); },
                                    .title = title,
                                    .value = value.isEmpty() ? std::nullopt : std::optional<QString>(value),
                                    .height = 45});
        // The title doubles as the object name that item() searches for, so changing a title also
        // changes the lookup key.
        item->setObjectName(title);
        return item;
    };
    column << clickItem(QStringLiteral("货品"), working.goods ? working.goods->name : QString(),
                        [](BillListFilterPage *p) { p->pickGoods(); }, [](BillListFilterPage *p) { p->working.goods.reset(); });
    column << clickItem(QStringLiteral("往来单位"), nameOf(working.tp),
                        [](BillListFilterPage *p) { p->pickPartner(); }, [](BillListFilterPage *p) { p->working.tp.reset(); });
    column << clickItem(QStringLiteral("业务员"), nameOf(working.owner), [](BillListFilterPage *p) { p->pickOwner(); },
                        [](BillListFilterPage *p) { p->working.owner.reset(); });
    // One picker serves both warehouse rows; false fills whse, and true, in the row below, fills
    // whseEx.
    column << clickItem(QStringLiteral("仓库"), nameOf(working.whse), [](BillListFilterPage *p) { p->pickWarehouse(false); },
                        [](BillListFilterPage *p) { p->working.whse.reset(); });
    column << clickItem(QStringLiteral("扩展仓库"), nameOf(working.whseEx),
                        [](BillListFilterPage *p) { p->pickWarehouse(true); },
                        [](BillListFilterPage *p) { p->working.whseEx.reset(); });
    column << clickItem(QStringLiteral("店铺"), nameOf(working.shop), [](BillListFilterPage *p) { p->pickShop(); },
                        [](BillListFilterPage *p) { p->working.shop.reset(); });
    column << clickItem(QStringLiteral("备注"), working.comment, [](BillListFilterPage *p) { p->editComment(); },
                        [](BillListFilterPage *p) { p->working.comment.clear(); });
    // These editors write to the controllers and not to working, whose own copies of the four
    // range texts stay at their opening values.
    column << new ScopeEditor({.title = sectionTitle(QStringLiteral("金额范围")), .minCtrl = minTotal_, .maxCtrl = maxTotal_});
    column << new ScopeEditor({.title = sectionTitle(QStringLiteral("数量范围")), .minCtrl = minQty_, .maxCtrl = maxQty_});
    // The member pointers say which pair of fields a selector edits, so one lambda serves the
    // three date ranges. The handlers copy the pointers and look up the fields through self when
    // they run.
    const auto dateRange = [&](const QString &title, std::optional<QDateTime> BillListDrawerData::*begin,
                               std::optional<QDateTime> BillListDrawerData::*end) {
        auto *selector = new DateRangeSelector(
            {.begin = working.*begin,
             .end = working.*end,
             .onChanged =
                 [self, begin, end](const DateRange &range) {
                     if (!self)
                         return;
                     // The selector gives whole days, while the filter holds points in time. The
                     // start is set to the first second of its day and the end to 23:59:59, so a
                     // range of one day covers that day and not just its midnight.
                     self->working.*begin = QDateTime(range.start, QTime(0, 0, 0));
                     self->working.*end = QDateTime(range.end, QTime(23, 59, 59));
                 },
             .onClear =
                 [self, begin, end] {
                     if (!self)
                         return;
                     (self->working.*begin).reset();
                     (self->working.*end).reset();
                 },
             .separator = textView(QStringLiteral("  至  "), {.fontSize = 13, .color = ThemeColor::text()})});
        selector->setObjectName(title);
        return new FlexList({sectionTitle(title), selector},
                            FlexListArgs{.axis = FlexAxis::column, .crossAlignment = CrossAxisAlignment::start,
                                         .padding = Insets::symmetric(0, 5)});
    };
    column << dateRange(QStringLiteral("业务日期"), &BillListDrawerData::minDate, &BillListDrawerData::maxDate);
    column << dateRange(QStringLiteral("下单时间"), &BillListDrawerData::minCreateTime, &BillListDrawerData::maxCreateTime);
    column << dateRange(QStringLiteral("发货时间"), &BillListDrawerData::minAccountTime, &BillListDrawerData::maxAccountTime);

    auto *types = filter_page::billTypeTags([this](int type) { return working.typeIdList.contains(type); },
                                            [later](int type) {
                                                later([type](BillListFilterPage *p) {
                                                    // removeAll returns how many entries it took out, so
                                                    // one press both tests and toggles. With 4 and 6 in
                                                    // the list, pressing 4 leaves 6; pressing it again
                                                    // finds nothing to remove and appends it, giving 6,
                                                    // 4.
                                                    if (!p->working.typeIdList.removeAll(type))
                                                        p->working.typeIdList.append(type);
                                                })();
                                            },
                                            10);
    column << sectionTitle(QStringLiteral("单据类型")) << types << sizedBox(0, 50);
    return filter_page::sectionColumn(column, ThemeColor::card());
}

// Looks for the section's box first and for the button inside it second, because the same text may
// occur in several sections, as 全部 could. It gives nullptr when there is no body, no such section
// or no such tag.
ExButton *BillListFilterPage::tag(const QString &section, const QString &text) const {
    QWidget *body = scroll_->widget();
    QWidget *box = body ? body->findChild<QWidget *>(section) : nullptr;
    return box ? box->findChild<ExButton *>(text) : nullptr;
}

// Searches the current body by the title set in buildBody and gives nullptr when there is no body
// or no match.
ClickItem *BillListFilterPage::item(const QString &title) const {
    QWidget *body = scroll_->widget();
    return body ? body->findChild<ClickItem *>(title) : nullptr;
}

// Cancelling closes with no result rather than with false, so the opener tells the two cases apart
// by whether a result is there.
void BillListFilterPage::close(bool withResult) {
    if (withResult)
        ModalRoute::closeOwn(this, true);
    else
        ModalRoute::closeOwn(this);
}

void BillListFilterPage::apply() {
    if (!model_)
        return close(false);
    // The fields are copied one by one, and the four ranges come from the controllers. Assigning
    // working as a whole would bring back the range texts from when the page was opened. A new
    // filter field has to be added to this list, or its edits are lost on confirming.
    BillListDrawerData &d = model_->drawerData;
    d.minQty = minQty_->text();
    d.maxQty = maxQty_->text();
    d.minTotal = minTotal_->text();
    d.maxTotal = maxTotal_->text();
    // "我的单据" is not offered here: it stays unless another tag was chosen.
    model_->statusIndex = statusIndex;
    model_->settleIndex = settleIndex;
    d.minDate = working.minDate;
    d.maxDate = working.maxDate;
    d.minCreateTime = working.minCreateTime;
    d.maxCreateTime = working.maxCreateTime;
    d.minAccountTime = working.minAccountTime;
    d.maxAccountTime = working.maxAccountTime;
    d.goods = working.goods;
    d.tp = working.tp;
    d.shop = working.shop;
    d.whse = working.whse;
    d.whseEx = working.whseEx;
    d.owner = working.owner;
    d.comment = working.comment;
    // The list is rebuilt without its empty entries, so the model receives real type numbers only,
    // in their existing order. An empty list stays empty.
    BillTypeIdList types;
    for (const std::optional<int> &t : working.typeIdList)
        if (t)
            types << t;
    d.typeIdList = types;
    d.source = working.source;
    close(true);
}

// Clears the model directly and skips the working copy, which is discarded as the page closes. The
// result is true, as after apply, because the model's filter may have changed here too.
void BillListFilterPage::clearAll() {
    if (model_)
        model_->clearFilter();
    close(true);
}

QCoro::Task<> BillListFilterPage::pickGoods() {
    auto picking = filter_page::pickSearched(QStringLiteral("SearchGoods"), QStringLiteral("base/goods/list"), "code",
                                             bill_list_filter_page::pickerRow, this, QStringLiteral("货品列表"));
    const std::optional<Json> picked = co_await picking;
    if (!picked)
        co_return;
    // A result whose id is missing or cannot be read as a number is ignored, and the earlier goods
    // choice stays. Otherwise only the id and the name are kept from the record.
    const std::optional<int> id = picked->contains("id") ? JsonConvert::convert<int>((*picked)["id"]) : std::nullopt;
    if (!id)
        co_return;
    working.goods = PubSelectItem(*id, filter_page::jsonText(*picked, "name"));
    rebuild();
}

// Unlike the goods, the partner is kept as a full record parsed from the chosen JSON. Leaving the
// search without a choice changes nothing, which holds for the pickers below as well.
QCoro::Task<> BillListFilterPage::pickPartner() {
    auto picking = filter_page::pickSearched(QStringLiteral("SearchTp"), QStringLiteral("base/tp/list"), "tel",
                                             bill_list_filter_page::pickerRow, this, QStringLiteral("往来单位"));
    const std::optional<Json> picked = co_await picking;
    if (!picked)
        co_return;
    working.tp = TpData::fromJson(*picked);
    rebuild();
}

// Owners, warehouses and shops are picked from a loaded list instead of a search, and the chosen
// entry is stored whole, so the row can show its name after the rebuild.
QCoro::Task<> BillListFilterPage::pickOwner() {
    auto picking = filter_page::pickLoaded(OwnerModel::loadList(), this, bill_list_filter_page::nameRow());
    const std::optional<OwnerData> chosen = co_await picking;
    if (!chosen)
        co_return;
    working.owner = *chosen;
    rebuild();
}

QCoro::Task<> BillListFilterPage::pickWarehouse(bool receiving) {
    auto picking = filter_page::pickLoaded(WarehouseModel::loadList(), this, bill_list_filter_page::nameRow());
    const std::optional<WhseData> chosen = co_await picking;
    if (!chosen)
        co_return;
    (receiving ? working.whseEx : working.whse) = *chosen;
    rebuild();
}

QCoro::Task<> BillListFilterPage::pickShop() {
    auto picking = filter_page::pickLoaded(ShopModel::loadList(), this, bill_list_filter_page::nameRow());
    const std::optional<ShopListData> chosen = co_await picking;
    if (!chosen)
        co_return;
    working.shop = *chosen;
    rebuild();
}

QCoro::Task<> BillListFilterPage::editComment() {
    QPointer<BillListFilterPage> self(this);
    InputDialogArgs input{.iniValue = working.comment, .maxLength = 50};
    auto asking = showInputDialog(textView(QStringLiteral("输入整单备注"), {.fontSize = 13.6}), std::move(input));
    const std::optional<QString> text = co_await asking;
    // The page can be destroyed while the dialog is open, so self is tested before any member is
    // touched. No text means the dialog was cancelled and the old comment stays. A confirmed empty
    // text is stored and shows as an unset row, the same as after clearing it.
    if (!self || !text)
        co_return;
    working.comment = *text;
    rebuild();
}
