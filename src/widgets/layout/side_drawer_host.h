#pragma once

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>

class QTimer;
class QVariantAnimation;

// A side drawer under a main view: opening it slides the view aside to 0.75
// of the width and scales it to 0.85 (300 ms, ease in-out), with rounded
// corners and a shadow; a press on the moved view closes the drawer. While
// the drawer is open the view is drawn from a picture of itself taken anew
// every `kLiveMs`, so what it shows (a reply, a count-down) stays live.
class SideDrawerHost : public QWidget {
    Q_OBJECT
public:
    SideDrawerHost(QWidget *drawer, QWidget *main, QWidget *parent = nullptr);

    static constexpr int kLiveMs = 100;

    // The ground behind both, asked at every paint (it follows the look).
    std::function<QColor()> background;

    void open();
    void close();
    bool isOpen() const { return open_; }
    // 0 closed, 1 open; between while it moves.
    double progress() const { return progress_; }
    QWidget *drawer() const { return drawer_; }
    QWidget *mainView() const { return main_; }
    // Where the main view stands now.
    QRectF mainRect() const;

Q_SIGNALS:
    void openChanged(bool open);

protected:
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    class Still;
    void animateTo(double target);
    void setProgress(double p);
    void placeStill();

    QWidget *drawer_;
    QWidget *main_;
    Still *still_;
    QVariantAnimation *move_ = nullptr;
    QTimer *live_;
    double progress_ = 0;
    bool open_ = false;
};
