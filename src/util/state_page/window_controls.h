#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class QAbstractButton;

// Minimise, maximise (or restore) and close of the frameless application
// window, at the end of a window screen's title strip. Close asks the window
// to close, so the screen's own close handling decides what it means.
class WindowControls : public QWidget {
    Q_OBJECT
public:
    explicit WindowControls(const QColor &color, QWidget *parent = nullptr);

    QWidget *minimizeButton() const { return minimize_; }
    QWidget *maximizeButton() const { return maximize_; }
    QWidget *closeButton() const { return close_; }

    static constexpr int kButtonWidth = 40;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *minimize_;
    QWidget *maximize_;
    QWidget *close_;
    QPointer<QWidget> window_;
};

// Thin grips along the edges and corners of a frameless window, so that it
// can still be resized by the pointer. Installed once per window.
class WindowEdges : public QObject {
    Q_OBJECT
public:
    static void install(QWidget *window);
    static constexpr int kGrip = 5;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WindowEdges(QWidget *window);
    void place();
    QWidget *window_;
    QList<QWidget *> grips_;
};
