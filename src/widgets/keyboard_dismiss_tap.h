#pragma once

#include <QWidget>

// Around the whole application: on a pad, a press that no control takes moves
// the focus out of the focused text field (which hides the on-screen keyboard).
class KeyboardDismissTap : public QWidget {
    Q_OBJECT
public:
    explicit KeyboardDismissTap(QWidget *child, QWidget *parent = nullptr);
    QWidget *child() const { return child_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void hideKeyboard_();
    QWidget *child_;
};
