/*
 * Lets the user edit a report filter and hands the result back to the form that opened it. The
 * constructor copies the caller's filter into working, draws the fixed sections, then starts
 * loadAttrList, which adds one section per attribute type once the packages arrive. Taps, clears
 * and pickers change working and redraw the whole body from it. The caller's filter is touched by
 * confirm, which copies the choices over, and by clearFilter, which empties it; the value the page
 * closes with tells the caller whether to reload.
 */
#include "forms/report/bill/bill_total_filter_page.h"

#include "forms/filter_page_parts.h"
#include "json/json_convert.h"
#include "model/attr_model.h"
#include "model/owner_model.h"
#include "model/shop_model.h"
#include "model/warehouse_model.h"
#include "util/state_page/frame_parts.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/click_item.h"
#include "widgets/editor/super_selector.h"
#include "widgets/layout/flex_list.h"
#include "widgets/text/super_rich_text.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace bill_total_filter_page {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kCloseIcon = 0xE7BA;
constexpr int kClearIcon = 0xE74C;
constexpr int kConfirmIcon = 0xE61A;

QWidget *sectionTitle(const QString &title, double size = 13) {
    return textView(title, {.fontSize = size, .fontWeight = 700, .color = ThemeColor::text()});
}

// A value that is not an array gives an empty list, and an element that does not convert to int is
// dropped.
QList<int> idsIn(const Json &list) {
    QList<int> out;
    if (list.is_array())
        for (const Json &v : list)
            if (const auto id = JsonConvert::convert<int>(v))
                out << *id;
    return out;
}

// Starts from an explicit array so that no ids gives [] and not null, which a default-constructed
// Json would hold.
Json idList(const QList<int> &ids) {
    Json out = Json::array();
    for (int id : ids)
        out.push_back(id);
    return out;
}

const filter_page::NameRowStyle kNameRow{.text = TST::content(), .padding = Insets{10, 0, 0, 0}, .height = 70};

} // namespace
} // namespace bill_total_filter_page

// The raw filter pointer is kept for confirm and clearFilter, so the caller's struct has to
// outlive the page, which takes no ownership.
BillTotalFilterPage::BillTotalFilterPage(BillTotalDrawerData *filter, QWidget *parent)
    : QWidget(parent), filter_(filter) {
    using namespace bill_total_filter_page;
    working = *filter;
    fillBackground(this, ThemeColor::drawer());
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    close_ = new ExIconButton({.icon = kCloseIcon, .text = nullptr, .onPressed = [this] { close(false); }, .iconSize = 20,
                               .color = ThemeColor::text(), .tooltip = QStringLiteral("关闭")});
    clear_ = new ExIconButton({.icon = kClearIcon,
                               .text = textView(QStringLiteral("清除筛选"), TST::body()),
                               .onPressed = [this] { clearFilter(); },
                               .infoStyle = ButtonInfoStyle::RIT,
                               .iconSize = 22,
                               .color = ThemeColor::text()});
    confirm_ = new ExIconButton({.icon = kConfirmIcon, .text = nullptr, .onPressed = [this] { confirm(); },
                                 .iconSize = 26, .color = RGB::primary, .tooltip = QStringLiteral("确定")});
    auto *bar = new FlexList({close_, clear_, confirm_}, FlexListArgs{.axis = FlexAxis::row,
                                                                      .mainAlignment = MainAxisAlignment::spaceBetween,
                                                                      .padding = Insets{10, 15, 10, 10}});
    root->addWidget(new MouseMovedTitle(bar));
    scroll_ = new QScrollArea;
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->verticalScrollBar()->setSingleStep(50);
    root->addWidget(scroll_, 1);
    rebuild();
    loadAttrList();
}

QCoro::Task<> BillTotalFilterPage::loadAttrList() {
    QPointer<BillTotalFilterPage> self(this);
    if (packages.isEmpty()) {
        auto loading = AttrModel::getAttrPackage();
        QList<AttrPackageData> loaded = co_await loading;
        // The page can be closed while the request is running, so self is checked before any
        // member is touched.
        if (!self)
            co_return;
        packages = std::move(loaded);
    }
    // Each loaded type starts from the filter's own choices.
    for (const AttrPackageData &p : packages) {
        // attrDict is keyed by the type id as decimal text, so type 12 is stored under "12"; a
        // type with no id falls under "0". buildBody, tapAttr and confirm build the same key.
        const std::string key = std::to_string(p.typeId.value_or(0));
        const auto it = filter_->attrDict.find(key);
        // Overwrites just this key in working, so goods, partner or status edits made while the
        // load was running survive. A type the filter does not mention gets an empty array.
        working.attrDict[key] = bill_total_filter_page::idList(
            it == filter_->attrDict.end() ? QList<int>() : bill_total_filter_page::idsIn(*it));
    }
    loaded_ = true;
    rebuild();
}

void BillTotalFilterPage::rebuild() { filter_page::replaceBody(scroll_, buildBody()); }

QWidget *BillTotalFilterPage::buildBody() {
    using namespace bill_total_filter_page;
    using filter_page::nameOf;
    using filter_page::tagGrid;
    QPointer<BillTotalFilterPage> self(this);
    // Wraps an edit so that the change to working and the rebuild go through afterPress. The
    // rebuild replaces the body that holds the pressed widget, so running it straight from that
    // widget's own handler would pull the widget away beneath it.
    const auto later = [self](std::function<void(BillTotalFilterPage *)> fn) {
        return filter_page::afterPress(self.data(), [self, fn = std::move(fn)] {
            fn(self);
            self->rebuild();
        });
    };
    QList<QWidget *> column;
    const auto clickItem = [&](const QString &title, const QString &value, std::optional<double> height,
                               std::function<void(BillTotalFilterPage *)> tap,
                               std::function<void(BillTotalFilterPage *)> clear) {
        auto *item = new ClickItem({.onTap = [self, tap] { if (self) tap(self); },
                                    .onClear = [later, clear] { later(clear)(); },
                                    .title = title,
                                    .value = value.isEmpty() ? std::nullopt : std::optional<QString>(value),
                                    .height = height,
                                    .titleStyle = TST::bodyBold(),
                                    .showClear = !value.isEmpty()});
        // The title doubles as the object name that item() searches for, so titles have to stay
        // unique among the click items.
        item->setObjectName(title);
        return item;
    };
    column << clickItem(QStringLiteral("货品"), working.goods ? filter_page::jsonText(*working.goods, "name") : QString(), std::nullopt,
                        [](BillTotalFilterPage *p) { p->pickGoods(); },
                        [](BillTotalFilterPage *p) { p->working.goods.reset(); });
    column << clickItem(QStringLiteral("往来单位"), nameOf(working.tp), 50, [](BillTotalFilterPage *p) { p->pickPartner(); },
                        [](BillTotalFilterPage *p) { p->working.tp.reset(); });
    column << clickItem(QStringLiteral("业务员"), nameOf(working.owner), 50, [](BillTotalFilterPage *p) { p->pickOwner(); },
                        [](BillTotalFilterPage *p) { p->working.owner.reset(); });
    column << clickItem(QStringLiteral("仓库"), nameOf(working.whse), 50,
                        [](BillTotalFilterPage *p) { p->pickWarehouse(); },
                        [](BillTotalFilterPage *p) { p->working.whse.reset(); });
    column << clickItem(QStringLiteral("店铺"), nameOf(working.shop), 50, [](BillTotalFilterPage *p) { p->pickShop(); },
                        [](BillTotalFilterPage *p) { p->working.shop.reset(); });

    // One-of-many section over an int field of the filter. The position of a label is the value
    // stored: tapping 已发货, third in its list, sets status to 2, and the tag at index 2 is then
    // drawn as chosen. Inserting or reordering labels changes the meaning of the stored numbers.
    const auto choice = [&](const QString &section, const QStringList &labels, int BillTotalDrawerData::*member) {
        column << sectionTitle(section)
               << tagGrid(section, labels, [this, member](int i) { return working.*member == i; },
                          [later, member](int i) { later([member, i](BillTotalFilterPage *p) { p->working.*member = i; })(); },
                          8);
    };
    choice(QStringLiteral("状态"),
           {QStringLiteral("草稿"), QStringLiteral("已下单"), QStringLiteral("已发货"), QStringLiteral("全部")},
           &BillTotalDrawerData::status);
    choice(QStringLiteral("结算"), {QStringLiteral("未结算"), QStringLiteral("已结算"), QStringLiteral("全部")},
           &BillTotalDrawerData::settle);
    choice(QStringLiteral("来源"), {QStringLiteral("线下"), QStringLiteral("微商"), QStringLiteral("全部")},
           &BillTotalDrawerData::source);

    column << sectionTitle(QStringLiteral("单据类型"))
           << filter_page::billTypeTags([this](int type) { return working.typeIdList.contains(type); },
                                        [later](int type) {
                                            // Bill types are a set, unlike the sections above.
                                            // removeAll returns how many entries it took out, and
                                            // zero means the type was not there and is added. With
                                            // [4], tapping 5 gives [4, 5], and tapping 4 then
                                            // gives [5].
                                            later([type](BillTotalFilterPage *p) {
                                                if (!p->working.typeIdList.removeAll(type))
                                                    p->working.typeIdList.append(type);
                                            })();
                                        },
                                        8);

    for (const AttrPackageData &pkg : packages) {
        const int typeId = pkg.typeId.value_or(0);
        const QList<int> chosen = idsIn(working.attrDict.value(std::to_string(typeId), Json::array()));
        QStringList names;
        QList<int> ids;
        // names and ids grow together, so the index tagGrid reports for a label also finds its id.
        // A value without a name or id still takes a slot, as an empty label or 0, which keeps the
        // lists aligned.
        for (const AttrPackageDataAttrList &v : pkg.attrList) {
            names << v.name.value_or(QString());
            ids << v.id.value_or(0);
        }
        const QString title = pkg.typeName.value_or(QString());
        column << sectionTitle(title, 13.6)
               << tagGrid(title, names, [chosen, ids](int i) { return chosen.contains(ids[i]); },
                          [later, typeId, ids](int i) {
                              later([typeId, id = ids[i]](BillTotalFilterPage *p) { p->tapAttr(typeId, id); })();
                          },
                          5);
    }
    column << sizedBox(0, 50);
    return filter_page::sectionColumn(column);
}

// Looks up the section box first and then the button inside it, because the same text occurs in
// several sections: 全部 is in 状态, 结算 and 来源. Gives null when the body, the section or the tag is
// absent.
ExButton *BillTotalFilterPage::tag(const QString &section, const QString &text) const {
    QWidget *body = scroll_->widget();
    QWidget *box = body ? body->findChild<QWidget *>(section) : nullptr;
    return box ? box->findChild<ExButton *>(text) : nullptr;
}

ClickItem *BillTotalFilterPage::item(const QString &title) const {
    QWidget *body = scroll_->widget();
    return body ? body->findChild<ClickItem *>(title) : nullptr;
}

void BillTotalFilterPage::tapAttr(int typeId, int valueId) {
    using namespace bill_total_filter_page;
    const std::string key = std::to_string(typeId);
    QList<int> chosen = idsIn(working.attrDict.value(key, Json::array()));
    if (!chosen.removeAll(valueId)) {
        // The limit counts per attribute type and is tested when a value would be added, so
        // deselecting still works at the limit. With ten chosen, tapping an eleventh shows the
        // toast and leaves working unchanged, while tapping one of the ten brings the list to
        // nine.
        if (chosen.size() >= kMaxAttrValues) {
            Toast::show(QStringLiteral("属性筛选项最多选择10个"));
            return;
        }
        chosen << valueId;
    }
    working.attrDict[key] = idList(chosen);
}

// Without a result the awaiting form sees an empty std::any and skips its reload; with true it
// loads again.
void BillTotalFilterPage::close(bool withResult) {
    if (withResult)
        ModalRoute::closeOwn(this, true);
    else
        ModalRoute::closeOwn(this);
}

// Copies field by field, so a field added to the filter and edited on this page has to be added to
// this list as well.
void BillTotalFilterPage::confirm() {
    BillTotalDrawerData &f = *filter_;
    f.status = working.status;
    f.settle = working.settle;
    f.source = working.source;
    f.goods = working.goods;
    f.tp = working.tp;
    f.shop = working.shop;
    f.whse = working.whse;
    f.owner = working.owner;
    f.typeIdList = QList<int>(working.typeIdList.cbegin(), working.typeIdList.cend());
    // Types no longer loaded keep their lists; every loaded one gets its own, empty included.
    for (const AttrPackageData &p : packages) {
        // Before the packages have loaded this loop runs zero times, so confirming early leaves
        // the caller's attribute choices as they were.
        const std::string key = std::to_string(p.typeId.value_or(0));
        f.attrDict[key] = working.attrDict.value(key, nlohmann::ordered_json::array());
    }
    // Comes last, so the caller's filter is complete before the awaiting form resumes and reloads
    // with it.
    close(true);
}

void BillTotalFilterPage::clearFilter() {
    filter_->clear();
    close(true);
}

// Goods stay as the raw Json of the picked row, and buildBody reads the name out of it. Leaving
// the picker without a choice keeps the earlier goods and skips the redraw.
QCoro::Task<> BillTotalFilterPage::pickGoods() {
    auto picking = filter_page::pickSearched(QStringLiteral("SearchGoods"), QStringLiteral("base/goods/list"), "code",
                                             selectorRow, this, QStringLiteral("货品列表"));
    const std::optional<Json> picked = co_await picking;
    if (!picked)
        co_return;
    working.goods = *picked;
    rebuild();
}

QCoro::Task<> BillTotalFilterPage::pickPartner() {
    auto picking = filter_page::pickSearched(QStringLiteral("SearchTp"), QStringLiteral("base/tp/list"), "tel",
                                             selectorRow, this, QStringLiteral("往来单位"));
    const std::optional<Json> picked = co_await picking;
    if (!picked)
        co_return;
    working.tp = TpData::fromJson(*picked);
    rebuild();
}

// This picker and the two below hand pickLoaded a list load instead of a search address; an empty
// answer leaves working untouched.
QCoro::Task<> BillTotalFilterPage::pickOwner() {
    auto picking = filter_page::pickLoaded(OwnerModel::loadList(), this, bill_total_filter_page::kNameRow);
    const std::optional<OwnerData> chosen = co_await picking;
    if (!chosen)
        co_return;
    working.owner = *chosen;
    rebuild();
}

QCoro::Task<> BillTotalFilterPage::pickWarehouse() {
    auto picking = filter_page::pickLoaded(WarehouseModel::loadList(), this, bill_total_filter_page::kNameRow);
    const std::optional<WhseData> chosen = co_await picking;
    if (!chosen)
        co_return;
    working.whse = *chosen;
    rebuild();
}

QCoro::Task<> BillTotalFilterPage::pickShop() {
    auto picking = filter_page::pickLoaded(ShopModel::loadList(), this, bill_total_filter_page::kNameRow);
    const std::optional<ShopListData> chosen = co_await picking;
    if (!chosen)
        co_return;
    working.shop = *chosen;
    rebuild();
}
