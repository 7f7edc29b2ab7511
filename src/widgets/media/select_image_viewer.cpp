/*
 * Shows a list of pictures one at a time over a dark barrier, with arrow buttons, arrow keys and a
 * page counter. Each way of turning the page ends in setIndex, which keeps the index in range and
 * has place fit the picture and update the arrows. Escape or a press outside the picture closes
 * the route, and the coroutine that opened the viewer then resumes.
 */
#include "widgets/media/select_image_viewer.h"

#include "util/image_utils.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/ex_icon.h"
#include "widgets/media/load_image.h"
#include "widgets/media/select_image.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <functional>

namespace {

constexpr int kChevron = 59148;
constexpr int kArrowBox = 48;

// A round paging arrow; `back` points it to the left.
class PageArrow : public QWidget {
public:
    PageArrow(bool back, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent), back_(back), onTap_(std::move(onTap)) {
        setFixedSize(kArrowBox, kArrowBox);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 40));
        p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
        if (back_) {
            // Moves the origin to the right edge and flips x, so that x = 10 lands at 38 in the 48
            // wide box and one glyph serves both directions.
            p.translate(width(), 0);
            p.scale(-1, 1);
        }
        ExIcon::paint(p, QRectF(rect()), kChevron, Qt::white, 32);
    }
    // An ignored press would go on to the viewer, which closes on presses outside the picture.
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent *e) override {
        // Sliding off the arrow before letting go cancels the tap.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap_)
            onTap_();
    }

private:
    bool back_;
    std::function<void()> onTap_;
};

} // namespace

ImageViewer::ImageViewer(QList<ImgData> images, int index, QWidget *parent)
    : QWidget(parent), images_(std::move(images)) {
    setFocusPolicy(Qt::StrongFocus);
    image_ = new LoadImage({.fit = BoxFit::contain}, this);
    // Presses on the picture reach the viewer too, which decides by position.
    image_->setAttribute(Qt::WA_TransparentForMouseEvents);
    prev_ = new PageArrow(true, [this] { setIndex(index_ - 1); }, this);
    next_ = new PageArrow(false, [this] { setIndex(index_ + 1); }, this);
    setIndex(index);
}

void ImageViewer::setIndex(int index) {
    if (images_.isEmpty())
        return;
    // The clamp needs at least one picture, hence the return above: with none the upper bound
    // would be -1, below the lower one. Stepping past either end stays on the last valid page.
    index_ = std::clamp(index, 0, count() - 1);
    place();
    update();
}

QString ImageViewer::pageText() const { return QString::number(index_ + 1) + QLatin1Char('/') + QString::number(count()); }

void ImageViewer::place() {
    // Room for the arrows and the counter: a viewer of 1000 by 700 leaves 864 by 610.
    const QRect area = rect().adjusted(kArrowBox + 20, 40, -(kArrowBox + 20), -50);
    if (!images_.isEmpty()) {
        LoadImageArgs a = pictureArgs(images_[index_], QString::fromLatin1(ImageUtils::kWebp));
        a.fit = BoxFit::contain;
        a.width = std::max(1, area.width());
        a.height = std::max(1, area.height());
        setPicture(image_, std::move(a));
    }
    image_->move(area.topLeft());
    const int y = height() / 2 - kArrowBox / 2;
    prev_->move(10, y);
    next_->move(width() - 10 - kArrowBox, y);
    prev_->setVisible(index_ > 0);
    next_->setVisible(index_ < count() - 1);
}

void ImageViewer::resizeEvent(QResizeEvent *) { place(); }

void ImageViewer::showEvent(QShowEvent *) { setFocus(Qt::OtherFocusReason); }

void ImageViewer::paintEvent(QPaintEvent *) {
    if (count() < 2)
        return;
    QPainter p(this);
    QFont f = font();
    f.setPixelSize(15);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, height() - 45, width(), 30), Qt::AlignCenter, pageText());
}

void ImageViewer::mousePressEvent(QMouseEvent *e) {
    e->accept();
    if (!image_->geometry().contains(e->position().toPoint()))
        ModalRoute::closeOwn(this);
}

void ImageViewer::keyPressEvent(QKeyEvent *e) {
    switch (e->key()) {
    case Qt::Key_Left: setIndex(index_ - 1); break;
    case Qt::Key_Right: setIndex(index_ + 1); break;
    case Qt::Key_Escape: ModalRoute::closeOwn(this); break;
    default: e->accept(); break;
    }
}

QCoro::Task<> showImageViewer(QList<ImgData> images, int index) {
    auto *viewer = new ImageViewer(std::move(images), index);
    // The viewer fills the whole area, so presses beside the picture land on it.
    ModalRoute *route = ModalRoute::open(viewer, {.barrierColor = QColor::fromRgba(0xF0000000),
                                                  .placement = [](const QRect &area, QWidget *) { return area; }});
    auto closing = route->result();
    co_await closing;
}
