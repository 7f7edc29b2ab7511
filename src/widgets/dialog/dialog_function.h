#pragma once

#include "widgets/dialog/modal_route.h"
#include "util/text_style.h"

#include <QString>
#include <QWidget>
#include <any>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class ExIconButton;

struct ConfirmDialogArgs {
    QWidget *title = nullptr;   // none: no title and no title padding
    QWidget *content = nullptr; // none: an empty box
    std::function<void(bool)> onResult;
    std::optional<QString> confirmTitle; // phone layout only
    std::optional<QString> cancelTitle;  // phone layout only
};

// The yes/no dialog: a title, a content and "放弃"/"确定" (Enter confirms,
// Esc refuses on the desktop). Any close other than its buttons or Enter
// tells `onResult` false first.
class ConfirmDialog : public QWidget {
    Q_OBJECT
public:
    explicit ConfirmDialog(ConfirmDialogArgs args, QWidget *parent = nullptr);
    ExIconButton *confirmButton() const { return confirm_; }
    ExIconButton *cancelButton() const { return cancel_; }

protected:
    void showEvent(QShowEvent *) override;

private:
    void answer(bool yes);
    ConfirmDialogArgs args_;
    ExIconButton *confirm_ = nullptr;
    ExIconButton *cancel_ = nullptr;
    bool hooked_ = false;
};

struct CertainDialogArgs {
    QWidget *title = nullptr;
    QWidget *content = nullptr; // none: an empty box
    std::function<void(bool)> onResult;
};

// A notice with one stretched "确定" button.
class CertainDialog : public QWidget {
    Q_OBJECT
public:
    explicit CertainDialog(CertainDialogArgs args, QWidget *parent = nullptr);
    ExIconButton *okButton() const { return ok_; }

protected:
    void showEvent(QShowEvent *) override;

private:
    CertainDialogArgs args_;
    ExIconButton *ok_ = nullptr;
    bool hooked_ = false;
};

struct ConfirmArgs {
    std::optional<QString> cancelTitle;
    std::optional<QString> confirmTitle;
    std::function<void()> onConfirm; // called once when the user confirms
    std::optional<TextStyle> style;  // none: size 14.2
    std::optional<Qt::Alignment> textAlign; // none: centred
};

// Asks a yes/no question; runs enclosed in "┋" are set in size 12. True when
// confirmed, false however else it closes. Clears the toasts first.
QCoro::Task<bool> showConfirmDialog(const QString &message, ConfirmArgs args = {});

struct TipsArgs {
    bool barrierDismissible = true;
    std::optional<QString> content;
    QWidget *textWidget = nullptr; // given: the whole dialog, without title or button
    std::optional<QString> title;  // none: "提示"
    // Given: Esc closes the dialog with this answer, though a press beside it does not.
    std::any escapeAnswer;
};

namespace detail {
QCoro::Task<std::any> showTipsDialogAny(TipsArgs args);
}

// A titled notice with "确定" (true); none when closed otherwise. A given
// `textWidget` closes its route itself with a value of type T. Clears the toasts.
template <typename T = bool>
QCoro::Task<std::optional<T>> showTipsDialog(TipsArgs args = {}) {
    const std::any r = co_await detail::showTipsDialogAny(std::move(args));
    co_return anyAs<T>(r);
}

// A one-line notice with "确定": true after it, false otherwise. Leaves the toasts.
QCoro::Task<bool> showCertainDialog(const QString &message);
