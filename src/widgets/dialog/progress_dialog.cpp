/*
 * Keeps at most one blocking spinner up by remembering its route in a weak pointer. Calls do not
 * nest: showing twice opens one route, and a single dismiss() closes it.
 */
#include "widgets/dialog/progress_dialog.h"

#include "widgets/circular_progress.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/layout/flex_layout.h"
#include "util/theme.h"

#include <QPointer>

namespace {
QPointer<ModalRoute> g_route;
}

// A closed route exists until its deferred deletion, so a non-null pointer alone does not mean it
// is showing.
bool ProgressDialog::isShowing() { return g_route && !g_route->isClosed(); }

void ProgressDialog::showProgress(QWidget *) {
    if (isShowing())
        return;
    auto *page = new CircularProgress({.color = KitColor::accent(), .strokeWidth = 2.5, .size = 40,
                                       .disc = ThemeColor::refreshBackground()});
    // The screen behind stays visible but takes no input while it stands.
    g_route = ModalRoute::open(page, {.barrierColor = QColor(Qt::transparent),
                                      .barrierDismissible = false,
                                      .barrierLabel = QStringLiteral("加载中...")});
}

void ProgressDialog::dismiss(QWidget *) {
    if (isShowing())
        g_route->close();
    g_route = nullptr;
}
