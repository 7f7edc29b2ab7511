/*
 * Shows one picture in a dimmed layer over the window, with zoom and drag. The state is a scale
 * and an offset from the centre; the wheel, drag, resize and load handlers change their part of it
 * and then call relayout(), the one place that turns it into the picture's size and position.
 * Limits on the offset are therefore applied there and not in the handlers.
 */
#include "widgets/goods/image_viewer.h"

#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/media/load_image.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {
constexpr double kWheelStep = 1.2;
constexpr int kCloseIcon = 59322;
} // namespace

ImageViewer *ImageViewer::open(const QString &url) {
    auto *viewer = new ImageViewer(url);
    // The route's own barrier is fully transparent because paintEvent() does the dimming; the
    // placement returns the whole area, so the viewer covers it.
    ModalRoute::open(viewer, {.barrierColor = QColor(0, 0, 0, 0),
                              .barrierDismissible = true,
                              .placement = [](const QRect &area, QWidget *) { return area; },
                              .insets = Insets{}});
    return viewer;
}

ImageViewer::ImageViewer(const QString &url, QWidget *parent) : QWidget(parent), url_(url) {
    setObjectName(QStringLiteral("ImageViewer"));
    image_ = new LoadImage({.path = url, .fit = BoxFit::contain}, this);
    image_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The picture's proportions are known only once it has loaded, so the layout is done again
    // then.
    connect(image_, &LoadImage::shownChanged, this, [this] { relayout(); });
    close_ = new ExIconButton({.icon = kCloseIcon,
                               .text = nullptr,
                               .onPressed = [this] { close(); },
                               .iconSize = 28,
                               .color = QColor(Qt::white),
                               .backgroundColor = QColor(255, 255, 255, 40),
                               .borderRadius = Radii::all(22),
                               .tooltip = QStringLiteral("关闭")});
    close_->setObjectName(QStringLiteral("viewerClose"));
}

void ImageViewer::close() { ModalRoute::closeOwn(this); }

void ImageViewer::zoomBy(double factor) {
    // Back at the smallest scale the offset is dropped, so the picture returns to the centre.
    scale_ = std::clamp(scale_ * factor, kMinScale, kMaxScale);
    if (scale_ == kMinScale)
        offset_ = {};
    relayout();
}

void ImageViewer::relayout() {
    // At scale 1 the picture fits nine tenths of the window; until it is known, a square.
    const QSizeF room = QSizeF(size()) * 0.9;
    QSizeF base(std::min(room.width(), room.height()) / 2, std::min(room.width(), room.height()) / 2);
    if (image_->shown() == LoadImage::Shown::picture && !image_->picture().isNull())
        base = QSizeF(image_->picture().size()).scaled(room, Qt::KeepAspectRatio);
    const QSizeF shown = base * scale_;
    LoadImageArgs a = image_->args();
    // A drag changes only the position, so the image's arguments are left alone then.
    if (a.width != shown.width() || a.height != shown.height()) {
        a.width = shown.width();
        a.height = shown.height();
        image_->setArgs(std::move(a));
    }
    // A zoomed picture moves at most until its edge meets the window's.
    const QSizeF slack = ((shown - QSizeF(size())) / 2).expandedTo(QSizeF(0, 0));
    // A picture shown 1800 wide in a window of 1000 may shift by 400 either way; one narrower than
    // the window has no slack and stays centred.
    offset_.setX(std::clamp(offset_.x(), -slack.width(), slack.width()));
    offset_.setY(std::clamp(offset_.y(), -slack.height(), slack.height()));
    const QPointF centre = QRectF(rect()).center() + offset_;
    image_->move((centre - QPointF(shown.width(), shown.height()) / 2).toPoint());
    const QSize c = close_->sizeHint();
    close_->setGeometry(width() - c.width() - 20, 20, c.width(), c.height());
    close_->raise();
}

void ImageViewer::paintEvent(QPaintEvent *) { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 230)); }

void ImageViewer::resizeEvent(QResizeEvent *) { relayout(); }

void ImageViewer::wheelEvent(QWheelEvent *e) {
    // A usual wheel notch is 120, so 240 gives two steps and a factor of 1.44. Less than a notch
    // gives no step.
    const int steps = e->angleDelta().y() / 120;
    if (steps != 0)
        zoomBy(std::pow(kWheelStep, steps));
    e->accept();
}

void ImageViewer::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton)
        return;
    dragFrom_ = e->position();
    dragged_ = false;
}

void ImageViewer::mouseMoveEvent(QMouseEvent *e) {
    if (!dragFrom_)
        return;
    const QPointF step = e->position() - *dragFrom_;
    // Until the pointer is 4 away from the press point, dragFrom_ is not moved, so slow small
    // moves add up and a shaky click remains a click.
    if (!dragged_ && step.manhattanLength() < 4)
        return;
    dragged_ = true;
    offset_ += step;
    dragFrom_ = e->position();
    relayout();
}

void ImageViewer::mouseReleaseEvent(QMouseEvent *e) {
    // Must be read before the reset below, which ends the drag whichever button was released.
    const bool click = dragFrom_ && !dragged_ && e->button() == Qt::LeftButton;
    dragFrom_.reset();
    if (click && !image_->geometry().contains(e->position().toPoint()))
        close();
}
