#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class ExIconButton;

// The choice between ordering and shipping the ticked bills of a list in one
// go. It holds no state: its buttons run the opener's actions, which close
// the dialog around it.
class BillBatchProcess : public QWidget {
    Q_OBJECT
public:
    BillBatchProcess(int count, std::function<void()> onOrder, std::function<void()> onShip, QWidget *parent = nullptr);

    // The question as shown, its marked number between "┋".
    static QString question(int count);
    static constexpr const char *kHint =
        "提示，你选择的单据中：\n\n1、只有草稿才能进行批量下单\n2、另外只有销售类单据才能进行批量发货\n\n";

    ExIconButton *orderButton() const { return order_; }
    ExIconButton *shipButton() const { return ship_; }

private:
    ExIconButton *order_;
    ExIconButton *ship_;
};
