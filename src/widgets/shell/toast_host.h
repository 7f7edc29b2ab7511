#pragma once

#include "util/toast.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;

// The layer that draws toasts over the whole window. It lets every mouse event
// through and keeps itself on top of its siblings.
class ToastHost : public QWidget, public ToastPresenter {
    Q_OBJECT
public:
    explicit ToastHost(QWidget *window);
    ~ToastHost() override;

    void showToast(const QString &text, int durationMs, ToastPosition position) override;
    void cancelAll() override;
    // A ready view (the loading box) shown in the toast layer until cancelled or timed out.
    void showWidget(QWidget *content, int durationMs, ToastPosition position = ToastPosition::center());

    // The toasts on screen, oldest first.
    QList<QWidget *> toasts() const;
    ToastPosition positionOf(const QWidget *toast) const;

    static ToastHost *instance();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Item {
        QPointer<QWidget> widget;
        ToastPosition position;
    };
    void add(QWidget *w, int durationMs, ToastPosition position);
    void relayout();

    QList<Item> items_;
};
