#pragma once

#include <QObject>
#include <QSizeF>
#include <optional>

// Geometry of one floating in-app window; its placement follows `changed`.
class WindowProvider : public QObject {
    Q_OBJECT
public:
    WindowProvider(std::optional<double> height, bool maxWindow, QSizeF area, std::optional<double> width,
                   QObject *parent = nullptr);

    double windWidth = 0;
    double windHeight = 0;
    double left = 0;
    double top = 0;
    QSizeF constraints; // the area the window lives in (greatest width and height)
    bool maxWindow = false;
    std::optional<double> width;
    std::optional<double> height;

    // Centres the window in its area.
    void reSetWindowPosition();
    void refresh() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();
};
