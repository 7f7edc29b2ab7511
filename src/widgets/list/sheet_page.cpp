/*
 * Puts a sheet on a page that fills the route's area and does the dimming itself. Geometry comes
 * from the caller's `place` and `arrange` callbacks, which run again through replace() whenever
 * the page is resized or a layout request arrives.
 */
#include "widgets/list/sheet_page.h"

#include "util/env.h"
#include "widgets/dialog/modal_route.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

QSizeF sheetScreenSize() {
    if (!ENV::screenSize.isEmpty())
        return ENV::screenSize;
    if (QWidget *w = DialogHost::window())
        return QSizeF(w->size());
    return QSizeF(1000, 800);
}

SheetPage::SheetPage(QWidget *sheet, SheetPageArgs args, QWidget *parent)
    : QWidget(parent), sheet_(sheet), args_(std::move(args)) {
    setObjectName(QStringLiteral("sheetPage"));
    sheet->setParent(this);
    sheet->installEventFilter(this);
}

ModalRoute *SheetPage::open(QWidget *sheet, SheetPageArgs args) {
    const bool dismissible = args.dismissible;
    auto *page = new SheetPage(sheet, std::move(args));
    // The route's own barrier is transparent because only the page knows which strip to leave
    // undimmed.
    ModalRouteArgs route{.barrierColor = QColor(Qt::transparent), .barrierDismissible = dismissible};
    // Taking the whole area means that presses beside the sheet land on the page, so
    // mousePressEvent has to do the dismissing.
    route.placement = [](const QRect &area, QWidget *) { return area; };
    return ModalRoute::open(page, std::move(route));
}

void SheetPage::replace() {
    if (args_.place)
        sheet_->setGeometry(args_.place(size(), sheet_));
    if (args_.arrange)
        args_.arrange(this);
}

void SheetPage::paintEvent(QPaintEvent *) {
    if (args_.dim.alpha() == 0)
        return;
    QPainter p(this);
    QRegion dimmed(rect());
    if (args_.clear)
        dimmed -= QRegion(args_.clear(size()));
    p.setClipRegion(dimmed);
    p.fillRect(rect(), args_.dim);
}

void SheetPage::resizeEvent(QResizeEvent *) { replace(); }

void SheetPage::mousePressEvent(QMouseEvent *e) {
    e->accept();
    if (!args_.dismissible)
        return;
    if (ModalRoute *r = ModalRoute::of(this))
        r->dismiss();
}

// Qt posts a layout request to the parent of the widget whose size hint changed: changes inside
// the sheet arrive here, those of the sheet itself in event().
bool SheetPage::eventFilter(QObject *watched, QEvent *event) {
    // The sheet's content grew or shrank: place it again.
    if (watched == sheet_ && event->type() == QEvent::LayoutRequest)
        replace();
    return QWidget::eventFilter(watched, event);
}

bool SheetPage::event(QEvent *e) {
    if (e->type() == QEvent::LayoutRequest)
        replace();
    return QWidget::event(e);
}
