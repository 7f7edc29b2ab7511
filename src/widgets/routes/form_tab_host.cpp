/*
 * Shows pages under a strip of tabs, where tab i of the strip belongs to page i of the stack, so
 * addTab and removeTab change both. The strip holds the selection, and its currentChanged signal
 * moves the stack. A close click goes through closeAsked, which lets the page's guard decide,
 * possibly after a wait, before the tab is removed. Live hosts stand in a list whose last entry is
 * the current one.
 */
#include "widgets/routes/form_tab_host.h"

#include "util/env.h"
#include "util/theme.h"
#include "widgets/shell/theme_provider.h"

#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QList<QPointer<FormTabHost>> g_hosts;
const char *kClosable = "kelvoClosable";

// The strip is drawn by the style, from a palette and a style sheet, where the
// views around it read the look when they paint: it takes the look again at
// each change of look and, should the look have changed without notice, at
// its next paint.
class FormTabBar : public QTabBar {
public:
    explicit FormTabBar(QWidget *parent) : QTabBar(parent) {
        follow();
        connect(&ThemeProvider::inst(), &ThemeProvider::changed, this, [this] { follow(); });
    }

protected:
    void paintEvent(QPaintEvent *e) override {
        // The new look is applied from the event loop, since changing the sheet inside a paint
        // would restyle the widget being painted. This paint still shows the old look.
        if (lookKey() != look_)
            QTimer::singleShot(0, this, [this] { follow(); });
        QTabBar::paintEvent(e);
    }

private:
    static QList<QRgb> lookKey() {
        // The font scale goes in as thousandths, 1.25 as 1250, to fit a list of colour values.
        return {ThemeColor::scaffoldBackground().rgba(), ThemeColor::text().rgba(), RGB::primary.rgba(),
                QRgb(ENV::fontScaleFactor * 1000)};
    }
    void follow() {
        const QList<QRgb> key = lookKey();
        if (key == look_)
            return;
        // Stored first, so a paint set off by the calls below finds an equal key. An empty look_
        // equals no key, so the first call gets here.
        look_ = key;
        // The sheet first: polishing by a new sheet puts back the palette held before it.
        setStyleSheet(ThemeProvider::tabStyleSheet());
        setPalette(ThemeProvider::palette());
        update();
    }

    QList<QRgb> look_;
};
} // namespace

FormTabHost::FormTabHost(QWidget *home, QWidget *parent)
    : QWidget(parent), bar_(new FormTabBar(this)), stack_(new QStackedWidget(this)) {
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    bar_->setTabsClosable(true);
    bar_->setMovable(false);
    bar_->setExpanding(false);
    bar_->setDocumentMode(true);
    bar_->setSelectionBehaviorOnRemove(QTabBar::SelectLeftTab);
    l->addWidget(bar_);
    l->addWidget(stack_, 1);
    connect(bar_, &QTabBar::currentChanged, this, [this](int i) {
        if (i >= 0 && i < stack_->count())
            stack_->setCurrentIndex(i);
        Q_EMIT currentChanged(i);
    });
    connect(bar_, &QTabBar::tabCloseRequested, this, [this](int i) {
        if (QWidget *p = page(i))
            (void)closeAsked(p);
    });
    // Added after the connections: the strip selects its first tab by itself, and that signal must
    // reach the stack.
    addTab(QString::fromUtf8(kHomeTitle), home, false);
    g_hosts.append(this);
}

FormTabHost::~FormTabHost() { g_hosts.removeAll(this); }

FormTabHost *FormTabHost::current() {
    g_hosts.removeIf([](const QPointer<FormTabHost> &h) { return h.isNull(); });
    return g_hosts.isEmpty() ? nullptr : g_hosts.last().data();
}

int FormTabHost::count() const { return bar_->count(); }
int FormTabHost::currentIndex() const { return bar_->currentIndex(); }
void FormTabHost::setCurrentIndex(int index) { bar_->setCurrentIndex(index); }
QString FormTabHost::tabText(int index) const { return bar_->tabText(index); }
QWidget *FormTabHost::page(int index) const { return stack_->widget(index); }

bool FormTabHost::isClosable(int index) const {
    QWidget *p = page(index);
    return p && p->property(kClosable).toBool();
}

int FormTabHost::indexOfText(const QString &text) const {
    for (int i = 0; i < count(); ++i)
        if (bar_->tabText(i) == text)
            return i;
    return -1;
}

int FormTabHost::indexOfPage(const QWidget *w) const {
    for (; w; w = w->parentWidget()) {
        // A page taken out but not yet deleted still has the stack as parent, but its index is -1,
        // so it counts as no tab.
        const int i = stack_->indexOf(const_cast<QWidget *>(w));
        if (i >= 0 && w->parentWidget() == stack_)
            return i;
    }
    return -1;
}

int FormTabHost::addTab(const QString &text, QWidget *page, bool closable) {
    page->setProperty(kClosable, closable);
    // The page goes in before its tab, because the currentChanged of a first tab needs page 0 to
    // be there.
    stack_->addWidget(page);
    const int i = bar_->addTab(text);
    if (!closable) {
        // No close button at all on a fixed tab.
        bar_->setTabButton(i, QTabBar::RightSide, nullptr);
        bar_->setTabButton(i, QTabBar::LeftSide, nullptr);
    }
    Q_EMIT tabsChanged();
    return i;
}

void FormTabHost::removeTab(int index, bool force) {
    if (index < 0 || index >= count() || (!force && !isClosable(index)))
        return;
    QWidget *p = stack_->widget(index);
    const bool wasCurrent = index == currentIndex();
    // The strip picks the tab before a removed selected one (SelectLeftTab).
    stack_->removeWidget(p);
    bar_->removeTab(index);
    if (wasCurrent && index >= 1)
        bar_->setCurrentIndex(index - 1);
    // The stack chooses a page by its own rule when one is taken out, so the strip's choice is set
    // last. Closing selected tab 3 leaves both at 2.
    if (bar_->currentIndex() >= 0)
        stack_->setCurrentIndex(bar_->currentIndex());
    p->hide();
    p->deleteLater();
    Q_EMIT tabsChanged();
}

QCoro::Task<bool> FormTabHost::mayLeave(QWidget *page) {
    if (!page)
        co_return true;
    // The guard is no QWidget, so this casts across by the object's real type. The page is tried
    // before its children, and the first guard found decides alone.
    TabLeaveGuard *guard = dynamic_cast<TabLeaveGuard *>(page);
    // The screen may stand inside a wrapper of the tab.
    for (auto *child : page->findChildren<QWidget *>()) {
        if (guard)
            break;
        guard = dynamic_cast<TabLeaveGuard *>(child);
    }
    if (!guard)
        co_return true;
    co_return co_await guard->isExit();
}

QCoro::Task<bool> FormTabHost::closeAsked(QWidget *page) {
    // The wait below may outlive both the host and the page, so neither is touched afterwards
    // before its pointer is checked.
    QPointer<FormTabHost> self(this);
    QPointer<QWidget> guarded(page);
    const int at = indexOfPage(page);
    if (at < 0 || !isClosable(at))
        co_return false;
    const bool leave = co_await mayLeave(page);
    if (!self)
        co_return false;
    if (!guarded)
        co_return true; // closed meanwhile (the screen closed itself)
    if (!leave)
        co_return false;
    // Looked up again, as other tabs may have closed during the wait: a page at 3 stands at 2 once
    // tab 1 is gone. If its own tab is gone, removeTab ignores the -1.
    removeTab(indexOfPage(guarded));
    co_return true;
}
