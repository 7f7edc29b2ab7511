/*
 * Provides the building blocks of a partner's record page: named rows in a vertical layout,
 * two-step binding between fields and model strings, the wording of account totals, and the ways
 * to open a statement and to close the page. Nothing is kept between calls; the page owns the
 * layout, controllers and strings and passes them in. Rows are added under a name through addRow()
 * and found again by the same name through findRow(), so both must build the object name alike.
 */
#include "pages/base/tp/tp_page_parts.h"

#include "util/pub_function.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/switch_button.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/item_editor.h"
#include "widgets/editor/text_editor.h"
#include "widgets/routes/form_routes.h"
#include "widgets/routes/preparing_page.h"
#include "forms/report/statement/statement_detail_form.h"
#include "pages/report/statement/statement_detail_page.h"
#include "util/env.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QUrl>
#include <QVBoxLayout>

namespace tp_pages {

namespace {
constexpr int kTpCallIcon = 58923;
// A missing count reads as 0.
QString tpCount(const std::optional<int> &v) { return QString::number(v.value_or(0)); }
} // namespace

// One direction only, from field to string. `owner` is the context of the connection, which ends
// with it, so `text` must live at least as long as `owner` or the controller.
void bindText(QObject *owner, TextController *ctrl, QString *text) {
    QObject::connect(ctrl, &TextController::textChanged, owner, [text](const QString &t) { *text = t; });
}

// The other direction of bindText(). A field that already shows its string is not set again.
void syncTexts(std::initializer_list<std::pair<TextController *, QString *>> pairs) {
    for (const auto &[ctrl, text] : pairs)
        if (ctrl->text() != *text)
            ctrl->setText(*text);
}

// Hands the layout back through `rows`; the body owns it, so the pointer is valid only while the
// body lives.
QWidget *rowsBody(QVBoxLayout **rows) {
    auto *body = new QWidget;
    fillWith(body, ThemeColor::scaffoldBackground());
    *rows = new QVBoxLayout(body);
    (*rows)->setContentsMargins(0, 0, 0, 0);
    (*rows)->setSpacing(0);
    return body;
}

// The layout takes `w` into the body's widget tree, where findRow() can search. A row added
// without a name, such as a band, cannot be found by name.
QWidget *addRow(QVBoxLayout *rows, QWidget *w, const QString &name) {
    if (!name.isEmpty())
        w->setObjectName(QStringLiteral("row:") + name);
    rows->addWidget(w);
    return w;
}

// Accepts a null body and then finds nothing, so a page may ask before its body is built.
QWidget *findRow(QWidget *body, const QString &name) {
    return body ? body->findChild<QWidget *>(QStringLiteral("row:") + name) : nullptr;
}

// Any title or controller already in `args` is replaced. The title is also the row's name: "电话"
// becomes the object name "row:电话".
ItemEditor *editorRow(QVBoxLayout *rows, const QString &title, TextController *ctrl, ItemEditorArgs args) {
    args.title = titled(title);
    args.controller = ctrl;
    auto *e = new ItemEditor(std::move(args));
    addRow(rows, e, title);
    return e;
}

QWidget *band(const QString &text) {
    auto *box = new QWidget;
    fillWith(box, ThemeColor::secondaryHeader());
    auto *l = new QHBoxLayout(box);
    l->setContentsMargins(10, 6, 10, 6);
    l->addWidget(textView(text, {.fontSize = 12, .color = ThemeColor::hint()}));
    return box;
}

QWidget *titled(const QString &title) { return textView(title, {.fontSize = 14.2, .color = ThemeColor::text()}); }

RowBorder rowLine() { return RowBorder::below(BorderSide{.color = ThemeColor::dividerLine(), .width = 1}); }

QWidget *callButton(const QString &tel) {
    auto *call = new ExIconButton({.icon = kTpCallIcon, .text = nullptr, .onPressed = [tel] {
                                       // Only what a number needs reaches the system.
                                       static const QRegularExpression keep(QStringLiteral("[^0-9+]"));
                                       // Works on a copy because the captured text is const inside
                                       // the lambda. For example "010-123 456" becomes
                                       // "tel:010123456", and a leading + is kept.
                                       QDesktopServices::openUrl(QUrl(QStringLiteral("tel:") + QString(tel).remove(keep)));
                                   },
                                   .color = RGB::primary});
    call->setObjectName(QStringLiteral("callButton"));
    return call;
}

// The switch reads *status once, when the row is built; a later change of the value from elsewhere
// shows only after the row is built again. The lambda may hold `label` because switch and label
// belong to the same box.
QWidget *statusRow(bool *status) {
    auto *box = new QWidget;
    auto *l = new QHBoxLayout(box);
    l->setContentsMargins(10, 8, 10, 8);
    auto *title = titled(QStringLiteral("状态"));
    title->setFixedWidth(80);
    l->addWidget(title);
    auto *label = textView(*status ? QStringLiteral("启用") : QStringLiteral("停用"),
                           {.fontSize = 13.6, .color = ThemeColor::text()});
    l->addWidget(label);
    l->addStretch();
    auto *sw = new FSwitch({.value = *status, .onChanged = [status, label](bool on) {
                                *status = on;
                                label->setText(on ? QStringLiteral("启用") : QStringLiteral("停用"));
                            }});
    sw->setObjectName(QStringLiteral("statusSwitch"));
    l->addWidget(sw);
    return box;
}

// Either count is enough: no bills and one payment gives true, while a missing total or two
// missing counts give false.
bool trading(const std::optional<AcntTotalData> &t) {
    return t && (t->billCount.value_or(0) >= 1 || t->acntCount.value_or(0) >= 1);
}

// A missing total is worded like an empty one, with a count of 0 and an amount of 0 formatted by
// roundToTotal().
QString tradeText(const std::optional<AcntTotalData> &t) {
    return QStringLiteral("交易") + tpCount(t ? t->billCount : std::nullopt) + QStringLiteral("单")
           + roundToTotal(t ? t->billTotal.value_or(0) : 0.0) + QStringLiteral("元");
}

QString settleText(const std::optional<AcntTotalData> &t, const QString &word) {
    return word + tpCount(t ? t->acntCount : std::nullopt) + QStringLiteral("笔")
           + roundToTotal(t ? t->acntTotal.value_or(0) : 0.0) + QStringLiteral("元");
}

// The desktop app shows the statement as a form in a dialog, other platforms as a page of its own.
// Both branches are awaited, so the caller resumes only after they finish.
QCoro::Task<> openStatement(std::optional<int> id, QString name, int type) {
    StatementListData d;
    d.id = id;
    d.name = name;
    d.type = type;
    if (!ENV::isDesktopApp) {
        // From the partner's own page: a tapped bill turns the goods lines on.
        auto pushing = Routes::inst().to(new StatementDetailPage(d, true));
        co_await pushing;
        co_return;
    }
    QWidget *screen = new StatementDetailForm(d);
    ScaffoldDialogArgs frame{.title = QStringLiteral("交易明细"), .width = 1000};
    co_await showScaffoldDialog<bool>(screen, std::move(frame));
}

QCoro::Task<bool> wantsNext(bool continued, QString question) {
    if (continued)
        co_return true;
    co_return co_await showConfirmDialog(question);
}

// A page standing in a modal window closes that window; otherwise the router goes back. `result`
// is moved in just one of the two branches.
void closePage(QWidget *page, std::any result) {
    if (ModalRoute::of(page))
        ModalRoute::closeOwn(page, std::move(result));
    else
        Routes::inst().back(std::move(result));
}

} // namespace tp_pages
