#pragma once

#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>

class QTimer;

// Counts a duration down once a second and rebuilds its view through a
// builder; it stops at zero.
class Countdown : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget *(std::chrono::milliseconds left)>;

    Countdown(std::chrono::milliseconds duration, Builder builder, QWidget *parent = nullptr);

    std::chrono::milliseconds left() const { return left_; }
    bool isRunning() const;
    // The parent's duration: a different one restarts the count from it
    // (a stopped timer stays stopped).
    void setDuration(std::chrono::milliseconds duration);
    // One tick: one whole second less, or the timer stops at zero.
    void timerCallback();
    QWidget *view() const { return view_; }

private:
    void rebuild();
    std::chrono::milliseconds duration_;
    std::chrono::milliseconds left_;
    Builder builder_;
    QTimer *timer_;
    QWidget *view_ = nullptr;
};

// A countdown whose builder gets hours, minutes and seconds as two-digit texts.
class CountdownFormatted : public Countdown {
    Q_OBJECT
public:
    using TextBuilder = std::function<QWidget *(const QString &hours, const QString &minutes, const QString &seconds)>;

    CountdownFormatted(std::chrono::milliseconds duration, TextBuilder builder, QWidget *parent = nullptr);

    static QString formatByHours(std::chrono::milliseconds t);   // not limited to 24
    static QString formatByMinutes(std::chrono::milliseconds t); // remainder by 60
    static QString formatBySeconds(std::chrono::milliseconds t); // remainder by 60
};
