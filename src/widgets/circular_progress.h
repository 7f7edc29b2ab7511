#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

class QTimer;

// An endlessly turning spinner; with a disc it is the refresh-style spinner
// (the arc on a small raised disc).
class CircularProgress : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QColor color;
        double strokeWidth = 4;
        double size = 36;
        std::optional<QColor> disc; // the refresh style's background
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
