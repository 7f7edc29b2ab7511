#pragma once

#include "util/env.h"
#include "util/theme.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWidget>

// What the gallery tests share: the two looks, a plain screen in the look's
// ground, and the folder the pictures go to (gallery/ beside the tests, or a
// folder below it), for people to look at.
namespace gallery {

struct Look {
    const char *name;
    bool dark;
};
inline constexpr Look kLooks[] = {{"light", false}, {"dark", true}};

// The two looks as the rows of a test's data table (column "dark").
inline void addLooks() {
    QTest::addColumn<bool>("dark");
    for (const Look &l : kLooks)
        QTest::newRow(l.name) << l.dark;
}

inline void useLook(bool dark) {
    ENV::isDark = dark;
    RGB::apply(0, dark);
}

inline QString dir(const QString &sub = QString()) {
    const QString d = QCoreApplication::applicationDirPath() + "/../gallery" + (sub.isEmpty() ? QString() : "/" + sub);
    QDir().mkpath(d);
    return d;
}

// Whether a picture shows anything but one colour.
inline bool notBlank(const QImage &img) {
    const QRgb first = img.pixel(0, 0);
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2)
            if (img.pixel(x, y) != first)
                return true;
    return false;
}

// A plain screen in the look's ground.
class Screen : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), ThemeColor::scaffoldBackground()); }
};

} // namespace gallery
