#pragma once

#include "widgets/routes/route_args.h"

#include <QHash>
#include <QString>
#include <any>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;
class QStackedWidget;

// Builds the screen of a named route from its arguments; throws
// RouteArgumentError when a required argument is missing or of another type.
using RouteBuilder = std::function<QWidget *(const RouteArgs &arguments)>;
using RouteTable = QHash<QString, RouteBuilder>;

struct ToArgs {
    bool barrierDismissible = false;
    std::optional<double> width;
    std::optional<double> height;
    bool maxWindow = false;
    bool opaque = false; // accepted and ignored
};

// The one navigation facade. Routes::inst() is the desktop navigator
// (FormRoutes) on a desktop run, else the phone navigator (PageRoutes).
class Routes {
public:
    virtual ~Routes() = default;

    static Routes &inst();

    // The route table in use ("/" + screen name → builder), set at start-up.
    static inline RouteTable routesList;

    // The application shell's stack of whole-window screens (login, main window).
    static void setNavigator(QStackedWidget *navigator);
    // Makes DialogHost open floating pages through Routes::inst() (done on first use).
    static void installFloatingOpener();
    static QStackedWidget *navigator();

    virtual QCoro::Task<> toNamed(QString name, RouteArgs arguments = std::nullopt) = 0;
    // A floating in-app window; resumes with what it closed with.
    virtual QCoro::Task<std::any> to(QWidget *screen, ToArgs args = {}) = 0;
    virtual QCoro::Task<> replace(QWidget *screen, bool opaque = false) = 0;
    // Makes `screen` the only whole-window screen; resumes when it is replaced in turn.
    virtual QCoro::Task<> removeUntil(QWidget *screen) = 0;
    // Closes the topmost floating window with `result`.
    virtual void back(std::any result = {}) = 0;
};
