#pragma once

#include <QPainterPath>
#include <QWidget>

// A bottom bar whose top edge dips in a shallow round notch at its centre; the
// notch shows the page behind. Its buttons go in its layout like any box's.
class NotchedBar : public QWidget {
    Q_OBJECT
public:
    explicit NotchedBar(QWidget *parent = nullptr);

    static constexpr double kNotchRadius = 30;
    static constexpr double kNotchDepth = 8;

    // The bar's painted shape: its rectangle less the notch.
    QPainterPath shape() const;

protected:
    void paintEvent(QPaintEvent *) override;
};
