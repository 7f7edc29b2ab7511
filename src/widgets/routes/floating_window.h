#pragma once

#include "widgets/dialog/modal_route.h"

#include <QSize>
#include <QWidget>
#include <any>
#include <qcoro/qcorotask.h>

class WindowProvider;

// The frame of a floating in-app window: the screen placed where its
// WindowProvider says, with rounded corners unless it fills the area. A new
// area (the application window resized) gives it its default size and place.
class FloatingWindow : public QWidget {
    Q_OBJECT
public:
    FloatingWindow(QWidget *screen, const FloatingWindowArgs &args, QWidget *parent = nullptr);

    // Opens `screen` over the application window, above a barrier of black at
    // 54 %; resumes with what the window closed with.
    static QCoro::Task<std::any> open(QWidget *screen, FloatingWindowArgs args);

    QRect place(const QRect &area);
    WindowProvider *provider() const { return provider_; }
    QWidget *screen() const { return screen_; }

protected:
    void mousePressEvent(QMouseEvent *e) override;

private:
    FloatingWindowArgs args_;
    QWidget *screen_;
    WindowProvider *provider_;
    QSize area_;
};
