/*
 * Presents an upgrade offer as a modal card whose button gives way to a progress bar during the
 * download. UpdateDialog builds an UpdateWidget and opens it as the page of a ModalRoute. The
 * widget subscribes to a StateNotify event and feeds the numbers it carries to setProgress(). The
 * dialog is a child of its widget, and the widget of the route, so closing the route ends all
 * three.
 */
#include "widgets/dialog/update_dialog.h"

#include "util/state_notify.h"
#include "util/upgrade_util.h"
#include "widgets/decorated_box.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/media/load_image.h"
#include "util/text_style.h"
#include "util/theme.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

const QString kEvent = QStringLiteral("refreshAppUpgradeDownload");

QLabel *label(const QString &text, double px, QColor colour) {
    auto *l = new QLabel(text);
    l->setWordWrap(true);
    QFont f = l->font();
    setFontPx(f, px);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    return l;
}

// The white line that joins the close button to the card.
class JoinLine : public QWidget {
public:
    JoinLine() { setFixedSize(2, 50); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(QRectF(0.25, 0, 1.5, 50), Qt::white);
    }
};

} // namespace

NumberProgress::NumberProgress(double value, QColor valueColor, QWidget *parent)
    : QWidget(parent), value_(value), valueColor_(valueColor) {
    setFixedHeight(30);
}

void NumberProgress::setValue(double value) {
    value_ = value;
    update();
}

QString NumberProgress::label(double value) {
    // The share is cut, not rounded: 0.999 reads 99%, and 100% appears only once the value reaches
    // 1.
    if (value >= 1)
        return QStringLiteral("100%");
    return QString::number(qint64(std::trunc(value * 100))) + QLatin1Char('%');
}

void NumberProgress::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bar(0, 10, width(), 10);
    QPainterPath track;
    track.addRoundedRect(bar, 5, 5);
    p.fillPath(track, KitColor::accent());
    // The clip gives the filled part the track's rounded ends, so a plain rectangle is enough even
    // for a very small value.
    p.setClipPath(track);
    // Clamped so that a value outside 0 to 1 cannot give a negative or overlong fill.
    p.fillRect(QRectF(bar.left(), bar.top(), bar.width() * std::clamp(value_, 0.0, 1.0), bar.height()), valueColor_);
    p.setClipping(false);
    QFont f = font();
    setFontPx(f, 8);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(bar, Qt::AlignCenter, label(value_));
}

// Based on the shorter side, so the card fits in either orientation; without a window, 800 by 600
// gives 480.
int UpdateWidget::fitWidth(const QWidget *window) {
    const QSize s = window ? window->size() : QSize(800, 600);
    return int(0.8 * std::min(s.width(), s.height()));
}

UpdateWidget::UpdateWidget(UpdateWidgetArgs args, QWidget *parent) : QWidget(parent), args_(std::move(args)) {
    // Measured once at construction; a later resize of the window does not change the card's
    // width.
    const int w = fitWidth(DialogHost::window());
    setFixedWidth(w);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Together with the stretch at the end, this centres the content vertically.
    column->addStretch();

    column->addWidget(new LoadAssetImage({.name = QStringLiteral("update_bg_app_top"), .width = double(w)}));

    // The white card under the picture: square top corners, bottom corners of radius 4.
    auto *card = new DecoratedBox(nullptr, {.decoration = {.color = QColor(Qt::white), .radius = Radii{0, 0, 4, 4}},
                                            .takesPresses = false});
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(16, 8, 16, 8);
    cardLayout->setSpacing(0);
    auto *scroll = new QScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    auto *inner = new QWidget();
    auto *innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    innerLayout->setSpacing(0);
    innerLayout->addSpacing(10);
    title_ = label(args_.title, 14, Qt::black);
    innerLayout->addWidget(title_);
    innerLayout->addSpacing(10);
    notes_ = label(args_.notes, 12, KitColor::noteText());
    innerLayout->addWidget(notes_);
    innerLayout->addSpacing(10);
    scroll->setWidget(inner);
    // The notes may take 35% of the window's height but at least 160: a window 800 high allows
    // 280, one 400 high would allow 140 and so gets 160.
    scroll->setMaximumHeight(std::max(160, int(DialogHost::window() ? DialogHost::window()->height() * 0.35 : 240)));
    // Short notes get the height they ask for; longer ones stop at the maximum and scroll.
    scroll->setMinimumHeight(std::min(inner->sizeHint().height(), scroll->maximumHeight()));
    cardLayout->addWidget(scroll);

    update_ = new QPushButton(args_.buttonText);
    update_->setFlat(true);
    update_->setCursor(Qt::PointingHandCursor);
    QFont bf = update_->font();
    setFontPx(bf, 14);
    update_->setFont(bf);
    // The eight-digit form carries the colour's alpha into the style sheet.
    update_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 5px;"
                                          " padding: 5px; }")
                               .arg(args_.themeColor.name(QColor::HexArgb)));
    connect(update_, &QPushButton::clicked, this, [this] {
        if (args_.onUpdate)
            args_.onUpdate();
    });
    cardLayout->addSpacing(10);
    cardLayout->addWidget(update_);
    bar_ = new NumberProgress(0, args_.themeColor);
    // The bar takes turns with the button in the same place; setProgress() shows one and hides the
    // other.
    bar_->hide();
    cardLayout->addWidget(bar_);
    cardLayout->addSpacing(10);
    column->addWidget(card);

    // A forced offer has no close button, and as show() also turns off dismissal by the barrier,
    // the card offers no way out but updating.
    if (!args_.isForce) {
        close_ = new QPushButton();
        close_->setFlat(true);
        close_->setCursor(Qt::PointingHandCursor);
        close_->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
        auto *closeLayout = new QVBoxLayout(close_);
        closeLayout->setContentsMargins(30, 0, 30, 0);
        closeLayout->setSpacing(0);
        auto *line = new JoinLine();
        // The line and the icon let presses through, so the button beneath them reacts over its
        // whole area.
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
        closeLayout->addWidget(line, 0, Qt::AlignHCenter);
        auto *icon = new LoadAssetImage({.name = QStringLiteral("update_ic_close"), .width = 35});
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        closeLayout->addWidget(icon, 0, Qt::AlignHCenter);
        // A push button sizes itself by its own text and icon, not by a layout placed in it, so
        // the size is set by hand: 35 for the icon plus two margins of 30, and the 50 of the line
        // plus the icon's height.
        close_->setFixedSize(35 + 60, 50 + icon->height());
        connect(close_, &QPushButton::clicked, this, [this] {
            if (args_.onClose)
                args_.onClose();
        });
        column->addWidget(close_, 0, Qt::AlignHCenter);
    }
    column->addStretch();

    StateNotify::inst().listen(kEvent, this, [this](const QVariant &v) {
        // A payload that cannot be read as a number is ignored and leaves the display as it is.
        if (v.canConvert<double>())
            setProgress(v.toDouble());
    });
}

// The listener captures this widget, so it is cancelled before the widget goes.
UpdateWidget::~UpdateWidget() { StateNotify::inst().cancel(kEvent, this); }

void UpdateWidget::setProgress(double progress) {
    progress_ = progress;
    // A negative value means no download and brings the button back; 0 already shows the bar, at
    // 0%.
    const bool downloading = progress_ >= 0;
    update_->setVisible(!downloading);
    bar_->setVisible(downloading);
    if (downloading)
        bar_->setValue(progress_);
}

UpdateDialog::UpdateDialog(Args args) : context_(args.context) {
    // The close button leads back to dismiss(). Capturing this works because the dialog is made a
    // child of the widget that holds the callback.
    UpdateWidgetArgs w{
        .title = args.title,
        .notes = args.notes,
        .themeColor = args.themeColor,
        .buttonText = args.buttonText,
        .isForce = args.isForce,
        .onUpdate = args.onUpdate,
        .onClose = [this] { dismiss(); },
    };
    widget_ = new UpdateWidget(std::move(w));
    // The dialog lives as long as its content.
    setParent(widget_);
}

UpdateDialog::~UpdateDialog() = default;

// The returned dialog belongs to its content, so the pointer is good only until the closed route
// is deleted; callers must not delete it themselves.
UpdateDialog *UpdateDialog::showUpdate(Args args) {
    auto *dialog = new UpdateDialog(std::move(args));
    dialog->show();
    return dialog;
}

UpdateDialog *UpdateDialog::showOffer(const UpgradeOffer &offer) {
    return showUpdate({.isForce = offer.isForce,
                       .onUpdate = offer.onUpdate,
                       .themeColor = RGB::primary,
                       .title = offer.title,
                       .buttonText = offer.buttonText,
                       .notes = offer.notes});
}

bool UpdateDialog::show() {
    if (isShowing_ || !widget_)
        return false;
    // Presses outside the card and Esc leave it open, so the user's way to close it is the button
    // that calls dismiss().
    route_ = ModalRoute::open(widget_, {.barrierDismissible = false});
    isShowing_ = route_ != nullptr;
    return isShowing_;
}

bool UpdateDialog::dismiss() {
    if (!isShowing_)
        return false;
    // Cleared before closing, so a nested or repeated call returns false. True means that this
    // call closed the route.
    isShowing_ = false;
    if (!route_)
        return false;
    route_->close();
    return true;
}
