/*
 * Wraps widgets to add key handling, animated scrolling, extra clicks and a pop-up menu, and
 * supplies a drag handle for resizing panels. A wrapper holds its child in a layout without
 * margins. The key wrapper relies on Qt passing unhandled keys up to the parent, while the scroll,
 * click and menu wrappers watch their child through event filters, which run before the child's
 * own handlers. There, returning true swallows an event and returning false lets the child have it
 * too. The open menu also needs a filter on the whole application, installed when it opens and
 * removed when it closes.
 */
#include "widgets/mouse_keyboard_control.h"

#include "util/device_utils.h"
#include "util/env.h"
#include "widgets/box_decoration.h"
#include "widgets/button/pressable.h"
#include "widgets/decorated_box.h"
#include "widgets/ex_icon.h"
#include "widgets/flex_layout.h"
#include "util/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace {
// The layout reparents the child to the wrapper, which thereby owns it. With no margins the
// wrapper takes no room of its own; a null child leaves it empty.
void wrap(QWidget *self, QWidget *child) {
    auto *l = new QVBoxLayout(self);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    if (child)
        l->addWidget(child);
}

// Milliseconds on a clock that starts with the first call. Only differences between two readings
// mean anything; it is not the time of day.
qint64 nowMs() {
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return t.elapsed();
}
} // namespace

// ---- DeskTopKeyboardPress ----

DeskTopKeyboardPress::DeskTopKeyboardPress(QWidget *child, OnKey onKey, QWidget *parent)
    : QWidget(parent), child_(child), onKey_(std::move(onKey)) {
    wrap(this, child);
    // Without a focus policy, clicks and Tab would not give the wrapper the focus. Off the desktop
    // the default stays, so it does not enter the tab order.
    if (DeviceUtils::isDesktop())
        setFocusPolicy(Qt::StrongFocus);
}

// The check waits for the next turn of the event loop, when the widgets being shown have had their
// chance to take the focus. The timer is tied to this widget, so nothing runs if it is destroyed
// first.
void DeskTopKeyboardPress::showEvent(QShowEvent *) {
    if (!DeviceUtils::isDesktop())
        return;
    // Autofocus: take the focus unless something inside already has it.
    QTimer::singleShot(0, this, [this] {
        QWidget *f = QApplication::focusWidget();
        if (isVisible() && !(f && (f == this || isAncestorOf(f))))
            setFocus(Qt::OtherFocusReason);
    });
}

// The accept flag is what steers the key: Qt offers an ignored key to the parent widget and stops
// at an accepted one. Key events start out accepted, so each refusal has to call ignore()
// explicitly.
void DeskTopKeyboardPress::handle(QKeyEvent *e) {
    if (!DeviceUtils::isDesktop() || !onKey_) {
        e->ignore();
        return;
    }
    if (onKey_(QApplication::focusWidget(), e) == KeyResult::handled)
        e->accept();
    else
        e->ignore();
}

// Presses and releases share one path, so onKey sees both and has to look at the event's type if
// it wants to act once per stroke.
void DeskTopKeyboardPress::keyPressEvent(QKeyEvent *e) { handle(e); }
void DeskTopKeyboardPress::keyReleaseEvent(QKeyEvent *e) { handle(e); }

// ---- MouseKeyboardScroll ----

MouseKeyboardScroll::MouseKeyboardScroll(QWidget *child, QScrollBar *scrollBar, MouseKeyboardScrollArgs args,
                                         QWidget *parent)
    : QWidget(parent), child_(child), bar_(scrollBar), args_(std::move(args)), anim_(new QVariantAnimation(this)) {
    wrap(this, child);
    anim_->setEasingCurve(QEasingCurve::OutCubic);
    connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        if (bar_)
            bar_->setValue(v.toInt()); // the bar keeps the value within its range
    });
    if (DeviceUtils::isDesktop() && child)
        child->installEventFilter(this);
    // Wheel events of a scroll area arrive at its viewport, which Qt names
    // "qt_scrollarea_viewport", so that is watched too. Installing the filter on the child a
    // second time does not double the calls: Qt keeps one entry per filter object.
    if (DeviceUtils::isWindows() && child) {
        if (auto *area = child->findChild<QWidget *>(QStringLiteral("qt_scrollarea_viewport")))
            area->installEventFilter(this);
        child->installEventFilter(this);
    }
}

// Needs a live bar_, which handleKey() has checked. A new key restarts from where the bar stands,
// not from the old target: from 0, Page Down aims at 500; pressed again as the bar passes 200, it
// aims at 700.
void MouseKeyboardScroll::animateTo(int value, int ms) {
    anim_->stop();
    anim_->setDuration(ms);
    anim_->setStartValue(bar_->value());
    anim_->setEndValue(value);
    anim_->start();
}

// The target is not clamped to the bar's range: Arrow Up at 100 gives -100 here, although the bar
// itself stops at its minimum.
std::optional<int> MouseKeyboardScroll::animationTarget() const {
    if (anim_->state() != QAbstractAnimation::Running)
        return std::nullopt;
    return anim_->endValue().toInt();
}

// False means the key was not used, and eventFilter() then lets the child have it. That covers a
// bar that is gone or horizontal and keys whose group is not in keyTypes; KeyType::Home stands for
// both Home and End.
bool MouseKeyboardScroll::handleKey(int key) {
    if (!bar_ || bar_->orientation() != Qt::Vertical)
        return false;
    const auto has = [this](KeyType t) { return args_.keyTypes.contains(t); };
    const int at = bar_->value();
    if (has(KeyType::Arrow) && key == Qt::Key_Down)
        animateTo(at + kArrowStep, kStepMs);
    else if (has(KeyType::Arrow) && key == Qt::Key_Up)
        animateTo(at - kArrowStep, kStepMs);
    else if (has(KeyType::Page) && key == Qt::Key_PageUp)
        animateTo(at - kPageStep, kStepMs);
    else if (has(KeyType::Page) && key == Qt::Key_PageDown)
        animateTo(at + kPageStep, kStepMs);
    else if (has(KeyType::Home) && key == Qt::Key_Home)
        animateTo(bar_->minimum(), kEndMs);
    else if (has(KeyType::Home) && key == Qt::Key_End)
        animateTo(bar_->maximum(), kEndMs);
    else
        return false;
    return true;
}

// Only the sign of dy counts; the distance is scrollStep cut to a whole number. A step that would
// land on or past an end is not taken: with a maximum of 1000 and a step of 50, 940 moves to 990
// while 950 stays, and upwards 60 moves to 10 while 50 stays.
void MouseKeyboardScroll::handleWheel(double dy) {
    if (!bar_)
        return;
    const int at = bar_->value();
    const int step = int(args_.scrollStep);
    if (dy > 0) {
        if (at >= bar_->maximum() - step)
            return;
        bar_->setValue(at + step);
    } else if (dy < 0) {
        if (step < at)
            bar_->setValue(at - step);
    }
}

bool MouseKeyboardScroll::eventFilter(QObject *watched, QEvent *event) {
    // The viewport may be watched as well, so keys count only when they arrive at the child
    // itself.
    if (event->type() == QEvent::KeyPress && watched == child_) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (handleKey(ke->key())) {
            // The key travels on to the views around the list, but the list's
            // own jump is left out so the two do not add up.
            if (QWidget *p = parentWidget()) {
                // The original is swallowed below, so the parent gets a copy. sendEvent() delivers
                // it before returning, which is why it can live on the stack.
                QKeyEvent copy(ke->type(), ke->key(), ke->modifiers(), ke->text());
                QCoreApplication::sendEvent(p, &copy);
            }
            return true;
        }
    } else if (event->type() == QEvent::Wheel && DeviceUtils::isWindows()) {
        // Qt's positive delta is the wheel turned up.
        handleWheel(-static_cast<QWheelEvent *>(event)->angleDelta().y());
    }
    // Wheel events and unused keys end here and still go on to the child.
    return QWidget::eventFilter(watched, event);
}

// ---- MouseResizeWidget ----

MouseResizeWidget::MouseResizeWidget(std::function<void(const DragUpdate &)> onPanUpdate, QWidget *parent)
    : QWidget(parent), onPanUpdate_(std::move(onPanUpdate)) {
    setFixedWidth(10);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // Asks Qt to repaint the handle when the pointer enters or leaves.
    setAttribute(Qt::WA_Hover);
    auto *l = new FlexLayout(FlexAxis::column, this);
    l->setMainAlignment(MainAxisAlignment::center);
    l->addWidget(new ExIcon(58916, {.size = 10}));
}

void MouseResizeWidget::enterEvent(QEnterEvent *) {
    hovered_ = true;
    setCursor(Qt::SizeHorCursor);
}

void MouseResizeWidget::leaveEvent(QEvent *) {
    hovered_ = false;
    unsetCursor();
}

// Accepting the press makes this widget receive the moves and the release that follow, even when
// the pointer leaves its 10 pixels.
void MouseResizeWidget::mousePressEvent(QMouseEvent *e) {
    last_ = e->position();
    e->accept();
}

// Each delta runs from the previous move, not from the press: a press at x 4 followed by moves to
// 7 and 9 reports 3, then 2. A move without a press before it is dropped.
void MouseResizeWidget::mouseMoveEvent(QMouseEvent *e) {
    if (!last_)
        return;
    const QPointF delta = e->position() - *last_;
    last_ = e->position();
    if (onPanUpdate_ && !delta.isNull())
        onPanUpdate_(DragUpdate{e->position(), delta});
}

void MouseResizeWidget::mouseReleaseEvent(QMouseEvent *) { last_.reset(); }

// ---- MouseExtraClick ----

MouseExtraClick::MouseExtraClick(QWidget *child, Args args, QWidget *parent)
    : QWidget(parent), child_(child), args_(std::move(args)) {
    wrap(this, child);
    if (child)
        watch(child);
}

// A press goes to the innermost widget under the pointer, so the whole tree below is watched and
// not only the top. Children that are not widgets are passed over.
void MouseExtraClick::watch(QObject *o) {
    o->installEventFilter(this);
    for (QObject *c : o->children())
        if (c->isWidgetType())
            watch(c);
}

// A right click needs the right button alone on a mouse, and it leaves the double-click memory
// untouched. Other presses are compared with the one before: 1000 and 1250 make a double click,
// 1000 and 1300 do not. The memory is renewed even after a hit, so 0, 200 and 400 fire twice.
// Comparing targets keeps presses apart when setTarget() was called in between.
void MouseExtraClick::press(const Press &p, qint64 ms) {
    if (p.mouse && p.buttons == Qt::RightButton) {
        if (args_.onRightClick)
            args_.onRightClick(p);
        return;
    }
    // A first press never counts as the second half of a double click.
    if (lastMs_ && ms - *lastMs_ < kDoubleClickMs && args_.onDoubleClick && lastTarget_ == args_.target)
        args_.onDoubleClick(p);
    lastMs_ = ms;
    lastTarget_ = args_.target;
}

bool MouseExtraClick::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::ChildAdded) {
        // Widgets added later are watched from here on, together with what they already contain.
        auto *ce = static_cast<QChildEvent *>(event);
        if (ce->child()->isWidgetType())
            watch(ce->child());
    } else if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        auto *me = static_cast<QMouseEvent *>(event);
        auto *w = static_cast<QWidget *>(watched);
        const QPointF pos = child_ ? child_->mapFrom(w, me->position()) : me->position();
        // Qt reports the second press of a quick pair as MouseButtonDblClick, so on the desktop
        // both types count as presses and press() does the timing. Elsewhere Qt's own double click
        // is relied on.
        if (DeviceUtils::isDesktop())
            press(Press{me->buttons(), pos, me->pointingDevice() ? me->pointingDevice()->type() == QInputDevice::DeviceType::Mouse : true},
                  nowMs());
        else if (event->type() == QEvent::MouseButtonDblClick && args_.onDoubleClick)
            args_.onDoubleClick(Press{Qt::LeftButton, QPointF(0, 0), false});
    }
    return QWidget::eventFilter(watched, event);
}

// ---- RightOrLongPressMenu ----

namespace {
// The menu's card: rounded, with a soft shadow in its 10 of margin.
DecoratedBox *menuCard(QWidget *content) {
    auto *card = new DecoratedBox(nullptr, {.decoration = {.color = ThemeColor::card(),
                                                           .radius = Radii::all(9),
                                                           .shadows = {BoxShadow{.color = ThemeColor::shadow(),
                                                                                 .offset = QPointF(0, 3),
                                                                                 .blurRadius = 8}}},
                                            .margin = Insets::all(10)});
    auto *l = new FlexLayout(FlexAxis::column, card);
    l->setContentsMargins(10, 10, 10, 10);
    if (content)
        l->addWidget(content);
    return card;
}
} // namespace

RightOrLongPressMenu::RightOrLongPressMenu(QWidget *child, std::function<void()> onOpen, MenuBuilder menuBuilder,
                                           QWidget *parent)
    : QWidget(parent), child_(child), onOpen_(std::move(onOpen)), builder_(std::move(menuBuilder)),
      longPress_(new LongPress(
          [this] {
              if (onOpen_)
                  onOpen_();
              showMenu();
          },
          this)) {
    // Both the wrapper and the child are watched, so a press that lands on either one can open the
    // menu.
    wrap(this, child);
    installEventFilter(this);
    if (child)
        child->installEventFilter(this);
}

// The menu's parent is the window, not this widget, so it would otherwise stay on screen after its
// owner is gone.
RightOrLongPressMenu::~RightOrLongPressMenu() { closeMenu(); }

void RightOrLongPressMenu::showMenu() {
    QWidget *win = window();
    // Bottom centre in window coordinates: a wrapper 80 wide and 30 high gives its own point (40,
    // 30), mapped to the window.
    const QPoint anchor = mapTo(win, QPoint(width() / 2, height()));
    closeMenu();
    auto *card = menuCard(builder_ ? builder_([this] { closeMenu(); }) : nullptr);
    // As a child of the window the card is not clipped to the wrapper. setParent() hides a widget,
    // hence the show() further on.
    card->setParent(win);
    card->adjustSize();
    // The card's shadow margin lies outside the menu's top-left corner.
    card->move(anchor - QPoint(10, 10));
    card->show();
    card->raise();
    menu_ = card;
    // Presses anywhere in the application must be seen to notice those outside the card;
    // closeMenu() undoes this.
    qApp->installEventFilter(this);
    // Grows from its top-left corner.
    const QSize full = card->size();
    // The animation belongs to the card and ends with it. Halfway, a card of 200 by 120 shows its
    // top-left 100 by 60. The lower bound of 1 matters because Qt treats an empty region as no
    // mask, which would show the whole card.
    auto *grow = new QVariantAnimation(card);
    grow->setDuration(120);
    grow->setStartValue(0.0);
    grow->setEndValue(1.0);
    connect(grow, &QVariantAnimation::valueChanged, card, [card, full](const QVariant &v) {
        const double s = v.toDouble();
        card->setMask(QRegion(0, 0, std::max(1, int(full.width() * s)), std::max(1, int(full.height() * s))));
    });
    // A mask left in place would cut off the card if it grew later.
    connect(grow, &QVariantAnimation::finished, card, [card] { card->clearMask(); });
    grow->start(QAbstractAnimation::DeleteWhenStopped);
}

void RightOrLongPressMenu::closeMenu() {
    if (!menu_)
        return;
    qApp->removeEventFilter(this);
    // Deferred, because the call may come from a button inside the menu whose handler is still
    // running. hide() takes it off the screen at once.
    menu_->deleteLater();
    menu_->hide();
    menu_ = nullptr;
}

bool RightOrLongPressMenu::eventFilter(QObject *watched, QEvent *event) {
    const auto type = event->type();
    if (menu_ && type == QEvent::MouseButtonPress) {
        // Any press outside the menu closes it and goes on to its target.
        auto *w = qobject_cast<QWidget *>(watched);
        // Window objects also pass through the application filter; the cast turns them into null.
        // Presses in another window leave the menu open.
        if (w && w->isWidgetType() && w != menu_ && !menu_->isAncestorOf(w) && w->window() == menu_->window())
            closeMenu();
    }
    // From here on only the child and the wrapper matter; the rest came through the application
    // filter.
    if (watched != child_ && watched != this)
        return QWidget::eventFilter(watched, event);
    if (type == QEvent::MouseButtonPress) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::RightButton) {
            if (onOpen_)
                onOpen_();
            // showMenu() closes any menu still open, so a repeated right click moves on to a fresh
            // one. The press is then swallowed and the child does not see it.
            showMenu();
            return true;
        }
        if (me->button() == Qt::LeftButton)
            longPress_->start();
    } else if (type == QEvent::MouseButtonRelease || type == QEvent::Leave) {
        // Letting go or leaving calls off the long press that a left press started.
        longPress_->stop();
    }
    return QWidget::eventFilter(watched, event);
}
