#pragma once

#include "util/dialog_service.h"

// Draws the core's questions and notices with the app's dialogs.
class WidgetDialogPresenter : public DialogPresenter {
public:
    QCoro::Task<bool> confirm(QString message) override;
    QCoro::Task<> tips(QString message) override;

    // Installs the one presenter (idempotent).
    static void install();
};
