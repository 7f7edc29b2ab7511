#pragma once

#include <QAbstractScrollArea>
#include <QStringList>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class BillGoodsStockBar;
class CartGoods;
class ExIconButton;

struct BillSelectHeadArgs {
    const CartGoods *goods = nullptr;
    int whseId = 0; // marked at first; 0 none
    std::function<void(std::optional<int>)> onChanged;
};

// The head of the line dialogs: the goods photo and its stock bar in a strip
// that drags the dialog's window, and the close button.
class BillSelectHead : public QWidget {
    Q_OBJECT
public:
    explicit BillSelectHead(BillSelectHeadArgs args, QWidget *parent = nullptr);
    BillGoodsStockBar *stockBar() const { return stockBar_; }
    ExIconButton *closeButton() const { return close_; }

    // Once the dialog has its size: its floating window takes the dialog's
    // height + 30 and is centred again.
    static void fitWindow(QWidget *dialog);

private:
    BillGoodsStockBar *stockBar_;
    ExIconButton *close_;
};

// The keyboard-driven list of the spec and batch dialogs: a title row of
// equal cells and one row per item, painted (a dialog may list hundreds);
// optionally a quantity stepper cell at the end. Hovering a row makes it the
// current row; ↑ and ↓ move it.
class BillSelectRows : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit BillSelectRows(QStringList titles, bool stepper, QWidget *parent = nullptr);

    static constexpr int kStepperWidth = 200;

    void setRows(QList<QStringList> rows);
    // One row's texts (the stepper's quantity last when there is a stepper).
    void setRow(int row, QStringList texts);
    int rowCount() const { return int(rows_.size()); }
    const QStringList &row(int i) const { return rows_[i]; }
    int current() const { return current_; }
    void setCurrent(int row);
    int rowHeight() const;
    // Where things are, in the viewport.
    QRect rowRect(int row) const;
    QRect minusRect(int row) const;
    QRect plusRect(int row) const;
    QRect qtyRect(int row) const;
    // The height all rows and the title take.
    int contentHeight() const;
    QSize sizeHint() const override;

    std::function<void(int row, int delta)> onStep; // +1 / −1: → ←, "+" "−"
    std::function<void(int row)> onActivate;        // Enter, a double click on the texts
    std::function<void(int row)> onQtyTap;

protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    int rowAt(QPoint p) const;
    int textWidth() const;
    void refreshScroll();
    void ensureVisible(int row);

    QStringList titles_;
    bool stepper_;
    QList<QStringList> rows_;
    int current_ = -1;
};

// Prices of this bill type that the signed-in user may not see ("***").
bool billSelectPriceMasked(int typeId);

// "【Alt+S】保存" (the button), and Alt+S anywhere in `dialog` doing the same.
ExIconButton *billSelectSaveButton(QWidget *dialog, std::function<void()> save);
// The bottom row of a line dialog: the hint at the left, then `right`.
QWidget *billSelectFooter(const QString &hint, const QList<QWidget *> &right);

// Lays a line dialog out: the head, the body (inside a line in the outline
// colour when `framed`), then the bottom row (none: an empty strip of 40).
void layBillSelectDialog(QWidget *dialog, BillSelectHead *head, const QList<QWidget *> &body, bool framed,
                         QWidget *bottom);
