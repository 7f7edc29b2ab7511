#pragma once

#include <QWidget>
#include <functional>

// A box whose click (press and release inside it) runs an action; children
// that take clicks themselves (a clear icon) keep them.
class TapBox : public QWidget {
    Q_OBJECT
public:
    explicit TapBox(std::function<void()> onTap, QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    bool isDown() const { return down_; }

private:
    std::function<void()> onTap_;
    bool down_ = false;
};

// A TapBox that lights up under the mouse and while pressed, with rounded corners.
class InkBox : public TapBox {
    Q_OBJECT
public:
    explicit InkBox(std::function<void()> onTap, double radius = 5, QWidget *parent = nullptr);

protected:
    bool event(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *) override;

private:
    double radius_;
};
