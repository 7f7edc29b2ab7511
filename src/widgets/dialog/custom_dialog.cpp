/*
 * Wraps any view in a modal frame and hands back the value its route closes with. Each of the
 * three coroutines builds a frame round the child, opens it through ModalRoute or DialogHost, and
 * suspends until the result comes; the header's templates turn that into the caller's type. The
 * scaffold has two shapes: a centred frame sized by the window on the desktop, and the child
 * between tappable page parts on the phone. The two drag widgets keep pointer state from press to
 * release, one to move a floating window through its WindowProvider, the other to move the system
 * window.
 */
#include "widgets/dialog/custom_dialog.h"

#include "util/device_utils.h"
#include "util/env.h"
#include "util/provider/window_provider.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/pressable.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/layout/flex_list.h"
#include "widgets/text/super_rich_text.h"
#include "util/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace {

// A filled page; a tap on its bare parts closes the route when allowed. Its
// presses never reach what lies under the page.
class TapPage : public Pressable {
public:
    TapPage(QColor fill, bool tapCloses) : fill_(fill), tapCloses_(tapCloses) {}

protected:
    void paintEvent(QPaintEvent *) override {
        if (fill_.alpha() > 0)
            QPainter(this).fillRect(rect(), fill_);
    }
    // The only place where the flag counts: click() itself closes without asking it.
    bool hasClick() const override { return tapCloses_; }
    void click() override { ModalRoute::closeOwn(this); }

private:
    QColor fill_;
    bool tapCloses_;
};

// A rounded box that takes presses itself, its child in a column.
DecoratedBox *dialogBox(QWidget *child, QColor color, double radius) {
    auto *b = new DecoratedBox(nullptr, {.decoration = {.color = color, .radius = Radii::all(radius)}});
    // The layout is installed on the box, so `layout()` returns it; the titled scaffold below
    // relies on that to add its parts.
    auto *l = new FlexLayout(FlexAxis::column, b);
    if (child) {
        // Only the horizontal policy changes. ScaffoldFrame reads the child's vertical policy to
        // choose the height, so that one must stay as the view set it.
        child->setSizePolicy(QSizePolicy::Expanding, child->sizePolicy().verticalPolicy());
        l->addWidget(child, 1);
    }
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return b;
}

// The 45-high bar of the frame: the close button at the top-left corner and
// the title centred over the bar, 5 from its top.
class TitleBar : public QWidget {
public:
    TitleBar(QWidget *close, QWidget *title) : close_(close), title_(title) {
        close->setParent(this);
        title->setParent(this);
        // Presses on the title fall through to the bar and rise from there to MouseMovedTitle, so
        // the text can be dragged too.
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedHeight(45);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Keeps 45 free on both sides, so the centred title stays clear of the button: a title 100
    // wide asks for 190.
    QSize sizeHint() const override { return QSize(title_->sizeHint().width() + 2 * 45, 45); }

protected:
    void resizeEvent(QResizeEvent *) override {
        close_->setGeometry(0, 0, 45, 45);
        const QSize s = title_->sizeHint();
        // Centred over the whole bar, not over the room beside the button: a bar of 500 and a
        // title of 100 give x = 200.
        title_->setGeometry((width() - s.width()) / 2, 5, s.width(), s.height());
    }

private:
    QWidget *close_;
    QWidget *title_;
};

// The desktop frame: centred on a transparent page, at most 80 % of the
// window's height in logical pixels.
class ScaffoldFrame : public QWidget {
public:
    ScaffoldFrame(QWidget *frame, QWidget *child) : frame_(frame), child_(child) { frame->setParent(this); }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    // The child's wanted height changed (content that arrived later): place it again.
    bool event(QEvent *e) override {
        // No layout manages `frame_`, so its request for a new size has to be answered here.
        if (e->type() == QEvent::LayoutRequest)
            place();
        return QWidget::event(e);
    }
    // Stops presses above or below the frame from rising to the parent widget.
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }

private:
    void place() {
        QWidget *win = window();
        // The page's own height is a limit as well: in a window 1000 high, a page of 900 allows
        // 800, but a page of 700 allows 700.
        const int maxH = std::min(height(), int((win ? win->height() : height()) * 0.8));
        // A child that grows takes all the room; another one its own height.
        const bool grows = child_ && (child_->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag);
        // With a limit of 800, a frame that wants 300 gets 300 and stands at y = 300 on a page 900
        // high.
        const int h = grows ? maxH : std::min(maxH, frame_->sizeHint().height());
        frame_->setGeometry(0, (height() - h) / 2, width(), h);
    }

    QWidget *frame_;
    // Becomes null if the child is destroyed before the frame, which is then sized by its own
    // hint.
    QPointer<QWidget> child_;
};
} // namespace

// A QCoro task starts running when called, so the dialog is already open when the caller gets to
// its co_await.
QCoro::Task<std::any> detail::showCustomDialogAny(QWidget *child, CustomDialogArgs args) {
    Toast::cancelToast();
    auto *card = new DialogCard({child}, 10);
    ModalRoute *route = ModalRoute::open(card, {.barrierDismissible = args.barrierDismissible,
                                               .insets = args.insetPadding.value_or(Insets{30, 20, 30, 20})});
    co_return co_await route->result();
}

// ENV::isDesktopApp picks the frame. The title and close button belong to the desktop branch,
// `footFlex` to the phone branch; both end in one page opened the same way.
QCoro::Task<std::any> detail::showScaffoldDialogAny(QWidget *child, ScaffoldDialogArgs args) {
    QWidget *page;
    if (ENV::isDesktopApp) {
        QWidget *frame;
        if (!args.title) {
            frame = dialogBox(child, ThemeColor::card(), 10);
        } else {
            auto *close = new ExIconButton({.icon = 59322, .text = textView(QString(), {.fontSize = 13}),
                                            .padding = Insets::all(7), .iconPadding = Insets::all(3), .iconSize = 18,
                                            .alignment = Qt::AlignLeft | Qt::AlignVCenter, .width = 45, .height = 45,
                                            .borderRadius = Radii{10, 0, 10, 0}});
            close->setObjectName(QStringLiteral("scaffoldClose"));
            // Set after construction because the handler needs the button's own pointer. It closes
            // the route without a value.
            close->setOnPressed([close] { ModalRoute::closeOwn(close); });
            close->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            auto *bar = new TitleBar(close, textView(*args.title, TST::title()));
            // The fraction is cut off: a width of 500.6 gives a bar of 500.
            if (args.width)
                bar->setFixedWidth(int(*args.width));
            // The empty insets replace the default padding of 10, so the bar reaches the edges of
            // the frame.
            auto *titleBar = new MouseMovedTitle(bar, Insets{});
            titleBar->setObjectName(QStringLiteral("scaffoldTitle"));
            frame = dialogBox(nullptr, ThemeColor::scaffoldBackground(), 10);
            // The cast holds because dialogBox installs a FlexLayout on every box. Called without
            // a child, it left the layout empty, so the bar comes first and the body below it.
            auto *l = static_cast<FlexLayout *>(frame->layout());
            l->addWidget(titleBar);
            // Transparent, so the scaffold background shows through; the stretch gives it the
            // height left under the bar.
            l->addWidget(dialogBox(child, QColor(Qt::transparent), 10), 1);
        }
        page = new ScaffoldFrame(frame, child);
    } else {
        auto *phone = new QWidget;
        auto *l = new FlexLayout(FlexAxis::column, phone);
        l->addWidget(new TapPage(QColor(Qt::transparent), args.barrierDismissible), 1);
        l->addWidget(child);
        // The height the child leaves is shared 1 to `footFlex`: 1 centres the child, 2 puts a
        // third of the room above it, and 0 leaves it at the bottom.
        if (args.footFlex >= 1)
            l->addWidget(new TapPage(QColor(Qt::transparent), args.barrierDismissible), args.footFlex);
        // A plain child widget paints its palette's window colour only with this set. The
        // transparent tap pages then show the barrier colour.
        phone->setAutoFillBackground(true);
        QPalette pal = phone->palette();
        pal.setColor(QPalette::Window, KitColor::barrier());
        phone->setPalette(pal);
        page = phone;
    }
    co_return co_await DialogHost::openFloating(page, {.width = args.width, .height = args.height,
                                                       .barrierDismissible = args.barrierDismissible});
}

QCoro::Task<std::any> detail::showDrawerDialogAny(QWidget *child) {
    auto *page = new QWidget;
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, KitColor::barrier());
    page->setPalette(pal);
    // Closes on a tap in every case; the drawer has no argument to turn that off.
    auto *strip = new TapPage(QColor(Qt::transparent), true);
    strip->setFixedWidth(60);
    strip->setObjectName(QStringLiteral("drawerStrip"));
    const QColor drawerColor = ThemeColor::drawer();
    auto *l = new FlexLayout(FlexAxis::row, page);
    strip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    l->addWidget(strip);
    auto *drawer = dialogBox(child, drawerColor, 10);
    // Takes the width beside the strip: 940 on a page 1000 wide.
    l->addWidget(drawer, 1);
    // The drawer covers the whole window beside its strip.
    co_return co_await DialogHost::openFloating(page, {.maxWindow = true});
}

// ---- MouseMovedTitle ----

MouseMovedTitle::MouseMovedTitle(QWidget *child, std::optional<Insets> padding, QWidget *parent)
    : QWidget(parent), draggable_(DeviceUtils::isDesktop() && ENV::isDesktopApp) {
    auto *l = new FlexLayout(FlexAxis::column, this);
    // The padding counts only where the title can be dragged; elsewhere a given value is not used.
    if (draggable_) {
        l->setContentsMargins(padding.value_or(Insets::all(10)).margins());
        l->setCrossAlignment(CrossAxisAlignment::center);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    } else {
        // A title bar taller than the title, as beside a two-line action: the
        // title stands in its middle, level with the actions.
        l->setMainAlignment(MainAxisAlignment::center);
    }
    if (child) {
        // The child gets presses first, so buttons in it work; those it ignores rise to this
        // widget and start the drag.
        child->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        l->addWidget(child);
    }
}

// Climbs from `w` through its parents and looks at direct children only, so the nearest enclosing
// window wins and a provider nested deeper is not picked up.
WindowProvider *MouseMovedTitle::providerOf(const QWidget *w) {
    for (; w; w = w->parentWidget())
        if (auto *p = w->findChild<WindowProvider *>(QString(), Qt::FindDirectChildrenOnly))
            return p;
    return nullptr;
}

// With a window 400 wide, a left of -150 and a step of -100 give -250, which is held at -200. In
// an area 1000 wide, left stops at 900.
void MouseMovedTitle::moveWindow(WindowProvider &win, QPointF delta) {
    win.left += delta.x();
    win.top += delta.y();
    if (win.left < -win.windWidth / 2)
        win.left = -win.windWidth / 2;
    if (win.top < 0)
        win.top = 0;
    if (win.left > win.constraints.width() - 100)
        win.left = win.constraints.width() - 100;
    if (win.top > win.constraints.height() - 100)
        win.top = win.constraints.height() - 100;
    // Called once, after both coordinates have been held within their bounds.
    win.refresh();
}

void MouseMovedTitle::mousePressEvent(QMouseEvent *e) {
    if (!draggable_) {
        e->ignore();
        return;
    }
    // A stored position marks a running drag; mouseMoveEvent does nothing without one.
    last_ = e->globalPosition();
    e->accept();
}

void MouseMovedTitle::mouseMoveEvent(QMouseEvent *e) {
    if (!draggable_ || !last_)
        return;
    // Global positions, since the widget moves along with its window and local ones would shift
    // under the pointer. The stored position advances even when the window is held at a bound, so
    // a move back takes effect at once.
    const QPointF delta = e->globalPosition() - *last_;
    last_ = e->globalPosition();
    if (WindowProvider *p = providerOf(this))
        moveWindow(*p, delta);
}

void MouseMovedTitle::mouseReleaseEvent(QMouseEvent *) { last_.reset(); }

// ---- MouseMovedWindow ----

MouseMovedWindow::MouseMovedWindow(QWidget *title, QWidget *parent) : QWidget(parent) {
    auto *l = new FlexLayout(FlexAxis::column, this);
    l->setMainAlignment(MainAxisAlignment::center);
    if (DeviceUtils::isWindows()) {
        l->setContentsMargins(10, 10, 10, 10);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    // Buttons in the title take their own presses; the rest reach the strip and drag.
    if (title)
        l->addWidget(title);
}

bool MouseMovedWindow::movesWindow() const {
    // Looked up at each call, because the widget may be put into its window only after
    // construction.
    return DeviceUtils::isWindows() || window()->windowFlags().testFlag(Qt::FramelessWindowHint);
}

void MouseMovedWindow::mousePressEvent(QMouseEvent *e) {
    if (!movesWindow() || e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    e->accept();
    QWindow *handle = window()->windowHandle();
    // On success the system follows the pointer itself. `grab_` stays empty, so mouseMoveEvent
    // does not move the window a second time.
    if (handle && handle->startSystemMove())
        return;
    // The platform cannot move it: follow the pointer ourselves.
    if (!window()->isMaximized())
        grab_ = e->globalPosition().toPoint() - window()->pos();
}

void MouseMovedWindow::mouseMoveEvent(QMouseEvent *e) {
    // `grab_` is the pointer's offset within the window: a press at (500, 300) on a window at
    // (400, 250) stores (100, 50), and a pointer at (520, 310) then puts the window at (420, 260).
    if (grab_)
        window()->move(e->globalPosition().toPoint() - *grab_);
}

void MouseMovedWindow::mouseReleaseEvent(QMouseEvent *) { grab_.reset(); }
