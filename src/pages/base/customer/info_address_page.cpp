/*
 * Edits one delivery address in three text fields and a default switch, either typed by hand or
 * filled from the clipboard. A long press runs recognise, which sends the clipboard text to
 * CustAddressModel and spreads the answer over the fields, while refreshRecognise shows the state
 * of that step in the box. save checks the fields, posts the address when a tpId is known, and
 * closes with the result.
 */
#include "pages/base/customer/info_address_page.h"

#include "pages/base/tp/tp_page_parts.h"
#include "model/cust_address_model.h"
#include "util/bill_list_theme.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/switch_button.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/item_editor.h"
#include "widgets/routes/form_routes.h"
#include "widgets/text/super_rich_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace info_address_page {
namespace {

constexpr int kMaxShort = 100;
constexpr int kMaxAddress = 250;

// Keeps what follows the last '=' of each comma-separated part and joins the pieces without a gap:
// "a=North,b=Lake 5" becomes "NorthLake 5". A part without '=' is kept whole, since lastIndexOf
// gives -1 and mid then starts at 0.
QString recognisedPlace(const QString &address) {
    QString out;
    for (const QString &part : address.split(u','))
        out += part.mid(part.lastIndexOf(u'=') + 1);
    return out.left(kMaxAddress);
}

} // namespace
} // namespace info_address_page

// The controllers read the member address, which is declared first and so is already filled; the
// parameter a has been moved from by then. A missing defAddress counts as true.
InfoAddressPage::InfoAddressPage(CustomerAddressData a, std::optional<int> tpId, QWidget *parent)
    : InfoPageState(parent), address(std::move(a)), tpId_(tpId),
      linkman_(new TextController(address.linkman.value_or(QString()), this)),
      tel_(new TextController(address.tel.value_or(QString()), this)),
      addr_(new TextController(address.address.value_or(QString()), this)) {
    setObjectName(QStringLiteral("InfoAddressPage"));
    defAddress = address.defAddress.value_or(true);
}

QWidget *InfoAddressPage::buildBody() {
    auto *body = new QWidget;
    tp_pages::fillWith(body, ThemeColor::scaffoldBackground());
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 6, 0, 6);
    col->setSpacing(0);
    auto title = [](const QString &t) { return textView(t, {.fontSize = 14.2, .color = ThemeColor::text()}); };
    col->addWidget(new ItemEditor({.title = title(QStringLiteral("收货人")), .controller = linkman_}));
    col->addWidget(new ItemEditor({.title = title(QStringLiteral("电话")), .keyboardType = KeyboardType::phone, .controller = tel_}));
    col->addWidget(new ItemEditor({.title = title(QStringLiteral("详细地址")),
                                   .height = 120,
                                   .controller = addr_,
                                   .maxLength = info_address_page::kMaxAddress,
                                   .maxLines = 5}));
    auto *boxRow = new QHBoxLayout;
    // 80 matches the fixed width of the default-address caption below, so the box starts where
    // that caption ends.
    boxRow->setContentsMargins(10 + 80, 6, 10, 6);
    recogniseBox_ = new QWidget;
    auto *inner = new QVBoxLayout(recogniseBox_);
    inner->setContentsMargins(6, 4, 6, 4);
    recognise_ = new ExIconButton({.text = recogniseBox_,
                                   .onLongPress = [this] { recognise(); },
                                   .height = 90,
                                   .backgroundColor = ThemeColor::canvas(),
                                   .outlineColor = BillListColor::green(),
                                   .borderRadius = Radii::all(6),
                                   .fillContent = true});
    recognise_->setObjectName(QStringLiteral("recognise"));
    boxRow->addWidget(recognise_);
    col->addLayout(boxRow);
    refreshRecognise();
    auto *defRow = new QHBoxLayout;
    defRow->setContentsMargins(10, 8, 10, 8);
    auto *caption = title(QStringLiteral("默认地址"));
    caption->setFixedWidth(80);
    defRow->addWidget(caption);
    auto *state = textView(defAddress ? QStringLiteral("是") : QStringLiteral("否"), {.fontSize = 13.6, .color = ThemeColor::text()});
    defRow->addWidget(state);
    defRow->addStretch();
    auto *sw = new FSwitch({.value = defAddress, .onChanged = [this, state](bool on) {
                                defAddress = on;
                                state->setText(on ? QStringLiteral("是") : QStringLiteral("否"));
                            }});
    sw->setObjectName(QStringLiteral("defaultSwitch"));
    defRow->addWidget(sw);
    col->addLayout(defRow);
    col->addStretch();
    return body;
}

// Returns early when the body is not built. An empty pasteText selects the hint, anything else the
// text in progress; the old view is deleted at once, so the box holds a single one.
void InfoAddressPage::refreshRecognise() {
    if (!recogniseBox_)
        return;
    const QString text = pasteText.isEmpty()
                             ? QStringLiteral("┋长按智能识别┋\n\n可先在微信长按复制客户地址，后在此识别")
                             : pasteText + QStringLiteral("\n┋正在识别...┋");
    auto *view = new SuperRichText({MarkerText{QStringLiteral("┋"), {.fontWeight = 700, .color = BillListColor::green()}}},
                                   text,
                                   {.style = TextStyle{.fontSize = 12, .color = ThemeColor::hint()},
                                    .textAlign = Qt::AlignCenter,
                                    .maxLines = pasteText.isEmpty() ? 4 : 3,
                                    .overflow = TextOverflow::ellipsis});
    auto *inner = static_cast<QVBoxLayout *>(recogniseBox_->layout());
    while (QLayoutItem *item = inner->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    inner->addWidget(view);
}

QCoro::Task<> InfoAddressPage::recognise() {
    QPointer<InfoAddressPage> self(this);
    if (QWidget *f = focusWidget())
        f->clearFocus();
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty()) {
        Toast::show(QStringLiteral("你没有复制任何地址信息，无法识别！"));
        co_return;
    }
    pasteText = text;
    refreshRecognise();
    const auto result = co_await CustAddressModel::analysisAddress(text);
    // The page can be closed during either wait, so self is tested after each before a member is
    // used.
    if (!self)
        co_return;
    if (!result) {
        Toast::show(QStringLiteral("地址识别失败！"));
    } else {
        bool write = true;
        // Confirmation is asked only when at least one field has text; declining leaves the fields
        // alone but still resets the box below.
        if (!linkman_->text().isEmpty() || !tel_->text().isEmpty() || !addr_->text().isEmpty()) {
            write = co_await showConfirmDialog(QStringLiteral("确认覆盖原有地址？"));
            if (!self)
                co_return;
        }
        if (write) {
            // Several names or numbers go into one field, joined by commas. They are not cut here,
            // but save limits each field to 100: eight 11-digit numbers take 95 characters and
            // pass, nine take 107 and are refused.
            linkman_->setText(result->names.value_or(QStringList()).join(u','));
            tel_->setText(result->tels.value_or(QStringList()).join(u','));
            addr_->setText(info_address_page::recognisedPlace(result->address.value_or(QString())));
        }
    }
    pasteText.clear();
    refreshRecognise();
}

// The checks stop at the first failure with one toast, and the phone may be empty. The lengths
// count UTF-16 units.
QCoro::Task<> InfoAddressPage::save() {
    QPointer<InfoAddressPage> self(this);
    const QString linkman = linkman_->text(), tel = tel_->text(), place = addr_->text();
    if (linkman.isEmpty())
        co_return Toast::show(QStringLiteral("收货人不能为空"));
    if (place.isEmpty())
        co_return Toast::show(QStringLiteral("详细地址不能为空"));
    if (tel.size() > info_address_page::kMaxShort)
        co_return Toast::show(QStringLiteral("电话输入太长"));
    if (linkman.size() > info_address_page::kMaxShort)
        co_return Toast::show(QStringLiteral("收货人名称太长"));
    if (place.size() > info_address_page::kMaxAddress)
        co_return Toast::show(QStringLiteral("详细地址文字太长"));
    // Only a save with a tpId sets saving_, to keep a second press from posting the address again
    // while the first request is out.
    if (saving_)
        co_return;
    // Starting from the stored address keeps the fields this page does not edit, such as the id of
    // an address that already has one.
    CustomerAddressData out = address;
    out.linkman = linkman;
    out.tel = tel;
    out.address = place;
    out.defAddress = defAddress;
    std::any result = out;
    if (tpId_) {
        saving_ = true;
        const auto savedId = co_await CustAddressModel::postAddress(out);
        if (!self)
            co_return;
        saving_ = false;
        out.id = savedId;
        // A post that returns no id gives an empty result; without a tpId the address goes back as
        // edited and nothing is posted.
        result = savedId ? std::any(out) : std::any();
    }
    // Shown in a dialog, the page closes that dialog; otherwise it goes back through Routes.
    if (ModalRoute::of(this))
        ModalRoute::closeOwn(this, std::move(result));
    else
        Routes::inst().back(std::move(result));
}
