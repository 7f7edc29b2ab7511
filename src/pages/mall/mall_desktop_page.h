#pragma once

#include "entity/mall/mall_desktop_entity.h"

#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QScrollArea;
class QVBoxLayout;

// The "商城" tab of the phone layout: today's mall orders with their waiting
// counts, today's customers, new goods, the mall's module entries and the
// button that shares the mall as a mini-program card.
class MallDesktopPage : public QWidget {
    Q_OBJECT
public:
    explicit MallDesktopPage(QWidget *parent = nullptr);

    const std::optional<MallDesktopData> &data() const { return data_; }
    bool loading() const { return loading_ > 0; }
    QScrollArea *scrollView() const { return scroll_; }
    QWidget *shareButton() const { return share_; }
    // A tappable part by name: "order:审核下单", "customer:访客", "goods:lines", "goods:shelves".
    QWidget *entry(const QString &name) const;

    QCoro::Task<> loadData();
    void shareMall();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void redraw();
    QWidget *ordersCard();
    QWidget *customersRow();
    QWidget *goodsRow();
    QWidget *modules();
    QCoro::Task<> open(QString route, std::optional<nlohmann::ordered_json> args, bool reloadAfter);

    std::optional<MallDesktopData> data_;
    int loading_ = 0;
    int generation_ = 0;
    bool started_ = false;
    QScrollArea *scroll_ = nullptr;
    QVBoxLayout *rows_ = nullptr;
    QWidget *share_ = nullptr;
};
