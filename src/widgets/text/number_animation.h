#pragma once

#include "widgets/text_style.h"

#include <QString>
#include <QWidget>
#include <functional>

class QVariantAnimation;
class SuperRichText;

struct NumberAnimationArgs {
    double start = 0;
    double end = 0;
    TextStyle style;
    std::function<void()> onFinish; // once, when the count has reached `end`
    QString prefix;
    QString suffix;
};

// A number with two decimals that counts from one value to another in
// 500 ms on an ease-out curve.
class NumberAnimation : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDurationMs = 500;

    explicit NumberAnimation(NumberAnimationArgs args, QWidget *parent = nullptr);

    // The parent's new end: counts on from the value shown now; the same end
    // changes nothing.
    void setEnd(double end);
    double shownValue() const { return shown_; }
    QString shownText() const;
    bool isRunning() const;
    static QString fixed2(double v);

private:
    void restart(double from);
    NumberAnimationArgs args_;
    double shown_;
    QVariantAnimation *anim_;
    SuperRichText *text_;
};
