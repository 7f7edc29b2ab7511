/*
 * Opens a pop-up menu on a right press or a long press and fades it in and out. ContextMenu
 * filters the events of its child's whole widget tree and calls showContextMenu(), which builds
 * the entries, puts them into a ContextMenuView and opens that in a ModalRoute. The view places
 * its box whenever it is resized, because only then is the available area known. Closing goes
 * through fadeOutAndClose(), which ends the route after the fade and acts only once.
 */
#include "widgets/list/context_menu.h"

#include "util/theme.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/paint/fade.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/layout/flex_layout.h"
#include "widgets/list/measure.h"
#include "widgets/button/pressable.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVariantAnimation>
#include <cmath>
#include <qcoro/qcorotask.h>

namespace {
constexpr int kOpenMs = 450;
constexpr double kOpenFadeShare = 0.3; // fully shown after 30 % of the opening
constexpr int kCloseMs = 75;
constexpr int kShadow = 10;            // room around the box for its shadow
// The height counted for an entry that is gone or yields no positive height.
constexpr double kUnmeasured = 24;

// Takes the QPointer by value, so the coroutine holds its own copy and notices when the view is
// gone. It answers false because fadeOutAndClose() ends the route itself after the fade.
QCoro::Task<bool> fadeInsteadOfClosing(QPointer<ContextMenuView> view) {
    if (view)
        view->fadeOutAndClose();
    co_return false;
}
} // namespace

// ---- ContextMenu ----

ContextMenu::ContextMenu(QWidget *child, ContextMenuBuilder builder, ContextMenuArgs args, QWidget *parent)
    : QWidget(parent), child_(child), builder_(std::move(builder)), args_(args) {
    auto *l = new FlexLayout(FlexAxis::column, this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setCrossAlignment(CrossAxisAlignment::start);
    // Without a child there is nothing to watch, so no press opens the menu.
    if (child) {
        child->setSizePolicy(QSizePolicy::Expanding, child->sizePolicy().verticalPolicy());
        l->addWidget(child, 1);
        watch(child);
    }
    // longPress_ is read when the press fires, by which time the member has been assigned.
    longPress_ = new LongPress([this] { showContextMenu(builder_, this, longPress_->startedAt(), args_); }, this);
}

// Each widget below needs the filter, since a press accepted by an inner one doesn't reach its
// parents.
void ContextMenu::watch(QObject *o) {
    o->installEventFilter(this);
    for (QObject *c : o->children())
        if (c->isWidgetType())
            watch(c);
}

bool ContextMenu::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::ChildAdded: {
        auto *ce = static_cast<QChildEvent *>(event);
        // Widgets added later are picked up here, with any children they already have; further
        // ones announce themselves through their own ChildAdded.
        if (ce->child()->isWidgetType())
            watch(ce->child());
        break;
    }
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        // A press travelling up to the parents passes here once per widget.
        if (event == lastEvent_ && me->timestamp() == lastStamp_)
            break;
        lastEvent_ = event;
        lastStamp_ = me->timestamp();
        const QPoint global = me->globalPosition().toPoint();
        if (me->button() == Qt::RightButton) {
            // Drops a long press still pending, which would otherwise open a second menu.
            longPress_->stop();
            showContextMenu(builder_, this, global, args_);
        } else if (me->button() == Qt::LeftButton) {
            longPress_->start(global);
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        // Global coordinates are used because the watched widgets each have their own origin.
        longPress_->moved(me->globalPosition().toPoint(), 8);
        break;
    }
    case QEvent::MouseButtonRelease:
        longPress_->stop();
        break;
    default:
        break;
    }
    // The presses are only observed, not consumed, so the child goes on working as usual.
    return QWidget::eventFilter(watched, event);
}

// ---- ContextMenuView ----

ContextMenuView::ContextMenuView(QPoint position, const QList<QWidget *> &entries, ContextMenuArgs args,
                                 QWidget *parent)
    : QWidget(parent), position_(position), args_(args) {
    setObjectName(QStringLiteral("contextMenuView"));
    // The white rounded box with its thin border and soft shadow, in kShadow of margin.
    box_ = new DecoratedBox(nullptr,
                            {.decoration = {.color = ThemeColor::card(),
                                            .border = BorderSide{ThemeColor::outline(), 0.5},
                                            .radius = Radii::all(9),
                                            .shadows = {BoxShadow{.color = ThemeColor::shadow(), .blurRadius = 10, .spreadRadius = 0.1}}},
                             .margin = Insets::all(kShadow)},
                            this);
    box_->setObjectName(QStringLiteral("contextMenuBox"));
    list_ = new QScrollArea(box_);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The column follows the viewport's width, so the entries fill the menu from side to side.
    list_->setWidgetResizable(true);
    // Leaves the colour and rounded corners of the box visible behind the entries.
    list_->viewport()->setAutoFillBackground(false);
    auto *column = new QWidget;
    auto *l = new FlexLayout(FlexAxis::column, column);
    l->setCrossAlignment(CrossAxisAlignment::start);
    const int vp = int(std::lround(args_.verticalPadding));
    l->setContentsMargins(0, vp, 0, vp);
    for (QWidget *e : entries) {
        e->setSizePolicy(QSizePolicy::Expanding, e->sizePolicy().verticalPolicy());
        l->addWidget(e);
        entries_.append(e);
    }
    list_->setWidget(column);
    column->setAutoFillBackground(false); // setWidget fills it

    Fade *shown = Fade::on(box_);
    // Hidden before the animation starts, so the box doesn't flash up at full strength.
    shown->setOpacity(0);
    fade_ = new QVariantAnimation(this);
    fade_->setStartValue(0.0);
    fade_->setEndValue(1.0);
    fade_->setDuration(kOpenMs);
    connect(fade_, &QVariantAnimation::valueChanged, this, [shown](const QVariant &v) {
        // At 0.15 of the run the box is half visible, and from 0.3 on, after 135 ms, it stays at
        // 1.
        shown->setOpacity(std::min(1.0, v.toDouble() / kOpenFadeShare));
    });
    connect(fade_, &QVariantAnimation::finished, this, [this] {
        fade_->deleteLater();
        // Cleared so that fadeOutAndClose() doesn't stop an animation already deleted.
        fade_ = nullptr;
    });
    fade_->start();
}

double ContextMenuView::menuHeight(const QList<std::optional<double>> &heights, double verticalPadding,
                                   double screenHeight) {
    // With a padding of 8, one entry of 40 and one unmeasured, the menu is 16 + 40 + 24 = 80 high.
    // Beyond the screen's height it is cut, and the entries scroll.
    double h = 2 * verticalPadding;
    for (const auto &e : heights)
        h += e.value_or(kUnmeasured);
    return std::min(h, screenHeight);
}

QRectF ContextMenuView::place(QPointF position, QSizeF screen, double width, double height) {
    double left = position.x();
    // The room left over on the right. If negative, it shifts the menu back until it touches the
    // edge: on a screen 400 wide, a menu of 160 opened at x 300 has -60 and moves to 240. The
    // bottom works the same way.
    const double right = screen.width() - position.x() - width;
    if (right < 0)
        left += right;
    double top = position.y();
    const double bottom = screen.height() - position.y() - height;
    if (bottom < 0)
        top += bottom;
    return QRectF(left, top, width, height);
}

double ContextMenuView::opacity() const { return Fade::opacityOf(box_); }

void ContextMenuView::relayout() {
    const int w = int(std::lround(args_.width));
    QList<std::optional<double>> heights;
    for (const auto &e : entries_) {
        // A height of 0 becomes nullopt, so menuHeight() puts kUnmeasured in its place.
        const int h = e ? heightAt(e, w) : 0;
        heights.append(h > 0 ? std::optional<double>(h) : std::nullopt);
    }
    const double h = menuHeight(heights, args_.verticalPadding, height());
    menu_ = place(QPointF(position_), QSizeF(size()), args_.width, h).toRect();
    // menu_ is the visible box in the view's coordinates. The widget is larger by kShadow on each
    // side, and the list, placed in the widget's coordinates, starts that far in.
    box_->setGeometry(menu_.adjusted(-kShadow, -kShadow, kShadow, kShadow));
    list_->setGeometry(kShadow, kShadow, menu_.width(), menu_.height());
}

void ContextMenuView::resizeEvent(QResizeEvent *) { relayout(); }

void ContextMenuView::mousePressEvent(QMouseEvent *e) {
    // A press that reaches the view, such as one beside the box, closes the menu and goes no
    // further.
    e->accept();
    fadeOutAndClose();
}

void ContextMenuView::fadeOutAndClose() {
    // Several triggers may ask for closing; a second one must not start the fade again.
    if (closing_)
        return;
    closing_ = true;
    if (fade_)
        fade_->stop();
    Fade *shown = Fade::on(box_);
    // Connected before animate() is called, so the end of the fade can't be missed.
    connect(shown, &Fade::finished, this, [this] { ModalRoute::closeOwn(this); });
    shown->animate(0, kCloseMs);
}

void showContextMenu(ContextMenuBuilder builder, QWidget *context, QPoint globalPosition, ContextMenuArgs args) {
    QWidget *window = DialogHost::window();
    if (!window && context)
        window = context->window();
    // The view works in window coordinates. With no window at all the global point is used as it
    // is.
    const QPoint local = window ? window->mapFromGlobal(globalPosition) : globalPosition;
    const QList<QWidget *> entries = builder ? builder() : QList<QWidget *>();
    auto *view = new ContextMenuView(local, entries, args);
    // The barrier is invisible and the route adds no fade-in, because the view does its own.
    ModalRouteArgs route{.barrierColor = QColor(Qt::transparent), .barrierDismissible = true,
                         .barrierLabel = QStringLiteral("Dismiss"), .fadeInMs = 0};
    // The view gets the whole area, not just the menu's size: relayout() treats its own size as
    // the screen, and presses beside the box land on it.
    route.placement = [](const QRect &area, QWidget *) { return area; };
    ModalRoute *r = ModalRoute::open(view, std::move(route));
    r->setWillDismiss([v = QPointer<ContextMenuView>(view)] { return fadeInsteadOfClosing(v); });
}

void closeContextMenu(const QWidget *entry) {
    // Climbs from any widget inside a menu to the view that holds it. A null entry, or one outside
    // a menu, changes nothing.
    for (const QWidget *w = entry; w; w = w->parentWidget())
        if (auto *view = qobject_cast<ContextMenuView *>(const_cast<QWidget *>(w))) {
            view->fadeOutAndClose();
            return;
        }
}
