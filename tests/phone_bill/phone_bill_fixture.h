#pragma once

#include "phone_cart/cart_fixture.h"

#include "forms/bill/common/bill_form_widgets.h"
#include "forms/bill/common/bill_save_ok_widget.h"
#include "model/bill/bill_actions.h"
#include "pages/bill/bill_info_page.h"
#include "pages/bill/bill_list_page.h"
#include "pages/home/home_navigator.h"
#include "pages/home/page_view/home_page_views.h"
#include "sandbox_bills.h"
#include "widgets/button/switch_button.h"
#include "widgets/editor/combo_selector.h"
#include "widgets/layout/page_view.h"
#include "widgets/list/lazy_list.h"

#include <QLineEdit>
#include <QScrollBar>

// The phone bill screen over the garment shop, driven as the user drives it.
namespace phonebill {

using namespace carttest;

inline bool waitFor(const std::function<bool()> &done, int ms = 20000) { return QTest::qWaitFor(done, ms); }

// The bill screen on top once its bill has loaded.
inline BillInfoPage *waitForBillPage(PhoneApp &app, int loads = 1) {
    BillInfoPage *page = nullptr;
    waitFor([&] { return (page = app.page<BillInfoPage>()) && page->isVisible() && page->loadCount() >= loads; });
    return page;
}

// The button of a view that shows this text.
inline ExIconButton *iconNamed(QWidget *in, const QString &text) {
    for (SuperRichText *t : in->findChildren<SuperRichText *>()) {
        if (t->text() != text || !t->isVisible())
            continue;
        for (QWidget *w = t->parentWidget(); w && w != in; w = w->parentWidget())
            if (auto *b = qobject_cast<ExIconButton *>(w))
                return b;
    }
    return nullptr;
}

// Shows the home view and presses the module icon named so.
inline bool pressModule(PhoneApp &app, int view, const QString &name) {
    HomePage *home = app.home()->homePage();
    home->pageView()->goTo(view, false);
    ExIconButton *icon = nullptr;
    if (!waitFor([&] { return (icon = iconNamed(home->pageView(), name)) != nullptr; }, 5000))
        return false;
    drive::press(icon);
    return true;
}

// Types into a picker of the head, then presses its row of that name.
inline bool choosePartner(ComboSelector *combo, const QString &text, const QString &name) {
    QLineEdit *field = combo->editor()->field();
    field->setFocus();
    field->selectAll();
    drive::typeText(field, text);
    if (!waitFor([&] { return combo->isListShown() && !combo->items().isEmpty(); }))
        return false;
    for (int i = 0; i < combo->items().size(); ++i) {
        if (QString::fromStdString(combo->items()[i].value("name", std::string())) != name)
            continue;
        combo->list()->verticalScrollBar()->setValue(combo->list()->rowTop(i));
        QWidget *row = nullptr;
        if (!waitFor([&] { return (row = combo->list()->rowWidget(i)) && row->isVisible(); }, 3000))
            return false;
        drive::press(row);
        return true;
    }
    return false;
}

inline ComboSelector *partnerOf(BillInfoPage *page) {
    auto *p = page->headCard()->findChild<PartnerPicker *>();
    return p ? p->selector() : nullptr;
}

// Types a goods' code into the search and taps its card.
inline bool addGoods(BillInfoPage *page, const QString &code) {
    QLineEdit *field = page->goodsSearch()->field();
    field->setFocus();
    drive::typeText(field, code);
    if (!waitFor([&] { return !page->goodsResults().isEmpty() && page->goodsResults().first()->isVisible(); }))
        return false;
    drive::press(page->goodsResults().first());
    return true;
}

// The action button of a bill's state, pressed once it shows.
inline bool pressAction(BillInfoPage *page, BillActions::Action a) {
    ExIconButton *b = nullptr;
    if (!waitFor([&] { return (b = page->actionButton(a)) && b->isVisible(); }))
        return false;
    drive::press(b);
    return true;
}

// Presses a button of the save panel once it shows.
inline bool answerSavePanel(BillSaveOkWidget::Result r) {
    BillSaveOkWidget *w = nullptr;
    if (!waitFor([&] { return (w = ModalRoute::top() ? ModalRoute::top()->findChild<BillSaveOkWidget *>() : nullptr); }))
        return false;
    QPointer<ModalRoute> route = ModalRoute::of(w);
    drive::press(w->button(r));
    return waitFor([&] { return !route || route->isClosed(); });
}

// Answers yes to every question until `done` holds.
inline bool confirmUntil(const std::function<bool()> &done) {
    return waitFor([&] {
        if (ModalRoute *top = ModalRoute::top(); top && !top->isClosed())
            if (auto *d = top->findChild<ConfirmDialog *>(); d && d->isVisible())
                drive::press(d->confirmButton());
        return done();
    });
}

// The figures the desktop forms read from the same stored bill.
struct Figures {
    double qty = 0;
    double finalTotal = 0;
    int lines = 0;
    QList<double> lineTotals;
};
inline Figures figuresOf(const BM &bm) {
    Figures f{bm.qty, bm.finalTotal, int(bm.cartGoodsList.size()), {}};
    for (const auto &l : bm.cartGoodsList)
        f.lineTotals << l->cartTotal;
    return f;
}
inline Figures desktopFigures(int billId, int typeId) {
    BM desk;
    if (!QCoro::waitFor(BillActions::loadBill(desk, billId, typeId)))
        return {};
    return figuresOf(desk);
}

inline std::optional<Json> storedBill(TestSandbox &sb, int billId) {
    const auto &stored = SandboxBills::of(sb.server()).stored();
    if (!stored.contains(billId))
        return std::nullopt;
    return stored.value(billId);
}

// Empty when the view shows all of itself: as tall and wide as its text asks,
// and inside the list's header that holds it; else what is cut.
inline QString cutOff(BillInfoPage *page, const QString &name) {
    auto *w = page->findChild<QWidget *>(name);
    if (!w || !w->isVisible())
        return name + QStringLiteral(" not shown");
    const int needs = w->hasHeightForWidth() ? w->heightForWidth(w->width()) : w->sizeHint().height();
    if (w->height() < needs)
        return QStringLiteral("%1 is %2 high, its text needs %3").arg(name).arg(w->height()).arg(needs);
    if (auto *t = qobject_cast<SuperRichText *>(w); t && !t->hasHeightForWidth() && t->width() < t->sizeHint().width())
        return QStringLiteral("%1 is %2 wide, its text needs %3").arg(name).arg(t->width()).arg(t->sizeHint().width());
    QWidget *header = page->lineList()->header();
    const QRect at(w->mapTo(header, QPoint(0, 0)), w->size());
    if (!header->rect().contains(at))
        return QStringLiteral("%1 lies outside the header (%2 high)").arg(name).arg(header->height());
    return {};
}

inline QString codeOf(TestSandbox &sb, int goodsId) {
    return QString::fromStdString(goodsJson(sb, goodsId).value("code", std::string()));
}

} // namespace phonebill
