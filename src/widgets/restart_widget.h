#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

// Rebuilds everything below it from scratch on demand, leaving what is above
// (the toast layer, long-lived services) untouched.
class RestartWidget : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget *()>;

    explicit RestartWidget(Builder builder, QWidget *parent = nullptr);

    // Finds the nearest RestartWidget above context and asks it to rebuild.
    static void restartApp(QWidget *context);
    // Several requests before the event loop turns give one rebuild.
    void restartApp();

    QWidget *child() const { return child_; }
    // Counts the builds, the first one included.
    int generation() const { return generation_; }

Q_SIGNALS:
    void rebuilt();

private:
    void rebuild();

    Builder builder_;
    QPointer<QWidget> child_;
    int generation_ = 0;
    bool pending_ = false;
};
