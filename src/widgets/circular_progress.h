#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

class QTimer;

// An endlessly turning spinner; with a disc it is the refresh-style spinner
// (the arc on a small raised disc). Given a value it stands still: a ring
// filled to that share, with an optional view in its middle.
class CircularProgress : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QColor color;
        double strokeWidth = 4;
        double size = 36;
        std::optional<QColor> disc; // the refresh style's background
        std::optional<double> value;           // 0..1: filled clockwise from the top, no turning
        std::optional<QColor> backgroundColor; // the unfilled part of a still ring
        QWidget *center = nullptr;             // shown in the middle of the ring; the ring owns it
    };
    explicit CircularProgress(Args args, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    const Args &args() const { return args_; }

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    Args args_;
    QTimer *tick_;
    double phase_ = 0.3; // starts with a visible arc
};
