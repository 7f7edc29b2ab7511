/*
 * Lays out the shared frame of a bill tab and runs the bill's life in it: loading, stepping to a
 * neighbour, the follow-up of a save and the leave question. start() has to run first, because it
 * creates the widgets that redraw() and refreshHead() replace. Data goes one way: a coroutine
 * changes bm, the grids are rebuilt from it, then the title and button rows are replaced and both
 * notifiers make the other views read bm again. The tab can be destroyed during a wait, so
 * coroutines that use the form afterwards hold a QPointer to it and stop once it is null.
 */
#include "forms/bill/common/bill_form_state.h"

#include "print/print_bill_form.h"

#include "pages/config/bill_config_page.h"

#include "forms/bill/bill_list_form.h"
#include "forms/bill/common/bill_head_state_image.h"
#include "forms/bill/common/bill_save_ok_widget.h"
#include "model/bill/bill_actions.h"
#include "model/bill/bill_groups.h"
#include "util/bill_theme.h"
#include "util/firm.h"
#include "util/toast.h"
#include "util/ui_service.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/loading_dialog.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/date_selector.h"
#include "widgets/layout/flex_list.h"
#include "widgets/grid/form_grid/form_grid_controller.h"
#include "widgets/routes/preparing_page.h"
#include "widgets/text/super_rich_text.h"
#include "widgets/layout/wrap_layout.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace bill_form_state {
namespace {

// Null entries are skipped, so billHeaders(), billFooter() and billButton() may return null in the
// place of a part the bill does not show.
QWidget *wrapRow(const QList<QWidget *> &children, int spacing, int runSpacing, QWidget *parent) {
    auto *box = new QWidget(parent);
    auto *wrap = new WrapLayout(spacing, runSpacing, box);
    wrap->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : children)
        if (w)
            wrap->addWidget(w);
    return box;
}

// Whichever widget of the application has the focus loses it, so that an editor which commits on
// focus loss has written its value before isExit() compares the bill.
void dropFocus() {
    if (QWidget *f = QApplication::focusWidget())
        f->clearFocus();
}

// The leave question's three answers.
enum LeaveAnswer { stay = 0, discard = 1, draftSaved = 2 };

// Each button closes the dialog with a LeaveAnswer as an int, which isExit() receives from
// showCustomDialog<int>. The save runs while the question is still open, so its result can decide
// the answer.
QWidget *leaveQuestion(std::function<QCoro::Task<bool>()> save) {
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("billLeaveQuestion"));
    auto *l = new QVBoxLayout(view);
    l->setContentsMargins(20, 10, 20, 10);
    l->setSpacing(20);
    auto *text = textView(QString::fromUtf8(BillFormState::kLeaveQuestion),
                          {.fontSize = 14.2, .color = ThemeColor::text()});
    l->addWidget(text, 0, Qt::AlignHCenter);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    // A button with a fill has no outline and one without a fill gets it. The caption is also the
    // object name.
    auto button = [view](const char *caption, std::optional<QColor> fill, QColor color) {
        auto *b = new ExIconButton({.text = textView(QString::fromUtf8(caption), {.fontSize = 14.2, .color = color}),
                                    .width = 90, .height = 28, .backgroundColor = fill,
                                    .outlineColor = fill ? std::nullopt : std::optional<QColor>(ThemeColor::outline()),
                                    .borderRadius = Radii::all(5)},
                                   view);
        b->setObjectName(QString::fromUtf8(caption));
        return b;
    };
    auto *stayButton = button("不退", std::nullopt, ThemeColor::text());
    auto *discardButton = button("放弃", std::nullopt, ThemeColor::text());
    auto *saveButton = button("存为草稿", RGB::deepPrimary, *TST::onPrimary().color);
    stayButton->setOnPressed([view] { ModalRoute::closeOwn(view, int(stay)); });
    discardButton->setOnPressed([view] { ModalRoute::closeOwn(view, int(discard)); });
    // Set at the first press and never reset: the dialog closes whatever the save returns, and
    // until then further presses must not start a second save. It is shared by pointer because the
    // lambda's own captures are const.
    auto busy = std::make_shared<bool>(false);
    saveButton->setOnPressed([view, save, busy] {
        if (*busy)
            return;
        *busy = true;
        // The view and the save function are parameters, not captures: a coroutine copies its
        // parameters into its frame, while captures would die with this temporary lambda at the
        // first suspension.
        [](QPointer<QWidget> v, std::function<QCoro::Task<bool>()> run) -> QCoro::Task<> {
            const bool saved = co_await run();
            // A failed save answers `stay`, so the form remains open with its input. The view is
            // null here when the dialog went away during the save.
            if (v)
                ModalRoute::closeOwn(v, int(saved ? LeaveAnswer::draftSaved : stay));
        }(view, save);
    });
    row->addWidget(stayButton);
    row->addWidget(discardButton);
    row->addWidget(saveButton);
    l->addLayout(row);
    return view;
}

} // namespace
} // namespace bill_form_state

// Both controllers are created and owned by the form, also for bill types that use one grid.
// Nothing is laid out here, since the part builders are pure virtual and cannot be reached before
// the subclass is constructed.
BillFormState::BillFormState(BillFormArgs args, QWidget *parent)
    : QWidget(parent), gridController(new FormGridController(this)), gridController2(new FormGridController(this)),
      args_(std::move(args)) {
    setObjectName(QStringLiteral("billFormState"));
}

BillFormState::~BillFormState() = default;

void BillFormState::start() {
    using namespace bill_form_state;
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(10, 20, 10, 10);
    column_->setSpacing(10);

    // head_ is set before buildTitleRow() is called, which makes it the parent of the row.
    head_ = new QWidget(this);
    head_->setObjectName(QStringLiteral("billHead"));
    auto *headColumn = new QVBoxLayout(head_);
    headColumn->setContentsMargins(0, 0, 0, 0);
    headColumn->setSpacing(10);
    // The title row is a widget of its own, so refreshHead() can swap it without touching the
    // header pickers below it.
    titleRow_ = buildTitleRow();
    headColumn->addWidget(titleRow_);
    auto *headers = wrapRow(billHeaders(), 20, 10, head_);
    headers->setObjectName(QStringLiteral("billHeaders"));
    headColumn->addWidget(headers);
    column_->addWidget(head_);

    QWidget *body = billBody();
    // The stretch of 1 gives the body the height that the head, footer and buttons leave.
    column_->addWidget(body, 1);

    auto *footer = wrapRow(billFooter(), 20, 10, this);
    footer->setObjectName(QStringLiteral("billFooter"));
    column_->addWidget(footer);
    buttons_ = wrapRow(billButton(), 10, 10, this);
    buttons_->setObjectName(QStringLiteral("billButtons"));
    column_->addWidget(buttons_);

    // The stamp is a child of the form but in no layout, so it floats over the head and
    // placeStamp() has to move it by hand.
    stamp_ = new BillHeadStateImage(bm, headProvider, this);
    stamp_->raise();
    connect(&headProvider, &BillHeadProvider::changed, this, [this] { refreshHead(); });
    // Last, because a load started here ends in redraw(), and refreshHead() uses stamp_ without a
    // check.
    initData();
}

QWidget *BillFormState::buildTitleRow() {
    auto *row = new QWidget(head_);
    row->setObjectName(QStringLiteral("billTitleRow"));
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);
    QString typeName;
    // bm.typeId is 0 until a bill is there, and the type the form was opened with gives the title
    // until then. A type missing from the list leaves the title empty.
    if (auto it = Firm::billConfigList.constFind(bm.typeId ? bm.typeId : args_.typeId);
        it != Firm::billConfigList.constEnd())
        typeName = it->typeName.value_or(QString());
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = textView(typeName, TST::headline());
    title->setObjectName(QStringLiteral("billTitle"));
    titles->addWidget(title);
    if (!bm.code.isEmpty()) {
        auto *code = textView(bm.code, {.fontSize = 12, .color = ThemeColor::hint()});
        code->setObjectName(QStringLiteral("billCode"));
        titles->addWidget(code);
    }
    l->addLayout(titles);
    l->addSpacing(20);
    l->addWidget(textView(QStringLiteral("业务日期"), {.fontSize = 13.6, .color = ThemeColor::text()}));
    // The picked date goes straight into bm, where the next rebuild of this row reads it again.
    auto *date = new DateSelector({.date = bm.date, .onChanged = [this](const QDateTime &d) { bm.date = d; }}, row);
    date->setObjectName(QStringLiteral("billDate"));
    l->addWidget(date);
    l->addSpacing(10);
    // Only the pointers are dropped: the old buttons belong to the old row and go with it.
    tools_.clear();
    struct ToolSpec {
        int icon;
        const char *hint;
        std::function<void()> press;
    };
    const bool saved = bm.id != 0;
    // The order must match enum Tool, because the loop below compares the index with its values
    // and toolButton() uses them to index tools_.
    const QList<ToolSpec> specs{
        {59224, "单据配置",
         [this] {
             // Looked up at the press, not when the row is built; with no entry for the bill's
             // type the press does nothing.
             const auto it = Firm::billConfigList.constFind(bm.typeId);
             if (it == Firm::billConfigList.constEnd())
                 return;
             auto t = Routes::inst().to(new BillConfigInfoPage(*it));
             Q_UNUSED(t);
         }},
        {59312, "上一张单据", [this] { stepList(-1); }},
        {59313, "下一张单据", [this] { stepList(1); }},
        {58928, "历史单据", [this] { openBillCentre(); }},
    };
    for (int i = 0; i < specs.size(); ++i) {
        // A bill without an id has no place to step from: with bm.id 0, entries 1 and 2 are
        // disabled while 0 and 3 stay enabled.
        const bool enabled = (i != previous && i != next) || saved;
        auto *b = new ExIconButton({.icon = specs[i].icon, .text = nullptr, .onPressed = specs[i].press,
                                    .enabled = enabled, .iconSize = 22,
                                    .color = enabled ? ThemeColor::text() : ThemeColor::hint(),
                                    .tooltip = QString::fromUtf8(specs[i].hint)},
                                   row);
        b->setObjectName(QString::fromUtf8(specs[i].hint));
        b->setEnabled(enabled);
        tools_.append(b);
        l->addWidget(b);
    }
    l->addStretch(1);
    return row;
}

// Null when the title row has not been built yet, as value() returns a default for an index
// outside the list.
ExIconButton *BillFormState::toolButton(Tool tool) const { return tools_.value(int(tool)); }

void BillFormState::refreshHead() {
    if (!titleRow_)
        return;
    auto *headColumn = static_cast<QVBoxLayout *>(head_->layout());
    QWidget *old = titleRow_;
    titleRow_ = buildTitleRow();
    delete headColumn->replaceWidget(old, titleRow_); // the old item is ours to free
    // Shown at once, not on the layout's queued call: no pass without it,
    // which would resize the grid (and end a cell's editing) for a moment.
    titleRow_->show();
    old->hide();
    // Deleted later, not at once, so that a widget of the old row whose signal is still being
    // handled is not destroyed under its handler.
    old->deleteLater();
    stamp_->update();
    // The new row can change the head's geometry and lies above the stamp as the younger sibling's
    // content, so the stamp is placed and raised again.
    placeStamp();
}

void BillFormState::redraw() {
    if (!buttons_)
        return;
    refreshHead();
    // the head's pickers show the bill as it is now (a new bill's default
    // partner, warehouse and staff; the partner's history after a save)
    headProvider.refresh();
    // billButton() is asked anew, so the set of buttons can follow the state of the bill; the row
    // is swapped in the same way as the title row.
    QWidget *old = buttons_;
    buttons_ = bill_form_state::wrapRow(billButton(), 10, 10, this);
    buttons_->setObjectName(QStringLiteral("billButtons"));
    delete column_->replaceWidget(old, buttons_);
    buttons_->show();
    old->hide();
    old->deleteLater();
    footerProvider.refresh();
}

void BillFormState::paintEvent(QPaintEvent *) { QPainter(this).fillRect(rect(), ThemeColor::card()); }

void BillFormState::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    placeStamp();
}

// 20 above the head's top edge, 340 from its right edge.
void BillFormState::placeStamp() {
    // A resize can arrive before start() has made the head and the stamp.
    if (!stamp_ || !head_)
        return;
    const QRect h = head_->geometry();
    // With the head at x 10, 980 wide, right() is 989, and a stamp 100 wide goes to x 989 - 340 -
    // 100 = 549. A head top of 20 gives y 0; a smaller one is held at 0.
    stamp_->move(h.right() - 340 - stamp_->width(), std::max(0, h.top() - 20));
    stamp_->raise();
}

// With ids 11, 12, 13 in the list and bill 12 open, `at` is 1: step -1 opens 11 and step 1 opens
// 13.
void BillFormState::stepList(int step) {
    int at = -1;
    for (int i = 0; i < nextBillList.size(); ++i)
        if (nextBillList[i].id == bm.id) {
            at = i;
            break;
        }
    if (step < 0) {
        // This covers both the first bill (0) and a bill that is not in the list (-1).
        if (at < 1) {
            Toast::show(QStringLiteral("已经是列表第一张单据了"));
            return;
        }
        const BillListItem item = nextBillList[at - 1];
        (void)openNextBill(item.id, item.typeId);
        return;
    }
    // An empty list compares -1 with -1 and falls through to the notice.
    if (at < nextBillList.size() - 1) {
        const BillListItem item = nextBillList[at + 1]; // a bill not in the list opens the first
        (void)openNextBill(item.id, item.typeId);
        return;
    }
    Toast::show(QStringLiteral("已经是列表最后一张单据了"));
}

QCoro::Task<> BillFormState::openNextBill(int billId, int typeId) {
    // A second press while the leave question is open would otherwise ask again and open two
    // bills.
    if (stepping_)
        co_return;
    QPointer<BillFormState> self(this);
    stepping_ = true;
    // Unsaved edits are not dropped by stepping on.
    const bool leave = co_await isExit();
    if (!self)
        co_return;
    // Reset before the answer is looked at, so the step buttons work again after the user chose to
    // stay.
    stepping_ = false;
    if (!leave)
        co_return;
    // Copied before the tab closes; after closeTab() no member of this form is read.
    GoBillArgs next{.billId = billId, .nextBillList = nextBillList, .onSavedBill = args_.onSavedBill};
    FormRoutes::closeTab(this);
    co_await FormRoutes::goBillForm(typeId, std::move(next));
}

void BillFormState::followEditable(FormGridController *controller) {
    if (!controller || !controller->isInited())
        return;
    if (MosraGridStateManager *sm = controller->stateManager()) {
        const MosraGridMode mode = bm.editable ? MosraGridMode::normal : MosraGridMode::select;
        // Listeners are notified only on a real change, so the call can be repeated after each
        // redraw.
        if (sm->mode() != mode) {
            sm->setGridMode(mode);
            sm->notifyListeners();
        }
    }
}

// True also means that the form still exists, so a caller may go on using it without a check of
// its own.
QCoro::Task<bool> BillFormState::rollbackAsked() {
    QPointer<BillFormState> self(this);
    const bool done = co_await BillActions::rollback(bm);
    co_return self && done;
}

void BillFormState::printBill() {
    auto t = Routes::inst().to(new PrintBillForm(&bm), {.maxWindow = true});
    Q_UNUSED(t);
}

ExIconButton *BillFormState::actionButton(const QString &caption, std::function<void()> press, QColor fill,
                                          const TextStyle &style, const QString &tooltip) {
    // The size asked for is 114 × 28, 6 less than 120 × 34 on each side.
    auto *b = new ExIconButton({.text = textView(caption, style),
                                .onPressed = std::move(press),
                                .width = 120 - 6,
                                .height = 34 - 6,
                                .backgroundColor = fill,
                                .borderRadius = Radii::all(5),
                                .tooltip = tooltip});
    b->setObjectName(caption);
    return b;
}

void BillFormState::openBillCentre() {
    BillListFormArgs args{.typeIdList = QList<int>{bm.typeId ? bm.typeId : args_.typeId}};
    auto t = FormRoutes::newTab(new BillListForm(std::move(args)), QStringLiteral("BillListForm"));
    Q_UNUSED(t);
}

// The rows of both grids from the bill again; false when the form went meanwhile.
QCoro::Task<bool> BillFormState::rebuildGrids(int typeId) {
    QPointer<BillFormState> self(this);
    // The second grid is built first, and only for the types in secondGrid. The form can go
    // between the two builds, so it is checked before gridController is read.
    if (BillGroup::secondGrid.contains(typeId)) {
        co_await gridController2->buildGridData();
        if (!self)
            co_return false;
    }
    co_await gridController->buildGridData();
    co_return bool(self);
}

QCoro::Task<bool> BillFormState::loadBillData(std::optional<int> billId, int typeId, std::optional<int> tpId) {
    QPointer<BillFormState> self(this);
    bool ok = true;
    if (!billId) {
        co_await bm.newBillData(typeId, tpId);
        if (!self || !co_await rebuildGrids(typeId))
            co_return false;
        // The head is left to redraw() below, which notifies it for new and stored bills alike.
        footerProvider.refresh();
    } else {
        // A failed read skips the grids and the notifiers but still reaches the common end, where
        // the notice is cancelled and the load counted.
        ok = co_await BillActions::loadBill(bm, *billId, typeId);
        if (!self)
            co_return false;
        if (ok) {
            if (!co_await rebuildGrids(typeId))
                co_return false;
            headProvider.refresh();
            footerProvider.refresh();
        }
    }
    // The loading notice goBillForm put up ends with the load.
    Toast::cancelToast();
    ++loadCount_;
    // The failure notice must come after cancelToast(), which would otherwise take it away.
    if (!ok) {
        Toast::show(QString::fromUtf8(kLoadFailed));
        FormRoutes::closeTab(this);
        co_return false;
    }
    redraw();
    co_return true;
}

QCoro::Task<> BillFormState::saveBillOkProcess(std::optional<int> billId, std::function<void(int)> onSavedBill) {
    QPointer<BillFormState> self(this);
    if (bm.saved) {
        // A form opened on a stored bill asks nothing: with billId 57 the tab closes and the
        // callback hears 1. A null or 0 id means a new bill, and the user chooses what follows.
        if (billId && *billId != 0) {
            FormRoutes::closeTab(this);
            if (onSavedBill)
                onSavedBill(1);
            co_return;
        }
        auto asking = BillSaveOkWidget::ask(bm);
        const std::optional<int> answer = co_await asking;
        // Without an answer the form stays as it is with bm.saved still true, so isExit() lets it
        // close without a question.
        if (!self || !answer)
            co_return;
        switch (*answer) {
        case BillSaveOkWidget::view: {
            // While this is true isExit() asks nothing, so it is cleared to guard later edits of
            // the bill now being viewed.
            bm.saved = false;
            LoadingDialog::showToast(QString::fromUtf8(FormRoutes::kLoadingBill));
            // A copy, because loadBillData() refills the bm it comes from.
            const EffectBillData effect = bm.effectBill;
            co_await loadBillData(effect.id, effect.typeId.value_or(bm.typeId));
            break;
        }
        case BillSaveOkWidget::next:
            co_await bm.newBillData(bm.typeId);
            if (!self)
                co_return;
            // Emptied before the grids are rebuilt from the bill, so no goods row of the saved
            // bill carries over.
            bm.goodsInfoList.clear();
            if (!co_await rebuildGrids(bm.typeId))
                co_return;
            redraw();
            break;
        case BillSaveOkWidget::billCentre:
            FormRoutes::closeTab(this);
            openBillCentre();
            break;
        case BillSaveOkWidget::leave:
            FormRoutes::closeTab(this);
            if (onSavedBill)
                onSavedBill(0);
            break;
        default: break;
        }
        co_return;
    }
    if (bm.deleted) {
        FormRoutes::closeTab(this);
        if (onSavedBill)
            onSavedBill(2);
    }
}

QCoro::Task<bool> BillFormState::saveDraft() { co_return co_await bm.saveBill(0); }

QCoro::Task<bool> BillFormState::isExit() {
    using namespace bill_form_state;
    QPointer<BillFormState> self(this);
    dropFocus();
    // A read-only bill has no input to lose, and a saved one has it stored.
    if (!bm.editable || bm.saved)
        co_return true;
    if (!bm.isChanged())
        co_return true;
    // The lambda holds the guarded pointer and not `this`, since the dialog can outlive the form;
    // it then reports that nothing was saved.
    auto *question = leaveQuestion([self]() -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        co_return co_await self->saveDraft();
    });
    auto asking = showCustomDialog<int>(question, {.barrierDismissible = false});
    // A dialog closed without a value counts as `stay`, the answer that loses nothing.
    const int answer = (co_await asking).value_or(stay);
    if (!self)
        co_return false;
    if (answer == stay)
        co_return false;
    // Reached after a discard as well as after a stored draft. With the mark cleared, a later
    // isExit() looks at the changes again.
    bm.saved = false;
    dropFocus();
    co_return true;
}
