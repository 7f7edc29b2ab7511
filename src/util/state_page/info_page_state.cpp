/*
 * Frames two kinds of screens around content their subclasses supply. InfoPageState stacks a title
 * bar over a scrolling body and routes Alt+S to onSaveInfo() and Esc to onCancelInfo();
 * WindowState lays a title strip over a body that fills the area, and watches the top-level window
 * for closing and leaving the maximized state. Both build lazily, on the first show or the first
 * turn of the event loop, whichever comes first, because building calls virtual methods that a
 * base constructor cannot dispatch to the subclass. The built_ flag keeps the second trigger from
 * building again.
 */
#include "util/state_page/info_page_state.h"

#include "util/device_utils.h"
#include "util/env.h"
#include "util/state_page/frame_parts.h"
#include "util/state_page/window_controls.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/mouse_keyboard_control.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

// ---- InfoPageState ----

InfoPageState::InfoPageState(QWidget *parent) : QWidget(parent) {
    // initData is the subclass's: start it once the subclass is complete.
    QTimer::singleShot(0, this, [this] {
        ensureBuilt();
        // The pointer is a parameter, not a capture, because parameters are copied into the
        // coroutine's frame while the lambda object ends with this call. The task runs on after
        // its handle is dropped.
        auto start = [](QPointer<InfoPageState> self) -> QCoro::Task<> {
            if (self)
                co_await self->initData();
        };
        (void)start(this);
    });
}

QCoro::Task<> InfoPageState::initData() { co_await loadData(); }

// Asked before the floating window is dismissed; an override returning false keeps the screen
// open.
QCoro::Task<bool> InfoPageState::onWillPopScope() {
    QGuiApplication::inputMethod()->hide();
    co_return true;
}

// A screen in a floating window closes that window; any other goes back one step in the routes.
void InfoPageState::onCancelInfo() {
    if (ModalRoute::of(this))
        ModalRoute::closeOwn(this);
    else
        Routes::inst().back();
}

QList<QWidget *> InfoPageState::buildHeaderActions() {
    auto *save = new ExIconButton({.icon = kSaveIcon,
                                   .text = textView(QStringLiteral("保存"), {.fontSize = 13}),
                                   .onPressed = [this] { onSaveInfo(); },
                                   .infoStyle = ButtonInfoStyle::RTI,
                                   .borderRadius = Radii{0, 10, 0, 10},
                                   .tooltip = QStringLiteral("热键【Alt+S】")});
    save->setObjectName(QStringLiteral("infoSave"));
    return {save};
}

void InfoPageState::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    ensureBuilt();
    // Only a floating window is left by it; a screen inside another has its host's way back.
    if (close_)
        close_->setVisible(ModalRoute::of(this) != nullptr);
    // Leaving by the barrier (or any back navigation) asks the screen first.
    if (ModalRoute *route = ModalRoute::of(this)) {
        // The route may ask after the screen is gone; the guarded pointer then lets it close.
        QPointer<InfoPageState> self(this);
        route->setWillDismiss([self]() -> QCoro::Task<bool> {
            if (!self)
                co_return true;
            co_return co_await self->onWillPopScope();
        });
    }
}

void InfoPageState::ensureBuilt() {
    if (built_)
        return;
    // Set before build(), so a show event arriving during the build does not start a second one.
    built_ = true;
    build();
}

void InfoPageState::build() {
    // The title bar: the centred title in the draggable strip, the actions at its end.
    auto *titleRow = new QWidget;
    auto *tl = new QHBoxLayout(titleRow);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(0);
    auto *titleText = textView(title(), TST::title());
    titleText->setObjectName(QStringLiteral("infoTitle"));
    auto *strip = new MouseMovedTitle(titleText);
    if (QWidget *lead = buildHeaderLeading())
        tl->addWidget(lead);
    tl->addWidget(strip, 1);
    for (QWidget *a : buildHeaderActions())
        if (a)
            tl->addWidget(a);
    // When the subclass brings its own close, close_ stays unset, which is why showEvent() tests
    // it.
    if (!hasOwnClose()) {
        close_ = floatingCloseButton([this] { onCancelInfo(); });
        tl->addWidget(close_);
    }
    fillBackground(titleRow, ThemeColor::appBar());

    scroll_ = new QScrollArea;
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    if (QWidget *body = buildBody())
        scroll_->setWidget(body);
    auto *scrolling = new MouseKeyboardScroll(scroll_, scroll_->verticalScrollBar(),
                                              {.scrollStep = 50, .keyTypes = {KeyType::Page}});

    auto *scaffold = new QWidget;
    auto *sl = new QVBoxLayout(scaffold);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->setSpacing(0);
    sl->addWidget(titleRow);
    sl->addWidget(scrolling, 1);
    fillBackground(scaffold, backgroundColor.value_or(ThemeColor::scaffoldBackground()));

    auto *keys = new DeskTopKeyboardPress(scaffold, [this](QWidget *, QKeyEvent *e) {
        if (e->type() != QEvent::KeyPress)
            return KeyResult::ignored;
        if ((e->modifiers() & Qt::AltModifier) && e->key() == Qt::Key_S) {
            // Holding the keys saves once; the repeats are still taken, so they do not travel on
            // to other handlers.
            if (!e->isAutoRepeat())
                onSaveInfo();
            return KeyResult::handled;
        }
        // Taken here: the floating window around would otherwise close as well.
        if (e->key() == Qt::Key_Escape) {
            onCancelInfo();
            return KeyResult::handled;
        }
        return KeyResult::ignored;
    });
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(keys);
    // A focused field takes Alt+S for itself before the key handler hears it;
    // the shortcut comes first.
    auto *save = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_S), this);
    // Works only while the focus is inside this screen, so another screen in the same window does
    // not save along with it.
    save->setContext(Qt::WidgetWithChildrenShortcut);
    save->setAutoRepeat(false);
    connect(save, &QShortcut::activated, this, [this] { onSaveInfo(); });

}

// ---- WindowState ----

WindowState::WindowState(QWidget *parent) : QWidget(parent) {
    QTimer::singleShot(0, this, [this] { ensureBuilt(); });
}

WindowState::~WindowState() {
    if (window_)
        window_->removeEventFilter(this);
}

void WindowState::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    ensureBuilt();
    // Repeated on each show, since the screen may have been moved to another top-level window
    // meanwhile.
    listenToWindow();
}

void WindowState::ensureBuilt() {
    if (built_)
        return;
    built_ = true;
    build();
}

// Runs again after the window leaves the maximized state. The outer layout is reused, while the
// content is thrown away and made anew.
void WindowState::build() {
    auto *l = qobject_cast<QVBoxLayout *>(layout());
    if (!l) {
        l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
    }
    // Takes the old body, title and strip along, as they are its children. body() and title() must
    // therefore make new widgets on each call; a stored one would dangle.
    delete content_;
    // The body fills the area; the title strip lies over its top 45 pixels.
    content_ = new QWidget;
    l->addWidget(content_);
    if (QWidget *b = body()) {
        b->setParent(content_);
        auto *bl = new QVBoxLayout(content_);
        bl->setContentsMargins(0, 0, 0, 0);
        bl->addWidget(b);
    }
    QWidget *titleView = title();
    // The title spans the strip, its content centred on the strip's height.
    if (titleView)
        titleView->setSizePolicy(QSizePolicy::Expanding, titleView->sizePolicy().verticalPolicy());
    // Kept out of the layout so that it can overlap the body; its place is set by hand here and
    // again on each resize in eventFilter().
    auto *strip = new QWidget(content_);
    strip->setObjectName(QStringLiteral("windowTitleStrip"));
    auto *sl = new QHBoxLayout(strip);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->setSpacing(0);
    sl->addWidget(new MouseMovedWindow(titleView), 1);
    // A frameless application window has no caption of the system's: this screen's strip carries one.
    if (window()->windowFlags().testFlag(Qt::FramelessWindowHint) && Routes::navigator()
        && parentWidget() == Routes::navigator())
        sl->addWidget(new WindowControls(titleColor(titleView)));
    strip->setGeometry(0, 0, content_->width(), kTitleHeight);
    // Above the body, which would otherwise cover the strip and take its mouse events.
    strip->raise();
    content_->installEventFilter(this);
}

// Looks through the title's descendants, not the title itself. The first rich text with spans or
// the first label found decides; without either, the theme's text colour is used.
QColor WindowState::titleColor(QWidget *title) {
    // The caption's signs take the colour of the title's text.
    if (title) {
        for (QWidget *w : title->findChildren<QWidget *>()) {
            if (auto *t = qobject_cast<SuperRichText *>(w); t && !t->spans().isEmpty())
                return t->resolvedStyle(t->spans().first()).color.value_or(ThemeColor::text());
            if (auto *l = qobject_cast<QLabel *>(w))
                return l->palette().color(QPalette::WindowText);
        }
    }
    return ThemeColor::text();
}

void WindowState::onWindowUnmaximize() {
    // Without clearing the flag ensureBuilt() would return at once and the old content would stay.
    built_ = false;
    ensureBuilt();
}

void WindowState::listenToWindow() {
    // The window manager's events exist on Windows and macOS only.
    if (!(DeviceUtils::isWindows() || DeviceUtils::isMacOS()))
        return;
    QWidget *w = window();
    if (w == window_)
        return;
    // Let go of the former window first, or its close events would still arrive here.
    if (window_)
        window_->removeEventFilter(this);
    window_ = w;
    window_->installEventFilter(this);
}

bool WindowState::eventFilter(QObject *watched, QEvent *event) {
    if (watched == content_ && event->type() == QEvent::Resize) {
        // Direct children only: a screen of this kind nested in the body has a strip of the same
        // name.
        if (auto *strip = content_->findChild<QWidget *>(QStringLiteral("windowTitleStrip"),
                                                         Qt::FindDirectChildrenOnly))
            strip->setGeometry(0, 0, content_->width(), kTitleHeight);
    } else if (watched == window_) {
        if (event->type() == QEvent::Close) {
            // The window does not close by itself: the event is refused and stopped here, and
            // onWindowClose() decides what happens.
            event->ignore();
            onWindowClose();
            return true;
        }
        if (event->type() == QEvent::WindowStateChange) {
            auto *e = static_cast<QWindowStateChangeEvent *>(event);
            // Only a change from maximized to not maximized counts, so maximizing a normal window
            // rebuilds nothing. The rebuild waits for the next turn of the event loop, because it
            // deletes widgets that may still be handling the current event.
            if ((e->oldState() & Qt::WindowMaximized) && !(window_->windowState() & Qt::WindowMaximized))
                QTimer::singleShot(0, this, [this] { onWindowUnmaximize(); });
        }
    }
    return QWidget::eventFilter(watched, event);
}
