/*
 * Builds the pieces the row editors share. The widget helpers return their widgets without a
 * parent, so the caller has to put them into a layout or give them one. inputText() is a coroutine
 * that opens a dialog, waits for it to close and gives its caller the text, or nothing.
 */
#include "print/edit/print_edit_parts.h"

#include "util/state_page/frame_parts.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/text_editor.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <memory>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace print_edit {

SuperRichText *alignedText(const QString &text, const TextStyle &style, Qt::Alignment align) {
    return new SuperRichText({}, text, {.style = style, .textAlign = align});
}

QWidget *titleBar(const QString &title, std::function<void()> onConfirm, ExIconButton **confirm, double iconSize) {
    auto *bar = new QWidget;
    fillBackground(bar, ThemeColor::appBar());
    bar->setFixedHeight(45);
    auto *l = new QHBoxLayout(bar);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto *text = alignedText(title, TST::title(), Qt::AlignCenter);
    // The stretch gives the draggable title all the width that the confirm button leaves.
    l->addWidget(new MouseMovedTitle(text), 1);
    auto *b = new ExIconButton({.icon = 58906, .onPressed = std::move(onConfirm), .padding = Insets::symmetric(10, 4),
                                .iconSize = iconSize, .color = RGB::primary, .tooltip = QStringLiteral("确定")});
    b->setObjectName(QStringLiteral("confirmRow"));
    l->addWidget(b);
    // The caller may pass null if it does not need the button afterwards.
    if (confirm)
        *confirm = b;
    return bar;
}

ExIconButton *toolButton(int icon, double iconSize, const QString &tooltip, std::function<void()> onPressed) {
    auto *b = new ExIconButton({.icon = icon, .onPressed = std::move(onPressed), .padding = Insets{},
                                .iconSize = iconSize, .width = 35, .height = 35, .tooltip = tooltip});
    // Fixes the widget's size as well, so a layout cannot stretch or squeeze the button.
    b->setFixedSize(35, 35);
    return b;
}

QCoro::Task<std::optional<QString>> inputText(QString initial, bool multiLine, std::optional<int> maxLength) {
    auto *box = new QWidget;
    auto *bl = new QVBoxLayout(box);
    bl->setContentsMargins(20, 20, 20, 20);
    auto *editor = new TextEditor({.height = multiLine ? 180.0 : 50.0,
                                   .width = 300,
                                   .iniValue = initial,
                                   .fillColor = ThemeColor::canvas(),
                                   .borderColor = QColor(Qt::transparent),
                                   .hintText = QString(),
                                   .autofocus = true,
                                   .maxLines = multiLine ? 8 : 1,
                                   .maxLength = maxLength});
    editor->setObjectName(QStringLiteral("rowTextEditor"));
    bl->addWidget(editor);
    // Shared by this coroutine and the dialog's handler. It stays empty unless the dialog is
    // confirmed, and that is how a cancel is told from an empty text.
    auto typed = std::make_shared<std::optional<QString>>();
    // The editor belongs to the dialog and can go with it, so the handlers below check this
    // pointer before using it.
    QPointer<TextEditor> field(editor);
    // The text is copied when the answer is given, while the editor can still be read.
    auto *dialog = new ConfirmDialog({.content = box, .onResult = [typed, field](bool yes) {
                                          if (yes && field)
                                              *typed = field->text();
                                      }});
    ModalRoute *route = ModalRoute::open(dialog, {.barrierDismissible = true});
    // The focus is set from the event loop, after the dialog has been opened, on whichever inner
    // input the editor has.
    QTimer::singleShot(0, editor, [field] {
        if (field && field->field())
            field->field()->setFocus();
        else if (field && field->area())
            field->area()->setFocus();
    });
    (void)co_await route->result();
    // The page is gone by now: the text was kept when it answered.
    co_return std::optional<QString>(*typed);
}

} // namespace print_edit
