/*
 * Shows a widget in a rounded card over its window, growing out of an anchor point, with one card
 * per sheet at a time. show() closes the previous card, turns the global anchor into window
 * coordinates and lets place() choose which corner sits on it. The card then sizes and animates
 * itself and watches the application's presses. A press outside it is reported back through a
 * queued callback, which ends in close().
 */
#include "widgets/overlay/overlay_entry_sheet.h"

#include "util/theme.h"
#include "widgets/paint/decorated_box.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <functional>

// The card of one pop-up: a child of the window, raised above the rest. Its
// own application-wide filter plays the transparent layer: it watches every
// press without taking it, and closes the card on a press outside it. The
// widget is the card with room for its shadow around it: the card itself
// stands where the placement puts it.
class OverlayPopupCard : public DecoratedBox {
public:
    OverlayPopupCard(QWidget *window, QWidget *content, OverlayEntrySheet::Placement placement,
                     const OverlayShowArgs &args)
        : DecoratedBox(content,
                       {.decoration = {.color = ThemeColor::card(),
                                       .radius = Radii::all(args.borderRadius),
                                       // elevation 10
                                       .shadows = {BoxShadow{.color = args.shadowColor.value_or(ThemeColor::shadow()),
                                                             .offset = {0, 4},
                                                             .blurRadius = 10}}},
                        .margin = OverlayEntrySheet::kShadowRoom,
                        .takesPresses = false},
                       window),
          content_(content), placement_(placement) {
        setAttribute(Qt::WA_StyledBackground, false);
        setObjectName(QStringLiteral("overlayPopupCard"));
        // The content's own size hint, at least 1 by 1, applies to whichever dimension the
        // arguments leave open.
        full_ = content->sizeHint().expandedTo(QSize(1, 1));
        if (args.width)
            full_.setWidth(int(*args.width));
        if (args.height)
            full_.setHeight(int(*args.height));
        qApp->installEventFilter(this);
        // Set before show(), so that an animated card does not flash at full size first. Without a
        // duration it starts, and stays, at full scale.
        applyScale(args.duration > 0 ? 0.0 : 1.0);
        QWidget::show();
        raise();
        if (args.duration > 0) {
            auto *anim = new QVariantAnimation(this);
            anim->setStartValue(0.0);
            anim->setEndValue(1.0);
            anim->setDuration(args.duration);
            connect(anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { applyScale(v.toDouble()); });
            anim->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }
    ~OverlayPopupCard() override { qApp->removeEventFilter(this); }

    // Filled in by show() after construction; while it is empty, outside presses have no effect.
    std::function<void()> onOutsidePress;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        const auto t = event->type();
        if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonDblClick && t != QEvent::TouchBegin)
            return false;
        auto *w = qobject_cast<QWidget *>(watched);
        // Presses in other windows, and those delivered to objects that are not widgets, do not
        // count.
        if (!w || w->window() != window())
            return false;
        // A press that travels up to the parents passes here once per widget.
        const auto *me = static_cast<QMouseEvent *>(event);
        // The cast above holds only for mouse events, so a touch must not be read through it.
        const quint64 stamp = t == QEvent::TouchBegin ? 0 : me->timestamp();
        // The address alone would not identify a press, since a later event can be given the same
        // one; the timestamp tells them apart.
        if (event == lastEvent_ && stamp == lastStamp_)
            return false;
        lastEvent_ = event;
        lastStamp_ = stamp;
        const QPointF global = t == QEvent::TouchBegin ? QPointF(QCursor::pos()) : me->globalPosition();
        // Queued, so the press reaches its target before the card closes. Being tied to this card,
        // the call is dropped if the card is destroyed first, and the lambda carries its own copy
        // of the callback.
        if (!boxRect().contains(mapFromGlobal(global)) && onOutsidePress)
            QMetaObject::invokeMethod(this, [f = onOutsidePress] { f(); }, Qt::QueuedConnection);
        return false; // the press goes on to its target
    }

private:
    // Scales from the opening corner: the card grows out of its anchor.
    void applyScale(double t) {
        const QSize s(std::max(1, int(full_.width() * t)), std::max(1, int(full_.height() * t)));
        const QSize win = parentWidget()->size();
        const auto &pl = placement_;
        // Relies on one side being set for each axis, as place() leaves it. Anchored on the right,
        // the right edge stands still: in a window 800 wide with right at 100, a card of 200
        // starts at 600 when half open and at 500 when full, ending at 700 both times.
        const double x = pl.left ? *pl.left : win.width() - *pl.right - s.width();
        const double y = pl.top ? *pl.top : win.height() - *pl.bottom - s.height();
        setGeometry(QRect(int(x), int(y), s.width(), s.height()).marginsAdded(OverlayEntrySheet::kShadowRoom.margins()));
        content_->setFixedSize(full_); // the content keeps its size; the card clips it while opening
    }

    QWidget *content_;
    // Only compared, never read through: the event it pointed to may no longer exist.
    const QEvent *lastEvent_ = nullptr;
    quint64 lastStamp_ = 0;
    OverlayEntrySheet::Placement placement_;
    QSize full_;
};

// The card is a child of the window, so it would otherwise outlive the sheet, with a callback that
// points to it.
OverlayEntrySheet::~OverlayEntrySheet() { close(); }

// Flips the card to the other side of the anchor when it would cross the right or bottom edge. In
// an 800 by 600 window, offset (700, 100) and width 200 reach 900, so left is dropped, right
// becomes 100 and the corner is topRight. An exact fit stays, and a dimension that was not given
// does not flip.
OverlayEntrySheet::Placement OverlayEntrySheet::place(QPointF offset, QSizeF window, std::optional<double> width,
                                                      std::optional<double> height) {
    Placement pl;
    pl.left = offset.x();
    pl.top = offset.y();
    const bool up = height && offset.y() + *height > window.height();
    const bool leftwards = width && offset.x() + *width > window.width();
    if (up) {
        pl.bottom = window.height() - offset.y();
        pl.top.reset();
    }
    if (leftwards) {
        pl.right = window.width() - offset.x();
        pl.left.reset();
    }
    pl.corner = up ? (leftwards ? Corner::bottomRight : Corner::bottomLeft)
                   : (leftwards ? Corner::topRight : Corner::topLeft);
    return pl;
}

void OverlayEntrySheet::show(QWidget *content, QWidget *context, QPoint anchor, OverlayShowArgs args) {
    // Comes before the null check, so a call without content or context still closes the open
    // card.
    close();
    if (!content || !context)
        return;
    QWidget *window = context->window();
    const QPoint local = window->mapFromGlobal(anchor);
    const Placement pl = place(local, window->size(), args.width, args.height);
    auto *card = new OverlayPopupCard(window, content, pl, args);
    card_ = card;
    QPointer<OverlayPopupCard> guard(card);
    // The callback is queued and may arrive late; comparing with card_ keeps an old card from
    // closing its successor.
    card->onOutsidePress = [this, guard] {
        if (guard && card_ == guard)
            close();
    };
}

void OverlayEntrySheet::close() {
    if (card_) {
        // Hidden at once but deleted later. card_ is cleared straight away, so cardRect() is empty
        // from then on and a second close() does nothing.
        card_->hide();
        card_->deleteLater();
    }
    card_.clear();
}

QWidget *OverlayEntrySheet::card() const { return card_.data(); }

// applyScale() adds this room and cardRect() takes it off again; the two have to stay in step.
const Insets OverlayEntrySheet::kShadowRoom{12, 8, 12, 16};

// While the card is opening, this is its size at that moment, not the final one.
QRect OverlayEntrySheet::cardRect() const {
    return card_ ? card_->geometry().marginsRemoved(kShadowRoom.margins()) : QRect();
}

OverlayEntrySheet &SysOverlay::overlay() {
    // Made on the first call, so the application object must exist by then. Being a pointer, it
    // has no static destructor to run after the application is gone.
    static auto *holder = new OverlayEntrySheet(qApp);
    return *holder;
}
