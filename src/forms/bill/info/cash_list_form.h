#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>

class BM;
class QVBoxLayout;

// The settlement accounts of a goods bill: the money paid or received split
// over them, and the debt that stays. Every entry goes into the bill at once.
class CashListForm : public QWidget {
    Q_OBJECT
public:
    explicit CashListForm(BM &bm, QWidget *parent = nullptr);

    // Pressing an account's amount: typed in a dialog.
    QCoro::Task<> enterMoney(int index);
    // An account's select mark.
    void toggleSelect(int index);
    // "添加": a new account under "10".
    QCoro::Task<> addAccount();
    // The row of an account.
    QWidget *accountRow(int index) const;
    QString directionWord() const;
    void redraw();

private:
    BM &bm_;
    QWidget *body_ = nullptr;
    QVBoxLayout *column_;
};
