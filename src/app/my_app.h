#pragma once

#include <QWidget>

class QStackedWidget;
class RestartWidget;
class ToastHost;

// The application shell below the restart wrapper: the navigator's stack with
// the home screen, and the text scale read afresh at every build.
class AppShell : public QWidget {
    Q_OBJECT
public:
    explicit AppShell(QWidget *parent = nullptr);
    QStackedWidget *navigator() const { return navigator_; }
    static AppShell *current();

private:
    QStackedWidget *navigator_;
};

// The root view: the toast layer over everything, then the restart wrapper,
// the keyboard-dismiss area and the application shell.
class MyApp : public QWidget {
    Q_OBJECT
public:
    explicit MyApp(QWidget *parent = nullptr);

    static constexpr const char *kWindowTitle = "Kelvo进销存ERP管理软件";
    static constexpr const char *kDisplayName = "Kelvo进销存桌面版";

    ToastHost *toastHost() const { return toastHost_; }
    RestartWidget *restartWidget() const { return restart_; }
    AppShell *shell() const;

private:
    RestartWidget *restart_;
    ToastHost *toastHost_;
};
