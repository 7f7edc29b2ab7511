#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

// Draws the dialogs that code below the widget layer asks for; the application
// installs one at start-up, tests a recorder.
class DialogPresenter {
public:
    virtual ~DialogPresenter() = default;
    // The one progress notice of a long server operation, until closed.
    virtual void showProgress(const QString &message) = 0;
    virtual void closeProgress() = 0;
    // A notice with one "确定"; done when it closes.
    virtual QCoro::Task<> showTips(QString content) = 0;
};

// Without a presenter nothing shows and a notice is done at once.
class DialogService {
public:
    DialogService() = delete;

    static void showProgress(const QString &message);
    static void closeProgress();
    static QCoro::Task<> showTips(QString content);

    static void setPresenter(DialogPresenter *presenter);
    static DialogPresenter *presenter();
};
