#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QPixmap>
#include <QPointer>

class QVariantAnimation;
class QWidget;

// The kit's one fade. The faded widget stays live while it fades (it takes
// presses and the keyboard, its children keep painting); a cover laid over it
// paints what lies beneath it at the opposite opacity. No graphics effect: an
// effect draws the widget off-screen and leaves trails behind it.
class Fade : public QObject {
    Q_OBJECT
public:
    // The fade of `target`, made on first use (a child of the target).
    static Fade *on(QWidget *target);
    // The shown opacity of `target`: 1 when it has no fade.
    static double opacityOf(const QWidget *target);

    double opacity() const { return opacity_; }
    void setOpacity(double opacity);
    // Fades from the present opacity to `to`; a fade running already stops.
    QVariantAnimation *animate(double to, int durationMs, QEasingCurve curve = QEasingCurve::Linear);
    void stop();

    // What the window shows beneath `target` (its own subtree left out), at its size.
    static QPixmap beneath(QWidget *target);

Q_SIGNALS:
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit Fade(QWidget *target);
    void refresh();

    QWidget *target_;
    class FadeCover *cover_;
    QPointer<QVariantAnimation> anim_;
    double opacity_ = 1;
    bool refreshing_ = false;
    bool again_ = false;
};
