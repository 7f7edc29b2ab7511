#pragma once

#include "util/provider/list_provider.h" // LoadingProvider

#include <QObject>
#include <QString>
#include <QWidget>

class SuperRichText;

// The dark box with a spinner and a line of text of a loading toast.
class LoadingDialog : public QWidget {
    Q_OBJECT
public:
    explicit LoadingDialog(const QString &title, QWidget *parent = nullptr);
    QString title() const { return title_; }
    // The text shown now: the title, or the text of the last progress.
    QString text() const;

    // Shows the value bar at `value` of `maximum` and the text under the
    // spinner; an empty text keeps the one shown.
    void setProgress(int value, int maximum, const QString &text);
    int value() const { return value_; }
    int maximum() const { return maximum_; }

    // Shows a loading toast at the window's centre for at most 1000 seconds;
    // Toast::cancelToast() (or any dialog that clears the toasts) ends it.
    static LoadingDialog *showToast(const QString &title);
    static constexpr int kDurationMs = 1000 * 1000;

private:
    QString title_;
    SuperRichText *text_;
    QWidget *bar_;
    int value_ = 0;
    int maximum_ = 0;
};
