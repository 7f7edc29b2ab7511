#pragma once

#include "util/provider/list_provider.h" // LoadingProvider

#include <QObject>
#include <QString>
#include <QWidget>

// The dark box with a spinner and a line of text of a loading toast.
class LoadingDialog : public QWidget {
    Q_OBJECT
public:
    explicit LoadingDialog(const QString &title, QWidget *parent = nullptr);
    QString title() const { return title_; }

    // Shows a loading toast at the window's centre for at most 1000 seconds;
    // Toast::cancelToast() (or any dialog that clears the toasts) ends it.
    static LoadingDialog *showToast(const QString &title);
    static constexpr int kDurationMs = 1000 * 1000;

private:
    QString title_;
};
