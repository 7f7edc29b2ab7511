/*
 * Provides the pickers in a bill's head and its remark editor, which all work on the one BM they
 * get by reference. PartnerPicker and WholeListPicker hold the common part, and a concrete picker
 * supplies its rows and calls build() from its own constructor. Customer and supplier choices are
 * only handed to the form's callback, while the other pickers write theirs into BM themselves.
 * When the head notifier fires, each view reads its value and its enabled state from BM again, so
 * BM has to outlive them.
 */
#include "forms/bill/common/bill_form_widgets.h"

#include "entity/report/acnt_total_entity.h"
#include "entity/report/statement_list_entity.h"
#include "forms/report/statement/statement_detail_form.h"
#include "forms/bill/common/bill_form_providers.h"
#include "model/bill/bill_groups.h"
#include "model/bill/bill_model.h"
#include "model/owner_model.h"
#include "model/shop_model.h"
#include "model/supplier_list_model.h"
#include "model/tp_model.h"
#include "model/warehouse_model.h"
#include "pages/base/customer/customer_info_page.h"
#include "pages/base/owner/owner_page.h"
#include "pages/base/supplier/supplier_info_page.h"
#include "pages/base/tp/tp_page_parts.h"
#include "pages/bill/cart/bill_rebuy_page.h"
#include "util/bill_theme.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/input_dialog.h"
#include "widgets/editor/combo_selector.h"
#include "widgets/editor/text_editor.h"
#include "widgets/layout/flex_layout.h"
#include "widgets/list/tap_box.h"
#include "widgets/routes/form_routes.h"
#include "pages/base/warehouse/warehouse_info_page.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>

namespace bill_form_widgets {
namespace {

using Map = nlohmann::ordered_json;

QWidget *headCaption(const QString &text) { return textView(text, TST::label()); }

// The title, value and subField are filled in here, so callers set only the callbacks in `more`.
// The title also becomes the object name.
ComboSelector *makeSelector(QWidget *owner, const QString &title, std::optional<QString> value, QString subField,
                            ComboSelectorArgs more) {
    QWidget *caption = headCaption(title);
    // Measured before the caption is handed over. A caption 50 wide makes the selector 50 +
    // kBillHeadFieldWidth, so the fields are equally wide whatever their captions.
    const int captionWidth = caption->sizeHint().width();
    more.title = caption;
    more.value = std::move(value);
    more.subField = std::move(subField);
    auto *s = new ComboSelector(std::move(more), owner);
    s->setObjectName(title);
    // The field after the caption is the shared width.
    s->setFixedWidth(captionWidth + kBillHeadFieldWidth);
    return s;
}

// Both pickers of a whole list and the partner pickers freeze while the bill is read-only.
void freeze(QWidget *w, bool editable) {
    w->setEnabled(editable);
}

QString countText(const std::optional<int> &n) { return QString::number(n.value_or(0)); }

} // namespace
} // namespace bill_form_widgets

// ---- Partner pickers

PartnerPicker::PartnerPicker(Kind kind, int typeId, BM &bm, BillNotifier &head,
                             std::function<void(TpData)> onChanged, QWidget *parent)
    : QWidget(parent), kind_(kind), typeId_(typeId), bm_(bm), onChanged_(std::move(onChanged)) {
    // With this picker as the context object the connection ends with it. A notification before
    // build() is harmless, as refresh() returns while there is no selector.
    connect(&head, &BillNotifier::changed, this, [this] { refresh(); });
}

// Turns the single row made by build() into two lines: the selector above, the history and the
// re-buy button below. It must follow build(), since selector_ is used unchecked.
void PartnerPicker::stackHistory() {
    // A widget holds one layout at a time, so the old one has to go before the new one is set.
    delete layout(); // its widgets stay, children of this picker
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(selector_, 0, Qt::AlignLeft);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    if (history_) {
        // The line takes what the re-buy button leaves.
        history_->setMinimumWidth(0);
        // Together with the minimum above, this lifts the fixed width that build() gave the
        // history.
        history_->setMaximumWidth(QWIDGETSIZE_MAX);
        // Ignored keeps the length of the text from widening the picker; the stretch of 1 alone
        // decides the width.
        history_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(history_, 1);
    }
    if (rebuy_) {
        rebuy_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        row->addWidget(rebuy_, 0, Qt::AlignVCenter);
    }
    // With no history to fill the line, the stretch keeps the button at the left.
    if (!history_)
        row->addStretch(1);
    column->addLayout(row);
}

// Which parts exist depends on the kind: a customer gets history and re-buy, a supplier history
// only, and Kind::any neither. The members of absent parts stay null, and refresh() and
// stackHistory() test for that.
void PartnerPicker::build(bool withAdd) {
    using namespace bill_form_widgets;
    const QString title = kind_ == Kind::customer   ? QStringLiteral("客户：")
                          : kind_ == Kind::supplier ? QStringLiteral("供应商：")
                                                    : QStringLiteral("往来单位：");
    ComboSelectorArgs args;
    args.loader = [this](int page, int pageSize, QString text) { return loadPage(page, pageSize, std::move(text)); };
    // The selector hands back the JSON row that loadPage() produced, which is read here as a
    // TpData whichever list it came from.
    args.onSelected = [this](const Map &row) {
        TpData partner = TpData::fromJson(row);
        (void)chosen(std::move(partner));
    };
    // Without this handler the selector has no way to add a partner; ComboTp builds itself so.
    if (withAdd)
        args.onNotFound = [this](QString text) { return addNew(std::move(text)); };
    args.onClear = [this] { cleared(); };
    selector_ = makeSelector(this, title, bm_.tp.name, QStringLiteral("tel"), std::move(args));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(selector_);
    if (kind_ != Kind::any) {
        // The two markers enclose the figures in the text of historyLine(): those between ┋ take
        // the text colour, and the debt between ‡ is bold in the debt colour.
        historyText_ = new SuperRichText(
            {MarkerText{QStringLiteral("┋"), {.color = ThemeColor::text()}},
             MarkerText{QStringLiteral("‡"), {.fontWeight = 700, .color = BillColor::debt()}}},
            QString(), {.style = TST::caption()});
        history_ = new TapBox(historyText_, {.onPressed = [this] { openStatement(); }, .padding = Insets{3, 3, 3, 3}});
        history_->setObjectName(QStringLiteral("tpHistory"));
        // A fixed width: the head's rows do not wrap anew when the totals arrive.
        history_->setFixedWidth(kBillHistoryWidth);
        row->addWidget(history_);
    }
    if (kind_ == Kind::customer) {
        // The caption and colour follow the bill type: "补货" green on types 1 and 4.
        const bool again = typeId_ == 1 || typeId_ == 4;
        rebuy_ = new ExIconButton({.text = textView(again ? QStringLiteral("补货") : QStringLiteral("按单退货"),
                                                    {.fontSize = 13, .fontWeight = 700,
                                                     .color = again ? BillColor::rebuy() : BillColor::returnByBill()}),
                                   .onPressed = [this] { (void)openRebuy(); },
                                   .padding = Insets{8, 3, 8, 3},
                                   .outlineColor = again ? BillColor::rebuy() : BillColor::returnByBill(),
                                   .borderRadius = Radii::all(5)});
        rebuy_->setObjectName(QStringLiteral("rebuyButton"));
        row->addWidget(rebuy_);
    }
    row->addStretch(1);
    // The new widgets take their text, enabled state and visibility from the bill here, without
    // waiting for a notification.
    refresh();
}

// Three bills and two payments of a customer read "历史交易 ┋3┋ 单" and, on the second line, "累计收款 ┋2┋
// 笔". The markers must stay in pairs, or the colouring in build() would run on into the plain
// words.
QString PartnerPicker::historyLine(Kind kind, const std::optional<AcntTotalData> &a) {
    const QString paid = kind == Kind::supplier ? QStringLiteral("累计付款 ┋") : QStringLiteral("累计收款 ┋");
    // An unknown debt is left blank, while missing counts and totals are shown as zero.
    const QString debt = a && a->debt ? roundToTotal(*a->debt) : QString();
    return QStringLiteral("历史交易 ┋") + bill_form_widgets::countText(a ? a->billCount : std::nullopt) +
           QStringLiteral("┋ 单 ┋") + roundToTotal(a ? a->billTotal.value_or(0) : 0) + QStringLiteral("┋ 元\n") + paid +
           bill_form_widgets::countText(a ? a->acntCount : std::nullopt) + QStringLiteral("┋ 笔 ┋") +
           roundToTotal(a ? a->acntTotal.value_or(0) : 0) + QStringLiteral("┋ 元，欠款 ‡") + debt +
           QStringLiteral("‡ 元");
}

bool PartnerPicker::showsRebuy(const BM &bm) {
    // Goods lines belong in sale bills only: a receipt takes none.
    if (!BillGroup::isSale(bm.typeId))
        return false;
    // Only a bill of status 0 that has not just been saved can still take goods.
    if (bm.status != 0 || bm.saved)
        return false;
    // There must be at least one earlier bill to buy again or return from; an account that is not
    // loaded counts as none.
    if (!bm.tpAccount || bm.tpAccount->billCount.value_or(0) <= 0)
        return false;
    // For a partner with an id the price level decides. Level 3 shows the button when the list has
    // an entry 3 of type "S"; another type, or no entry 3, hides it. A missing level is looked up
    // as 0.
    if (bm.tp.id) {
        const int level = bm.tp.levelId.value_or(0);
        for (const PriceLevelData &l : Firm::priceLevelList)
            if (l.id.isSet() && *l.id == level)
                return l.type.isSet() && *l.type == QStringLiteral("S");
        return false;
    }
    return true;
}

// Reads everything from the bill, so changes made elsewhere, such as loading another bill, show up
// here.
void PartnerPicker::refresh() {
    if (!selector_)
        return;
    selector_->setValue(bm_.tp.name.value_or(QString()));
    bill_form_widgets::freeze(selector_, bm_.editable);
    if (historyText_) {
        historyText_->setText(historyLine(kind_, bm_.tpAccount));
    }
    if (rebuy_)
        rebuy_->setVisible(showsRebuy(bm_));
}

// Leaves bm untouched: the form's callback receives the partner and has to change the bill. It is
// a coroutine because ComboTp's override waits.
QCoro::Task<> PartnerPicker::chosen(TpData partner) {
    if (onChanged_)
        onChanged_(std::move(partner));
    co_return;
}

void PartnerPicker::cleared() {
    // The bill is cleared first, so both the redraw and the callback see the emptied partner.
    bm_.clearTp();
    refresh();
    if (onChanged_)
        onChanged_(bm_.tp);
}

void PartnerPicker::openStatement() {
    // A statement is looked up by the partner's id, so a bill without one gets a notice that names
    // the kind to choose.
    if (!bm_.tp.id) {
        Toast::show(kind_ == Kind::supplier ? QStringLiteral("请先选择供应商") : QStringLiteral("请先选择客户"));
        return;
    }
    StatementListData d;
    d.id = bm_.tp.id;
    d.name = bm_.tp.name;
    d.type = kind_ == Kind::supplier ? 0 : 1;
    auto opening = StatementDetailForm::open(std::move(d));
    Q_UNUSED(opening);
}

QCoro::Task<> PartnerPicker::openRebuy() {
    QPointer<PartnerPicker> self(this);
    // The same test on the type as in build(), so the page's title matches the caption of the
    // button.
    const QString title = (typeId_ == 1 || typeId_ == 4) ? QStringLiteral("补货") : QStringLiteral("按单退货");
    auto opened = Routes::inst().to(new BillRebuyPage(title, bm_));
    // Waits until the page is closed. The callback then runs whatever the page returned, unless
    // this picker has gone.
    co_await opened;
    if (self && onRebuy_)
        onRebuy_();
}

ComboCustomer::ComboCustomer(int typeId, BM &bm, BillNotifier &head, std::function<void(TpData)> onChanged,
                             std::function<void()> onRebuy, QWidget *parent)
    : PartnerPicker(Kind::customer, typeId, bm, head, std::move(onChanged), parent) {
    setObjectName(QStringLiteral("ComboCustomer"));
    // Set here because the base constructor does not take it; openRebuy() reads it only after a
    // press.
    onRebuy_ = std::move(onRebuy);
    build(true);
}

// The rows leave as JSON because the selector works on maps. The choice is later read with
// TpData::fromJson(), so the customer's keys have to be ones TpData understands.
QCoro::Task<std::optional<QList<PartnerPicker::Map>>> ComboCustomer::loadPage(int page, int pageSize, QString text) {
    QPointer<ComboCustomer> self(this);
    auto loading = model.loadCustomerList(page, pageSize, std::move(text));
    const QList<CustomerData> list = co_await loading;
    QList<Map> rows;
    for (const CustomerData &c : list)
        rows.append(c.toJson());
    co_return rows;
}

// The text that was searched for is not passed on to the new page.
QCoro::Task<> ComboCustomer::addNew(QString) {
    QPointer<ComboCustomer> self(this);
    const std::any result = co_await Routes::inst().to(new CustomerInfoPage());
    if (!self)
        co_return;
    // The pointer form of any_cast gives null instead of throwing when the page returned nothing
    // or another type, and the partner then stays as it was.
    if (const auto *saved = std::any_cast<CustomerData>(&result))
        co_await chosen(TpData::fromJson(saved->toJson()));
}

ComboSupplier::ComboSupplier(int typeId, BM &bm, BillNotifier &head, std::function<void(TpData)> onChanged, QWidget *parent)
    : PartnerPicker(Kind::supplier, typeId, bm, head, std::move(onChanged), parent) {
    setObjectName(QStringLiteral("ComboSupplier"));
    build(true);
}

// Works like the customer's loadPage(), except that the page size and search text travel in
// SupplierLoadArgs.
QCoro::Task<std::optional<QList<PartnerPicker::Map>>> ComboSupplier::loadPage(int page, int pageSize, QString text) {
    SupplierLoadArgs args{.pageSize = pageSize, .searchStr = std::move(text)};
    auto loading = model.loadList(page, std::move(args));
    const QList<SupplierData> list = co_await loading;
    QList<Map> rows;
    for (const SupplierData &t : list)
        rows.append(t.toJson());
    co_return rows;
}

// The new supplier goes to the form like a chosen one, so that the form
// changes the partner and rewrites the re-priced rows.
QCoro::Task<> ComboSupplier::addNew(QString) {
    QPointer<ComboSupplier> self(this);
    const std::any result = co_await Routes::inst().to(new SupplierInfoPage());
    if (!self)
        co_return;
    if (const auto *saved = std::any_cast<SupplierData>(&result))
        co_await chosen(TpData::fromJson(saved->toJson()));
}

ComboTp::ComboTp(int typeId, BM &bm, BillNotifier &head, std::function<void(TpData)> onChanged, QWidget *parent)
    : PartnerPicker(Kind::any, typeId, bm, head, std::move(onChanged), parent) {
    setObjectName(QStringLiteral("ComboTp"));
    build(false);
}

QCoro::Task<std::optional<QList<PartnerPicker::Map>>> ComboTp::loadPage(int page, int pageSize, QString text) {
    const QList<int> kinds{0, 1};
    auto loading = TpModel::loadPageList(page, pageSize, std::move(text), kinds);
    const QList<TpData> list = co_await loading;
    QList<Map> rows;
    for (const TpData &t : list)
        rows.append(t.toJson());
    co_return rows;
}

// Unlike the base version this changes the bill itself and calls the form afterwards, so the
// callback finds the new partner already in bm.
QCoro::Task<> ComboTp::chosen(TpData partner) {
    QPointer<ComboTp> self(this);
    // `partner` is moved from only after this wait has ended, so it stays intact while the change
    // runs.
    auto changing = bm_.changeTp(partner);
    co_await changing;
    if (!self)
        co_return;
    // The head notifier is not fired here, so the picker has to update itself.
    refresh();
    if (onChanged_)
        onChanged_(std::move(partner));
}

// ---- Whole-list pickers

WholeListPicker::WholeListPicker(BM &bm, BillNotifier &head, QWidget *parent) : QWidget(parent), bm_(bm), head_(head) {
    // head_ is also kept as a member, so that a subclass can tell the other head views about a
    // change it made.
    connect(&head, &BillNotifier::changed, this, [this] { refresh(); });
}

// Must be called from the constructor of the concrete picker: shownValue() is virtual and used at
// once, and during the base constructor it would not reach the subclass.
void WholeListPicker::build(const QString &title, const QString &subField) {
    using namespace bill_form_widgets;
    ComboSelectorArgs args;
    // The whole list on page 1; nothing more after it.
    args.loader = [this](int page, int, QString) -> QCoro::Task<std::optional<QList<Map>>> {
        // A null result tells the selector that there are no further pages. Page size and search
        // text are not used, as the list comes whole.
        if (page > 1)
            co_return std::nullopt;
        QPointer<WholeListPicker> self(this);
        QList<Map> all = co_await loadAll();
        co_return all;
    };
    args.onSelected = [this](const Map &row) { (void)chosen(row); };
    args.onNotFound = [this](QString text) { return addNew(std::move(text)); };
    selector_ = makeSelector(this, title, shownValue(), subField, std::move(args));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(selector_);
    refresh();
}

void WholeListPicker::refresh() {
    if (!selector_)
        return;
    selector_->setValue(shownValue());
    bill_form_widgets::freeze(selector_, bm_.editable);
}

// The order matters where groups overlap: the sale group wins first, and type 7 is tested before
// the purchase group, so it gets its own caption ahead of that one.
QString ComboWarehouse::titleFor(int typeId) {
    if (BillGroup::isSale(typeId))
        return QStringLiteral("出货仓：");
    if (typeId == 7)
        return QStringLiteral("调出仓：");
    if (BillGroup::isPurchase(typeId))
        return QStringLiteral("入货仓：");
    return QStringLiteral("仓库");
}

ComboWarehouse::ComboWarehouse(int typeId, BM &bm, BillNotifier &head, std::function<void()> onStockChanged,
                               QWidget *parent)
    : WholeListPicker(bm, head, parent), onStockChanged_(std::move(onStockChanged)) {
    setObjectName(QStringLiteral("ComboWarehouse"));
    build(titleFor(typeId), QStringLiteral("code"));
}

QString ComboWarehouse::shownValue() const { return bm_.warehouse.name.value_or(QString()); }

QCoro::Task<QList<WholeListPicker::Map>> ComboWarehouse::loadAll() {
    const QList<WhseData> list = co_await WarehouseModel::loadList();
    QList<Map> rows;
    for (const WhseData &w : list)
        rows.append(w.toJson());
    co_return rows;
}

// The common path of a picked and a newly added warehouse.
QCoro::Task<> ComboWarehouse::takeWarehouse(WhseData whse) {
    QPointer<ComboWarehouse> self(this);
    bm_.warehouse = std::move(whse);
    // The warehouse is put into the bill before its stock is refreshed, and the head and the grid
    // hear of it only after the wait, so they do not redraw with the old stock.
    auto refreshing = bm_.refreshBillGoodsStock();
    co_await refreshing;
    if (!self)
        co_return;
    head_.refresh();
    // The grid shows the new warehouse's id and stock on every row.
    if (onStockChanged_)
        onStockChanged_();
}

QCoro::Task<> ComboWarehouse::chosen(Map row) { co_await takeWarehouse(WhseData::fromJson(row)); }

QCoro::Task<> ComboWarehouse::addNew(QString) {
    QPointer<ComboWarehouse> self(this);
    auto adding = WarehouseInfoPage::open(std::nullopt);
    const std::optional<WhseData> w = co_await adding;
    if (!self)
        co_return;
    // Closing the page without a result, or coming back with the warehouse already set, skips the
    // stock refresh.
    if (w && w->id != bm_.warehouse.id)
        co_await takeWarehouse(*w);
}

ComboWarehouseEx::ComboWarehouseEx(BM &bm, BillNotifier &head, QWidget *parent) : WholeListPicker(bm, head, parent) {
    setObjectName(QStringLiteral("ComboWarehouseEx"));
    build(QStringLiteral("调入仓："), QStringLiteral("code"));
}

QString ComboWarehouseEx::shownValue() const { return bm_.warehouseEx().name.value_or(QString()); }

QCoro::Task<QList<WholeListPicker::Map>> ComboWarehouseEx::loadAll() {
    const QList<WhseData> list = co_await WarehouseModel::loadList();
    QList<Map> rows;
    for (const WhseData &w : list)
        rows.append(w.toJson());
    co_return rows;
}

// The second warehouse is only noted in the bill: unlike in ComboWarehouse, no stock is refreshed
// and no callback runs.
QCoro::Task<> ComboWarehouseEx::chosen(Map row) {
    bm_.setWarehouseEx(WhseData::fromJson(row));
    co_return;
}

QCoro::Task<> ComboWarehouseEx::addNew(QString) {
    QPointer<ComboWarehouseEx> self(this);
    auto adding = WarehouseInfoPage::open(std::nullopt);
    const std::optional<WhseData> w = co_await adding;
    if (!self)
        co_return;
    if (w && w->id != bm_.warehouseEx().id) {
        bm_.setWarehouseEx(*w);
        // The name did not come from the selector's list, so the notification is what brings it
        // into this picker, through its own refresh().
        head_.refresh();
    }
}

ComboOwner::ComboOwner(BM &bm, BillNotifier &head, QWidget *parent) : WholeListPicker(bm, head, parent) {
    setObjectName(QStringLiteral("ComboOwner"));
    build(QStringLiteral("业务员："), QStringLiteral("code"));
}

QString ComboOwner::shownValue() const { return bm_.owner.name.value_or(QString()); }

QCoro::Task<QList<WholeListPicker::Map>> ComboOwner::loadAll() {
    const QList<OwnerData> list = co_await OwnerModel::loadList();
    QList<Map> rows;
    for (const OwnerData &o : list)
        rows.append(o.toJson());
    co_return rows;
}

// The choice changes nothing but the owner, so there is nothing to wait for and no other view to
// notify.
QCoro::Task<> ComboOwner::chosen(Map row) {
    bm_.owner = OwnerData::fromJson(row);
    co_return;
}

QCoro::Task<> ComboOwner::addNew(QString) {
    QPointer<ComboOwner> self(this);
    auto opening = OwnerPage::open();
    const std::optional<OwnerData> o = co_await opening;
    if (!self)
        co_return;
    // Written and announced only when the page returned an owner other than the current one.
    if (o && o->id != bm_.owner.id) {
        bm_.owner = *o;
        head_.refresh();
    }
}

ComboShop::ComboShop(BM &bm, BillNotifier &head, QWidget *parent) : WholeListPicker(bm, head, parent) {
    setObjectName(QStringLiteral("ComboShop"));
    build(QStringLiteral("店铺："), QStringLiteral("code"));
}

QString ComboShop::shownValue() const { return bm_.shopName; }

QCoro::Task<QList<WholeListPicker::Map>> ComboShop::loadAll() {
    const QList<ShopListData> list = co_await ShopModel::loadList();
    QList<Map> rows;
    for (const ShopListData &s : list)
        rows.append(s.toJson());
    co_return rows;
}

// The bill keeps the shop as a separate id and name, so both have to be set together; shownValue()
// reads only the name.
QCoro::Task<> ComboShop::chosen(Map row) {
    const ShopListData shop = ShopListData::fromJson(row);
    bm_.shopId = shop.id;
    bm_.shopName = shop.name.value_or(QString());
    co_return;
}

// There are two waits, for the typed name and for the store, and the picker can go during either,
// so both are followed by a check.
QCoro::Task<> ComboShop::addNew(QString) {
    QPointer<ComboShop> self(this);
    auto asking = showInputDialog(textView(QStringLiteral("请输入店铺名称"), TST::label()), {.maxLength = 20});
    const std::optional<QString> name = co_await asking;
    // No name means the dialog was cancelled, and nothing is stored.
    if (!self || !name)
        co_return;
    auto saving = ShopModel::saveInfo(*name);
    const std::optional<ShopListData> saved = co_await saving;
    if (!self || !saved)
        co_return;
    // Name and id are taken from the stored record, not from the typed text, so they belong
    // together.
    bm_.shopName = saved->name.value_or(QString());
    bm_.shopId = saved->id;
    head_.refresh();
}

// ---- Remark

BillCommentEditor::BillCommentEditor(BM &bm, BillNotifier &head, QWidget *parent) : QWidget(parent), bm_(bm) {
    setObjectName(QStringLiteral("BillCommentEditor"));
    controller_ = new TextController(bm.comment, this);
    // Each edit goes into the bill at once, so there is no separate step that collects the remark
    // before a save.
    editor_ = new TextEditor({.height = 32,
                              .width = double(kBillHeadFieldWidth),
                              .controller = controller_,
                              .onChanged = [this](const QString &t) { bm_.comment = t; },
                              .hintText = QStringLiteral("请输入"),
                              .style = TST::label()});
    editor_->setObjectName(QStringLiteral("commentEditor"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(bill_form_widgets::headCaption(QStringLiteral("备注：")));
    row->addWidget(editor_);
    connect(&head, &BillNotifier::changed, this, [this] { refresh(); });
    // Applies the read-only state from the start; the text already matches, as the controller was
    // created with it.
    refresh();
}

void BillCommentEditor::refresh() {
    // The text is set only when it differs. During typing bm_.comment already equals it, so a
    // notification does not reset the editor and disturb the caret.
    if (controller_->text() != bm_.comment)
        controller_->setText(bm_.comment);
    editor_->setEnabled(bm_.editable);
}
