#pragma once

#include <QObject>
#include <functional>
#include <optional>

class QAbstractScrollArea;
class QWidget;

// Pull to refresh on a scrolled list: a press while the list is at its top,
// dragged down by more than kDistance and let go, calls `pulled`. Watches the
// list's viewport, and any row added with watch() (rows that take presses
// themselves): a pull let go over such a row does not also tap it.
class PullRefresh : public QObject {
public:
    static constexpr int kDistance = 60;

    PullRefresh(QAbstractScrollArea *area, std::function<void()> pulled);
    void watch(QWidget *row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAbstractScrollArea *area_;
    std::function<void()> pulled_;
    std::optional<double> from_;
};
