#pragma once

#include "widgets/routes/routes.h"

#include <QString>

class ModalRoute;

// The phone navigator: every screen is a page over the whole window. Named
// pages and pages opened with `to` are routes over the window (the newest on
// top); the login page and the home frame are the navigator's own screens,
// which removeUntil swaps. Every route has a name: "/" + its route name for a
// named page, "/" + its class name for a whole-window screen, the class name
// for a page opened with `to`.
class PageRoutes : public Routes {
public:
    static PageRoutes &inst();

    QCoro::Task<> toNamed(QString name, RouteArgs arguments = std::nullopt) override;
    QCoro::Task<std::any> to(QWidget *screen, ToArgs args = {}) override;
    QCoro::Task<> replace(QWidget *screen, bool opaque = true) override;
    QCoro::Task<> removeUntil(QWidget *screen) override;
    void back(std::any result = {}) override;

    // The name of the route that shows `screen` (a page or a navigator screen).
    static QString routeName(const QWidget *screen);
    // Every route from the bottom up: the navigator's screens, then the pages.
    static QList<QWidget *> routes();

    static constexpr const char *kNotFound = "模块没有找到";

private:
    PageRoutes() = default;
    static ModalRoute *openPage(QWidget *screen, const QString &name, bool barrierDismissible);
};
