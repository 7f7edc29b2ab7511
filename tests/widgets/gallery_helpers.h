#pragma once

#include "util/theme.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QWidget>

// What the gallery tests share: the page they lay widgets on and the folder the
// pictures go to.
namespace gallerytest {

class Screen : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), ThemeColor::scaffoldBackground()); }
};

inline QString galleryDir() {
    const QString dir = QCoreApplication::applicationDirPath() + "/../gallery";
    QDir().mkpath(dir);
    return dir;
}

} // namespace gallerytest
