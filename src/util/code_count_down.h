#pragma once

#include <QObject>

class QTimer;

// The wait of a verification-code button: once a second, `count` ticks, the
// seconds left reading count - 1 from the start down to 0. A new start
// replaces a count-down still running.
class CodeCountDown : public QObject {
    Q_OBJECT
public:
    explicit CodeCountDown(QObject *parent = nullptr);

    // 60 ticks for a mobile number, 120 for an e-mail address.
    static int ticksFor(bool mobile) { return mobile ? 60 : 120; }

    void start(int count);
    void stop();
    int secondsLeft() const { return seconds_; }
    bool running() const;
    // One second has passed (the timer calls it; tests may too).
    void tick();

Q_SIGNALS:
    void ticked();

private:
    QTimer *timer_;
    int count_ = 0;
    int ticks_ = 0;
    int seconds_ = 0;
};
