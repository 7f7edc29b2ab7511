#pragma once

#include "entity/home/desktop_total_entity.h"

#include <QList>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class ExIconButton;

// The "经营统计" card of the home tab: purchase, stock, sales and money figures
// in four tiles, each opening its report as a tab.
class TopTotalWidget : public QWidget {
    Q_OBJECT
public:
    explicit TopTotalWidget(QWidget *parent = nullptr);
    ~TopTotalWidget() override;

    // Fetches the figures; a failed call keeps those last received.
    QCoro::Task<> loadDesktopTotal();

    const std::optional<DesktopTotalData> &figures() const { return data_; }
    ExIconButton *refreshButton() const { return refresh_; }
    // purchase, stock, sales, money (the stock tile is absent on a pad)
    const QList<ExIconButton *> &tiles() const { return tiles_; }
    // The figure a tile shows beside a row's text ("今日销售" → "￥1234.5").
    static QString figureText(const QWidget *tile, const QString &label);

    static constexpr int kRefreshIcon = 59212;

private:
    void showFigures();

    std::optional<DesktopTotalData> data_;
    int generation_ = 0;
    ExIconButton *refresh_ = nullptr;
    QWidget *header_ = nullptr;
    QWidget *row_ = nullptr;
    QList<ExIconButton *> tiles_;
};
