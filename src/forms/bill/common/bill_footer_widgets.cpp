/*
 * Shows parts of a bill below its lines and lets the user change them. The widgets keep no copy of
 * the values: they read the shared bill through a reference, so the bill and the notifier must
 * outlive them. A press on an entry runs pressed(), which awaits a dialog, writes the answer to
 * the bill or hands it to a callback, and redraws. Where other entries depend on the change, the
 * notifier is refreshed instead, and its signal reaches the widgets connected to it. Since a
 * widget can be destroyed while a dialog is open, the coroutines check a QPointer to it before
 * going on.
 */
#include "forms/bill/common/bill_footer_widgets.h"

#include "forms/bill/common/bill_form_providers.h"
#include "forms/bill/info/cash_list_form.h"
#include "forms/bill/info/expense_info_form.h"
#include "model/bill/bill_groups.h"
#include "model/bill/bill_model.h"
#include "model/common_model.h"
#include "model/cust_address_model.h"
#include "pages/base/customer/info_address_page.h"
#include "util/date_utils.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/toast.h"
#include "util/ui_service.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/discount_dialog.h"
#include "widgets/dialog/input_dialog.h"
#include "widgets/list/data_list_sheet.h"
#include "widgets/media/select_image.h"
#include "widgets/routes/form_routes.h"
#include "pages/bill/info/courier_info_page.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace bill_footer_widgets {
namespace {

constexpr int kEditIcon = 58945;
constexpr int kTrackIcon = 59014;

// The constructor of the layout installs it on w, so w must not have a layout yet.
QHBoxLayout *rowLayout(QWidget *w) {
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    return l;
}

// Shows or hides an entry. An entry not yet placed is only ever hidden: showing
// a widget without a parent opens it as a window of its own, which takes the
// activation (and the keyboard focus) from the main window.
void showEntry(QWidget *w, bool shown) {
    if (shown && !w->parentWidget())
        return;
    w->setVisible(shown);
}

// Only the id counts, so an address whose name, phone or text was edited still matches its earlier
// copy in a list.
bool sameAddress(const CustomerAddressData &a, const CustomerAddressData &b) { return a.id == b.id; }

} // namespace
} // namespace bill_footer_widgets

// ---- The common entry

BillFooterEntry::BillFooterEntry(BM &bm, BillNotifier &footer, const QString &caption, QWidget *parent)
    : QWidget(parent), bm_(bm), footer_(footer) {
    using namespace bill_footer_widgets;
    // The constructor only builds the widgets and does not call refresh(): valueOf() is still pure
    // virtual here. Each derived constructor calls refresh() itself once its own members are set.
    caption_ = textView(caption, TST::label());
    text_ = new SuperRichText({MarkerText{QStringLiteral("┋"), TST::labelBold()}}, QString(),
                              SuperRichTextArgs{.style = TextStyle{.fontSize = 13.6, .color = RGB::primary}, .maxLines = 4,
                                                .overflow = TextOverflow::ellipsis});
    auto *edit = new ExIconButton({.icon = kEditIcon, .text = nullptr, .padding = Insets{}, .iconSize = 18,
                                   .color = ThemeColor::hint()});
    // The icon is a button of its own and would swallow the click; letting mouse events through
    // hands the press to the value button around it.
    edit->setAttribute(Qt::WA_TransparentForMouseEvents);
    edit_ = edit;
    auto *content = new QWidget;
    auto *cl = rowLayout(content);
    cl->addWidget(text_);
    cl->addWidget(edit_);
    button_ = new ExIconButton({.text = content, .onPressed = [this] { pressed(); }, .alignment = Qt::AlignLeft | Qt::AlignVCenter});
    button_->setObjectName(QStringLiteral("entryValue"));
    // Caption and button sit in a row of their own, which derived entries can reach to put further
    // buttons beside the value.
    row_ = new QWidget(this);
    auto *rl = rowLayout(row_);
    rl->addWidget(caption_);
    rl->addWidget(button_);
    auto *outer = rowLayout(this);
    outer->addWidget(row_);
    button_->installEventFilter(this);
    // The call is virtual, so a derived refresh() runs too. With this as the context, the
    // connection ends when the entry is destroyed.
    connect(&footer, &BillNotifier::changed, this, [this] { refresh(); });
}

// The resize is only observed, not consumed: the button still handles it. It is the moment when
// the width that decides the line wrapping is known.
bool BillFooterEntry::eventFilter(QObject *watched, QEvent *e) {
    if (watched == button_ && e->type() == QEvent::Resize)
        fitValueHeight();
    return QWidget::eventFilter(watched, e);
}

// The button's own hint is its text on one line: a value that wraps at a capped
// width would be cut at its last lines.
void BillFooterEntry::fitValueHeight() {
    QWidget *content = text_->parentWidget();
    // What the button adds around its content, taken as the difference of the two hints. With
    // hints of 110x30 and 100x20 the extra is 10x10; a button 200 wide then leaves 190 for the
    // text, and if that wraps to a height of 40, the button needs 50.
    const QSize extra = button_->sizeHint() - content->sizeHint();
    const int width = button_->width() - extra.width();
    if (width <= 0)
        return;
    // A new minimum height can resize the button and bring the event filter back here; the
    // comparison with the present minimum ends that loop.
    const int need = content->heightForWidth(width) + extra.height();
    if (need > 0 && button_->minimumHeight() != need)
        button_->setMinimumHeight(need);
}

// isVisibleTo() asks whether the text would show if this entry did, so the value can be read even
// while the entry or its window is hidden.
QString BillFooterEntry::value() const { return text_->isVisibleTo(this) ? text_->text() : QString(); }

void BillFooterEntry::setCaption(const QString &caption) { caption_->setText(caption); }

// The cap is remembered because setValueWidth() changes the maximum again later and has to respect
// it.
void BillFooterEntry::capValueWidth(int width) {
    maxValueWidth_ = width;
    button_->setMaximumWidth(width);
    refresh();
}

// A given width is fixed but never exceeds the cap: 366 under a cap of 300 gives 300. Without a
// width the button follows its content again, up to the cap if there is one.
void BillFooterEntry::setValueWidth(std::optional<int> width) {
    if (width)
        button_->setFixedWidth(maxValueWidth_ ? std::min(*width, *maxValueWidth_) : *width);
    else {
        // A fixed width sets minimum and maximum alike, so both have to be released.
        button_->setMinimumWidth(0);
        button_->setMaximumWidth(maxValueWidth_.value_or(QWIDGETSIZE_MAX));
    }
}

bool BillFooterEntry::takesInput() const { return bm_.editable; }

// Redraws from the bill as it is now. The text and the choice between text and icon come before
// fitValueHeight(), which measures the content they make up.
void BillFooterEntry::refresh() {
    const QString v = valueOf();
    text_->setText(v);
    text_->setVisible(!v.isEmpty());
    edit_->setVisible(v.isEmpty());
    button_->setEnabled(takesInput());
    // An editable bill shows the entry even when empty, so that it can be filled in. On a locked
    // bill an empty entry disappears unless its class overrides hiddenWhenLocked(), as the
    // delivery address does.
    bill_footer_widgets::showEntry(this, bm_.editable || !hiddenWhenLocked());
    fitValueHeight();
    button_->updateGeometry();
    updateGeometry();
}

// ---- Discount

BillDiscountWidget::BillDiscountWidget(BM &bm, BillNotifier &footer, std::function<void(double, double)> onChanged,
                                       QWidget *parent)
    : BillFooterEntry(bm, footer, QStringLiteral("打折优惠："), parent), onChanged_(std::move(onChanged)) {
    setObjectName(QStringLiteral("BillDiscountWidget"));
    refresh();
}

// The discount is a factor and is shown in tenths: 0.85 becomes 8.5 before the "折". A factor of 1
// and a rounding of 0 are left out, so a bill with neither and no tips gives "" and shows the edit
// icon.
QString BillDiscountWidget::summary(const BM &bm) {
    QString out;
    if (bm.discount != 1)
        out += QStringLiteral("整单") + roundToPrice(bm.discount * 10) + QStringLiteral("折，");
    if (bm.round != 0)
        out += QStringLiteral("优惠") + roundToTotal(bm.round) + QStringLiteral("，");
    return out + bm.discountTips + bm.promoteTips;
}

void BillDiscountWidget::pressed() {
    // A permission that is not set counts as refused. It is asked for type 4 only; the other types
    // open the dialog regardless.
    const bool mayChange = Firm::data.modifySalePrice.raw().value_or(false);
    if (!mayChange && bm_.typeId == 4) {
        Toast::show(QStringLiteral("你没有权限修改单价折扣！"));
        return;
    }
    (void)open();
}

QCoro::Task<> BillDiscountWidget::open() {
    QPointer<BillDiscountWidget> self(this);
    auto asking = showDiscountDialog(bm_);
    const auto answer = co_await asking;
    // No answer means the dialog was left without a result, and the bill stays as it was.
    if (!self || !answer)
        co_return;
    // The bill is not written here: the callback receives the new values. A missing entry stands
    // for no change in price, a factor of 1 or a rounding of 0. The redraw comes afterwards so
    // that it reads what the callback stored.
    if (onChanged_)
        onChanged_(answer->value(QStringLiteral("discount"), 1), answer->value(QStringLiteral("round"), 0));
    refresh();
}

// ---- Expenses and income

BillDebtWidget::BillDebtWidget(BM &bm, BillNotifier &footer, QWidget *parent)
    : BillFooterEntry(bm, footer, QStringLiteral("费用收支："), parent), expenseModel_(std::make_unique<SubjectModel>()),
      incomeModel_(std::make_unique<SubjectModel>()) {
    setObjectName(QStringLiteral("BillDebtWidget"));
    refresh();
}

// Defined here because the header only forward-declares SubjectModel, and unique_ptr needs the
// complete type to delete it.
BillDebtWidget::~BillDebtWidget() = default;

QString BillDebtWidget::valueOf() const { return bm_.expenses.tips; }

// Loads both subject lists at each opening, puts the bill's amounts on them, lets the form edit
// them and takes back the amounts that are not zero.
QCoro::Task<> BillDebtWidget::open() {
    QPointer<BillDebtWidget> self(this);
    co_await expenseModel_->loadSubjectList(QStringLiteral("6403"));
    if (!self)
        co_return;
    co_await incomeModel_->loadSubjectList(QStringLiteral("6003"));
    if (!self)
        co_return;
    // The bill's amounts stand on the loaded subjects of the same code.
    for (SubjectModel *model : {expenseModel_.get(), incomeModel_.get()})
        for (const auto &item : model->items)
            for (const auto &had : bm_.expenses.items)
                if (had->code == item->code)
                    item->money = had->money;
    // Filled only when the form hands over its models. The lambda may hold these locals by
    // reference because they live in the coroutine's frame, which is kept while the dialog is
    // awaited.
    std::optional<SubjectModel> savedExpense, savedIncome;
    auto *form = new ExpensesInfoForm(*expenseModel_, *incomeModel_, [&savedExpense, &savedIncome](const SubjectModel &e, const SubjectModel &i) {
        savedExpense.emplace();
        savedExpense->copyFrom(e);
        savedIncome.emplace();
        savedIncome->copyFrom(i);
    });
    ScaffoldDialogArgs frame{.width = 800};
    auto showing = showScaffoldDialog<bool>(form, std::move(frame));
    const std::optional<bool> saved = co_await showing;
    if (!self || !saved || !*saved)
        co_return;
    // The result replaces the bill's list instead of being merged into it. Amounts of 50, 0, none
    // and -20 leave the 50 and the -20, so clearing a subject in the form removes it from the
    // bill.
    QList<std::shared_ptr<SubjectItem>> items;
    for (const std::optional<SubjectModel> *model : {&savedExpense, &savedIncome})
        if (*model)
            for (const auto &item : (*model)->items)
                if (item->money.value_or(0) != 0)
                    items.append(item);
    bm_.expenses.items = items;
    // The expenses are summed before the bill's total is refreshed, and the footer comes last:
    // other entries, such as the debt left in the cash entry, may have changed too.
    bm_.expenses.refreshMoney();
    bm_.refreshTotal();
    footer_.refresh();
}

// ---- Cash

BillCashWidget::BillCashWidget(int typeId, BM &bm, BillNotifier &footer, QWidget *parent)
    : BillFooterEntry(bm, footer, BillGroup::moneyIn.contains(typeId) ? QStringLiteral("本单收款：") : QStringLiteral("本单付款："), parent) {
    setObjectName(QStringLiteral("BillCashWidget"));
    refresh();
}

// Without payment tips the result is "" and the edit icon shows. The debt left is added only for
// the types in BillGroup::tpAccount.
QString BillCashWidget::summary(const BM &bm) {
    if (bm.cash.tips.isEmpty())
        return QString();
    QString out = bm.cash.tips + QStringLiteral("，合计：") + roundToTotal(bm.cash.sum);
    if (BillGroup::tpAccount.contains(bm.typeId))
        out += QStringLiteral("，本单欠款：") + roundToTotal(bm.billDebt());
    return out;
}

QCoro::Task<> BillCashWidget::open() {
    QPointer<BillCashWidget> self(this);
    auto showing = showScaffoldDialog<bool>(new CashListForm(bm_), {});
    const std::optional<bool> done = co_await showing;
    if (!self)
        co_return;
    // What the form entered is in the bill either way; the footer follows it.
    Q_UNUSED(done);
    footer_.refresh();
}

// ---- Delivery address

CustomerAddressWidget::CustomerAddressWidget(BM &bm, BillNotifier &footer, QWidget *parent)
    : BillFooterEntry(bm, footer, QStringLiteral("收货地址："), parent) {
    setObjectName(QStringLiteral("CustomerAddressWidget"));
    refresh();
}

QString CustomerAddressWidget::valueOf() const {
    const CustomerAddressData &a = bm_.custAddress;
    const QString linkman = a.linkman.value_or(QString()), tel = a.tel.value_or(QString()), address = a.address.value_or(QString());
    // Tested before the text is put together, since the markers and the line break alone would
    // count as a value and keep the edit icon away.
    if (linkman.isEmpty() && tel.isEmpty() && address.isEmpty())
        return QString();
    // The marker pair encloses name and phone, for the bold style the base constructor registers
    // for it; the address follows on a line of its own.
    return QStringLiteral("┋") + linkman + QStringLiteral(" ") + tel + QStringLiteral("┋\n") + address;
}

// A bill that has an id accepts a new address even when it is locked; only a locked bill with id 0
// refuses.
bool CustomerAddressWidget::takesInput() const { return bm_.editable || bm_.id != 0; }

// 366 wide while any part of the address is there.
void CustomerAddressWidget::refresh() {
    // The base call fits the height to the width the button has so far. If the width set next
    // differs, the resize event makes the event filter fit it again.
    BillFooterEntry::refresh();
    setValueWidth(valueOf().isEmpty() ? std::nullopt : std::optional<int>(366));
}

// With status 0 or id 0 nothing is sent, and the choice stays in the bill object only.
QCoro::Task<> CustomerAddressWidget::sendChoice() {
    if (bm_.status > 0 && bm_.id != 0)
        co_await bm_.modifyTpAddress(bm_.id, bm_.custAddress.id);
}

QCoro::Task<bool> CustomerAddressWidget::addAddress() {
    QPointer<CustomerAddressWidget> self(this);
    CustomerAddressData fresh;
    fresh.tpId = bm_.tp.id;
    fresh.defAddress = true;
    ToArgs window{.height = 420};
    const std::any result = co_await Routes::inst().to(new InfoAddressPage(fresh, bm_.tp.id), std::move(window));
    // An empty result means the page was closed without saving, so there is nothing to reload.
    if (!self || !result.has_value())
        co_return false;
    // This must come before sendChoice(), which sends the id of the bill's address: the new
    // address is not put into the bill here, so the reload has to bring it.
    co_await bm_.refreshCustAddress();
    if (!self)
        co_return false;
    co_await sendChoice();
    if (self)
        refresh();
    // False if the widget went away meanwhile, so that a caller does not go on to use it.
    co_return bool(self);
}

// Confirms a change on a bill of status 2, requires a customer, makes sure there is a list to
// choose from and then opens the sheet. The chosen address goes into the bill first and is then
// sent if the bill's state calls for it.
QCoro::Task<> CustomerAddressWidget::choose() {
    QPointer<CustomerAddressWidget> self(this);
    if (bm_.status == 2) {
        const bool go = co_await UiService::confirm(QStringLiteral("已发货，确认修改收货地址码？"));
        if (!self || !go)
            co_return;
    }
    if (!bm_.tp.id) {
        Toast::show(QStringLiteral("请先选择客户"));
        co_return;
    }
    // A bill read back without an address did not load the customer's list.
    if (bm_.custAddressList.isEmpty()) {
        auto loading = CustAddressModel::loadAddressList(bm_.tp.id);
        QList<CustomerAddressData> list = co_await loading;
        if (!self)
            co_return;
        bm_.custAddressList = std::move(list);
    }
    if (bm_.custAddressList.isEmpty()) {
        const bool add = co_await UiService::confirm(bm_.tp.name.value_or(QString()) + QStringLiteral("没有地址，是否立即添加一个？"));
        if (!self || !add)
            co_return;
        // Nothing is left to do after this: addAddress() itself reloads, sends and redraws.
        co_await addAddress();
        co_return;
    }
    // "清除" closes the sheet with no address chosen.
    SheetStyle style{.itemHeight = 66, .showAdd = true, .showEdit = true, .title = QStringLiteral("客户地址选择"), .showClear = true};
    QList<CustomerAddressData> chosen;
    if (bm_.custAddress.id)
        chosen.append(bm_.custAddress);
    DataListSheetArgs<CustomerAddressData> args;
    args.dataList = bm_.custAddressList;
    args.width = 500;
    // Gives the sheet the newly added address, or an empty list if none was saved. The widget is
    // checked again after the await and before the bill is read.
    args.onAddPressed = [this, self]() -> QCoro::Task<QList<CustomerAddressData>> {
        QList<CustomerAddressData> out;
        if (!self)
            co_return out;
        if (co_await addAddress() && self && bm_.custAddress.id)
            out.append(bm_.custAddress);
        co_return out;
    };
    // Returns the record to show in the sheet: the saved one if the page handed one back,
    // otherwise the record as it came in. The pointer form of any_cast gives null for another type
    // instead of throwing.
    args.onEditPressed = [this, self](CustomerAddressData record) -> QCoro::Task<CustomerAddressData> {
        if (!self)
            co_return record;
        ToArgs window{.height = 420};
        const std::any result = co_await Routes::inst().to(new InfoAddressPage(record, record.id), std::move(window));
        if (!self || !result.has_value())
            co_return record;
        co_await bm_.refreshCustAddress();
        if (self)
            refresh();
        if (const auto *saved = std::any_cast<CustomerAddressData>(&result))
            co_return *saved;
        co_return record;
    };
    // Margins of 6 above and below and a spacing of 4 leave 50 of the item height of 66 for the
    // two lines, which is why the address is held to one line with an ellipsis.
    auto itemView = [](const CustomerAddressData &a, int, bool, std::function<void()>) -> QWidget * {
        auto *w = new QWidget;
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(10, 6, 10, 6);
        l->setSpacing(4);
        auto *top = new QHBoxLayout;
        top->addWidget(textView(a.linkman.value_or(QString()) + QStringLiteral("\u3000") + a.tel.value_or(QString()), TST::labelBold()), 1);
        if (a.defAddress.value_or(false))
            top->addWidget(textView(QStringLiteral("缺省"), TST::note()));
        l->addLayout(top);
        l->addWidget(new SuperRichText({}, a.address.value_or(QString()),
                                       {.style = TST::body(), .maxLines = 1, .overflow = TextOverflow::ellipsis}));
        return w;
    };
    // The first function finds an address in a list by id and returns its index, or -1 if it is
    // not there.
    auto picking = showDataListSheet<CustomerAddressData>(
        [](const QList<CustomerAddressData> &list, const CustomerAddressData &r) {
            for (int i = 0; i < list.size(); ++i)
                if (bill_footer_widgets::sameAddress(list[i], r))
                    return i;
            return -1;
        },
        chosen, itemView, std::move(style), std::move(args));
    const std::optional<QList<CustomerAddressData>> result = co_await picking;
    // A dismissed sheet has no result and changes nothing, unlike a result with an empty list,
    // which clears the address below.
    if (!self || !result)
        co_return;
    bm_.custAddress = result->size() == 1 ? result->first() : CustomerAddressData{};
    co_await sendChoice();
    if (self)
        refresh();
}

// ---- Courier and delivery

BillCourierWidget::BillCourierWidget(BM &bm, BillNotifier &footer, QWidget *parent)
    : BillFooterEntry(bm, footer, QStringLiteral("快递单号："), parent) {
    setObjectName(QStringLiteral("BillCourierWidget"));
    track_ = new ExIconButton({.icon = bill_footer_widgets::kTrackIcon,
                               .text = textView(QStringLiteral("物流\n跟踪"), {.fontSize = 10, .color = KitColor::gift()}),
                               .onPressed = [this] { (void)track(); },
                               .iconSize = 16,
                               .color = KitColor::gift()});
    track_->setObjectName(QStringLiteral("trackParcel"));
    row_->layout()->addWidget(track_);
    // Comes last because refresh() also sets the state of the tracking button.
    refresh();
}

QString BillCourierWidget::valueOf() const { return bm_.courierNo; }

void BillCourierWidget::refresh() {
    BillFooterEntry::refresh();
    if (track_) {
        // Tracking needs a number, so the button is hidden without one. On a locked bill it can be
        // seen but not pressed.
        track_->setVisible(!bm_.courierNo.isEmpty());
        track_->setEnabled(bm_.editable);
    }
}

void BillCourierWidget::pressed() {
    QPointer<BillCourierWidget> self(this);
    // The widget is passed as a parameter, not captured: the lambda object is gone at the end of
    // this statement, while parameters are copied into the coroutine's frame and outlast the
    // dialog.
    [](QPointer<BillCourierWidget> w) -> QCoro::Task<> {
        auto asking = showInputDialog(textView(QStringLiteral("输入快递单号"), TST::label()),
                                      {.iniValue = w->bm_.courierNo, .keyboardType = KeyboardType::email, .maxLength = 20});
        const std::optional<QString> text = co_await asking;
        if (!w || !text)
            co_return;
        // Only a missing answer cancels. An empty text is accepted and erases the number, which
        // also hides the tracking button.
        w->bm_.courierNo = *text;
        w->refresh();
    }(self);
}

QCoro::Task<> BillCourierWidget::track() {
    QPointer<BillCourierWidget> self(this);
    const std::optional<LogisticsData> found = co_await CommonModel::loadLogistics(bm_.courierNo);
    if (!self || !found)
        co_return;
    // The carrier's name replaces what was entered, or clears it if the lookup gives none. The
    // whole footer is refreshed because another entry, the delivery one, shows this value.
    bm_.deliveryName = found->expName.value_or(QString());
    footer_.refresh();
    // The page is opened without being awaited, as nothing here depends on its result.
    auto t = Routes::inst().to(new CourierInfoPage(*found));
    Q_UNUSED(t);
}

BillDeliveryWidget::BillDeliveryWidget(BM &bm, BillNotifier &footer, QWidget *parent)
    : BillFooterEntry(bm, footer, QStringLiteral("物流公司："), parent) {
    setObjectName(QStringLiteral("BillDeliveryWidget"));
    refresh();
}

QString BillDeliveryWidget::valueOf() const { return bm_.deliveryName; }

void BillDeliveryWidget::pressed() {
    QPointer<BillDeliveryWidget> self(this);
    // Takes the widget as a parameter for the same reason as the courier entry: a capture would
    // not outlive the statement.
    [](QPointer<BillDeliveryWidget> w) -> QCoro::Task<> {
        auto asking = showInputDialog(textView(QStringLiteral("输入物流公司名称"), TST::label()), {.iniValue = w->bm_.deliveryName});
        const std::optional<QString> text = co_await asking;
        if (!w || !text)
            co_return;
        // An empty text is stored too and brings the edit icon back.
        w->bm_.deliveryName = *text;
        w->refresh();
    }(self);
}

// ---- Attachments and other info

BillAttachWidget::BillAttachWidget(BM &bm, BillNotifier &footer, QWidget *parent) : QWidget(parent), bm_(bm) {
    setObjectName(QStringLiteral("BillAttachWidget"));
    auto *l = bill_footer_widgets::rowLayout(this);
    l->addWidget(textView(QStringLiteral("单据附件："), TST::label()));
    connect(&footer, &BillNotifier::changed, this, [this] { refresh(); });
    refresh();
}

void BillAttachWidget::refresh() {
    // A bill turned read-only (or editable) needs the editor built again.
    if (images_ && readOnly_ != !bm_.editable) {
        layout()->removeWidget(images_);
        // deleteLater() waits for the event loop, so the old editor is hidden at once to keep it
        // from showing beside the new one.
        images_->hide();
        images_->deleteLater();
        images_ = nullptr;
    }
    // Thumbnails are redrawn only when the list changed: a redraw relays the
    // footer out, and a grid resized under its cell editor ends the editing.
    QStringList shownNames;
    for (const ImgData &img : bm_.attachList)
        shownNames << img.name + QString::number(img.bytes ? img.bytes->size() : -1);
    if (!images_) {
        readOnly_ = !bm_.editable;
        // The editor works on the bill's own list through the pointer, so the list must stay in
        // place as long as the editor lives.
        images_ = new SelectImageList(&bm_.attachList, readOnly_, this);
        images_->setObjectName(QStringLiteral("attachImages"));
        layout()->addWidget(images_);
    } else if (shownNames != shownNames_) {
        images_->refresh();
    }
    shownNames_ = shownNames;
    bool shown = false;
    // An item with neither name nor bytes does not count as an attachment, so a locked bill
    // holding only such items hides the row.
    for (const ImgData &img : bm_.attachList)
        shown = shown || !img.name.isEmpty() || img.bytes;
    bill_footer_widgets::showEntry(this, bm_.editable || shown);
}

BillOtherInfoWidget::BillOtherInfoWidget(BM &bm, BillNotifier &footer, QWidget *parent) : QWidget(parent), bm_(bm) {
    setObjectName(QStringLiteral("BillOtherInfoWidget"));
    text_ = textView(QString(), TST::note());
    auto *l = bill_footer_widgets::rowLayout(this);
    l->addWidget(text_);
    connect(&footer, &BillNotifier::changed, this, [this] { refresh(); });
    refresh();
}

// The maker is named in any case; a time that is empty is left out together with its label.
QString BillOtherInfoWidget::text() const {
    QString out = QStringLiteral("制单人：") + bm_.makerName;
    if (!bm_.createTime.isEmpty())
        out += QStringLiteral("    制单时间：") + readTimeStr(bm_.createTime, QStringLiteral("yy-MM-dd HH:mm"));
    if (!bm_.accountTime.isEmpty())
        out += QStringLiteral("    下单时间：") + readTimeStr(bm_.accountTime, QStringLiteral("yy-MM-dd HH:mm"));
    return out;
}

void BillOtherInfoWidget::refresh() { text_->setText(text()); }
