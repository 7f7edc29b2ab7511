/*
 * Shows, edits and saves one customer record held in model. Text fields work through controllers
 * tied to strings of model; the other rows open a page, sheet or dialog, write the choice into
 * model and call rebuild(), which draws all rows anew from it. loadData() fills model first, and
 * save() refuses to run until that has finished. After a save the page closes with the result or,
 * when adding in a row, empties the form for the next customer.
 */
#include "pages/base/customer/customer_info_page.h"

#include "pages/base/tp/tp_page_parts.h"
#include "model/cust_address_model.h"
#include "model/owner_model.h"
#include "pages/base/customer/info_address_page.h"
#include "pages/base/customer/info_label_page.h"
#include "util/bill_list_theme.h"
#include "util/date_utils.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/dialog/price_level_dialog.h"
#include "widgets/editor/click_item.h"
#include "widgets/editor/date_picker.h"
#include "widgets/editor/item_editor.h"
#include "widgets/list/data_list_sheet.h"
#include "widgets/list/list_sheet.h"
#include "widgets/media/select_image.h"
#include "widgets/routes/form_routes.h"
#include "widgets/text/super_rich_text.h"
#include "widgets/layout/wrap_layout.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace customer_info_page {
namespace {

constexpr int kAddIcon = 59104;
constexpr int kArrowIcon = 59148;

} // namespace
} // namespace customer_info_page

using namespace customer_info_page;
using tp_pages::band;
using tp_pages::rowLine;
using tp_pages::titled;

// The controllers belong to the page and not to the rows, so the typed text outlives a rebuild(),
// which destroys the editors showing it.
CustomerInfoPage::CustomerInfoPage(std::optional<CustomerData> data, bool continueAdd, QWidget *parent)
    : InfoPageState(parent), data_(std::move(data)), continueAdd_(continueAdd),
      name_(new TextController(QString(), this)), tel_(new TextController(QString(), this)),
      debt_(new TextController(model.debtCtrl, this)), discount_(new TextController(QString(), this)),
      comment_(new TextController(QString(), this)) {
    setObjectName(QStringLiteral("CustomerInfoPage"));
    tp_pages::bindText(this, name_, &model.nameCtrl);
    tp_pages::bindText(this, tel_, &model.telCtrl);
    tp_pages::bindText(this, debt_, &model.debtCtrl);
    tp_pages::bindText(this, discount_, &model.discountCtrl);
    tp_pages::bindText(this, comment_, &model.commentCtrl);
}

// Draws twice: once with what the copy has set by its first wait, and again when it is complete.
// Without a record the id stays empty, which marks a new customer for the rest of the page.
QCoro::Task<> CustomerInfoPage::loadData() {
    QPointer<CustomerInfoPage> self(this);
    id = data_ ? data_->id : std::nullopt;
    auto copying = model.copyCustomerInfo(data_);
    syncTexts(); // the record's own values show while the rest loads
    rebuild();
    co_await std::move(copying);
    if (!self)
        co_return;
    // Opens the way for save(). It may be set only after the copy has finished.
    loaded_ = true;
    syncTexts();
    rebuild();
    // Only a new customer starts in the name field; an existing record opens without taking the
    // focus. The input is tested because the rows may not have been built yet.
    if (!id && nameInput_)
        nameInput_->setFocus();
}

void CustomerInfoPage::syncTexts() {
    tp_pages::syncTexts({{name_, &model.nameCtrl},
                         {tel_, &model.telCtrl},
                         {debt_, &model.debtCtrl},
                         {discount_, &model.discountCtrl},
                         {comment_, &model.commentCtrl}});
}

// Sets rows_, from which point rebuild() has something to fill. The call here draws whatever model
// holds already, in case the data came first.
QWidget *CustomerInfoPage::buildBody() {
    body_ = tp_pages::rowsBody(&rows_);
    rebuild();
    return body_;
}

QWidget *CustomerInfoPage::row(const QString &title) const { return tp_pages::findRow(body_, title); }

// Uses the object name that rebuild() gives to each address row, so the index is the position in
// model.addrList at the last rebuild.
QWidget *CustomerInfoPage::addressRow(int index) const {
    return body_ ? body_->findChild<QWidget *>(QStringLiteral("address:%1").arg(index)) : nullptr;
}

// Throws away all rows and builds them from model. Call it after changing model in a way the rows
// should show; a call before buildBody() does nothing, as rows_ is still null.
void CustomerInfoPage::rebuild() {
    if (!rows_)
        return;
    tp_pages::clearRows(rows_);
    // The old input goes with its row, so the pointer is cleared here and set again once the new
    // name editor exists.
    nameInput_ = nullptr;
    auto add = [this](QWidget *w, const QString &name = QString()) { return tp_pages::addRow(rows_, w, name); };
    // Adds a tappable row and registers it under its title, the same text that row() searches for.
    // Pass either a value or a valueWidget; an empty onTap makes the row display only.
    auto click = [&](const QString &title, std::optional<QString> value, std::function<void()> onTap,
                     QWidget *valueWidget = nullptr, std::optional<TextStyle> style = {}) {
        return add(new ClickItem({.onTap = std::move(onTap),
                                  .title = title,
                                  .value = std::move(value),
                                  .valueWidget = valueWidget,
                                  .border = rowLine(),
                                  .valueStyle = style}),
                   title);
    };
    auto editor = [this](const QString &title, TextController *ctrl, ItemEditorArgs args) {
        return tp_pages::editorRow(rows_, title, ctrl, std::move(args));
    };

    add(band(QStringLiteral("基本信息")));
    auto *picture = new SelectImage(&model.img, {.title = titled(QStringLiteral("客户头像")),
                                                 .width = 70,
                                                 .height = 70,
                                                 .maxWidth = 256});
    auto *pictureRow = new QWidget;
    auto *pictureLine = new QHBoxLayout(pictureRow);
    pictureLine->setContentsMargins(10, 5, 10, 5);
    pictureLine->addWidget(picture);
    add(pictureRow, QStringLiteral("客户头像"));
    ItemEditor *name = editor(QStringLiteral("客户名称"), name_,
                              {.style = TextStyle{.fontSize = 14.2, .fontWeight = 700, .color = RGB::primary}});
    nameInput_ = name->editor()->input();

    // Decided when the rows are built: without a number there is no call button.
    QWidget *call = model.telCtrl.isEmpty() ? nullptr : tp_pages::callButton(model.telCtrl);
    editor(QStringLiteral("电话"), tel_, {.keyboardType = KeyboardType::phone, .suffix = call});

    const auto &t = model.acntTotal;
    // The opening debt can be typed only while the customer has no trade. After that the row shows
    // the running debt from the loaded record, with a button that leads to a receipt.
    if (!tp_pages::trading(t)) {
        editor(QStringLiteral("期初欠款"), debt_,
               {.keyboardType = KeyboardType::decimal,
                .decimalPlaces = Firm::config ? std::optional<int>(Firm::config->decimalTotal.get()) : std::nullopt});
    } else {
        auto *value = new QWidget;
        auto *l = new QHBoxLayout(value);
        l->setContentsMargins(0, 0, 0, 0);
        // Read from the record the page was opened with, not from model; a missing record or debt
        // shows as 0.
        l->addWidget(textView(roundToTotal(data_ ? data_->debt.value_or(0) : 0.0),
                              {.fontSize = 14.2, .fontWeight = 700, .color = BillListColor::orange()}));
        l->addStretch();
        auto *receipt = new ExButton({.text = QStringLiteral("去收款"),
                                      .radius = 4,
                                      .textStyle = TextStyle{.fontSize = 12, .color = BillListColor::orange()},
                                      .borderColor = BillListColor::orange(),
                                      .onPressed = [this] { goReceipt(); },
                                      .padding = Insets::symmetric(8, 2)});
        receipt->setObjectName(QStringLiteral("goReceipt"));
        l->addWidget(receipt);
        click(QStringLiteral("累计欠款"), std::nullopt, {}, value);
    }
    const QString trade = tp_pages::tradeText(t) + QStringLiteral("，") + tp_pages::settleText(t, QStringLiteral("收款"));
    click(QStringLiteral("交易信息"), trade, [this] { openStatement(); }, nullptr,
          TextStyle{.fontSize = 13, .color = BillListColor::orange()});
    click(QStringLiteral("报价类型"), model.priceLevel ? model.priceLevel->name.get() : QString(),
          [this] { pickPriceLevel(); });
    editor(QStringLiteral("享受折扣"), discount_,
           {.hintText = QStringLiteral("留空即不打折，输入8即8折"),
            .keyboardType = KeyboardType::decimal,
            .suffix = textView(QStringLiteral("折"), {.fontSize = 13.6, .color = ThemeColor::text()})});

    add(band(QStringLiteral("其他信息")));
    editor(QStringLiteral("备注"), comment_, {});
    // With labels the row shows chips and no text, without labels an empty text and no chips. A
    // chip opens the same label page as the row around it.
    QWidget *chips = nullptr;
    if (!model.labelList.isEmpty()) {
        chips = new QWidget;
        auto *wrap = new WrapLayout(6, 6, chips);
        wrap->setContentsMargins(0, 4, 0, 4);
        for (const auto &l : model.labelList) {
            wrap->addWidget(new ExButton({.text = l.name.value_or(QString()),
                                          .radius = 12,
                                          .textStyle = TextStyle{.fontSize = 12, .color = RGB::primary},
                                          .borderColor = RGB::primary,
                                          .onPressed = [this] { selectLabel(); },
                                          .padding = Insets::symmetric(8, 2)}));
        }
    }
    click(QStringLiteral("客户属性"), chips ? std::nullopt : std::optional<QString>(QString()), [this] { selectLabel(); },
          chips);
    // Shows month and day only: a birthday picked as 1990-05-20 appears as 05-20. An empty string
    // is passed on as no date.
    click(QStringLiteral("生日"), readTimeStr(model.birthday.isEmpty() ? std::nullopt : std::optional(model.birthday),
                                                QStringLiteral("MM-dd")),
          [this] { pickBirthday(); });
    click(QStringLiteral("业绩归属"), model.ownerName, [this] { pickOwner(); });
    click(QStringLiteral("商城积分"), QString::number(model.points), {});
    add(tp_pages::statusRow(&model.status), QStringLiteral("状态"));
    {
        auto *head = new QWidget;
        auto *l = new QHBoxLayout(head);
        l->setContentsMargins(10, 10, 10, 4);
        l->addWidget(textView(QStringLiteral("客户收货地址"), {.fontSize = 14.2, .fontWeight = 700, .color = ThemeColor::text()}));
        l->addStretch();
        auto *addButton = new ExIconButton({.icon = kAddIcon,
                                            .text = textView(QStringLiteral("添加"), {.fontSize = 13, .color = RGB::primary}),
                                            .onPressed = [this] { addAddress(); },
                                            .color = RGB::primary});
        addButton->setObjectName(QStringLiteral("addAddress"));
        l->addWidget(addButton);
        add(head, QStringLiteral("客户收货地址"));
    }
    // Tap edits and long press deletes, both by index. The index stays right because the methods
    // that change the address list finish with a rebuild(), and both handlers check the range as
    // well.
    for (int i = 0; i < model.addrList.size(); ++i) {
        const CustomerAddressData &a = model.addrList[i];
        auto *content = new QWidget;
        auto *l = new QHBoxLayout(content);
        l->setContentsMargins(10, 6, 10, 6);
        auto *texts = new QVBoxLayout;
        texts->addWidget(textView(a.linkman.value_or(QString()) + QLatin1Char(' ') + a.tel.value_or(QString()),
                                  {.fontSize = 13, .fontWeight = 700, .color = ThemeColor::text()}));
        texts->addWidget(textView(a.address.value_or(QString()), {.fontSize = 12, .color = ThemeColor::hint()}));
        l->addLayout(texts, 1);
        // The default address carries a mark; the others show an arrow in its place.
        if (a.defAddress.value_or(false)) {
            auto *pill = new ExButton({.text = QStringLiteral("默认"),
                                       .radius = 8,
                                       .textStyle = TextStyle{.fontSize = 11, .color = Qt::white},
                                       .color = RGB::primary,
                                       .padding = Insets::symmetric(6, 1)});
            pill->setObjectName(QStringLiteral("defaultMark"));
            l->addWidget(pill);
        } else {
            l->addWidget(new ExIconButton({.icon = kArrowIcon, .text = nullptr, .color = ThemeColor::hint()}));
        }
        // The whole address block is handed over as the button's content with no padding, so its
        // own margins set the spacing and the row reacts as one piece.
        auto *rowButton = new ExIconButton({.text = content,
                                            .onPressed = [this, i] { editAddress(i); },
                                            .onLongPress = [this, i] { deleteAddress(i); },
                                            .padding = Insets::all(0),
                                            .fillContent = true});
        rowButton->setObjectName(QStringLiteral("address:%1").arg(i));
        rows_->addWidget(rowButton);
    }
    // Empty space below the last row lets it be scrolled clear of the bottom edge.
    rows_->addSpacing(200);
}

// The label page starts from the present labels and returns the full new choice, so the list is
// replaced, not merged. An empty choice therefore removes all labels, while closing the page
// without a result keeps them.
QCoro::Task<> CustomerInfoPage::selectLabel() {
    QPointer<CustomerInfoPage> self(this);
    auto *page = new InfoLabelPage(model.labelList);
    const std::any result = co_await Routes::inst().to(page);
    if (!self || !result.has_value())
        co_return;
    if (const auto *items = std::any_cast<QList<PubSelectItem>>(&result)) {
        model.labelList.clear();
        for (const auto &item : *items)
            model.labelList.append(CustomerLabelData{.id = int(item.id), .name = item.name});
        rebuild();
    }
}

QCoro::Task<> CustomerInfoPage::addAddress() {
    QPointer<CustomerInfoPage> self(this);
    CustomerAddressData fresh;
    fresh.tpId = id;
    auto *page = new InfoAddressPage(fresh, id);
    const std::any result = co_await Routes::inst().to(page);
    if (!self || !result.has_value())
        co_return;
    // A customer not saved yet keeps the address and sends it with its save.
    const auto *address = std::any_cast<CustomerAddressData>(&result);
    if (!address)
        co_return;
    // At most one address is the default. If A is the default and B is added as default, A loses
    // the mark before B is appended; otherwise both would show it.
    if (address->defAddress.value_or(false))
        for (auto &a : model.addrList)
            a.defAddress = false;
    model.addrList.append(*address);
    rebuild();
}

QCoro::Task<> CustomerInfoPage::editAddress(int index) {
    QPointer<CustomerInfoPage> self(this);
    if (index < 0 || index >= model.addrList.size())
        co_return;
    // Takes the focus from a field of this form before the address page opens.
    if (QWidget *f = focusWidget())
        f->clearFocus();
    // The page edits a copy: a cancel or a failed save leaves the record as it was.
    auto *page = new InfoAddressPage(model.addrList[index], id);
    const std::any result = co_await Routes::inst().to(page);
    // The range is checked a second time because the list may have become shorter while the page
    // was open.
    if (!self || !result.has_value() || index >= model.addrList.size())
        co_return;
    const auto *address = std::any_cast<CustomerAddressData>(&result);
    if (!address)
        co_return;
    model.addrList[index] = *address;
    // The edited entry is left out of the loop, or it would lose the default mark it has just been
    // given. If it is not the default, the others keep what they have.
    if (address->defAddress.value_or(false))
        for (int i = 0; i < model.addrList.size(); ++i)
            if (i != index)
                model.addrList[i].defAddress = false;
    rebuild();
}

// Works on a copy of the address, since a reference into the list could dangle during the waits
// below. Closing the sheet without the button counts as no.
QCoro::Task<> CustomerInfoPage::deleteAddress(int index) {
    QPointer<CustomerInfoPage> self(this);
    if (index < 0 || index >= model.addrList.size())
        co_return;
    const CustomerAddressData address = model.addrList[index];
    auto *view = new QWidget;
    auto *l = new QVBoxLayout(view);
    auto *caption = new SuperRichText({}, QStringLiteral("你选择了：") + address.linkman.value_or(QString()) + QStringLiteral("..."),
                                      {.style = TextStyle{.fontSize = 13.6, .color = ThemeColor::text()}, .textAlign = Qt::AlignCenter});
    l->addWidget(caption);
    auto *remove = new ExButton({.text = QStringLiteral("删除此地址"),
                                 .textStyle = TextStyle{.fontSize = 14.2, .color = ThemeColor::error()},
                                 .onPressed = [view] { ModalRoute::closeOwn(view, true); },
                                 .padding = Insets::symmetric(10, 10)});
    remove->setObjectName(QStringLiteral("deleteAddress"));
    l->addWidget(remove);
    const auto chosen = co_await showBottomScrollSheet<bool>(view);
    if (!self || !chosen.value_or(false))
        co_return;
    if (!address.id) {
        // Not on the service yet: it only leaves the record.
        model.addrList.removeAt(index);
        rebuild();
        co_return;
    }
    // A stored address is deleted on the service first; if that fails it stays in the list and on
    // screen.
    const bool removed = co_await CustAddressModel::delAddress(*address.id);
    if (!self || !removed)
        co_return;
    // Searched by id, because the position may have changed while the service was answering. The
    // loop stops at the match, as removing it shifts the entries behind it.
    for (int i = 0; i < model.addrList.size(); ++i)
        if (model.addrList[i].id == address.id) {
            model.addrList.removeAt(i);
            break;
        }
    rebuild();
}

// Asks first when the customer is a system one whose present price level has type R; other
// customers go straight to the choice.
QCoro::Task<> CustomerInfoPage::pickPriceLevel() {
    QPointer<CustomerInfoPage> self(this);
    if (model.sys && model.priceLevel && model.priceLevel->type.get() == QLatin1String("R")) {
        const bool yes = co_await showConfirmDialog(QStringLiteral("确认修改系统默认零售客户的报价类型？"));
        if (!self || !yes)
            co_return;
    }
    // The dialog takes and returns a list even for a single choice. The present level goes in as a
    // list of one or none, and only the first entry of the answer is used; an empty answer changes
    // nothing.
    QList<PriceLevelData> current;
    if (model.priceLevel)
        current.append(*model.priceLevel);
    SelectPriceLevelArgs single{.multiSelect = false};
    const auto chosen = co_await selectPriceLevel(current, std::move(single));
    if (!self || !chosen || chosen->isEmpty())
        co_return;
    model.priceLevel = chosen->first();
    rebuild();
}

QCoro::Task<> CustomerInfoPage::pickBirthday() {
    QPointer<CustomerInfoPage> self(this);
    DatePickerArgs args{.initialDate = Clock::today(), .firstDate = QDate(1980, 1, 1), .lastDate = QDate(2100, 1, 1)};
    const auto day = co_await showDatePicker(std::move(args));
    if (!self || !day)
        co_return;
    // Stored as year, month and day, with the year kept although the row does not show it.
    model.birthday = day->toString(QStringLiteral("yyyy-MM-dd"));
    rebuild();
}

// Loads the staff at each call and opens nothing when the list is empty. The id and the name are
// set together: the row shows the name, so a change to one alone would leave them apart.
QCoro::Task<> CustomerInfoPage::pickOwner() {
    QPointer<CustomerInfoPage> self(this);
    const QList<OwnerData> staff = co_await OwnerModel::loadList();
    if (!self || staff.isEmpty())
        co_return;
    // The builder holds its own copy of the list, as it is moved into the sheet and called from
    // there. QList shares its data, so the copy is cheap.
    ListSheetArgs args{.builder = [staff](int i) -> QWidget * {
                           auto *w = new SuperRichText({}, staff[i].name.value_or(QString()),
                                                       {.style = TextStyle{.fontSize = 14.2, .color = ThemeColor::text()},
                                                        .textAlign = Qt::AlignCenter});
                           w->setFixedHeight(60);
                           return w;
                       },
                       .itemCount = int(staff.size()),
                       .position = SheetPosition::bottom};
    const auto picked = co_await showListSheet(std::move(args));
    // The picked number is used as an index into staff, so it is checked against the list first.
    if (!self || !picked || *picked < 0 || *picked >= staff.size())
        co_return;
    model.ownerId = staff[*picked].id;
    model.ownerName = staff[*picked].name.value_or(QString());
    rebuild();
}

QCoro::Task<> CustomerInfoPage::openStatement() { co_await tp_pages::openStatement(id, name_->text(), 1); }

QCoro::Task<> CustomerInfoPage::goReceipt() {
    // Copied before close(), which may destroy the page; nothing after that line reads a member.
    const std::optional<int> tpId = id;
    close({});
    GoBillArgs args{.tpId = tpId};
    co_await FormRoutes::goBillForm(14, std::move(args));
}

void CustomerInfoPage::close(std::any result) { tp_pages::closePage(this, std::move(result)); }

// Starts the save and returns at once. The coroutine runs on without its task and does its own
// checks.
void CustomerInfoPage::onSaveInfo() { save(); }

// The checks run from cheapest to last: name, loaded, already saving. The first two tell the user
// why nothing happens, while a second click during a save is ignored silently.
QCoro::Task<> CustomerInfoPage::save() {
    QPointer<CustomerInfoPage> self(this);
    if (name_->text().trimmed().isEmpty()) {
        Toast::show(QStringLiteral("必须输入客户名"));
        co_return;
    }
    // Until the record's labels and addresses are in, a save would clear them.
    if (!loaded_) {
        Toast::show(QStringLiteral("客户资料还在加载，请稍后保存"));
        co_return;
    }
    if (saving_)
        co_return;
    saving_ = true;
    const auto result = co_await model.saveCustomerInfo(id);
    if (!self)
        co_return;
    // Released before the result is looked at, so that after a failed save the user can correct
    // the form and try again.
    saving_ = false;
    if (!result)
        co_return;
    saved = result;
    // Only a new customer added in a row gets the question. id is left empty here, so the next
    // save creates another customer instead of overwriting the one just saved.
    if (!id && continueAdd_) {
        const bool more = co_await tp_pages::wantsNext(continued, QStringLiteral("客户保存成功！是否继续添加？"));
        if (!self)
            co_return;
        if (!more) {
            // Declining closes the page with the customer saved last.
            close(*saved);
            co_return;
        }
        continued = true;
        if (QScrollArea *s = scrollController())
            s->verticalScrollBar()->setValue(0);
        for (TextController *c : {name_, tel_, debt_, discount_, comment_})
            c->setText(QString());
        // The strings of model are emptied along with the controllers, so the rebuild and the next
        // save start without the previous customer's text.
        model.nameCtrl = model.telCtrl = model.debtCtrl = model.discountCtrl = model.commentCtrl = QString();
        model.birthday.clear();
        // A fresh image object keeps the previous picture from going along with the next customer.
        model.img = ImgData{.source = ImgSource::file};
        rebuild();
        // Has to follow rebuild(), which has replaced the name input with a new one.
        if (nameInput_)
            nameInput_->setFocus();
        co_return;
    }
    close(*saved);
}

void CustomerInfoPage::onCancelInfo() { askCancel(); }

// Only a record without an id, meaning a new customer, is asked about. An existing one closes at
// once, and the empty result tells the caller that nothing was chosen or saved here.
QCoro::Task<> CustomerInfoPage::askCancel() {
    QPointer<CustomerInfoPage> self(this);
    if (!data_ || !data_->id) {
        const bool yes = co_await showConfirmDialog(QStringLiteral("确认放弃输入的内容吗？"));
        if (!self || !yes)
            co_return;
    }
    close({});
}

// Waits for the base class to finish its part, then answers true whatever that returned.
QCoro::Task<bool> CustomerInfoPage::onWillPopScope() {
    co_await InfoPageState::onWillPopScope();
    co_return true;
}
