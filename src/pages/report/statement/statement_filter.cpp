/*
 * Puts a customer filter panel on screen and edits private copies of the criteria in the model's
 * drawerData. The constructor takes the copies: text controllers for the range bounds, plain
 * fields for status, levels and dates. rebuild draws the rows from those copies and runs again
 * whenever a choice must look different. Nothing reaches the model until doFilter writes the
 * copies back and closes the panel with true, which the opener takes as its cue to reload.
 */
#include "pages/report/statement/statement_filter.h"

#include "pages/base/customer/customer_list_filter.h"
#include "pages/base/tp/tp_page_parts.h"
#include "util/state_page/frame_parts.h"
#include "util/theme.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/text_editor.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace statement_filter {
namespace {
constexpr int kCloseIcon = 0xE7BA;
constexpr int kClearIcon = 0xE74C;
constexpr int kApplyIcon = 0xE61A;
} // namespace
} // namespace statement_filter

// The model is held as a plain pointer and written to in doFilter, so it must outlive the panel.
StatementFilter::StatementFilter(StatementListModel *model, QWidget *parent) : QWidget(parent), model_(model) {
    using namespace statement_filter;
    setObjectName(QStringLiteral("StatementFilter"));
    // Its own ground: the floating window and the drawer show what their child paints.
    fillBackground(this, ThemeColor::drawer());
    const TpDrawerData &d = model_->drawerData;
    // The order here is a contract: doFilter writes bounds_[i] back through an array in the same
    // order, and rebuild labels the bounds in pairs. Being children of the panel and not of the
    // rows, the controllers keep their typed text when the rows are rebuilt.
    for (const QString *text : {&d.minDebt, &d.maxDebt, &d.minTotal, &d.maxTotal, &d.minBillCount, &d.maxBillCount,
                                &d.minRecentDays, &d.maxRecentDays})
        bounds_.append(new TextController(*text, this));
    status = d.status;
    levelIds = d.levelList;
    minDate = d.minDate;
    maxDate = d.maxDate;

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto *head = new QHBoxLayout;
    head->setContentsMargins(10, 6, 10, 6);
    close_ = new ExIconButton({.icon = statement_filter::kCloseIcon, .text = nullptr, .onPressed = [this] { ModalRoute::closeOwn(this); },
                               .color = ThemeColor::hint()});
    close_->setObjectName(QStringLiteral("close"));
    head->addWidget(close_);
    head->addStretch();
    clear_ = new ExIconButton({.icon = statement_filter::kClearIcon,
                               .text = textView(QStringLiteral("清除筛选"), {.fontSize = 13.6, .color = RGB::primary}),
                               .onPressed = [this] {
                                   // Clearing also confirms: the emptied criteria go straight to
                                   // the model and the panel closes, so the rows need no redraw.
                                   clearFilter();
                                   doFilter();
                               },
                               .infoStyle = ButtonInfoStyle::RIT,
                               .color = RGB::primary});
    clear_->setObjectName(QStringLiteral("clear"));
    head->addWidget(clear_);
    head->addStretch();
    apply_ = new ExIconButton({.icon = statement_filter::kApplyIcon,
                               .text = nullptr,
                               .onPressed = [this] { doFilter(); },
                               .color = RGB::primary});
    apply_->setObjectName(QStringLiteral("apply"));
    head->addWidget(apply_);
    root->addLayout(head);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    body_ = new QWidget;
    rows_ = new QVBoxLayout(body_);
    rows_->setContentsMargins(12, 6, 12, 12);
    rows_->setSpacing(6);
    scroll->setWidget(body_);
    body_->setAutoFillBackground(false); // setWidget fills it
    root->addWidget(scroll, 1);
    // Comes last because it fills rows_ from the copies and controllers made above.
    rebuild();
}

// Finds a button by object names, first the section's box and then the button named after its
// text; null when either is absent. Look it up again after a rebuild, which replaces the rows.
ExButton *StatementFilter::tag(const QString &section, const QString &text) const {
    QWidget *box = body_->findChild<QWidget *>(QStringLiteral("section:") + section);
    return box ? box->findChild<ExButton *>(text) : nullptr;
}

void StatementFilter::rebuild() {
    using namespace tp_filter_rows;
    tp_pages::clearRows(rows_);
    // Four labels share eight controllers in low-high pairs: the third label, 累计交易笔数, goes with
    // bounds_[4] and bounds_[5].
    addRanges(rows_, {QStringLiteral("欠款范围"), QStringLiteral("累计交易金额"), QStringLiteral("累计交易笔数"),
                      QStringLiteral("未交易天数")},
              bounds_);
    addStatus(rows_, status, [this](int v) {
        status = v;
        rebuild();
    });
    addLevels(rows_, levelIds, [this](int id) {
        // Redraws only when toggleChosen returns true.
        if (toggleChosen(levelIds, id))
            rebuild();
    });
    addDates(rows_, QStringLiteral("创建时间"), minDate, maxDate,
             [this](const QDate &from, const QDate &to) {
                 // The picked days are widened by dayStart and dayEnd, so choosing one day for
                 // both ends still spans that day. Unlike status and levels, a date change asks
                 // for no rebuild.
                 minDate = dayStart(from);
                 maxDate = dayEnd(to);
             },
             [this] { minDate = maxDate = std::nullopt; });
    rows_->addStretch();
}

// Resets the panel's copies alone. The model keeps its criteria, and status and level rows keep
// their old look, until doFilter or a rebuild follows.
void StatementFilter::clearFilter() {
    for (TextController *c : std::as_const(bounds_))
        c->setText(QString());
    status = 2;
    levelIds.clear();
    minDate = maxDate = std::nullopt;
}

void StatementFilter::doFilter() {
    TpDrawerData &d = model_->drawerData;
    QString *texts[] = {&d.minDebt, &d.maxDebt, &d.minTotal, &d.maxTotal, &d.minBillCount, &d.maxBillCount,
                        &d.minRecentDays, &d.maxRecentDays};
    // Texts are copied as typed, so an emptied editor writes an empty string. The count must match
    // the eight controllers made in the constructor.
    for (int i = 0; i < 8; ++i)
        *texts[i] = bounds_[i]->text();
    d.status = status;
    d.levelList = levelIds;
    d.minDate = minDate;
    d.maxDate = maxDate;
    // Closing comes after the writes because the waiting page reloads from the model once it gets
    // this true.
    ModalRoute::closeOwn(this, true);
}
