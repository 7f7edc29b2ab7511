/*
 * Asks yes/no questions and shows notices, each as a card on a modal route whose closing value
 * becomes the answer. Buttons and the Enter key close the route with a value, and the coroutines,
 * suspended on the route's result, convert it for the caller. The two dialog classes also report
 * through `onResult`; a hook registered when they are shown covers dismissals that come from none
 * of their buttons. The tips dialog needs no class: it builds its body in place, or takes a
 * finished widget from the caller.
 */
#include "widgets/dialog/dialog_function.h"

#include "util/env.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/layout/flex_list.h"
#include "widgets/mouse_keyboard_control.h"
#include "widgets/text/super_rich_text.h"
#include "util/theme.h"

#include <QKeyEvent>

namespace {
// Text of the dialogs' default style (title and content of a dialog).
constexpr double kDialogText = 13.6;

QWidget *paddedInDialogFunction(QWidget *child, Insets insets) {
    // The minimal main size keeps the column as high as the child and its insets, so it claims no
    // spare height in the card.
    return new FlexList({child}, FlexListArgs{.axis = FlexAxis::column, .mainSize = MainAxisSize::min, .padding = insets});
}

// Registers a hook that runs before the route holding `w` is dismissed.
void hookDismiss(QWidget *w, bool &hooked, std::function<void()> fn) {
    // Show events can come more than once, and a second hook would report the same dismissal
    // twice. While no route is found the flag stays false, so the next show tries again.
    if (hooked)
        return;
    if (ModalRoute *r = ModalRoute::of(w)) {
        r->addBeforeDismiss(std::move(fn));
        hooked = true;
    }
}

} // namespace

// ---- ConfirmDialog ----

ConfirmDialog::ConfirmDialog(ConfirmDialogArgs args, QWidget *parent) : QWidget(parent), args_(std::move(args)) {
    QList<QWidget *> parts;
    // Empty widgets stand in for a missing title or content, so the list handed to DialogCard
    // holds no null pointers.
    parts.append(args_.title ? paddedInDialogFunction(args_.title, Insets::symmetric(20, 26)) : new QWidget);
    parts.append(args_.content ? args_.content : new QWidget);

    if (ENV::isDesktopApp) {
        cancel_ = new ExIconButton({.text = textView(QStringLiteral("放弃"), TST::subtitle()),
                                    .onPressed = [this] { answer(false); },
                                    .width = 120,
                                    .height = 36,
                                    .backgroundColor = ThemeColor::canvas()});
        confirm_ = new ExIconButton({.text = textView(QStringLiteral("确定"), TST::onPrimary(13.6)),
                                     .onPressed = [this] { answer(true); },
                                     .width = 120,
                                     .height = 36,
                                     .backgroundColor = RGB::deepPrimary});
        parts.append(new FlexList({cancel_, confirm_}, FlexListArgs{.axis = FlexAxis::row,
                                                                   .padding = Insets{10, 0, 10, 0},
                                                                   .margin = Insets{10, 10, 10, 20},
                                                                   .flexes = {1},
                                                                   .separator = [] { return sizedBox(15, 0); }}));
    } else {
        // Without a caption this returns an optional that holds a null pointer, not an empty
        // optional; a test with has_value() would find it set.
        auto caption = [](const std::optional<QString> &t) -> std::optional<QWidget *> {
            if (!t)
                return nullptr;
            return textView(*t, {.fontSize = 12});
        };
        cancel_ = new ExIconButton({.icon = 58912, .text = caption(args_.cancelTitle), .onPressed = [this] { answer(false); },
                                    .iconSize = 18, .borderRadius = Radii{}});
        confirm_ = new ExIconButton({.icon = 58906, .text = caption(args_.confirmTitle), .onPressed = [this] { answer(true); },
                                     .iconSize = 24, .borderRadius = Radii{}});
        parts.append(lineBox(Qt::Horizontal, ThemeColor::dividerLine()));
        auto *row = new QWidget;
        auto *l = new FlexLayout(FlexAxis::row, row);
        // Equal stretch on both buttons keeps the dividing line in the middle of the row.
        l->addWidget(cancel_, 1);
        l->addWidget(lineBox(Qt::Vertical, ThemeColor::dividerLine()));
        l->addWidget(confirm_, 1);
        row->setFixedHeight(50);
        parts.append(row);
    }

    auto *card = new DialogCard(parts, 10);
    auto *keys = new DeskTopKeyboardPress(card, [this](QWidget *, QKeyEvent *e) {
        // Releases arrive here as well; without this check, letting go of Enter would count as a
        // second answer.
        if (e->type() != QEvent::KeyPress)
            return KeyResult::ignored;
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            answer(true);
            return KeyResult::handled;
        }
        if (e->key() == Qt::Key_Escape && args_.onResult)
            args_.onResult(false); // the route's own Esc handling closes it
        return KeyResult::ignored;
    });
    auto *l = new FlexLayout(FlexAxis::column, this);
    l->addWidget(keys);
    QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Tells the surrounding layout that the height depends on the width, as it does for text that
    // wraps.
    p.setHeightForWidth(true);
    setSizePolicy(p);
}

// Done on show and not in the constructor, because the dialog is built first and handed to
// ModalRoute::open afterwards, so there is no route to hook before that.
void ConfirmDialog::showEvent(QShowEvent *) {
    hookDismiss(this, hooked_, [this] {
        if (args_.onResult)
            args_.onResult(false);
    });
}

// The single way out for both buttons and Enter. After the route has closed, further answers are
// dropped, so a double click reports once. The callback runs before the close and thus still finds
// the route open; `yes` then becomes the route's result. Outside any route the callback runs all
// the same.
void ConfirmDialog::answer(bool yes) {
    ModalRoute *r = ModalRoute::of(this);
    if (r && r->isClosed())
        return;
    if (args_.onResult)
        args_.onResult(yes);
    ModalRoute::closeOwn(this, yes);
}

// ---- CertainDialog ----

CertainDialog::CertainDialog(CertainDialogArgs args, QWidget *parent) : QWidget(parent), args_(std::move(args)) {
    ok_ = new ExIconButton({.text = textView(QStringLiteral("确定"), TST::onPrimary()),
                            .onPressed =
                                [this] {
                                    // A click that arrives after the route has closed is dropped,
                                    // so `onResult` hears true only once.
                                    ModalRoute *r = ModalRoute::of(this);
                                    if (r && r->isClosed())
                                        return;
                                    // The reverse order of ConfirmDialog::answer: the route closes
                                    // first, then the callback runs. `args_` is read after the
                                    // close, so the dialog must still exist when closeOwn returns.
                                    ModalRoute::closeOwn(this, true);
                                    if (args_.onResult)
                                        args_.onResult(true);
                                },
                            .margin = Insets::all(10),
                            .height = 40,
                            .backgroundColor = RGB::primary});
    QList<QWidget *> parts{args_.title ? paddedInDialogFunction(args_.title, Insets::symmetric(20, 30)) : new QWidget,
                           args_.content ? args_.content : new QWidget, ok_};
    auto *l = new FlexLayout(FlexAxis::column, this);
    l->addWidget(new DialogCard(parts, 10));
    QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
    p.setHeightForWidth(true);
    setSizePolicy(p);
}

// Hooked on show for the same reason as in ConfirmDialog; a dismissal reports false, while the
// button reports true itself.
void CertainDialog::showEvent(QShowEvent *) {
    hookDismiss(this, hooked_, [this] {
        if (args_.onResult)
            args_.onResult(false);
    });
}

// ---- the dialog functions ----

QCoro::Task<bool> showConfirmDialog(const QString &message, ConfirmArgs args) {
    // `message` is a reference and is read only before the co_await, so the caller's string need
    // not outlive the first suspension.
    Toast::cancelToast();
    auto *title = new SuperRichText({MarkerText{QStringLiteral("┋"), {.fontSize = 12}}}, message,
                                    SuperRichTextArgs{.style = args.style.value_or(TextStyle{.fontSize = 14.2}),
                                                      .textAlign = args.textAlign.value_or(Qt::AlignHCenter)});
    title->setMaximumWidth(300);
    // The dialog's handler gets its own copy, independent of this coroutine's arguments.
    auto onConfirm = args.onConfirm;
    auto *dialog = new ConfirmDialog({.title = title,
                                      .onResult = [onConfirm](bool yes) {
                                          // Called from answer() while the route is still open, so
                                          // `onConfirm` has run before the awaiting caller
                                          // receives true.
                                          if (yes && onConfirm)
                                              onConfirm();
                                      },
                                      .confirmTitle = args.confirmTitle,
                                      .cancelTitle = args.cancelTitle});
    ModalRoute *route = ModalRoute::open(dialog, {.barrierDismissible = true});
    const std::any r = co_await route->result();
    // A close that carries no bool, such as a press outside the card, counts as false.
    co_return anyAs<bool>(r).value_or(false);
}

// Two ways to a body: a given `textWidget` is used as it is and must close the route itself,
// otherwise title, text and button are built here. Card, Esc answer and route are then the same
// for both.
QCoro::Task<std::any> detail::showTipsDialogAny(TipsArgs args) {
    Toast::cancelToast();
    QWidget *body = args.textWidget;
    // Set only for the body built here; a given `textWidget` gets neither the Enter handling nor
    // the focus below.
    QWidget *keys = nullptr;
    if (!body) {
        auto *title = textView(args.title.value_or(QStringLiteral("提示")),
                               TST::contentBold());
        auto *content = textView(args.content.value_or(QString()), {.fontSize = kDialogText, .color = ThemeColor::text()});
        auto *ok = new ExIconButton({.text = textView(QStringLiteral("确定"),
                                                      {.fontSize = 14.2, .fontWeight = 700, .color = QColor(Qt::white)}),
                                     .height = 35,
                                     .backgroundColor = RGB::primary});
        body = new FlexList({new FlexList({title}, {.axis = FlexAxis::column, .mainSize = MainAxisSize::min,
                                                    .padding = Insets{0, 10, 0, 10}}),
                             new FlexList({content}, {.axis = FlexAxis::column, .mainSize = MainAxisSize::min,
                                                      .padding = Insets{5, 0, 5, 0}}),
                             sizedBox(0, 20), ok, sizedBox(0, 10)},
                            FlexListArgs{.axis = FlexAxis::column, .mainSize = MainAxisSize::min});
        // "确定" answers for this dialog only.
        ok->setOnPressed([ok] { ModalRoute::closeOwn(ok, true); });
        body->setMaximumWidth(400);
        // Enter answers as "确定" does, so a notice never traps the keyboard.
        body = keys = new DeskTopKeyboardPress(body, [ok](QWidget *, QKeyEvent *e) {
            // Only the press of an Enter key answers. Everything else is left unhandled, Esc among
            // it, which is dealt with through the route's arguments.
            if (e->type() != QEvent::KeyPress || (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter))
                return KeyResult::ignored;
            ModalRoute::closeOwn(ok, true);
            return KeyResult::handled;
        });
    }
    // `body` is by now the key wrapper or the caller's widget, so this limits the outermost one;
    // the call above reached only the inner list.
    body->setMaximumWidth(400);
    auto *card = new DialogCard({body}, 10, Insets::all(10));
    ModalRouteArgs routeArgs{.barrierDismissible = args.barrierDismissible};
    // Esc is settled apart from the barrier: with `barrierDismissible` false and an answer of
    // false, Esc closes with false while a press beside the card leaves it open. The answer has to
    // hold the type T that the caller of showTipsDialog asks for.
    if (args.escapeAnswer.has_value()) {
        routeArgs.escDismisses = true;
        // The answer is copied into the handler, which may run long after `args` was read.
        routeArgs.onEscape = [card, answer = args.escapeAnswer] { ModalRoute::closeOwn(card, answer); };
    }
    ModalRoute *route = ModalRoute::open(card, std::move(routeArgs));
    // The keys at once: an Enter right after the dialog came answers it.
    if (keys && keys->focusPolicy() != Qt::NoFocus)
        keys->setFocus(Qt::OtherFocusReason);
    co_return co_await route->result();
}

QCoro::Task<bool> showCertainDialog(const QString &message) {
    auto *title = textView(message, TST::label());
    title->setMaximumWidth(300);
    // The callback does nothing because the answer is taken from the route's result below.
    auto *dialog = new CertainDialog({.title = title, .onResult = [](bool) {}});
    ModalRoute *route = ModalRoute::open(dialog, {.barrierDismissible = true});
    const std::any r = co_await route->result();
    // A dismissal without a value counts as false, as in showConfirmDialog.
    co_return anyAs<bool>(r).value_or(false);
}
