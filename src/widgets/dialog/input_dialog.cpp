/*
 * Shows small dialogs that take one line of text or several in a row. The two functions build an
 * editor, its text controller and the buttons, open them as a modal route and wait for its result,
 * which is the text passed to closeOwn or none. InputDialog is a widget instead: whoever creates
 * it shows it, and its confirm() awaits the caller's onOk before closing with the answer. In all
 * three the controller is the shared state that the editor writes and the button handlers read.
 */
#include "widgets/dialog/input_dialog.h"

#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/flex_list.h"
#include "widgets/text/super_rich_text.h"
#include "util/theme.h"

#include <QClipboard>
#include <QLineEdit>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

namespace {
// Two buttons side by side with a line between them, each taking half.
QWidget *buttonRow(QWidget *left, QWidget *right, int height, QWidget *separator) {
    // Both sides get stretch 1 and the separator none, so the halves stay equal whatever their
    // labels are.
    auto *row = new QWidget;
    auto *l = new FlexLayout(FlexAxis::row, row);
    l->addWidget(left, 1);
    l->addWidget(separator);
    l->addWidget(right, 1);
    row->setFixedHeight(height);
    return row;
}

TextStyle fieldStyle() { return {.fontSize = 14.2, .fontWeight = 700}; }

} // namespace

// With continueInput the entries reach the caller through onOk alone, since the cancel button then
// closes the dialog without a result. Without it the text goes to onOk, if set, and is also
// returned.
QCoro::Task<std::optional<QString>> showInputDialog(QWidget *title, InputDialogArgs args) {
    // Created before the editor because the handlers below capture it; it gets the editor as its
    // parent further down.
    auto *controller = new TextController(args.iniValue);
    // Filled in once the editor exists; the handlers below run later.
    auto editorRef = std::make_shared<QPointer<TextEditor>>();
    // The handlers copy what they need out of args, so they do not lean on this coroutine's frame.
    const auto onOk = args.onOk;
    const bool continueInput = args.continueInput;
    // The common path of Enter and the OK button. The text is read first, since the field may be
    // emptied below, and onOk hears it before the dialog closes. Empty text is passed on like any
    // other.
    auto entered = [controller, onOk, continueInput, editorRef](bool refocus) {
        const QString text = controller->text();
        if (onOk)
            onOk(text);
        if (!continueInput) {
            // The text given here becomes the route's result, which the coroutine awaits at its
            // end.
            if (*editorRef)
                ModalRoute::closeOwn(*editorRef, text);
            return;
        }
        controller->setText(QString());
        // Enter passes true and the OK button false. The controller is the timer's context object,
        // so nothing fires if the dialog is destroyed within the 200 ms; the pointer test covers
        // the editor as well.
        if (refocus) {
            // Enter with the done action took the focus away.
            QTimer::singleShot(200, controller, [editorRef] {
                if (*editorRef)
                    (*editorRef)->input()->setFocus(Qt::OtherFocusReason);
            });
        }
    };

    // The height grows by 40 for each line: maxLines 3 gives 120, while 0 or a negative number
    // still gives 40.
    auto *editor = new TextEditor({.autoSelection = args.autoSelection,
                                   .showClear = false,
                                   .height = 40.0 * std::max(1, args.maxLines),
                                   .iniValue = args.iniValue,
                                   .controller = controller,
                                   .onSubmitted = [entered](const QString &) { entered(true); },
                                   .textInputAction = TextInputAction::done,
                                   .decimalPlaces = args.decimalPlaces,
                                   .enableMinus = args.enableMinus,
                                   .fillColor = ThemeColor::scaffoldBackground(),
                                   .borderRadius = Radii::all(6),
                                   .contentPadding = Insets::all(7),
                                   .keyboardType = args.keyboardType,
                                   .style = fieldStyle(),
                                   .textAlign = args.textAlign,
                                   .autofocus = true,
                                   .maxLines = args.maxLines,
                                   .maxLength = args.maxLength,
                                   .inputFormatters = args.inputFormatters,
                                   .hoverColor = KitColor::fieldHover()});
    // The editor now owns the controller, so the two go together and the captured pointer is good
    // for as long as the editor lives.
    controller->setParent(editor);
    *editorRef = editor;

    auto *paste = new ExIconButton({.text = textView(QStringLiteral("粘贴"), TST::hint()),
                                    .onPressed = [editorRef] {
                                        // The clipboard is read at the press, not when the dialog
                                        // opens, so text copied in the meantime is found.
                                        const QString clip = QGuiApplication::clipboard()->text();
                                        // Pasted text passes the same filters as typed text.
                                        if (!clip.isEmpty() && *editorRef)
                                            (*editorRef)->pasteText(clip);
                                    }});
    paste->setObjectName(QStringLiteral("pasteButton"));
    // Closes without a value, which makes the function return none. The handler is set afterwards
    // because it captures the button itself.
    auto *cancel = new ExIconButton({.icon = 58912, .text = textView(QString(), {.fontSize = 13}), .iconSize = 18});
    cancel->setOnPressed([cancel] { ModalRoute::closeOwn(cancel); });
    auto *ok = new ExIconButton({.icon = 58906, .text = textView(QString(), {.fontSize = 13}),
                                 .onPressed = [entered] { entered(false); }, .iconSize = 24});
    cancel->setObjectName(QStringLiteral("cancelButton"));
    ok->setObjectName(QStringLiteral("okButton"));

    const CrossAxisAlignment cross = args.crossAxisAlignment;
    // A missing title or subtitle is replaced by an empty widget, so the list does not receive a
    // null pointer.
    auto *head = new FlexList({title ? title : new QWidget, args.subTitle ? args.subTitle : new QWidget},
                              FlexListArgs{.axis = FlexAxis::column, .mainSize = MainAxisSize::min,
                                           .crossAlignment = cross, .padding = Insets{20, 26, 20, 10}});
    auto *block = new FlexList({editor, sizedBox(0, 10), paste},
                               FlexListArgs{.axis = FlexAxis::column, .mainSize = MainAxisSize::min,
                                            .padding = Insets::all(10)});
    auto *card = new DialogCard({head, block, sizedBox(0, 5), lineBox(Qt::Horizontal, ThemeColor::dividerLine()),
                                 buttonRow(cancel, ok, 50, lineBox(Qt::Vertical, ThemeColor::dividerLine()))},
                                10);
    ModalRoute *route = ModalRoute::open(card, {.barrierDismissible = false});
    const std::any r = co_await route->result();
    // Turns the route's untyped result back into text; the closing call must therefore pass a
    // QString, as the one in entered does.
    co_return anyAs<QString>(r);
}

// Hands each entry to onInput as it is made. The text confirmed with the add button reaches the
// caller twice, through onInput and as the result, so a caller should act on one of them only.
QCoro::Task<std::optional<QString>> showInputDialogContinue(std::function<void(const QString &)> onInput,
                                                           QWidget *title, InputContinueArgs args) {
    auto *controller = new TextController();
    // Enter uses the next action here rather than done, and there is no delayed refocus as in
    // showInputDialog.
    auto *editor = new TextEditor({.autoSelection = true,
                                   .showClear = false,
                                   .controller = controller,
                                   .onSubmitted = [onInput, controller](const QString &text) {
                                       // onInput runs before the field is emptied, so it still
                                       // sees the entry.
                                       if (onInput)
                                           onInput(text);
                                       controller->setText(QString());
                                   },
                                   .textInputAction = TextInputAction::next,
                                   .fillColor = ThemeColor::canvas(),
                                   .borderRadius = Radii::all(6),
                                   .contentPadding = Insets::all(7),
                                   .style = fieldStyle(),
                                   .textAlign = args.textAlign,
                                   .autofocus = true,
                                   .maxLength = args.maxLength,
                                   .hoverColor = KitColor::fieldHover()});
    controller->setParent(editor);
    auto *add = new ExIconButton({.icon = 58906, .text = textView(QStringLiteral("新增"), {.fontSize = 14.2}), .iconSize = 18});
    // The text is copied before onInput runs, so the result is the text as it stood at the press
    // even if the callback changes the field.
    add->setOnPressed([add, onInput, controller] {
        const QString text = controller->text();
        if (onInput)
            onInput(text);
        ModalRoute::closeOwn(add, text);
    });
    // Does the same as Enter: it hands over the text, empties the field and leaves the dialog open
    // for the next name.
    auto *more = new ExIconButton({.icon = 59080, .text = textView(QStringLiteral("连续新增"), {.fontSize = 14.2}),
                                   .onPressed = [onInput, controller] {
                                       if (onInput)
                                           onInput(controller->text());
                                       controller->setText(QString());
                                   },
                                   .iconSize = 24});
    add->setObjectName(QStringLiteral("addButton"));
    more->setObjectName(QStringLiteral("addMoreButton"));
    auto *head = new FlexList({title ? title : new QWidget}, FlexListArgs{.axis = FlexAxis::column, .mainSize = MainAxisSize::min,
                                                                          .padding = Insets{20, 26, 20, 10}});
    auto *block = new FlexList({editor}, FlexListArgs{.axis = FlexAxis::column, .mainSize = MainAxisSize::min,
                                                      .padding = Insets::all(10)});
    auto *card = new DialogCard({head, block, lineBox(Qt::Horizontal, ThemeColor::dividerLine()),
                                 buttonRow(add, more, 50, lineBox(Qt::Vertical, ThemeColor::dividerLine()))},
                                10);
    // Unlike showInputDialog, a press on the barrier closes this one. The result is then none, but
    // entries already handed to onInput stand.
    ModalRoute *route = ModalRoute::open(card, {.barrierDismissible = true});
    const std::any r = co_await route->result();
    co_return anyAs<QString>(r);
}

// The parameter args is moved into args_ before the body runs, so the body has to read args_. The
// controller has this widget as its parent and lives as long as it does.
InputDialog::InputDialog(InputDialogViewArgs args, QWidget *parent)
    : QWidget(parent), args_(std::move(args)), controller_(new TextController(QString(), this)) {
    editor_ = new TextEditor({.autoSelection = true, .showClear = false, .controller = controller_,
                              .textInputAction = TextInputAction::next, .margin = Insets{20, 10, 20, 0},
                              .borderRadius = Radii::all(2), .contentPadding = Insets::all(4),
                              .textAlign = Qt::AlignRight, .autofocus = true, .hoverColor = KitColor::fieldHover()});
    auto *fieldBox = new FlexList({editor_}, FlexListArgs{.axis = FlexAxis::column, .mainSize = MainAxisSize::min,
                                                          .padding = Insets{10, 10, 10, 20}});
    // Both buttons come from this helper as ExIconButton, which is what makes the static casts
    // below valid although the members are plain QWidget pointers.
    auto plain = [](const QString &t) {
        return new ExIconButton({.text = textView(t, TST::subtitle()), .borderRadius = Radii{}});
    };
    cancel_ = plain(QStringLiteral("取消"));
    ok_ = plain(QStringLiteral("确定"));
    static_cast<ExIconButton *>(cancel_)->setOnPressed([this] { ModalRoute::closeOwn(this); });
    // The task returned by confirm() is dropped; the coroutine starts at once and finishes on its
    // own.
    static_cast<ExIconButton *>(ok_)->setOnPressed([this] { confirm(); });
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    ok_->setObjectName(QStringLiteral("okButton"));
    QList<QWidget *> parts;
    // The order of parts is the order from top to bottom. A hidden title is left out altogether,
    // so it leaves no gap above the field.
    if (!args_.hideTitle)
        parts.append(new FlexList({textView(args_.title, TST::subtitle())},
                                  FlexListArgs{.axis = FlexAxis::column, .mainSize = MainAxisSize::min,
                                               .padding = Insets{0, 20, 0, 10}}));
    parts.append(fieldBox);
    parts.append(lineBox(Qt::Horizontal, KitColor::inputDivider(), 2));
    // The height of 48 matches the button row below; change both together.
    auto *sep = new FlexList({lineBox(Qt::Vertical, KitColor::inputDivider())}, FlexListArgs{.axis = FlexAxis::row, .width = 0.6, .height = 48});
    parts.append(buttonRow(cancel_, ok_, 48, sep));
    auto *card = new DialogCard(parts, 8);
    card->color = ThemeColor::background();
    card->setFixedWidth(360);
    auto *l = new FlexLayout(FlexAxis::column, this);
    // The widget may be larger than its card, which keeps its fixed width and sits in the middle
    // of the column.
    l->setMainAlignment(MainAxisAlignment::center);
    l->addWidget(card);
}

// An ignored press goes on to the parent widget instead of ending here.
void InputDialog::mousePressEvent(QMouseEvent *e) { e->ignore(); }

// Closes the dialog with the answer of onOk, or without a result when no onOk was given. The text
// is handed over as typed, empty or not.
QCoro::Task<> InputDialog::confirm() {
    // The dialog can be closed and destroyed while onOk is still working. After the wait no member
    // may be touched until this pointer has been tested; if the dialog is gone, the answer is
    // dropped.
    QPointer<InputDialog> self(this);
    if (!args_.onOk) {
        ModalRoute::closeOwn(this);
        co_return;
    }
    // The dialog stays open during this wait, and the answer is passed on unchanged, even an empty
    // std::any.
    const std::any result = co_await args_.onOk(controller_->text());
    if (!self)
        co_return;
    ModalRoute::closeOwn(self, result);
}
