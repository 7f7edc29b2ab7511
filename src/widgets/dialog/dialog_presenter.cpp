/*
 * Forwards the core's questions and notices to the app's dialog functions; the registered
 * presenter is a function static, so its pointer stays valid until the program ends.
 */
#include "widgets/dialog/dialog_presenter.h"

#include "widgets/dialog/dialog_function.h"

QCoro::Task<bool> WidgetDialogPresenter::confirm(QString message) {
    co_return co_await showConfirmDialog(message);
}

QCoro::Task<> WidgetDialogPresenter::tips(QString message) {
    TipsArgs args{.content = message};
    co_await showTipsDialog(std::move(args));
}

void WidgetDialogPresenter::install() {
    static WidgetDialogPresenter presenter;
    DialogService::setPresenter(&presenter);
}
