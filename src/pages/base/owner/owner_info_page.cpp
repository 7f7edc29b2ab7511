/*
 * Lets a user add or edit one employee record, from name and login to the data that employee may
 * see. loadData() fetches the shops and the choosable lists first, then splits the record's id
 * texts into entries it can show and ids it merely keeps. Setters and pickers change the page's
 * fields and call redraw(), which builds the rows again from those fields. save() checks the
 * fields, asks where needed, and sends what request() puts together. Chosen entries and kept ids
 * travel as pairs, so a save does not lose ids that the loaded lists lack.
 */
#include "pages/base/owner/owner_info_page.h"

#include "model/attr_model.h"
#include "model/common_model.h"
#include "model/cust_label_model.h"
#include "model/login_model.h"
#include "model/module_model.h"
#include "model/shop_model.h"
#include "model/warehouse_model.h"
#include "pages/base/owner/owner_module_page.h"
#include "pages/base/owner/owner_page_parts.h"
#include "util/bill_list_theme.h"
#include "util/env.h"
#include "util/firm.h"
#include "util/toast.h"
#include "widgets/button/switch_button.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/editor/click_item.h"
#include "widgets/editor/item_editor.h"
#include "widgets/list/data_list_sheet.h"
#include "widgets/list/list_sheet.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace owner_info_page {
namespace {

constexpr int kCheckIcon = 58906;

QString joined(const QList<int> &ids) {
    QStringList parts;
    for (int id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

// The chosen entries' ids in their order, then the ids kept from the record.
template <class T>
QString idText(const QList<T> &chosen, const QList<int> &kept) {
    QList<int> ids;
    for (const T &e : chosen)
        if (e.id)
            ids << *e.id;
    return joined(ids + kept);
}

// An entry without a name yields an empty string instead of being skipped, so the result is empty
// only when nothing is chosen. choiceTile() relies on that to decide whether to show its
// placeholder.
template <class T>
QStringList namesOf(const QList<T> &list) {
    QStringList out;
    for (const T &e : list)
        out << e.name.value_or(QString());
    return out;
}

// Fills a scope from the record's id text: entries found in the loaded list, the other ids kept.
template <class T>
void readScope(OwnerInfoPage::Scope<T> &scope, const std::optional<QString> &text) {
    // scope.all must be loaded before this runs, or every id lands in kept. With ids 3, 7, 9 and a
    // list holding 3 and 9, chosen becomes 3 and 9 and kept becomes 7; idText() later writes
    // "3,9,7". The function appends, so calling it twice on one scope would double the entries.
    for (int id : Firm::idList(text.value_or(QString()))) {
        const auto it = std::find_if(scope.all.begin(), scope.all.end(), [id](const T &e) { return e.id == id; });
        if (it != scope.all.end())
            scope.chosen.append(*it);
        else
            scope.kept.append(id);
    }
}

// Matches by id and not by whole record, so an entry is still recognised when its other fields
// differ between the two lists. The default blocks, which carry just an id, a title and a sort
// number, can thus be found among the loaded ones. Returns -1 when nothing matches.
template <class T>
int indexById(const QList<T> &list, const T &record) {
    for (int i = 0; i < list.size(); ++i)
        if (list[i].id == record.id)
            return i;
    return -1;
}

// An entry of the choice sheets: its name, marked with the check icon when chosen.
QWidget *sheetItem(const QString &name, bool selected) {
    // White reads on the dark look's deep selection only; the light look's pale one takes the primary colour.
    const QColor chosen = ENV::isDark ? QColor(Qt::white) : RGB::primary;
    auto *box = new QWidget;
    auto *l = new QHBoxLayout(box);
    l->setContentsMargins(10, 0, 6, 0);
    l->addWidget(new SuperRichText({}, name,
                                   {.style = TextStyle{.fontSize = 13, .color = selected ? chosen : ThemeColor::text()},
                                    .maxLines = 1,
                                    .overflow = TextOverflow::ellipsis,
                                    .softWrap = false}),
                 1);
    if (selected) {
        auto *tick = new ExIconButton({.icon = kCheckIcon, .text = nullptr, .padding = Insets::all(0),
                                       .iconPadding = Insets::all(0), .iconSize = 20, .color = ThemeColor::hint()});
        // Mouse events pass through the tick to the entry beneath it, so a tap on the icon counts
        // as a tap on the entry.
        tick->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->addWidget(tick);
    }
    return box;
}

SheetStyle sheetStyle(int columns) {
    return SheetStyle{.columns = columns, .itemHeight = 60, .multiSelect = true};
}

// Chooses entries of one list in the multiple-choice sheet; none when it was dismissed.
template <class T>
QCoro::Task<std::optional<QList<T>>> chooseIn(QList<T> all, QList<T> chosen, int columns,
                                              std::function<QString(const T &)> nameOf) {
    std::function<int(const QList<T> &, const T &)> find = [](const QList<T> &list, const T &r) { return indexById(list, r); };
    std::function<QWidget *(const T &, int, bool, std::function<void()>)> item =
        [nameOf](const T &r, int, bool selected, std::function<void()>) { return sheetItem(nameOf(r), selected); };
    DataListSheetArgs<T> args{.dataList = std::move(all), .width = 400};
    auto choosing = showDataListSheet<T>(find, std::move(chosen), item, sheetStyle(columns), std::move(args));
    co_return co_await choosing;
}

QWidget *checkTile(const QString &title, const QString &subtitle, bool value, std::function<void(bool)> onChanged,
                   bool enabled = true) {
    auto *box = new ExCheckBox({.value = value, .onChanged = std::move(onChanged)});
    auto *tile = new ExTile({.title = title, .subtitle = subtitle, .trailing = box, .padding = Insets::symmetric(10, 8),
                             .titleStyle = TST::content()});
    // view() looks tiles up by this prefix and title, so changing either one breaks the lookup.
    tile->setObjectName(QStringLiteral("tile:") + title);
    // Disabling a Qt widget disables its children as well, so the check box inside a disabled tile
    // cannot be switched either.
    tile->setEnabled(enabled);
    return tile;
}

} // namespace
} // namespace owner_info_page

namespace oip = owner_info_page;
namespace mp = master_pages;

// The text controllers are children of the page and not of the editor rows, so typed text survives
// each redraw(). The default blocks are the starting choice; loadData() replaces them when the
// record has a login.
OwnerInfoPage::OwnerInfoPage(std::optional<OwnerData> data, QWidget *parent)
    : InfoPageState(parent), data_(std::move(data)), name_(new TextController(QString(), this)),
      code_(new TextController(QString(), this)), blocks_(defaultBlocks()) {
    setObjectName(QStringLiteral("OwnerInfoPage"));
}

QCoro::Task<bool> OwnerInfoPage::open(std::optional<OwnerData> data) {
    auto showing = Routes::inst().to(new OwnerInfoPage(std::move(data)));
    const std::any result = co_await showing;
    // The pointer form of any_cast gives null instead of throwing when the page was closed without
    // a bool. The caller gets true only after save() has closed the page with true.
    const bool *saved = std::any_cast<bool>(&result);
    co_return saved && *saved;
}

// Sort numbers count up from 0 in the order written here, not in id order: 101 gets 0, 102 gets 1
// and 105 gets 2.
QList<BlockData> OwnerInfoPage::defaultBlocks() {
    QList<BlockData> out;
    const std::pair<int, const char *> blocks[] = {
        {101, "今日销售"}, {102, "常用模块"}, {105, "新手上路"}, {104, "软件学习"}, {103, "软件特色"}};
    int sort = 0;
    for (const auto &[id, title] : blocks) {
        BlockData b;
        b.id = id;
        b.sortId = sort++;
        b.title = QString::fromUtf8(title);
        out.append(b);
    }
    return out;
}

QCoro::Task<> OwnerInfoPage::loadData() {
    // The page can be destroyed while a request is under way. The QPointer then turns null, which
    // tells the coroutine to end without touching members.
    QPointer<OwnerInfoPage> self(this);
    auto loadingShops = ShopModel::loadList();
    QList<ShopListData> shops = co_await loadingShops;
    if (!self)
        co_return;
    shops_ = shops;
    // The same shops serve two purposes: shops_ is what the employee's own shop is picked from,
    // and shopScope_.all is what the viewable shops are picked from.
    shopScope_.all = shops;
    auto loadingAttrs = AttrModel::getAttrPackage();
    const QList<AttrPackageData> packages = co_await loadingAttrs;
    if (!self)
        co_return;
    for (const auto &p : packages)
        attrs_.all += p.attrList;
    auto loadingLabels = CustLabelModel::loadLabelGroupList();
    const QList<LabelGroupData> groups = co_await loadingLabels;
    if (!self)
        co_return;
    for (const auto &g : groups)
        labels_.all += g.labelList.value_or(QList<LabelGroupDataLabelList>());
    auto loadingWhses = WarehouseModel::loadList();
    whses_.all = co_await loadingWhses;
    if (!self)
        co_return;
    // The home dashboard fills the firm's blocks; until it has, the page asks once itself.
    if (Firm::blockList.isEmpty()) {
        auto loadingBlocks = CommonModel::loadBlockList();
        const QList<BlockData> blocks = co_await loadingBlocks;
        if (!self)
            co_return;
        // Tested again because the list may have been filled during the wait; what is already
        // there wins over this answer.
        if (Firm::blockList.isEmpty())
            Firm::blockList = blocks;
    }

    // The record is read only now because its ids are looked up in the lists loaded above. An id
    // that is not found is kept, not dropped.
    if (data_) {
        const OwnerData &d = *data_;
        // Stays -1 when the record's shop is not among the loaded ones; chosenShopId() and
        // buildCard() then fall back to the record itself.
        shopIndex_ = -1;
        for (int i = 0; i < shops_.size(); ++i)
            if (shops_[i].id == d.shopId) {
                shopIndex_ = i;
                break;
            }
        name_->setText(d.name.value_or(QString()));
        tel_ = d.tel.value_or(QString());
        // Account, rights and scopes are taken over only for a record with a login. Without one
        // the fields keep their starting values, including the default blocks.
        if (d.login.value_or(false)) {
            code_->setText(d.code.value_or(QString()));
            login_ = true;
            admin_ = d.admin.value_or(false);
            rights_[0] = d.viewCostPrice.value_or(false);
            rights_[1] = d.modifySalePrice.value_or(false);
            rights_[2] = d.modifyBill.value_or(false);
            rights_[3] = d.viewOtherBill.value_or(false);
            // Drops the defaults set by the constructor, otherwise the record's blocks would be
            // added behind them.
            blocks_.clear();
            for (int id : Firm::idList(d.blockList.value_or(QString()))) {
                const auto it = std::find_if(Firm::blockList.begin(), Firm::blockList.end(),
                                             [id](const BlockData &b) { return b.id == id; });
                if (it != Firm::blockList.end())
                    blocks_.append(*it);
                else
                    keptBlocks_.append(id);
            }
            for (int id : Firm::idList(d.moduleList.value_or(QString()))) {
                if (const ModuleData *m = Firm::moduleList.find(id))
                    modules_.append(*m);
                else
                    keptModules_.append(id);
            }
            oip::readScope(attrs_, d.attrList);
            oip::readScope(labels_, d.tpLabelList);
            oip::readScope(whses_, d.whseList);
            oip::readScope(shopScope_, d.shopList);
        }
    }
    // save() refuses to run before this point, so a half-filled page cannot overwrite the record
    // with empty lists.
    loaded_ = true;
    redraw();
    // A record passed in without an id counts as new too: it fills in the fields, but there is
    // nothing stored yet to update.
    const bool adding = !data_ || !data_->id;
    if (adding && nameInput_)
        nameInput_->setFocus();
}

QWidget *OwnerInfoPage::buildBody() {
    auto *body = new QWidget;
    mp::paintGround(body);
    rows_ = new QVBoxLayout(body);
    rows_->setContentsMargins(0, 0, 0, 10);
    rows_->setSpacing(0);
    // Draws whatever is known so far. redraw() does nothing until rows_ exists, so it does not
    // matter whether the lists arrive before or after the body is built.
    redraw();
    return body;
}

QWidget *OwnerInfoPage::view(const QString &name) const {
    return findChild<QWidget *>(QStringLiteral("tile:") + name);
}

// Removes all rows and creates them again from the fields. Widgets from before the call must not
// be used afterwards; buildCard() sets the input pointers anew for that reason.
void OwnerInfoPage::redraw() {
    if (!rows_)
        return;
    mp::clearRows(rows_);
    auto *intro = new QWidget;
    auto *il = new QVBoxLayout(intro);
    il->setContentsMargins(10, 8, 10, 8);
    il->addWidget(textView(QStringLiteral("可将需要业绩管理的多个销售员设置为员工，也可以设置多个可以登录本软件的操作员，"
                                          "登录账号输入他的手机号，员工登录后自行设置密码。"),
                           TST::note()));
    rows_->addWidget(intro);
    buildCard();
    // An administrator needs no rights section, since request() turns the four rights on for him.
    // The fields behind the section stay untouched and reappear when the administrator tick is
    // removed.
    if (login_ && !admin_)
        buildRights();
    rows_->addStretch(1);
}

void OwnerInfoPage::buildCard() {
    // For a system record the login tick, the account and the administrator tick are disabled. The
    // name and the shop can still be changed.
    const bool locked = data_ && data_->sys.value_or(false);
    const bool adding = !data_ || !data_->id;
    QList<QWidget *> parts;
    auto *name = new ItemEditor({.title = mp::rowTitle(QStringLiteral("名称")), .titleWidth = 100, .controller = name_});
    name->setObjectName(QStringLiteral("row:名称"));
    nameInput_ = name->editor()->input();
    parts << name << mp::divider();
    parts << oip::checkTile(QStringLiteral("登录本软件"), QStringLiteral("勾选即能使用本软件"), login_,
                            [this](bool on) { setLogin(on); }, !locked);
    if (login_) {
        auto *title = new SuperRichText({MarkerText{QStringLiteral("┋"), {.fontSize = 11, .color = ThemeColor::hint()}}},
                                        QStringLiteral("登录账号\n┋员工手机或邮箱┋"),
                                        {.style = TextStyle{.fontSize = 14.2, .color = ThemeColor::text()}});
        auto *account = new ItemEditor({.title = title,
                                        .titleWidth = 100,
                                        .controller = code_,
                                        .onBlur = [this](const QString &text) { checkAccount(text); }});
        account->setObjectName(QStringLiteral("row:登录账号"));
        account->setEnabled(!locked);
        codeInput_ = account->editor()->input();
        parts << mp::divider() << account << mp::divider();
        parts << oip::checkTile(QStringLiteral("管理员"), QStringLiteral("勾选拥有全部权限"), admin_,
                                [this](bool on) { setAdmin(on); }, !locked);
        // Follows the same order as chosenShopId(), so the row names the shop that will be saved:
        // the picked one first, then the record's own.
        QString shopName;
        if (shopIndex_ >= 0 && shopIndex_ < shops_.size())
            shopName = shops_[shopIndex_].name.value_or(QString());
        else if (data_ && data_->id)
            shopName = data_->shopName.value_or(QString()); // kept as the record has it
        auto *shop = new ClickItem({.onTap = [this] { pickShop(); },
                                    .title = QStringLiteral("店铺"),
                                    .value = shopName,
                                    .subtitle = QStringLiteral("设置员工做单数据归属店铺"),
                                    .titleWidth = 160});
        shop->setObjectName(QStringLiteral("tile:店铺"));
        parts << mp::divider() << shop;
    }
    rows_->addWidget(new mp::CardBox(parts));
    // The account takes the focus when a new member's login is switched on.
    if (adding && login_ && focusAccount_) {
        // Cleared on first use, so later redraws, such as after picking a shop, do not pull the
        // focus back to the account.
        focusAccount_ = false;
        mp::focusSoon(codeInput_);
    }
}

// Adds the band and the tile to rows_ itself; the returned tile is already placed. Kept ids are
// not among the names, so a scope made up of kept ids alone shows the placeholder.
QWidget *OwnerInfoPage::choiceTile(const QString &band, const QStringList &names, const QString &empty, bool warn,
                                   std::function<void()> onTap) {
    rows_->addWidget(mp::band(band));
    const bool none = names.isEmpty();
    // Names show in the text colour whatever warn says. With no names, warn gives orange and
    // otherwise the hint colour: no modules is worth a warning, while an empty scope simply means
    // everything.
    const QColor colour = !none ? ThemeColor::text() : warn ? BillListColor::orange() : ThemeColor::hint();
    auto *tile = new mp::TextTile(none ? empty : names.join(QStringLiteral(",    ")), colour, std::move(onTap));
    tile->setObjectName(QStringLiteral("tile:") + band);
    auto *wrap = new QWidget;
    auto *l = new QVBoxLayout(wrap);
    l->setContentsMargins(10, 0, 10, 0);
    l->addWidget(tile);
    rows_->addWidget(wrap);
    return tile;
}

void OwnerInfoPage::buildRights() {
    QStringList blockNames;
    for (const BlockData &b : blocks_)
        blockNames << b.title.value_or(QString());
    choiceTile(QStringLiteral("添加有权限的功能模块"), oip::namesOf(modules_), QStringLiteral("添加模块...."), true,
               [this] { pickModules(); });
    choiceTile(QStringLiteral("选择可查看的首页栏目区块"), blockNames, QStringLiteral("添加区块...."), false,
               [this] { pickBlocks(); });
    choiceTile(QStringLiteral("选择可查看及操控的货品属性"), oip::namesOf(attrs_.chosen), QStringLiteral("全部货品..."), false,
               [this] { pickScope(ScopeKind::attr); });
    choiceTile(QStringLiteral("选择可查看及操控的客户属性"), oip::namesOf(labels_.chosen), QStringLiteral("全部客户..."), false,
               [this] { pickScope(ScopeKind::label); });
    choiceTile(QStringLiteral("选择可查看及操控的仓库"), oip::namesOf(whses_.chosen), QStringLiteral("全部仓库..."), false,
               [this] { pickScope(ScopeKind::whse); });
    choiceTile(QStringLiteral("选择可查看的店铺数据"), oip::namesOf(shopScope_.chosen), QStringLiteral("全部店铺..."), false,
               [this] { pickScope(ScopeKind::shop); });
    rows_->addWidget(mp::band(QStringLiteral("其他权限")));
    const std::pair<const char *, const char *> tiles[] = {
        {"成本查看权限", "无权限则所有涉及商品成本价显示为※"},
        {"销售单改价", "默认是按商品价格跟踪取价，控制能否再修改"},
        {"下单后可改为草稿", "将单据产生的库存或往来账还原，并变成草稿状态"},
        {"查看修改他人单据", "可查看或修改其他制单人的单据"}};
    QList<QWidget *> parts;
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            parts << mp::divider();
        // The box draws its own change; the page stays as it is.
        parts << oip::checkTile(QString::fromUtf8(tiles[i].first), QString::fromUtf8(tiles[i].second), rights_[i],
                                [this, i](bool on) { rights_[i] = on; });
    }
    rows_->addWidget(new mp::CardBox(parts));
}

// Also requests the focus for the account field, which buildCard() grants only to a new record.
// The flag has to be set before redraw(), because the field is created there.
void OwnerInfoPage::setLogin(bool on) {
    login_ = on;
    focusAccount_ = on;
    redraw();
}

void OwnerInfoPage::setAdmin(bool on) {
    admin_ = on;
    redraw();
}

void OwnerInfoPage::chooseShop(int index) {
    if (index < 0 || index >= shops_.size())
        return;
    shopIndex_ = index;
    redraw();
}

// Only tells the user, when the field loses the focus. The entry stays as typed, and save()
// repeats the test and stops on it.
void OwnerInfoPage::checkAccount(const QString &text) {
    if (!LoginModel::matchedTel(text) && !LoginModel::matchedEmail(text))
        Toast::show(QStringLiteral("必须输入正确的手机号或邮箱地址！"));
}

QCoro::Task<> OwnerInfoPage::pickShop() {
    QPointer<OwnerInfoPage> self(this);
    // The sheet's builder holds its own copy of the list, so it does not depend on the page still
    // existing.
    const QList<ShopListData> shops = shops_;
    ListSheetArgs args{.builder = [shops](int i) -> QWidget * {
                           auto *w = new SuperRichText({}, shops[i].name.value_or(QString()),
                                                       {.style = TST::content(), .textAlign = Qt::AlignCenter});
                           w->setFixedHeight(60);
                           return w;
                       },
                       .itemCount = int(shops.size()),
                       .position = SheetPosition::bottom};
    auto picking = showListSheet(std::move(args));
    const std::optional<int> picked = co_await picking;
    if (self && picked)
        chooseShop(*picked);
}

QCoro::Task<> OwnerInfoPage::pickModules() {
    QPointer<OwnerInfoPage> self(this);
    auto choosing = OwnerModulePage::open(modules_);
    const std::optional<QList<ModuleData>> chosen = co_await choosing;
    if (!self || !chosen)
        co_return;
    // A confirmed choice replaces everything, including the ids kept because they were not in the
    // list. Without a result both lists stay as they were.
    modules_ = *chosen;
    keptModules_.clear();
    redraw();
}

QCoro::Task<> OwnerInfoPage::pickBlocks() {
    QPointer<OwnerInfoPage> self(this);
    auto choosing = oip::chooseIn<BlockData>(Firm::blockList, blocks_, 3,
                                             [](const BlockData &b) { return b.title.value_or(QString()); });
    const std::optional<QList<BlockData>> chosen = co_await choosing;
    if (!self || !chosen)
        co_return;
    // Unlike the scopes, choosing all blocks is stored as the full list and not as an empty one.
    blocks_ = *chosen;
    keptBlocks_.clear();
    redraw();
}

namespace owner_info_page {
namespace {
template <class T>
QCoro::Task<std::optional<QList<T>>> chooseScope(QList<T> all, QList<T> chosen) {
    auto choosing = chooseIn<T>(std::move(all), std::move(chosen), 2, [](const T &e) { return e.name.value_or(QString()); });
    co_return co_await choosing;
}

// Every entry chosen is stored as none: all of them.
template <class T>
void applyScope(OwnerInfoPage::Scope<T> &scope, const QList<T> &chosen) {
    // With 4 warehouses, choosing 3 stores those 3, while choosing all 4 stores an empty list. The
    // employee is then not tied to the 4 that exist today. Kept ids go as well, since one left
    // over would turn "all" back into a restriction.
    scope.chosen = chosen.size() == scope.all.size() ? QList<T>() : chosen;
    scope.kept.clear();
}
} // namespace
} // namespace owner_info_page

// The pointer to member lets one coroutine serve all four scopes despite their different entry
// types. The sheet works on copies, and the member is reached through the page again only after
// the page is known to exist.
template <class T>
QCoro::Task<> OwnerInfoPage::pickIn(Scope<T> OwnerInfoPage::*member) {
    QPointer<OwnerInfoPage> self(this);
    auto choosing = oip::chooseScope((this->*member).all, (this->*member).chosen);
    const std::optional<QList<T>> chosen = co_await choosing;
    if (!self || !chosen)
        co_return;
    oip::applyScope(this->*member, *chosen);
    redraw();
}

QCoro::Task<> OwnerInfoPage::pickScope(ScopeKind kind) {
    switch (kind) {
    case ScopeKind::attr: co_await pickIn(&OwnerInfoPage::attrs_); break;
    case ScopeKind::label: co_await pickIn(&OwnerInfoPage::labels_); break;
    case ScopeKind::whse: co_await pickIn(&OwnerInfoPage::whses_); break;
    case ScopeKind::shop: co_await pickIn(&OwnerInfoPage::shopScope_); break;
    }
}

// Empty only for a new record with no valid shop picked, or for a stored one that has no shop
// itself. save() refuses to go on in both cases.
std::optional<int> OwnerInfoPage::chosenShopId() const {
    if (shopIndex_ >= 0 && shopIndex_ < shops_.size())
        return shops_[shopIndex_].id;
    // A record whose shop is not among the loaded ones keeps its shop.
    if (data_ && data_->id)
        return data_->shopId;
    return std::nullopt;
}

// Returns the name of the first affected list, which save() puts into its message, or an empty
// string when there is none. An empty list with no kept ids is no fault, as nothing would be lost.
QString OwnerInfoPage::scopeFault() const {
    // A list that did not load shows the record's ids as if none were chosen;
    // saved so, a restricted member would see everything.
    const auto failed = [](const auto &scope) { return scope.all.isEmpty() && !scope.kept.isEmpty(); };
    if (failed(attrs_))
        return QStringLiteral("货品属性");
    if (failed(labels_))
        return QStringLiteral("客户属性");
    if (failed(whses_))
        return QStringLiteral("仓库");
    if (failed(shopScope_))
        return QStringLiteral("店铺");
    return {};
}

// Builds the arguments from the fields as they are at the call, so save() must finish its changes
// to the shop scope first.
SaveUserArgs OwnerInfoPage::request() const {
    SaveUserArgs a;
    a.id = data_ ? data_->id : std::nullopt;
    a.userId = data_ ? data_->userId : std::nullopt;
    a.shopId = chosenShopId();
    a.name = name_->text();
    a.code = code_->text();
    a.tel = tel_;
    a.admin = admin_;
    a.login = login_;
    // The ticks themselves are not changed: with rights_[0] false and admin_ true the request
    // carries true, yet the tick is still off if admin_ is removed later.
    a.viewCostPrice = rights_[0] || admin_;
    a.modifySalePrice = rights_[1] || admin_;
    a.modifyBill = rights_[2] || admin_;
    a.viewOtherBill = rights_[3] || admin_;
    QList<int> moduleIds;
    for (const ModuleData &m : modules_)
        if (m.id)
            moduleIds << *m.id;
    a.moduleList = oip::joined(moduleIds + keptModules_);
    a.blockList = oip::idText(blocks_, keptBlocks_);
    a.attrList = oip::idText(attrs_.chosen, attrs_.kept);
    a.tpLabelList = oip::idText(labels_.chosen, labels_.kept);
    a.whseList = oip::idText(whses_.chosen, whses_.kept);
    a.shopList = oip::idText(shopScope_.chosen, shopScope_.kept);
    return a;
}

void OwnerInfoPage::onSaveInfo() { save(); }

QCoro::Task<bool> OwnerInfoPage::save() {
    // A second call while one is waiting for an answer or a dialog returns at once, so a double
    // tap does not save twice.
    if (saving_ || !loaded_)
        co_return false;
    QPointer<OwnerInfoPage> self(this);
    const QString code = code_->text();
    if (name_->text().trimmed().isEmpty()) {
        Toast::show(QStringLiteral("名称不能为空!"));
        co_return false;
    }
    if (login_ && code.trimmed().isEmpty()) {
        Toast::show(QStringLiteral("登录账号不能为空!"));
        co_return false;
    }
    if (login_ && !LoginModel::matchedTel(code) && !LoginModel::matchedEmail(code)) {
        Toast::show(QStringLiteral("员工登录账号必须输入正确的手机号或邮箱地址！"));
        co_return false;
    }
    if (!chosenShopId()) {
        Toast::show(QStringLiteral("店铺列表未能加载，请稍后再保存"));
        co_return false;
    }
    if (const QString fault = scopeFault(); !fault.isEmpty()) {
        Toast::show(QStringLiteral("%1列表未能加载，保存会放开员工的数据范围，请稍后再保存").arg(fault));
        co_return false;
    }
    saving_ = true;
    // Way out for a save that ends early once saving_ is set. It releases the flag so the user can
    // try again, and leaves the flag alone when the page is gone.
    const auto stop = [&] {
        if (self)
            saving_ = false;
        return false;
    };
    // Only a record not yet stored is looked up. No answer ends the save, and an answer with an id
    // means the account is already registered.
    if (login_ && (!data_ || !data_->id)) {
        auto looking = LoginModel::searchCode(code);
        const std::optional<SearchCodeData> found = co_await looking;
        if (!self || !found)
            co_return stop();
        if (found->id) {
            TipsArgs tips{.content = QStringLiteral("员工登录账号【") + code + QStringLiteral("】在系统中已经注册，不能使用！")};
            auto telling = showTipsDialog(std::move(tips));
            co_await telling;
            co_return stop();
        }
    }
    // For modules an empty list really means none, unlike the scopes, hence the question. Kept ids
    // count as modules here although the page does not show them.
    if (login_ && !admin_ && modules_.isEmpty() && keptModules_.isEmpty()) {
        auto asking = showConfirmDialog(QStringLiteral("没有给员工设定任何可用模块，确认保存吗？"));
        if (!co_await asking || !self)
            co_return stop();
    }
    const std::optional<int> shopId = chosenShopId();
    // An empty scope already covers every shop, so only a restricted one can leave out the
    // employee's own shop.
    const bool scoped = !shopScope_.chosen.isEmpty() || !shopScope_.kept.isEmpty();
    const bool inScope = std::any_of(shopScope_.chosen.begin(), shopScope_.chosen.end(),
                                     [&](const ShopListData &s) { return s.id == shopId; })
                         || (shopId && shopScope_.kept.contains(*shopId));
    if (scoped && !inScope) {
        // When no loaded shop is picked, the id came from the record, so data_ is set and can be
        // read here. The shop then has no entry to append and goes into the kept ids below.
        const bool known = shopIndex_ >= 0 && shopIndex_ < shops_.size();
        const QString shopName = known ? shops_[shopIndex_].name.value_or(QString())
                                       : data_->shopName.value_or(QString());
        auto asking = showConfirmDialog(QStringLiteral("员工所属店铺【") + shopName
                                        + QStringLiteral("】将自动加入可查看的店铺范围，确认继续保存吗？"));
        if (!co_await asking || !self)
            co_return stop();
        if (known)
            shopScope_.chosen.append(shops_[shopIndex_]);
        else
            shopScope_.kept.append(*shopId);
        // Same rule as applyScope(): with 3 shops, 2 chosen and the employee's own as the third,
        // the append makes 3 of 3 and the scope becomes empty, meaning all. A kept id rules this
        // out because it is not part of the loaded list.
        if (shopScope_.chosen.size() == shopScope_.all.size() && shopScope_.kept.isEmpty())
            shopScope_.chosen.clear();
    }
    auto saving = OwnerModel::saveUserInfo(request());
    const bool saved = co_await saving;
    if (!self || !saved)
        co_return stop();
    // The signed-in user's own record: his new rights apply at once.
    if (data_ && data_->userId && Firm::data.userId == data_->userId) {
        auto firm = Firm::loadFirmInfo();
        co_await firm;
        // The record is already stored by now, so the result is true even when the page has gone.
        if (!self)
            co_return true;
        // Started but not awaited; closing the page does not depend on its result.
        auto defaults = Firm::loadBillDefaultInfo();
        Q_UNUSED(defaults);
        auto modules = ModuleModel::loadModuleList();
        ModuleMap list = co_await modules;
        // A failed reload keeps the modules the user has.
        if (!list.isEmpty())
            Firm::moduleList = std::move(list);
        if (!self)
            co_return true;
    }
    saving_ = false;
    mp::closePage(this, true);
    co_return true;
}
