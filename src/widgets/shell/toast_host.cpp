/*
 * Draws short-lived messages in one transparent layer that covers a window. A new host registers
 * itself as the global instance and as the toast presenter, replacing any earlier one. Text toasts
 * and ready widgets both go through add(), which records the widget, fades it in, starts its
 * removal timer and calls relayout(). That method is where positions are computed and where the
 * layer hides itself once nothing is left; it also runs when the window is resized.
 */
#include "widgets/shell/toast_host.h"

#include "util/theme.h"
#include "widgets/paint/fade.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>

namespace {
ToastHost *g_host = nullptr;
constexpr int kGapToastHost = 8;
} // namespace

ToastHost::ToastHost(QWidget *window) : QWidget(window) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    if (window) {
        setGeometry(window->rect());
        window->installEventFilter(this);
    }
    g_host = this;
    Toast::setPresenter(this);
    hide();
}

ToastHost::~ToastHost() {
    // Only the host registered last clears the pointers; destroying an older one leaves its
    // successor in place.
    if (g_host == this) {
        g_host = nullptr;
        if (Toast::presenter() == this)
            Toast::setPresenter(nullptr);
    }
}

ToastHost *ToastHost::instance() { return g_host; }

void ToastHost::showToast(const QString &text, int durationMs, ToastPosition position) {
    auto *label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("toast"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPointSizeF(15 * 72.0 / 96.0);
    f.setWeight(QFont::Normal);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("QLabel#toast{color:white;background:%1;border-radius:20px;padding:10px 16px;}")
                             .arg(KitColor::barrier().name(QColor::HexArgb)));
    add(label, durationMs, position);
}

void ToastHost::showWidget(QWidget *content, int durationMs, ToastPosition position) {
    // Reparenting makes the host the owner, and Qt hides a widget whose parent changes, so add()
    // has to show it again.
    content->setParent(this);
    add(content, durationMs, position);
}

void ToastHost::add(QWidget *w, int durationMs, ToastPosition position) {
    items_.append(Item{w, position});
    Fade *fade = Fade::on(w);
    fade->setOpacity(0);
    fade->animate(1, 250, QEasingCurve::InCubic);
    QPointer<QWidget> guard(w);
    // The guard covers a toast destroyed before its time, as cancelAll() does; with the host as
    // context, the timer also lapses when the host dies. The entry leaves the list first because
    // deleteLater() keeps the widget alive until the event loop runs, and relayout() would still
    // give it a place.
    QTimer::singleShot(durationMs, this, [this, guard] {
        if (!guard)
            return;
        items_.removeIf([&](const Item &i) { return i.widget == guard; });
        guard->deleteLater();
        relayout();
    });
    show();
    raise();
    w->show();
    relayout();
}

void ToastHost::cancelAll() {
    for (auto &item : items_)
        if (item.widget)
            delete item.widget.data();
    items_.clear();
    relayout();
}

QList<QWidget *> ToastHost::toasts() const {
    QList<QWidget *> out;
    for (const auto &i : items_)
        if (i.widget)
            out.append(i.widget);
    return out;
}

ToastPosition ToastHost::positionOf(const QWidget *toast) const {
    for (const auto &i : items_)
        if (i.widget == toast)
            return i.position;
    return {};
}

bool ToastHost::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        // Stay above views added to the window after us.
        QTimer::singleShot(0, this, [this] { raise(); });
        relayout();
    }
    return QWidget::eventFilter(watched, event);
}

void ToastHost::relayout() {
    // Widgets deleted elsewhere leave null pointers behind; dropping them here lets the loops
    // below use the entries unchecked.
    items_.removeIf([](const Item &i) { return i.widget.isNull(); });
    if (items_.isEmpty()) {
        hide();
        return;
    }
    const QRect area = rect();
    const int maxWidth = std::max(100, area.width() - 40);
    // Toasts that share a position stack into one column, oldest on top.
    QList<ToastPosition> seen;
    for (const auto &first : items_) {
        if (seen.contains(first.position))
            continue;
        seen.append(first.position);
        QList<QWidget *> group;
        int total = 0;
        for (const auto &i : items_) {
            if (!(i.position == first.position))
                continue;
            QWidget *w = i.widget;
            w->setMaximumWidth(maxWidth);
            w->adjustSize();
            group.append(w);
            total += w->height();
        }
        total += kGapToastHost * int(group.size() - 1);
        // Example: toasts 40 and 60 high at the bottom of a 600 high area give a total of 108, so
        // the column starts at 492 and the second toast at 540, ending on the edge before any
        // offset.
        int y;
        const Qt::Alignment v = first.position.alignment & Qt::AlignVertical_Mask;
        if (v & Qt::AlignTop)
            y = 0;
        else if (v & Qt::AlignBottom)
            y = area.height() - total;
        else
            y = (area.height() - total) / 2;
        y += first.position.offset;
        for (QWidget *w : group) {
            int x = (area.width() - w->width()) / 2;
            const Qt::Alignment h = first.position.alignment & Qt::AlignHorizontal_Mask;
            if (h & Qt::AlignLeft)
                x = 0;
            else if (h & Qt::AlignRight)
                x = area.width() - w->width();
            w->move(x, y);
            y += w->height() + kGapToastHost;
        }
    }
}
