/*
 * Collects typed batches in batchList_ and hands them back when the page closes. addBatch() checks
 * the fields and turns them into a new GoodsBatch; "save and continue" repeats that with emptied
 * fields, and save() adds what is still typed and closes with the list. The batch passed in
 * supplies starting values and the SKU but is not changed here, so leaving the page has no effect
 * on the cart. Once closing_ is set, further taps and delayed focus calls do nothing.
 */
#include "pages/bill/cart/cart_batch_input.h"

#include "model/bill/cart_goods.h"
#include "util/date_utils.h"
#include "util/env.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/text_editor.h"
#include "widgets/layout/flex_list.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/text/super_rich_text.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace cart_batch_input {
namespace {
constexpr int kInputCheckIcon = 58906; // check mark
constexpr int kInputLabelWidth = 65;
constexpr int kInputLowerArea = 290;
const QString kInputBadDate = QStringLiteral("日期格式不正确，正确格式例如：2022-01-10");

// A real day of the calendar, as the mask shows it: the lenient parse would
// carry a month 13 into the next year and keep the text as typed.
bool isCalendarDay(const QString &text) {
    return strToTime(text).has_value() && QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

QWidget *batchFieldRow(const QString &label, QWidget *field, QWidget *tail = nullptr) {
    auto *row = new QWidget;
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    auto *caption = textView(label, TST::body());
    caption->setFixedWidth(kInputLabelWidth);
    l->addWidget(caption, 0, Qt::AlignVCenter);
    l->addWidget(field, 1);
    if (tail)
        l->addWidget(tail, 0, Qt::AlignVCenter);
    return row;
}

// A free area of the page: a tap there leaves it.
ExIconButton *pageFreeArea(std::function<void()> onTap) {
    auto *area = new ExIconButton({.text = nullptr, .onPressed = std::move(onTap), .padding = Insets{}});
    area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return area;
}
} // namespace
} // namespace cart_batch_input

using namespace cart_batch_input;

// Lays out the form for the batch given. An empty number marks it as new and adds the continue
// button, and expiry tracking on the line adds the date row. A null line is treated as one without
// expiry tracking.
CartBatchInput::CartBatchInput(CartGoods *goods, std::shared_ptr<GoodsBatch> batch, QWidget *parent)
    : QWidget(parent), goods_(goods), batch_(std::move(batch)) {
    setObjectName(QStringLiteral("CartBatchInput"));
    const bool exp = goods && goods->expState;
    const bool fresh = batch_->code.isEmpty();
    expDateText_ = batch_->expDate();

    auto *tip = textView(QStringLiteral("点按键盘[下一步]可连续添加批次"), TST::caption());
    code_ = new TextEditor({.showClear = true,
                            .iniValue = batch_->code,
                            .textInputAction = TextInputAction::next,
                            .fillColor = ThemeColor::secondaryHeader(),
                            .borderRadius = Radii::all(5),
                            .keyboardType = KeyboardType::email});
    code_->setObjectName(QStringLiteral("batchCode"));
    // Without tracking, date_ and exp_ stay null, and addBatch() and updateExpiry() test for that
    // instead of asking the line again.
    if (exp) {
        // The expiry date is worked out when the field loses focus, not at each key, so a
        // half-typed date raises no error.
        date_ = new TextEditor({.onBlur = [this](const QString &text) { updateExpiry(text); },
                                .iniValue = batch_->prodDate,
                                .textInputAction = TextInputAction::next,
                                .fillColor = ThemeColor::secondaryHeader(),
                                .borderRadius = Radii::all(5),
                                .keyboardType = KeyboardType::number,
                                .inputFormatters = QList<InputFormatter>{dateMaskFormatter()}});
        date_->setObjectName(QStringLiteral("batchDate"));
        exp_ = new SuperRichText({{QStringLiteral("┋"), {.fontSize = 13}}},
                                 QStringLiteral(" 有效期： ┋") + expDateText_ + QStringLiteral("┋"),
                                 {.style = TST::caption()});
        exp_->setObjectName(QStringLiteral("batchExpiry"));
        exp_->setFixedWidth(150);
    }
    // Submitting the quantity does the same as the continue button, which lets batches be entered
    // one after another from the keyboard alone.
    qty_ = new TextEditor({.showClear = true,
                           .iniValue = roundToQty(batch_->qty()),
                           .onSubmitted = [this](const QString &) { addAndContinue(); },
                           .textInputAction = TextInputAction::next,
                           .decimalPlaces = Firm::config ? std::optional<int>(*Firm::config->decimalQty) : std::nullopt,
                           .fillColor = ThemeColor::secondaryHeader(),
                           .borderRadius = Radii::all(5),
                           .keyboardType = KeyboardType::decimal});
    qty_->setObjectName(QStringLiteral("batchQtyField"));

    exit_ = new ExIconButton({.text = textView(QStringLiteral("退出"), TST::content()), .onPressed = [this] { leave(); },
                              .height = 40});
    exit_->setObjectName(QStringLiteral("batchExit"));
    save_ = new ExIconButton({.text = textView(QStringLiteral("保存"), TST::primaryBold()),
                              .onPressed = [this] { save(); }, .height = 40});
    save_->setObjectName(QStringLiteral("batchSave"));
    auto *buttons = new QWidget;
    auto *bl = new QHBoxLayout(buttons);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->addWidget(exit_, 1);
    bl->addWidget(save_, 1);
    if (fresh) {
        continue_ = new ExIconButton({.icon = kInputCheckIcon, .text = textView(QStringLiteral("保存并继续"), TST::primaryBold()),
                                      .onPressed = [this] { addAndContinue(); }, .infoStyle = ButtonInfoStyle::RIT,
                                      .iconSize = 18, .color = RGB::primary, .height = 40});
        continue_->setObjectName(QStringLiteral("batchContinue"));
        bl->addWidget(continue_, 1);
    }

    auto *inner = new QWidget;
    auto *il = new QVBoxLayout(inner);
    il->setContentsMargins(15, 12, 15, 6);
    il->setSpacing(10);
    il->addWidget(tip);
    il->addWidget(batchFieldRow(QStringLiteral("批次号"), code_));
    if (exp)
        il->addWidget(batchFieldRow(QStringLiteral("生产日期"), date_, exp_));
    il->addWidget(batchFieldRow(QStringLiteral("数量"), qty_));
    il->addWidget(lineBox(Qt::Horizontal, ThemeColor::divider()));
    il->addWidget(buttons);
    card_ = new DecoratedBox(inner, {.decoration = {.color = ThemeColor::dialogBackground(), .radius = Radii::all(9)}});
    card_->setObjectName(QStringLiteral("batchCard"));

    auto *l = new QVBoxLayout(this);
    // The desktop returns here, so upper_ stays null there and no tap areas surround the card.
    if (ENV::isDesktopApp) {
        // A floating window frames the card on the desktop.
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(card_);
        return;
    }
    l->setContentsMargins(10, 0, 10, 0);
    l->setSpacing(0);
    upper_ = pageFreeArea([this] { leave(); });
    upper_->setObjectName(QStringLiteral("batchUpper"));
    // The upper area takes the spare height while the lower one is fixed, which keeps the card at
    // a constant distance from the bottom edge.
    l->addWidget(upper_, 1);
    l->addWidget(card_);
    auto *lower = pageFreeArea([this] { leave(); });
    lower->setFixedHeight(kInputLowerArea);
    l->addWidget(lower);
}

// openGoodsBatchInput() sizes the desktop window from this, so the height follows the card and
// grows with the date row. Elsewhere the layout decides.
QSize CartBatchInput::sizeHint() const {
    if (ENV::isDesktopApp)
        return QSize(380, card_->sizeHint().height());
    return QWidget::sizeHint();
}

void CartBatchInput::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // The editor stays visible under the page's own dimming.
    if (!ENV::isDesktopApp)
        setAutoFillBackground(false);
    // A widget can be shown more than once; the focus is moved to the number field only the first
    // time, so a later show leaves the cursor where the user had it.
    if (shownOnce_)
        return;
    shownOnce_ = true;
    // Runs after the show event is done, and passing `this` as context cancels the call if the
    // page is destroyed before then.
    QTimer::singleShot(0, this, [this] { focusCode(); });
}

// Off the desktop the page covers the whole area and draws the dimming behind the card itself.
void CartBatchInput::paintEvent(QPaintEvent *) {
    if (ENV::isDesktopApp)
        return;
    QPainter p(this);
    p.fillRect(rect(), KitColor::barrier());
}

void CartBatchInput::focusCode() {
    // This is called from zero timers, which may fire after save() or leave() has begun to close
    // the page.
    if (!closing_)
        code_->input()->setFocus(Qt::OtherFocusReason);
}

// Turns the fields into a batch at the end of batchList_. On false a toast has told the user why,
// and both the list and the fields are as before. A number is required; an empty date is accepted.
bool CartBatchInput::addBatch() {
    if (code_->text().isEmpty()) {
        Toast::show(QStringLiteral("批次号不能为空"));
        return false;
    }
    const QString date = date_ ? date_->text() : QString();
    if (!date.isEmpty() && !isCalendarDay(date)) {
        Toast::show(kInputBadDate, {.duration = 5000});
        return false;
    }
    // A new object is made for each entry, so batches listed earlier don't change with the next
    // one, and an edited batch stays untouched until the caller copies the result over.
    auto batch = std::make_shared<GoodsBatch>(batch_->sku);
    // Without expiry tracking an edited batch keeps its own date.
    batch->prodDate = date_ ? date : (batch_->code.isEmpty() ? QString() : batch_->prodDate);
    batch->setQty(strToDouble(qty_->text()));
    batch->code = code_->text();
    batchList_.append(batch);
    return true;
}

// Lists the typed batch and makes room for the next. Entering A1 with 5 and then A2 with 3 leaves
// two batches in the list and two empty fields.
void CartBatchInput::addAndContinue() {
    if (closing_ || !addBatch())
        return;
    // The date is left standing, so the next batch starts with the same production date.
    qty_->controller()->setText(QString());
    code_->controller()->setText(QString());
    // After the field's own move to the next one.
    QTimer::singleShot(0, this, [this] { focusCode(); });
}

// Shows the expiry date for a typed production date. Empty or invalid text leaves the date shown
// before.
void CartBatchInput::updateExpiry(const QString &text) {
    if (text.isEmpty() || !exp_)
        return;
    if (!isCalendarDay(text)) {
        Toast::show(kInputBadDate, {.duration = 5000});
        return;
    }
    // With 30 expiry days, 2022-01-10 gives 2022-02-09. If the line is gone, 0 days are added.
    expDateText_ = QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).addDays(goods_ ? goods_->expDays : 0).toString(QStringLiteral("yyyy-MM-dd"));
    exp_->setText(QStringLiteral(" 有效期： ┋") + expDateText_ + QStringLiteral("┋"));
}

// Closes with the list, or stays open if something typed can't be accepted.
void CartBatchInput::save() {
    if (closing_)
        return;
    // Dates of batches already listed are checked again first, as one carried over from an edited
    // batch doesn't pass through the check in addBatch().
    for (const auto &b : batchList_) {
        if (!b->prodDate.isEmpty() && !isCalendarDay(b->prodDate)) {
            Toast::show(kInputBadDate, {.duration = 5000});
            return;
        }
    }
    // Two empty fields mean that nothing is pending, as after "save and continue", and the list
    // goes back as it is. If either is filled, the entry must be complete: a quantity without a
    // number keeps the page open.
    if ((!code_->text().isEmpty() || !qty_->text().isEmpty()) && !addBatch())
        return;
    // Set before the close begins, so a second tap can't add the batch or close the page again.
    closing_ = true;
    // The any must hold exactly the Result type, which is what the caller casts to.
    ModalRoute::closeOwn(this, std::any(batchList_));
}

// Closes without a value, so batches already listed by "save and continue" are dropped as well.
void CartBatchInput::leave() {
    if (closing_)
        return;
    closing_ = true;
    ModalRoute::closeOwn(this);
}
