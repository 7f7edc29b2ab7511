/*
 * Registers itself as DialogService's presenter while it lives and keeps at most one loading
 * toast, closing the old before showing another.
 */
#include "app/dialog_presenter.h"

#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/loading_dialog.h"

AppDialogPresenter::AppDialogPresenter() { DialogService::setPresenter(this); }

AppDialogPresenter::~AppDialogPresenter() {
    // Another presenter may have taken over since, and its registration must stay.
    if (DialogService::presenter() == this)
        DialogService::setPresenter(nullptr);
    closeProgress();
}

void AppDialogPresenter::showProgress(const QString &message) {
    closeProgress();
    progress_ = LoadingDialog::showToast(message);
}

void AppDialogPresenter::closeProgress() {
    if (progress_)
        progress_->deleteLater();
    progress_ = nullptr;
}

QCoro::Task<> AppDialogPresenter::showTips(QString content) {
    TipsArgs args{.content = std::move(content)};
    co_await showTipsDialog(std::move(args));
}
