#pragma once

#include "util/dialog_service.h"

#include <QPointer>

class LoadingDialog;

// The widget kit's loading toast and tips dialog behind DialogService.
class AppDialogPresenter : public DialogPresenter {
public:
    AppDialogPresenter();
    ~AppDialogPresenter() override;

    void showProgress(const QString &message) override;
    void closeProgress() override;
    QCoro::Task<> showTips(QString content) override;

private:
    QPointer<LoadingDialog> progress_;
};
