/*
 * Shows one bill on a single scrolling page and lets it be edited, saved, copied, rolled back or
 * deleted. The data lives in the shared BM instance, which load() clears and fills; an edit goes
 * into it first and the views are then refreshed, wholly by redraw() or in part by refreshTotals()
 * and the two providers. Goods bills show their lines in the lazy list and take new ones from a
 * search panel; the other types leave the list without rows and put their amount fields in its
 * header. Coroutines that go on using the page after a wait first test a guarded pointer to it.
 */
#include "pages/bill/bill_info_page.h"

#include "forms/bill/common/bill_footer_widgets.h"
#include "forms/bill/common/bill_form_widgets.h"
#include "forms/bill/common/bill_head_state_image.h"
#include "forms/bill/common/bill_save_ok_widget.h"
#include "model/bill/bill_groups.h"
#include "model/bill/bill_math.h"
#include "model/bill/bill_model.h"
#include "model/bill/cart_goods.h"
#include "model/bill/write_off.h"
#include "pages/bill/bill_list_page.h"
#include "print/print_bill_page.h"
#include "clock/clock.h"
#include "util/date_utils.h"
#include "util/num_util.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/state_page/frame_parts.h"
#include "util/text_style.h"
#include "util/theme.h"
#include "util/toast.h"
#include "util/ui_service.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/switch_button.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/loading_dialog.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/date_selector.h"
#include "widgets/editor/text_editor.h"
#include "widgets/layout/wrap_layout.h"
#include "widgets/list/lazy_list.h"
#include "widgets/list/tap_box.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/routes/form_routes.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace bill_info_page {
namespace {

using Action = BillActions::Action;

constexpr int kBackIcon = 0xE7BA;

// True when a goods leaves nothing to choose: one spec at most, no colours or sizes, and none of
// the three states set. With specCount 1 and the rest 0 or false it is true; with specCount 2 it
// is false. addGoods() then adds a piece at once instead of opening the picker, and resultCard()
// marks the others, so both must use this same test.
bool oneSku(const BillGoodsData &g) {
    return !(g.specCount > 1 || g.colorCount > 0 || g.sizeCount > 0) && !g.batchState && !g.expState && !g.snState;
}

// Figures of the types in costMasked show only when viewCostPrice is both set and true; a right
// that has not been set counts as refused. Types outside that group are never masked.
bool costHidden(int typeId) {
    return BillGroup::costMasked.contains(typeId) && !(Firm::data.viewCostPrice.isSet() && *Firm::data.viewCostPrice);
}

// A type without an entry, or an entry without a name, gives an empty string; constFind() looks
// the type up without adding it to the map.
QString typeNameOf(int typeId) {
    const auto it = Firm::billConfigList.constFind(typeId);
    return it != Firm::billConfigList.constEnd() ? it->typeName.value_or(QString()) : QString();
}

// Id 0 means not stored yet and wins over the status. A status outside 0 to 2 gives an empty
// string, because value() does not fail on a bad index.
QString statusName(const BM &bm) {
    if (bm.id == 0)
        return QStringLiteral("新单据");
    static const QStringList names{QStringLiteral("草稿"), QStringLiteral("已下单"), QStringLiteral("已发货")};
    return names.value(bm.status);
}

// A card of the page: a white (dark grey) box holding a column.
DecoratedBox *card(QWidget *child, Insets padding = Insets::all(10)) {
    return new DecoratedBox(child, {.decoration = {.color = ThemeColor::card(), .radius = Radii::all(8)},
                                    .padding = padding,
                                    .margin = Insets{10, 5, 10, 5}});
}

QWidget *column(QWidget *parent = nullptr, int spacing = 8) {
    auto *w = new QWidget(parent);
    // Callers static_cast layout() back to QVBoxLayout, so the layout made here must stay of that
    // class.
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    return w;
}

// A caption at the left and its value at the right.
QWidget *pairRow(QWidget *left, QWidget *right) {
    auto *w = new QWidget;
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(6);
    // Adding a view to the layout makes it a child of this row, whatever parent it had before, so
    // it is deleted together with the row.
    l->addWidget(left, 0, Qt::AlignVCenter);
    l->addStretch(1);
    l->addWidget(right, 0, Qt::AlignVCenter);
    return w;
}

// An amount field of the money lines: right-aligned, in the firm's decimals.
TextEditor *amountField(int width, const QString &value, const QString &hint, bool minus, bool enabled,
                        std::function<void(const QString &)> onChanged) {
    // Two decimals are used as long as the firm's configuration has not been set.
    return new TextEditor({.width = double(width),
                           .iniValue = value,
                           .onChanged = std::move(onChanged),
                           .decimalPlaces = Firm::config ? *Firm::config->decimalTotal : 2,
                           .enableMinus = minus,
                           .fillColor = ThemeColor::scaffoldBackground(),
                           .borderRadius = Radii::all(6),
                           .hintText = hint,
                           .keyboardType = KeyboardType::decimal,
                           .textAlign = Qt::AlignRight,
                           .enabled = enabled});
}

} // namespace
} // namespace bill_info_page

using namespace bill_info_page;

// Draws a bill line's four texts in one widget, with no child labels. The texts arrive finished
// from buildLine(), so a changed line needs a new card. Mouse events pass through it to the TapBox
// that holds it.
BillLineCard::BillLineCard(Texts t, QWidget *parent) : QWidget(parent), t_(std::move(t)) {
    setObjectName(QStringLiteral("lineCard"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BillLineCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const QRect r = rect();
    const int half = r.height() / 2;
    const auto row = [&](const QRect &area, const QString &left, const TextStyle &ls, const QString &right,
                         const TextStyle &rs) {
        // The right text is measured first and keeps its full width; the left one gets what
        // remains less a gap of 8 and is cut with an ellipsis. In an area 300 wide with an amount
        // 60 wide, the name has 232.
        const QFont rf = fontFor(rs, font());
        const int rw = QFontMetrics(rf).horizontalAdvance(right);
        p.setFont(rf);
        p.setPen(rs.color.value_or(ThemeColor::text()));
        p.drawText(area, Qt::AlignRight | Qt::AlignVCenter, right);
        const QFont lf = fontFor(ls, font());
        const QRect la = area.adjusted(0, 0, -(rw + 8), 0);
        p.setFont(lf);
        p.setPen(ls.color.value_or(ThemeColor::text()));
        p.drawText(la, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(lf).elidedText(left, Qt::ElideRight, la.width()));
    };
    row(QRect(r.left(), r.top(), r.width(), half), t_.name, TST::labelBold(t_.nameColor),
        t_.amount, TST::amountBold(13.6));
    // The lower row takes the height less the upper half, so an odd height loses no pixel: 51
    // splits into 25 and 26.
    row(QRect(r.left(), r.top() + half, r.width(), r.height() - half), t_.skus, TST::note(), t_.qty, TST::note());
}

// Builds the whole frame and starts load() last, since loading ends in redraw(), which writes to
// the header, footer, list and buttons made here. The load is not waited for, so the page can be
// on screen before its bill has arrived. billId_ follows the bill now shown, while openedId_ keeps
// the one the page was opened with.
BillInfoPage::BillInfoPage(int typeId, std::optional<int> billId, QWidget *parent)
    : QWidget(parent), typeId_(typeId), billId_(billId), openedId_(billId) {
    setObjectName(QStringLiteral("BillInfoPage"));
    fillBackground(this, ThemeColor::scaffoldBackground());
    root_ = new QVBoxLayout(this);
    root_->setContentsMargins(0, 0, 0, 0);
    root_->setSpacing(0);
    root_->addWidget(buildTitleBar());
    // The search row, its editor and the timer exist only for goods types; redraw() and
    // placePanel() test searchRow_ for that reason.
    if (BillGroup::isGoods(typeId_)) {
        searchRow_ = new QWidget;
        searchRow_->setObjectName(QStringLiteral("goodsSearchRow"));
        fillBackground(searchRow_, ThemeColor::appBar());
        auto *sl = new QHBoxLayout(searchRow_);
        sl->setContentsMargins(10, 0, 10, 6);
        QPointer<BillInfoPage> self(this);
        search_ = new TextEditor({.showClear = true,
                                  .height = 36,
                                  .onClear =
                                      [self] {
                                          if (self)
                                              self->closeResults();
                                      },
                                  .onSubmitted =
                                      [self](const QString &text) {
                                          if (self)
                                              (void)self->search(text);
                                      },
                                  .textInputAction = TextInputAction::done,
                                  .onChanged =
                                      [self](const QString &text) {
                                          if (self)
                                              self->searchChanged(text);
                                      },
                                  .fillColor = ThemeColor::card(),
                                  .borderRadius = Radii::all(18),
                                  .hintText = QStringLiteral("输入货品名称、编码或条码添加货品")});
        search_->setObjectName(QStringLiteral("goodsSearch"));
        sl->addWidget(search_);
        root_->addWidget(searchRow_);
        settle_ = new QTimer(this);
        // As a single shot, restarted on each change of the text, the timer fires once, kSettleMs
        // after the last key, and searches for the text kept in settleText_. Submitting the field
        // skips the delay and calls search() directly.
        settle_->setSingleShot(true);
        settle_->setInterval(kSettleMs);
        connect(settle_, &QTimer::timeout, this, [this] { (void)search(settleText_); });
    }
    // Rows are made by buildLine() when the list asks for them, each in a slot of kLineHeight.
    list_ = new LazyList([this](int row) { return buildLine(row); }, {.rowHeight = kLineHeight});
    list_->setObjectName(QStringLiteral("billLines"));
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fillBackground(list_->viewport(), ThemeColor::scaffoldBackground());
    list_->setHeader(buildHeader());
    list_->setFooter(buildFooter());
    root_->addWidget(list_, 1);
    buttons_ = new QWidget;
    buttons_->setObjectName(QStringLiteral("billButtons"));
    fillBackground(buttons_, ThemeColor::background());
    root_->addWidget(buttons_);
    rebuildButtons();
    connect(&headProvider, &BillHeadProvider::changed, this, [this] { rebuildInfo(); });
    (void)load(billId_);
}

// The results panel is deleted here while the page's members still stand; left to the QWidget
// destructor, it would go only after they were gone.
BillInfoPage::~BillInfoPage() {
    ++searchGeneration_;
    if (panel_)
        delete panel_.data();
    // The bill stays as it ended: the screen that opened this one reads it.
}

// The page keeps no copy of the bill: every call returns the one shared object, so whatever loads
// into that object changes what this page reads.
BM &BillInfoPage::bm() const { return BM::inst(); }

// Describes how the page was opened, hence openedId_ and not billId_: after a save the page may
// have moved on to another bill, or to a new one without an id.
nlohmann::ordered_json BillInfoPage::arguments() const {
    nlohmann::ordered_json out{{"typeId", typeId_}};
    if (openedId_)
        out["billId"] = *openedId_;
    return out;
}

QWidget *BillInfoPage::lineView(int index) const { return list_->rowWidget(index); }

// actions_ and actionButtons_ run in parallel, both filled by rebuildButtons(), so the index found
// in one is valid in the other. An action not offered now gives null.
ExIconButton *BillInfoPage::actionButton(BillActions::Action action) const {
    const qsizetype at = actions_.indexOf(action);
    return at < 0 ? nullptr : actionButtons_.value(at);
}

// ---- Loading

QCoro::Task<> BillInfoPage::load(std::optional<int> billId) {
    // Empties the shared bill, then fills it with a fresh one when no id is given or with the
    // stored one, and redraws the page. afterNewSave() calls this again on the same page, so state
    // left by the previous bill has to be reset here. billId_ takes the new id only after success;
    // a failed load shows a toast and closes the page.
    QPointer<BillInfoPage> self(this);
    bool ok = true;
    // The phone's one bill starts clean: no lines, money lines, prices or flags of the last.
    bm().clearCache();
    bm().deleted = false;
    // This flag belongs to the page and not to the bill, so clearing the bill does not touch it;
    // left set, the next bill's select-all box would start ticked.
    writeOffAll_ = false;
    if (!billId) {
        co_await BillActions::newBill(bm(), typeId_);
        if (!self)
            co_return;
    } else {
        ok = co_await BillActions::loadBill(bm(), *billId, typeId_);
        if (!self)
            co_return;
    }
    // The opener's loading notice ends with the load.
    Toast::cancelToast();
    // Counted for a failed load too; rebuildButtons() only needs to know whether a first load has
    // ended.
    ++loadCount_;
    if (!ok) {
        Toast::show(QStringLiteral("单据加载失败"));
        closePage();
        co_return;
    }
    billId_ = billId;
    headProvider.refresh();
    redraw();
}

// ---- Frame

QWidget *BillInfoPage::buildTitleBar() {
    // The state text starts empty and the title holds the type's name; rebuildInfo() sets both
    // again from the loaded bill.
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("billTitleBar"));
    bar->setFixedHeight(45);
    fillBackground(bar, ThemeColor::appBar());
    auto *l = new QHBoxLayout(bar);
    l->setContentsMargins(0, 0, 10, 0);
    l->setSpacing(0);
    QPointer<BillInfoPage> self(this);
    back_ = new ExIconButton({.icon = kBackIcon, .text = nullptr,
                              .onPressed = [self] {
                                  if (self)
                                      (void)self->leave();
                              },
                              .color = ThemeColor::titleBarIcon()});
    back_->setObjectName(QStringLiteral("backButton"));
    l->addWidget(back_, 0, Qt::AlignVCenter);
    l->addSpacing(4);
    title_ = textView(typeNameOf(typeId_), TST::title());
    title_->setObjectName(QStringLiteral("billTitle"));
    l->addWidget(title_, 0, Qt::AlignVCenter);
    l->addStretch(1);
    state_ = textView(QString(), TST::note());
    state_->setObjectName(QStringLiteral("billState"));
    l->addWidget(state_, 0, Qt::AlignVCenter);
    return bar;
}

// Builds what stands above the lines: the info card, filled later by rebuildInfo(), the card of
// head entries chosen by type, and then either a heading for the goods lines or an empty box for
// the money lines. Only one of linesTitle_ and moneyBox_ is created, and later code tells the two
// kinds of page apart by testing those pointers.
QWidget *BillInfoPage::buildHeader() {
    auto *head = column(nullptr, 0);
    head->setObjectName(QStringLiteral("billHeader"));
    auto *hl = static_cast<QVBoxLayout *>(head->layout());

    info_ = column(nullptr, 6);
    infoColumn_ = static_cast<QVBoxLayout *>(info_->layout());
    auto *infoCard = card(info_);
    infoCard->setObjectName(QStringLiteral("billInfoCard"));
    hl->addWidget(infoCard);

    // The head entries of the bill forms, one a row.
    auto *entries = column(nullptr, 8);
    auto *el = static_cast<QVBoxLayout *>(entries->layout());
    QList<QWidget *> items;
    QPointer<BillInfoPage> self(this);
    // Makes the callback handed to a partner entry. ownGroup travels on to changePartner(), where
    // true asks for new totals and a full redraw; sale and purchase entries pass true, payment and
    // receipt entries false.
    auto partnerChanged = [self](bool ownGroup) {
        return [self, ownGroup](TpData partner) {
            if (!self)
                return;
            // A partner without an id does not go through changePartner(); the head and footer
            // entries are merely refreshed from the bill.
            if (!partner.id) {
                self->headProvider.refresh();
                self->footerProvider.refresh();
                return;
            }
            (void)self->changePartner(std::move(partner), ownGroup);
        };
    };
    BM &b = bm();
    if (BillGroup::isGoods(typeId_)) {
        if (BillGroup::isSale(typeId_))
            items << new ComboCustomer(typeId_, b, headProvider, partnerChanged(true), [self] {
                if (self)
                    self->redraw();
            });
        if (BillGroup::isPurchase(typeId_))
            items << new ComboSupplier(typeId_, b, headProvider, partnerChanged(true));
        items << new ComboWarehouse(typeId_, b, headProvider, [self] {
            if (self)
                self->redraw();
        });
        if (typeId_ == 7)
            items << new ComboWarehouseEx(b, headProvider);
        items << new ComboOwner(b, headProvider) << new ComboShop(b, headProvider);
    } else if (BillGroup::isMoney(typeId_)) {
        if (typeId_ == 14)
            items << new ComboCustomer(typeId_, b, headProvider, partnerChanged(false));
        else
            items << new ComboSupplier(typeId_, b, headProvider, partnerChanged(false));
        items << new ComboOwner(b, headProvider) << new ComboShop(b, headProvider);
    } else {
        items << new ComboShop(b, headProvider) << new ComboOwner(b, headProvider)
              << new ComboTp(typeId_, b, headProvider, [](TpData) {});
    }
    items << new BillCommentEditor(b, headProvider);
    for (QWidget *w : items) {
        // The entries are of several classes; the cast gives null for those that are not partner
        // pickers, and they are added as they are.
        if (auto *picker = qobject_cast<PartnerPicker *>(w))
            picker->stackHistory();
        el->addWidget(w);
    }
    headCard_ = card(entries);
    headCard_->setObjectName(QStringLiteral("billHeadCard"));
    hl->addWidget(headCard_);

    if (BillGroup::isGoods(typeId_)) {
        linesTitle_ = textView(QString(), TST::bodyBold());
        linesTitle_->setObjectName(QStringLiteral("linesTitle"));
        auto *t = new QWidget;
        auto *tl = new QHBoxLayout(t);
        tl->setContentsMargins(15, 8, 15, 4);
        tl->addWidget(linesTitle_);
        hl->addWidget(t);
    } else {
        moneyBox_ = column(nullptr, 0);
        moneyColumn_ = static_cast<QVBoxLayout *>(moneyBox_->layout());
        hl->addWidget(moneyBox_);
    }
    return head;
}

// Builds the part below the lines: the totals card and the card of footer entries. All three total
// views are created for every type because refreshTotals() writes to them without a test; the ones
// without a row remain hidden children of the totals column.
QWidget *BillInfoPage::buildFooter() {
    auto *foot = column(nullptr, 0);
    foot->setObjectName(QStringLiteral("billFooter"));
    auto *fl = static_cast<QVBoxLayout *>(foot->layout());

    auto *totals = column(nullptr, 6);
    auto *tl = static_cast<QVBoxLayout *>(totals->layout());
    qtyTotal_ = figureView(QString(), TST::bodyBold(), totals);
    qtyTotal_->setObjectName(QStringLiteral("qtyTotal"));
    discountTotal_ = figureView(QString(), TST::body(), totals);
    discountTotal_->setObjectName(QStringLiteral("discountTotal"));
    finalTotal_ = figureView(QString(), TST::amountBold(15), totals);
    finalTotal_->setObjectName(QStringLiteral("finalTotal"));
    // Those a bill of this type has no place for stay hidden.
    qtyTotal_->hide();
    discountTotal_->hide();
    if (BillGroup::isGoods(typeId_)) {
        tl->addWidget(pairRow(textView(QStringLiteral("合计数量"), TST::body()), qtyTotal_));
        qtyTotal_->show();
        if (BillGroup::trade.contains(typeId_)) {
            tl->addWidget(pairRow(textView(QStringLiteral("优惠金额"), TST::body()), discountTotal_));
            discountTotal_->show();
        }
    }
    tl->addWidget(pairRow(textView(QStringLiteral("合计金额"), TST::body()), finalTotal_));
    auto *totalCard = card(totals);
    totalCard->setObjectName(QStringLiteral("totalCard"));
    fl->addWidget(totalCard);

    // The footer entries of the bill forms, one a row.
    auto *entries = column(nullptr, 6);
    auto *el = static_cast<QVBoxLayout *>(entries->layout());
    BM &b = bm();
    QPointer<BillInfoPage> self(this);
    QList<QWidget *> items;
    // Discount, debt and cash belong to trade types, address, courier and delivery to sales, and a
    // type in both groups gets both sets. The attachment entry is there for every type.
    if (BillGroup::trade.contains(typeId_)) {
        items << new BillDiscountWidget(b, footerProvider, [self](double rate, double round) {
            if (self)
                self->changeBillDiscount(rate, round);
        });
        items << new BillDebtWidget(b, footerProvider) << new BillCashWidget(typeId_, b, footerProvider);
    }
    if (BillGroup::isSale(typeId_))
        items << new CustomerAddressWidget(b, footerProvider) << new BillCourierWidget(b, footerProvider)
              << new BillDeliveryWidget(b, footerProvider);
    // Who made it and when stand in the info card, a line each.
    items << new BillAttachWidget(b, footerProvider);
    for (QWidget *w : items) {
        // Caption and value share the card's width.
        if (auto *entry = qobject_cast<BillFooterEntry *>(w))
            entry->capValueWidth(kFooterValueWidth);
        el->addWidget(w);
    }
    footerCard_ = card(entries);
    footerCard_->setObjectName(QStringLiteral("billFooterCard"));
    fl->addWidget(footerCard_);
    fl->addSpacing(10);
    // Any change the footer provider announces also rewrites the totals, so code that alters
    // amounts calls footerProvider.refresh() and need not name the total views.
    connect(&footerProvider, &BillFooterProvider::changed, this, [this] { refreshTotals(); });
    return foot;
}

// Code, date and status stamp: drawn again with the head.
void BillInfoPage::rebuildInfo() {
    // Taking an item out of the layout frees neither the item nor its widget. The item is deleted
    // at once, the widget by deleteLater(), so that a handler of that widget still running can
    // finish.
    while (QLayoutItem *item = infoColumn_->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    BM &b = bm();
    auto *row = new QWidget;
    auto *rl = new QHBoxLayout(row);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(8);
    auto *texts = column(nullptr, 6);
    auto *tl = static_cast<QVBoxLayout *>(texts->layout());
    // A bill has no code before its first save; a hint stands in its place until then.
    auto *code = textView(b.code.isEmpty() ? QStringLiteral("保存后生成单号") : b.code,
                          b.code.isEmpty() ? TST::hint() : TST::bodyBold());
    code->setObjectName(QStringLiteral("billCode"));
    tl->addWidget(code);
    auto *dateRow = new QWidget;
    auto *dl = new QHBoxLayout(dateRow);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->setSpacing(6);
    dl->addWidget(textView(QStringLiteral("业务日期"), TST::body()));
    // The chosen date goes straight into the shared bill, where save() finds it. The selector is
    // made anew with each rebuild and so starts from the bill's own date.
    auto *date = new DateSelector({.date = b.date, .onChanged = [this](const QDateTime &d) { bm().date = d; }});
    date->setObjectName(QStringLiteral("billDate"));
    date->setEnabled(b.editable);
    dl->addWidget(date);
    dl->addStretch(1);
    tl->addWidget(dateRow);
    if (!b.makerName.isEmpty())
        tl->addWidget(textView(QStringLiteral("制单人：") + b.makerName, TST::note()));
    if (!b.createTime.isEmpty())
        tl->addWidget(textView(QStringLiteral("制单时间：") + timeStrToStr(b.createTime, QStringLiteral("yy-MM-dd HH:mm")),
                               TST::note()));
    if (!b.accountTime.isEmpty())
        tl->addWidget(textView(QStringLiteral("下单时间：") + timeStrToStr(b.accountTime, QStringLiteral("yy-MM-dd HH:mm")),
                               TST::note()));
    rl->addWidget(texts, 1);
    auto *stamp = new BillHeadStateImage(b, headProvider);
    stamp->setObjectName(QStringLiteral("billStamp"));
    rl->addWidget(stamp, 0, Qt::AlignTop);
    infoColumn_->addWidget(row);
    // The state and the title stand in the title bar, outside the card, but are set here so that
    // they change together with it.
    state_->setText(statusName(b));
    title_->setText(typeNameOf(typeId_));
    // Shown and measured now, not at a later turn of the loop: the lines are
    // placed under the header as it is measured, and a header measured without
    // its new views squeezes the card and the lines' heading.
    if (info_->isVisible())
        row->show();
    refitHeader(row);
}

// Marks the changed view and each parent up to and including the header as needing a new size,
// then sends the layout request itself. A posted request would be handled only on a later turn of
// the event loop, after the lines had been placed. The walk also ends when it runs out of parents.
void BillInfoPage::refitHeader(QWidget *changed) {
    QWidget *header = list_->header();
    for (QWidget *w = changed; w; w = w == header ? nullptr : w->parentWidget())
        w->updateGeometry();
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(header, &request);
}

// Brings the page in line with the bill after a load, a rollback or an edit that can touch several
// parts. The order matters: the info card, money lines and heading decide the header's height, so
// they come before the list is reset beneath it. Types without goods lines get a list of 0 rows,
// which leaves just header and footer.
void BillInfoPage::redraw() {
    BM &b = bm();
    rebuildInfo();
    if (searchRow_)
        searchRow_->setVisible(b.editable);
    // Goods can no longer be added to a bill that is not editable, so an open results panel goes
    // along with the search row.
    if (!b.editable)
        closeResults();
    if (moneyBox_) {
        // The money lines are replaced as a whole rather than updated; buildMoneyLines() fills the
        // lists of fields again, so field pointers taken before a redraw must not be kept.
        while (QLayoutItem *item = moneyColumn_->takeAt(0)) {
            if (QWidget *w = item->widget())
                w->deleteLater();
            delete item;
        }
        moneyColumn_->addWidget(buildMoneyLines());
    }
    refreshTotals(); // the lines' heading, measured with the header before the lines are placed
    list_->reset(BillGroup::isGoods(typeId_) ? int(b.cartGoodsList.size()) : 0);
    footerProvider.refresh();
    rebuildButtons();
}

// Copies the bill's current totals into the views; it computes nothing, so refreshTotal() on the
// bill has to come first when figures changed. Masking covers the two money figures and leaves the
// quantity readable.
void BillInfoPage::refreshTotals() {
    const BM &b = bm();
    const bool masked = costHidden(typeId_);
    qtyTotal_->setText(roundToQty(b.qty));
    discountTotal_->setText(masked ? QStringLiteral("***") : roundToTotal(b.discountTotal));
    finalTotal_->setText(masked ? QStringLiteral("***") : QStringLiteral("¥") + roundToTotal(b.finalTotal));
    const QString linesTitle = QStringLiteral("货品明细（%1）").arg(b.cartGoodsList.size());
    // The heading exists only for goods types. Comparing the texts saves measuring the header
    // again when the count stays the same: changing a quantity on a bill of 3 lines leaves it
    // alone, adding a fourth line does not.
    if (linesTitle_ && linesTitle_->text() != linesTitle) {
        linesTitle_->setText(linesTitle);
        refitHeader(linesTitle_);
    }
}

void BillInfoPage::rebuildButtons() {
    // A widget holds one layout at a time, so the old one must go before the next is made.
    // Deleting it does not delete the buttons, which are released one by one with deleteLater(),
    // since this may run from a press on one of them.
    delete buttons_->layout();
    for (QWidget *w : actionButtons_)
        w->deleteLater();
    actionButtons_.clear();
    const BM &b = bm();
    // Nothing is offered until a first load has ended, as the bill's state is not known before
    // that. Afterwards allowed() decides from the bill and from whether the page holds a stored
    // one.
    actions_ = loadCount_ == 0 ? QList<Action>() : BillActions::allowed(b, billId_.has_value());
    auto *wrap = new WrapLayout(8, 8, buttons_);
    wrap->setContentsMargins(10, 8, 10, 8);
    QPointer<BillInfoPage> self(this);
    for (Action a : std::as_const(actions_)) {
        QString caption;
        QColor fill = ThemeColor::secondaryHeader();
        TextStyle style = TST::body();
        // Each case supplies a function that takes the page, so the button's callback tests the
        // guarded pointer in one place before calling it.
        std::function<void(BillInfoPage *)> run;
        switch (a) {
        case Action::print: caption = QStringLiteral("打印"); run = [](BillInfoPage *p) { p->print(); }; break;
        case Action::copy: caption = QStringLiteral("复制"); run = [](BillInfoPage *p) { (void)p->copyBill(); }; break;
        case Action::rollback:
            caption = QStringLiteral("改为草稿");
            run = [](BillInfoPage *p) { (void)p->rollback(); };
            break;
        case Action::remove:
            caption = QStringLiteral("删除");
            run = [](BillInfoPage *p) { (void)p->removeBill(); };
            break;
        // For this and the next two actions the bill names the button, and the number asked for is
        // the status handed to save(): 0, 1 or 2. Caption and status must stay paired.
        case Action::draft:
            caption = b.getActionName(0);
            run = [](BillInfoPage *p) { (void)p->save(0); };
            break;
        case Action::first:
            caption = b.getActionName(1);
            fill = RGB::deepPrimary;
            style = TST::onPrimary(13);
            run = [](BillInfoPage *p) { (void)p->save(1); };
            break;
        case Action::second:
            caption = b.getActionName(2);
            fill = RGB::primary;
            style = TST::onPrimary(13);
            run = [](BillInfoPage *p) { (void)p->save(2); };
            break;
        }
        auto *button = new ExIconButton({.text = textView(caption, style),
                                         .onPressed = [self, run] {
                                             if (self)
                                                 run(self);
                                         },
                                         .width = 76,
                                         .height = 30,
                                         .backgroundColor = fill,
                                         .borderRadius = Radii::all(15)},
                                        buttons_);
        button->setObjectName(caption);
        wrap->addWidget(button);
        actionButtons_.append(button);
    }
    // With no actions the whole bar is hidden, so the list gets its room.
    buttons_->setVisible(!actions_.isEmpty());
}

// ---- Lines

QString BillInfoPage::skuSummary(const CartGoods &line) {
    // Writes each sku as its names and quantity, skus joined by a full-width comma. Names are read
    // from index 2 down to 0 and empty ones are left out: with "A" at 2, nothing at 1, "B" at 0
    // and a quantity of 3, the part reads A/B×3. A sku without names leaves just the sign and the
    // quantity.
    QStringList parts;
    for (const auto &sku : line.skuList) {
        QStringList names;
        for (int d : {2, 1, 0})
            if (const QString &n = sku->names[size_t(d)]; !n.isEmpty())
                names << n;
        parts << names.join(u'/') + QStringLiteral("×") + roundToQty(sku->qty());
    }
    return parts.join(QStringLiteral("，"));
}

QWidget *BillInfoPage::buildLine(int index) {
    const BM &b = bm();
    // An index outside the bill's lines gives an empty widget, so the caller gets a usable pointer
    // for any row number.
    if (index < 0 || index >= b.cartGoodsList.size())
        return new QWidget;
    const CartGoods &line = *b.cartGoodsList[index];
    const bool masked = costHidden(typeId_);
    QString name = line.name;
    if (!line.code.isEmpty())
        name = line.code + QLatin1Char(' ') + name;
    const QString price = masked ? QStringLiteral("***") : line.cartPrice();
    auto *body = new BillLineCard({.name = name,
                               .amount = masked ? QStringLiteral("***") : roundToTotal(line.cartTotal),
                               .skus = skuSummary(line),
                               .qty = roundToQty(line.qty) + line.unitName + QStringLiteral(" × ") + price,
                               .nameColor = line.textColor()});
    QPointer<BillInfoPage> self(this);
    // The callbacks keep the line's autoId, not its row or address: rows move up when a line is
    // removed, while the id still finds the right line, or none. editable is copied as well, so a
    // row keeps the answer from when it was built until it is built again.
    const int autoId = line.autoId;
    const bool editable = b.editable;
    // The height is 6 less than the row's because the margin adds 3 above and 3 below; margin,
    // height and kLineHeight have to change together.
    auto *box = new TapBox(body, {.onPressed = [self, autoId, editable] {
                                      if (self && editable)
                                          (void)self->editLine(autoId);
                                  },
                                  .onLongPress = [self, autoId, editable] {
                                      if (self && editable)
                                          (void)self->removeLine(autoId);
                                  },
                                  .padding = Insets{12, 8, 12, 8},
                                  .margin = Insets{10, 3, 10, 3},
                                  .color = ThemeColor::card(),
                                  .radius = Radii::all(8),
                                  .height = kLineHeight - 6});
    box->setObjectName(QStringLiteral("billLine"));
    return box;
}

// Finds the line by its id, waits while its skus are edited and redraws the page. The shared
// pointer keeps the line alive during the wait even if it leaves the bill meanwhile. An id that is
// no longer there ends the call quietly.
QCoro::Task<> BillInfoPage::editLine(int autoId) {
    QPointer<BillInfoPage> self(this);
    std::shared_ptr<CartGoods> line;
    for (const auto &l : bm().cartGoodsList)
        if (l->autoId == autoId)
            line = l;
    if (!line)
        co_return;
    auto editing = line->selectSku();
    co_await editing;
    if (self)
        redraw();
}

// Asks first and looks the line up afterwards, so the search runs on the list as it is once the
// answer is in.
QCoro::Task<> BillInfoPage::removeLine(int autoId) {
    QPointer<BillInfoPage> self(this);
    const bool yes = co_await UiService::confirm(QStringLiteral("确认删除该货品吗？"));
    if (!self || !yes)
        co_return;
    for (const auto &l : bm().cartGoodsList)
        if (l->autoId == autoId) {
            // Deleting changes the list this loop walks, and l refers into it, so the loop must
            // end right here.
            bm().deleteCartGoods(l.get());
            break;
        }
    redraw();
}

// ---- Goods search

void BillInfoPage::searchChanged(const QString &text) {
    // Keeps the text for the timer. Text of nothing but spaces cancels the waiting search and
    // closes the panel at once, without a query.
    settleText_ = text;
    if (text.trimmed().isEmpty()) {
        settle_->stop();
        closeResults();
        return;
    }
    settle_->start(); // restarted by every key of a burst
}

QCoro::Task<> BillInfoPage::search(QString text) {
    QPointer<BillInfoPage> self(this);
    // A submitted text may arrive with the timer still running; stopping it keeps the same text
    // from being searched a second time.
    settle_->stop();
    // Each search takes the next number and drops its answer if a later one has begun. When search
    // 1 is slow and search 2 starts meanwhile, the answer to 1 finds 2 in the member and ends,
    // whichever of them comes back first.
    const quint64 generation = ++searchGeneration_;
    auto loading = bm().loadSelectGoodsList(kMaxResults, {.q = text});
    QList<BillGoodsData> found = co_await loading;
    if (!self || generation != searchGeneration_)
        co_return;
    // This also empties found_ and results_, so it has to come before the new answer is stored.
    closeResults();
    found_ = std::move(found);
    auto *inner = column(nullptr, 0);
    // Its height is what the cards ask at the panel's width, not what they would at their
    // narrowest wrap: the scroll area takes the larger of the two and would scroll one card.
    inner->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    auto *l = static_cast<QVBoxLayout *>(inner->layout());
    if (found_.isEmpty())
        l->addWidget(textView(QStringLiteral("没有找到货品"), TST::hint()), 0, Qt::AlignCenter);
    for (const BillGoodsData &g : std::as_const(found_)) {
        QWidget *c = resultCard(g);
        results_.append(c);
        l->addWidget(c);
    }
    // The stretch takes up spare height, so a few cards stay together at the top.
    l->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(inner);
    fillBackground(scroll->viewport(), ThemeColor::card());
    auto *panel = new DecoratedBox(scroll, {.decoration = {.color = ThemeColor::card(),
                                                           .radius = Radii::all(8),
                                                           .shadows = {BoxShadow{.color = ThemeColor::shadow(),
                                                                                 .blurRadius = 8}}},
                                            .padding = Insets::all(kResultsPadding),
                                            .margin = Insets::all(kResultsMargin),
                                            .clip = true});
    panel->setObjectName(QStringLiteral("goodsResults"));
    // The panel is a child of the page but in no layout, so it lies over the list and needs its
    // geometry from placePanel(). Giving it a parent leaves it hidden; it is placed first, then
    // shown, then raised above its siblings.
    panel->setParent(this);
    panel_ = panel;
    placePanel();
    panel->show();
    panel->raise();
}

QWidget *BillInfoPage::resultCard(const BillGoodsData &g) {
    auto *body = new QWidget;
    auto *l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    auto *top = new QHBoxLayout;
    auto *name = textView((g.code.isEmpty() ? QString() : g.code + QLatin1Char(' ')) + g.name, TST::bodyBold());
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(name, 1);
    // The price keeps its whole width; the name gives up the room.
    auto *price = figureView(costHidden(typeId_) ? QStringLiteral("***") : roundToPrice(g.price), TST::amountBold(13));
    price->setObjectName(QStringLiteral("resultPrice"));
    price->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    top->addWidget(price);
    l->addLayout(top);
    // The note on choosing a spec appears on just those goods for which a press opens the picker
    // in addGoods().
    QString sub = QStringLiteral("库存 ") + roundToQty(g.stockQty) + g.unitName.value_or(QString());
    if (!oneSku(g))
        sub += QStringLiteral("  选规格");
    l->addWidget(textView(sub, TST::note()));
    QPointer<BillInfoPage> self(this);
    // The callback holds its own copy of the goods, because found_ is emptied as soon as the panel
    // closes.
    auto *box = new TapBox(body, {.onPressed = [self, g] {
                                      if (self)
                                          (void)self->addGoods(g);
                                  },
                                  .padding = Insets{10, 6, 10, 6},
                                  .radius = Radii::all(6)});
    box->setObjectName(QStringLiteral("goodsResult"));
    return box;
}

// Hides the panel at once but deletes it later, since the call often comes from a press on a card
// inside it. Setting panel_ to null lets a new panel be made straight away and makes a second call
// harmless to the next one.
void BillInfoPage::closeResults() {
    results_.clear();
    found_.clear();
    if (panel_) {
        panel_->hide();
        panel_->deleteLater();
        panel_ = nullptr;
    }
}

void BillInfoPage::placePanel() {
    if (!panel_ || !searchRow_)
        return;
    // QRect::bottom() is the last row inside the rectangle, so one more is the first pixel below
    // the search row.
    const int top = searchRow_->geometry().bottom() + 1;
    // As tall as the cards ask (they grow with the text scale), down to 20 above the page's end:
    // a list that fits shows no scroll bar.
    constexpr int kInsets = 2 * (kResultsMargin + kResultsPadding);
    int needs = 0;
    if (auto *box = qobject_cast<DecoratedBox *>(panel_.data()))
        if (auto *scroll = qobject_cast<QScrollArea *>(box->child()); scroll && scroll->widget()) {
            QWidget *inner = scroll->widget();
            // Wrapped text grows taller as it gets narrower, so the height is asked for at the
            // width left inside margin and padding. Content whose height does not depend on width
            // gives its size hint.
            needs = inner->hasHeightForWidth() ? inner->heightForWidth(width() - kInsets) : inner->sizeHint().height();
        }
    // Takes the smaller of the free room and the height asked for. On a page 700 high with top at
    // 90 there are 590 free: content asking for 400 gets 400, content asking for 900 gets 590 and
    // scrolls. The lower bound of 0 covers a page too short for any panel.
    panel_->setGeometry(0, top, width(), std::max(0, std::min(height() - top - 20, needs + kInsets)));
}

void BillInfoPage::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    // No layout manages the panel, so it has to follow a new page size by hand.
    placePanel();
}

// Puts a found goods on the bill. One with nothing to choose gains a single piece at once, another
// opens the sku picker, and then just the affected rows are refreshed instead of the whole page.
// The argument is a copy, so it outlives the panel it was pressed in.
QCoro::Task<> BillInfoPage::addGoods(BillGoodsData goods) {
    QPointer<BillInfoPage> self(this);
    BM &b = bm();
    // adding_ turns away a second press while the first is still finding its line; goods without
    // an id are ignored.
    if (adding_ || !goods.id.isSet())
        co_return;
    // A sale needs its customer and a purchase its supplier before goods can go on. Returning
    // before closeResults() leaves the panel open, so the user can pick the partner and press the
    // card again.
    if (BillGroup::isSale(typeId_) && !b.tp.id) {
        Toast::show(QStringLiteral("请先选择客户！"), {.duration = 2000});
        co_return;
    }
    if (BillGroup::isPurchase(typeId_) && !b.tp.id) {
        Toast::show(QStringLiteral("请先选择供应商！"), {.duration = 2000});
        co_return;
    }
    closeResults();
    if (search_)
        search_->controller()->setText(QString());
    // A goods already on the bill adds to its line.
    int autoId = 0;
    for (const auto &l : b.cartGoodsList)
        if (l->id == *goods.id && !l->expand) {
            autoId = l->autoId;
            break;
        }
    adding_ = true;
    auto finding = b.findAddGoods(false, autoId, *goods.id);
    const std::shared_ptr<CartGoods> line = co_await finding;
    if (!self)
        co_return;
    // Released before the result is looked at, so a search that yields no line does not block the
    // next add.
    adding_ = false;
    if (!line)
        co_return;
    // indexOf() gives -1 for a line that is not in the list, hence the range tests before the row
    // is used.
    const int at = int(b.cartGoodsList.indexOf(line));
    if (oneSku(goods)) {
        // The same key and id are built on every press, with 0 for goods that name no default
        // spec, so pressing again asks for the same sku.
        SkuIds ids{{0, goods.defaultSpecId.value_or(0)}};
        SkuNames names{{0, goods.defaultSpecName}};
        GoodsSku *sku = line->findAddSku(ids, names);
        // Rounding to 6 places keeps remainders of binary fractions from adding up over repeated
        // presses; a quantity of 2.3 becomes 3.3.
        sku->setQty(BillMath::round(sku->qty() + 1, 6));
        // The difference is the entered quantity less the stock: 3 against a stock of 5 gives -2.
        // It depends on the new quantity, so it follows setQty(), and the bill's totals come last.
        sku->diffQty = sku->qty() - sku->stockQty;
        b.refreshTotal();
    } else {
        auto editing = line->selectSku();
        co_await editing;
        if (!self)
            co_return;
    }
    const int n = int(b.cartGoodsList.size());
    // A whole-bill discount or rounding moves every line's figures; else only this line's changed.
    const bool every = b.discount != 1 || b.round != 0;
    // The row count is set only when a line was really added; goods that joined an existing line
    // leave it alone.
    if (list_->rowCount() != n)
        list_->setRowCount(n);
    if (every)
        list_->refreshAll();
    else if (at >= 0 && at < n)
        list_->refreshRow(at);
    footerProvider.refresh();
    // The line added or changed comes into sight.
    if (at >= 0 && at < n)
        list_->verticalScrollBar()->setValue(
            std::max(0, list_->rowTop(at) + kLineHeight - list_->viewport()->height()));
}

// ---- Partner and discount

QCoro::Task<> BillInfoPage::changePartner(TpData partner, bool ownGroup) {
    QPointer<BillInfoPage> self(this);
    // Picking the partner the bill already has is no change and leaves everything as it stands.
    // The test has to come before the move below, which gives the partner away.
    if (partner.id == bm().tp.id)
        co_return;
    co_await bm().changeTp(std::move(partner));
    if (!self)
        co_return;
    headProvider.refresh();
    // A payment or receipt shows the partner's open bills, loaded with its account.
    if (BillGroup::isMoney(typeId_)) {
        // The open bills now listed belong to another partner, so the select-all tick of the
        // previous list no longer holds.
        writeOffAll_ = false;
        redraw();
        co_return;
    }
    if (!ownGroup)
        co_return;
    // The totals are computed before the redraw, which only reads them.
    bm().refreshTotal();
    redraw();
}

// Rate and rounding are both set before a single recalculation. They can move the figures of every
// line but not the number of lines, so the rows are refreshed in place and no full redraw is
// needed.
void BillInfoPage::changeBillDiscount(double rate, double round) {
    bm().setBillDiscount(rate);
    bm().setBillRound(round);
    bm().refreshTotal();
    list_->refreshAll();
    footerProvider.refresh();
}

// ---- Money lines

QWidget *BillInfoPage::buildMoneyLines() {
    // Builds the cards of amount fields: expense items first for expense types, then the cash
    // accounts, then the write-off card for payments and receipts. The lists are emptied first
    // because the fields they point to belong to the box being replaced.
    auto *box = column(nullptr, 0);
    auto *l = static_cast<QVBoxLayout *>(box->layout());
    cashFields_.clear();
    expenseFields_.clear();
    BM &b = bm();
    QPointer<BillInfoPage> self(this);
    // Makes one card from a list of subjects, a field for each item. A field remembers its
    // position, not its item, so the items must keep their order for as long as the fields are
    // shown.
    const auto section = [&](const QString &caption, SubjectModel &model, bool expense) {
        auto *rows = column(nullptr, 6);
        auto *rl = static_cast<QVBoxLayout *>(rows->layout());
        rl->addWidget(textView(caption, TST::bodyBold()));
        for (int i = 0; i < model.items.size(); ++i) {
            const SubjectItem &item = *model.items[i];
            const double money = item.money.value_or(0);
            // An amount of 0 is shown as an empty field, which lets the hint 0 appear and spares
            // the user deleting a digit before typing.
            auto *field = amountField(140, money != 0 ? roundToTotal(money) : QString(), QStringLiteral("0"), false,
                                      b.editable, [self, i, expense](const QString &text) {
                                          if (!self)
                                              return;
                                          bool ok = false;
                                          // Text that is no number, an empty field included,
                                          // counts as no amount for an expense and as 0 for a cash
                                          // account; "12.5" gives 12.5 to either.
                                          const double v = text.toDouble(&ok);
                                          if (expense)
                                              BillActions::setExpense(self->bm(), i,
                                                                      ok ? std::optional<double>(v) : std::nullopt);
                                          else
                                              BillActions::setCash(self->bm(), i, ok ? v : 0);
                                          self->footerProvider.refresh();
                                      });
            field->setObjectName(item.name.value_or(QString()));
            (expense ? expenseFields_ : cashFields_).append(field);
            rl->addWidget(pairRow(textView(item.name.value_or(QString()), TST::body()), field));
        }
        if (model.items.isEmpty())
            rl->addWidget(textView(QStringLiteral("没有可用的项目"), TST::hint()));
        auto *c = card(rows);
        c->setObjectName(expense ? QStringLiteral("expenseCard") : QStringLiteral("cashCard"));
        l->addWidget(c);
    };
    const QString cash = BillActions::cashTypeName(typeId_);
    if (BillGroup::isExpense(typeId_))
        section(BillActions::expenseTypeName(typeId_) + QStringLiteral("项目"), b.expenses, true);
    section(cash + QStringLiteral("账户"), b.cash, false);
    if (BillGroup::isMoney(typeId_))
        l->addWidget(buildWriteOff());
    return box;
}

// ---- Write-off

QWidget *BillInfoPage::buildWriteOff() {
    // Builds the card of the partner's bills to be written off, one row each. The two lists are
    // emptied and then gain one entry per row, so a position means the same bill in both of them
    // and in writeOffBillList; the callbacks rely on that.
    writeOffChecks_.clear();
    writeOffFields_.clear();
    BM &b = bm();
    // Rows can be changed only on an editable bill of status 0. Otherwise there are no ticks and
    // no bulk controls, and the amount fields are disabled.
    const bool draft = b.editable && b.status == 0;
    QPointer<BillInfoPage> self(this);
    auto *rows = column(nullptr, 8);
    auto *rl = static_cast<QVBoxLayout *>(rows->layout());

    auto *top = new QWidget;
    auto *tl = new QHBoxLayout(top);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->addWidget(textView(QStringLiteral("核销单据"), TST::bodyBold()));
    tl->addStretch(1);
    // The earlier controls go with the card being replaced, and new ones are made only for a draft
    // with rows; null tells selectAllWriteOff() that there is no box to set.
    autoWriteOff_ = nullptr;
    writeOffAllBox_ = nullptr;
    if (draft && !b.writeOffBillList.isEmpty()) {
        autoWriteOff_ = new ExIconButton({.text = textView(QStringLiteral("自动分摊"), TST::onPrimary(13)),
                                          .onPressed =
                                              [self] {
                                                  // Spreading the amount can change many rows, so the
                                                  // card is built again; the flag is set before that
                                                  // because the new select-all box takes its value
                                                  // from it. When nothing was spread, the page stays
                                                  // as it is.
                                                  if (self && BillActions::autoWriteOff(self->bm())) {
                                                      self->writeOffAll_ = true;
                                                      self->redraw();
                                                  }
                                              },
                                          .width = 76,
                                          .height = 28,
                                          .backgroundColor = RGB::primary,
                                          .borderRadius = Radii::all(14)});
        autoWriteOff_->setObjectName(QStringLiteral("autoWriteOff"));
        writeOffAllBox_ = new ExCheckBox({.value = writeOffAll_,
                                          .onChanged =
                                              [self](bool on) {
                                                  if (self)
                                                      self->selectAllWriteOff(on);
                                              },
                                          .title = textView(QStringLiteral("全选"), TST::body())});
        writeOffAllBox_->setObjectName(QStringLiteral("writeOffAll"));
        tl->addWidget(writeOffAllBox_);
        tl->addSpacing(8);
        tl->addWidget(autoWriteOff_);
    }
    rl->addWidget(top);
    writeOffSummary_ = textView(QString(), TST::note());
    writeOffSummary_->setObjectName(QStringLiteral("writeOffSummary"));
    rl->addWidget(writeOffSummary_);

    for (int i = 0; i < b.writeOffBillList.size(); ++i) {
        const TpAcntBillData &r = b.writeOffBillList[i];
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("writeOffRow"));
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 4, 0, 4);
        h->setSpacing(8);
        RoundCheckBox *check = nullptr;
        if (draft) {
            check = new RoundCheckBox(r.select, RGB::primary, RGB::primary,
                                      [self, i](bool on) {
                                          if (self)
                                              self->toggleWriteOff(i, on);
                                      });
            check->setObjectName(QStringLiteral("writeOffCheck"));
            h->addWidget(check, 0, Qt::AlignVCenter);
        }
        // Null is stored for a row without a tick, so that the later positions do not shift.
        writeOffChecks_.append(check);
        auto *texts = column(nullptr, 2);
        auto *xl = static_cast<QVBoxLayout *>(texts->layout());
        auto *code = textView(typeNameOf(r.typeId.value_or(0)) + QLatin1Char(' ') + r.code.value_or(QString()),
                              TST::bodyBold());
        code->setObjectName(QStringLiteral("writeOffCode"));
        // What is open now, while it may still be written off; the bill's amount once posted.
        auto *figure = textView(r.date.value_or(QString()) +
                                    (draft ? QStringLiteral("  未结 ") + roundToTotal(WriteOff::openOf(r).toDouble())
                                           : QStringLiteral("  金额 ") + roundToTotal(r.finalTotal)),
                                TST::note());
        for (QWidget *t : {static_cast<QWidget *>(code), static_cast<QWidget *>(figure)}) {
            // An ignored width keeps a long code or figure from pushing the amount field out of
            // the row.
            t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            xl->addWidget(t);
        }
        h->addWidget(texts, 1);
        // Unlike the cash and expense fields, this one accepts a minus sign.
        auto *field = amountField(110, r.writeMoney != 0 ? roundToTotal(r.writeMoney) : QString(),
                                  QStringLiteral("本次核销"), true, draft, [self, i](const QString &text) {
                                      if (self)
                                          self->takeWriteOff(i, text);
                                  });
        field->setObjectName(QStringLiteral("writeOffMoney"));
        writeOffFields_.append(field);
        h->addWidget(field, 0, Qt::AlignVCenter);
        rl->addWidget(row);
    }
    if (b.writeOffBillList.isEmpty())
        rl->addWidget(textView(b.tp.id ? QStringLiteral("没有需要核销的单据") : QStringLiteral("选择往来单位后显示待核销的单据"),
                               TST::hint()));
    refreshWriteOff();
    auto *c = card(rows);
    c->setObjectName(QStringLiteral("writeOffCard"));
    return c;
}

// Writes the summary line from the list's current totals; without a write-off card there is
// nothing to do. Status 0 puts the amount still to be settled in front, so with 5 bills listed and
// a count of 2 it reads 待核销 5 笔 first and 本次核销 2 笔 after it. Other statuses show the second part
// alone.
void BillInfoPage::refreshWriteOff() {
    if (!writeOffSummary_)
        return;
    const BM &b = bm();
    const WriteOff::Totals t = WriteOff::totals(b.writeOffBillList, Clock::now());
    QString text = QStringLiteral("本次核销 %1 笔 %2 元").arg(t.count).arg(roundToTotal(t.write));
    if (b.status == 0)
        text = QStringLiteral("待核销 %1 笔 %2 元，").arg(b.writeOffBillList.size()).arg(roundToTotal(t.need)) + text;
    writeOffSummary_->setText(text);
}

// Changes the bill's record first and then makes the tick and the amount field match it. It serves
// a press on the tick as well as selectAllWriteOff(), which is why the tick is set here too.
void BillInfoPage::toggleWriteOff(int index, bool on) {
    BM &b = bm();
    if (index < 0 || index >= b.writeOffBillList.size())
        return;
    TpAcntBillData &r = b.writeOffBillList[index];
    WriteOff::select(r, on);
    if (RoundCheckBox *check = writeOffChecks_.value(index))
        check->setValue(on);
    if (TextEditor *field = writeOffFields_.value(index)) {
        // The amount shown is the one just set, not one typed.
        writingOff_ = true;
        // Setting the text can run the field's change callback; while writingOff_ is on,
        // takeWriteOff() returns at once, and the rounded text does not replace the exact amount.
        field->controller()->setText(r.writeMoney != 0 ? roundToTotal(r.writeMoney) : QString());
        writingOff_ = false;
    }
    refreshWriteOff();
}

// Sends each row through toggleWriteOff(), so record, tick and field stay in step as they do for a
// single press.
void BillInfoPage::selectAllWriteOff(bool on) {
    writeOffAll_ = on;
    if (writeOffAllBox_)
        writeOffAllBox_->setValue(on);
    for (int i = 0; i < bm().writeOffBillList.size(); ++i)
        toggleWriteOff(i, on);
}

void BillInfoPage::takeWriteOff(int index, const QString &text) {
    BM &b = bm();
    if (writingOff_ || index < 0 || index >= b.writeOffBillList.size())
        return;
    TpAcntBillData &r = b.writeOffBillList[index];
    bool ok = false;
    // Unreadable text counts as 0, so a lone minus sign writes 0 until a digit follows it.
    const double v = text.toDouble(&ok);
    // Any amount is taken, above the open one or below 0; the check stays as it was.
    WriteOff::setWrite(r, Decimal::fromDouble(ok ? v : 0));
    refreshWriteOff();
}

// ---- Actions

QCoro::Task<> BillInfoPage::save(int status) {
    // Checks the bill in the way its type calls for, stores it under the given status, and then
    // closes the page or asks what comes next. A check that fails, or a page that is gone after a
    // wait, ends the save with nothing stored.
    QPointer<BillInfoPage> self(this);
    if (saving_)
        co_return;
    // Taking the focus away lets the editor in use handle its focus-out before the bill is checked
    // and stored.
    if (QWidget *f = QApplication::focusWidget())
        f->clearFocus();
    BM &b = bm();
    BM::SaveBillArgs args;
    if (BillGroup::isGoods(typeId_)) {
        // The wait stands on the left of the test, so the page pointer is looked at only after the
        // check has returned.
        if (!co_await BillActions::checkLines(b) || !self)
            co_return;
        if (status > 0)
            args.acName = b.getActionName(status);
    } else if (BillGroup::isMoney(typeId_)) {
        const std::optional<QString> caption = co_await BillActions::moneyPrepare(b, status);
        // No caption stops the save; an empty one lets it go on without an action name.
        if (!self || !caption)
            co_return;
        if (!caption->isEmpty())
            args.acName = *caption;
    } else {
        if (!co_await BillActions::expensePrepare(b) || !self)
            co_return;
        if (status == 1)
            args.acName = b.getActionName(1);
    }
    saving_ = true;
    const bool ok = co_await b.saveBill(status, std::move(args));
    if (!self)
        co_return;
    // Cleared on failure too, so that the user can correct the bill and save again.
    saving_ = false;
    if (!ok)
        co_return;
    // A stored bill goes back to the screen it came from, which reads the result.
    if (billId_) {
        closePage();
        co_return;
    }
    co_await afterNewSave();
}

// Asks what to do once a new bill has been stored: view it, start another, go to the bill list or
// leave. A question closed without an answer counts as leaving.
QCoro::Task<> BillInfoPage::afterNewSave() {
    QPointer<BillInfoPage> self(this);
    auto asking = BillSaveOkWidget::ask(bm());
    const std::optional<int> answer = co_await asking;
    if (!self)
        co_return;
    switch (answer.value_or(BillSaveOkWidget::leave)) {
    case BillSaveOkWidget::view: {
        // isExit() lets a saved bill go without asking, so the flag is cleared before the page
        // takes up another bill; otherwise edits to that one could be dropped unasked.
        bm().saved = false;
        LoadingDialog::showToast(QString::fromUtf8(FormRoutes::kLoadingBill));
        // Copied out first because load() clears the shared bill.
        const EffectBillData effect = bm().effectBill;
        co_await load(effect.id);
        break;
    }
    case BillSaveOkWidget::next:
        bm().saved = false;
        co_await load(std::nullopt);
        break;
    case BillSaveOkWidget::billCentre: {
        // This page is closed before the list opens, and no member is used after that.
        closePage();
        auto opening = Routes::inst().to(new BillListPage);
        Q_UNUSED(opening);
        break;
    }
    default: closePage(); break;
    }
}

QCoro::Task<> BillInfoPage::rollback() {
    QPointer<BillInfoPage> self(this);
    const bool done = co_await BillActions::rollback(bm());
    if (!self || !done)
        co_return;
    // A draft again: it edits here.
    redraw();
}

QCoro::Task<> BillInfoPage::removeBill() {
    QPointer<BillInfoPage> self(this);
    // A bill that was never stored has nothing to delete.
    if (!billId_)
        co_return;
    const bool done = co_await BillActions::remove(bm(), *billId_);
    if (self && done)
        closePage();
}

// The copy is a separate draft and the page stays on the original; the toast with the new code is
// all the user sees of it here.
QCoro::Task<> BillInfoPage::copyBill() {
    QPointer<BillInfoPage> self(this);
    if (!billId_)
        co_return;
    const std::optional<QString> code = co_await BillActions::copy(*billId_);
    if (!self || !code)
        co_return;
    Toast::show(QStringLiteral("复制成功！\n生成一张") + typeNameOf(typeId_) + QStringLiteral("草稿，编号：") + *code);
}

void BillInfoPage::print() {
    auto opening = Routes::inst().to(new PrintBillPage());
    Q_UNUSED(opening);
}

// Asks before leaving only if all three hold: the bill is editable, it has not been saved, and
// something was changed. In any other case the answer is yes at once.
QCoro::Task<bool> BillInfoPage::isExit() {
    const BM &b = bm();
    if (!b.editable || b.saved || !b.isChanged())
        co_return true;
    co_return co_await UiService::confirm(QStringLiteral("确认放弃录入的数据，退出单据吗？"));
}

// The back button comes here; a refusal in isExit() leaves the page untouched.
QCoro::Task<> BillInfoPage::leave() {
    QPointer<BillInfoPage> self(this);
    const bool go = co_await isExit();
    if (self && go)
        closePage();
}

// The results panel goes first, then the page's own route. The page may not outlast this call, so
// callers should return or use locals afterwards.
void BillInfoPage::closePage() {
    closeResults();
    ModalRoute::closeOwn(this);
}
