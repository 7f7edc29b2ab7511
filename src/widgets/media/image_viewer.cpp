/*
 * Shows one or more pictures over the whole window, with zoom, drag and paging. The input handlers
 * change index_, scale_ and offset_ and then go through relayout(), which derives the place of the
 * picture and the buttons from them. The picture is a LoadImage that gets new arguments for a new
 * page or size; its shownChanged signal leads back to relayout(), because the real proportions are
 * known only once it has loaded. open() puts the viewer in a ModalRoute, and showImageViewer()
 * waits for that route's result.
 */
#include "widgets/media/image_viewer.h"

#include "util/image_utils.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/pressable.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/ex_icon.h"
#include "widgets/media/select_image.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr double kWheelStepImageViewer = 1.2;
constexpr int kViewerCloseIcon = 59322;
constexpr int kViewerChevron = 59148;
constexpr int kViewerArrowBox = 48;

// A round paging arrow; `back` points it to the left.
class PageArrow : public Pressable {
public:
    PageArrow(bool back, std::function<void()> onTap, QWidget *parent)
        : Pressable(parent), back_(back), onTap_(std::move(onTap)) {
        setFixedSize(kViewerArrowBox, kViewerArrowBox);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(KitColor::glass());
        p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
        if (back_) {
            // Mirrors the drawing, x becoming width - x (10 lands on 38), so one chevron serves
            // both directions.
            p.translate(width(), 0);
            p.scale(-1, 1);
        }
        ExIcon::paint(p, QRectF(rect()), kViewerChevron, Qt::white, 32);
    }
    bool hasClick() const override { return bool(onTap_); }
    void click() override { call(onTap_); }

private:
    bool back_;
    std::function<void()> onTap_;
};

} // namespace

ImageViewer *ImageViewer::open(const QString &url) {
    return open(QList<LoadImageArgs>{LoadImageArgs{.path = url, .fit = BoxFit::contain}}, 0);
}

ImageViewer *ImageViewer::open(QList<LoadImageArgs> pictures, int index) {
    auto *viewer = new ImageViewer(std::move(pictures), index);
    ModalRoute::open(viewer, {.barrierColor = QColor(Qt::transparent),
                              .barrierDismissible = true,
                              .placement = [](const QRect &area, QWidget *) { return area; },
                              .insets = Insets{}});
    return viewer;
}

ImageViewer::ImageViewer(QList<LoadImageArgs> pictures, int index, QWidget *parent)
    : QWidget(parent), pictures_(std::move(pictures)) {
    setObjectName(QStringLiteral("ImageViewer"));
    setFocusPolicy(Qt::StrongFocus);
    image_ = new LoadImage({.fit = BoxFit::contain}, this);
    // Presses on the picture fall through to the viewer, whose own mouse handlers drag it.
    image_->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(image_, &LoadImage::shownChanged, this, [this] { relayout(); });
    close_ = new ExIconButton({.icon = kViewerCloseIcon,
                               .text = nullptr,
                               .onPressed = [this] { close(); },
                               .iconSize = 28,
                               .color = QColor(Qt::white),
                               .backgroundColor = KitColor::glass(),
                               .borderRadius = Radii::all(22),
                               .tooltip = QStringLiteral("关闭")},
                              this);
    close_->setObjectName(QStringLiteral("viewerClose"));
    prev_ = new PageArrow(true, [this] { setIndex(index_ - 1); }, this);
    next_ = new PageArrow(false, [this] { setIndex(index_ + 1); }, this);
    // Comes last because setIndex() ends in relayout(), which uses the close button and both
    // arrows.
    setIndex(index);
}

void ImageViewer::setIndex(int index) {
    if (pictures_.isEmpty())
        return;
    // The keys may ask for one past either end; that shows the same picture again with zoom and
    // offset reset.
    index_ = std::clamp(index, 0, count() - 1);
    scale_ = kMinScale;
    offset_ = {};
    LoadImageArgs a = pictures_[index_];
    a.fit = BoxFit::contain;
    image_->setArgs(std::move(a));
    relayout();
    update();
}

QString ImageViewer::pageText() const { return QString::number(index_ + 1) + QLatin1Char('/') + QString::number(count()); }

void ImageViewer::close() { ModalRoute::closeOwn(this); }

void ImageViewer::zoomBy(double factor) {
    // From 1, twelve wheel steps of 1.2 would give about 8.9, so the clamp stops at 8. It returns
    // the bound itself, which makes the exact comparison below reliable.
    scale_ = std::clamp(scale_ * factor, kMinScale, kMaxScale);
    if (scale_ == kMinScale)
        offset_ = {};
    relayout();
}

void ImageViewer::relayout() {
    // At scale 1 the picture fits nine tenths of the room beside the arrows;
    // until it is known, a square.
    const int arrows = count() > 1 ? 2 * (kViewerArrowBox + 20) : 0;
    // Two pictures in a 1000 x 600 window: the arrows take 136, the room is 777.6 x 540, and a
    // 2000 x 1000 picture gets 777.6 x 388.8.
    const QSizeF room = QSizeF(std::max(1, width() - arrows), height()) * 0.9;
    const double side = std::min(room.width(), room.height()) / 2;
    QSizeF base(side, side);
    // The picture state can still carry a null image, as for an asset that could not be read; the
    // square then stays.
    if (image_->shown() == LoadImage::Shown::picture && !image_->picture().isNull())
        base = QSizeF(image_->picture().size()).scaled(room, Qt::KeepAspectRatio);
    const QSizeF shown = base * scale_;
    LoadImageArgs a = image_->args();
    // setArgs() rebuilds the view and may emit shownChanged, which calls relayout() again; passing
    // on only a changed size ends that loop. An unset bound differs from every number, so a new
    // page gets its size here.
    if (a.width != shown.width() || a.height != shown.height()) {
        a.width = shown.width();
        a.height = shown.height();
        image_->setArgs(std::move(a));
    }
    // A zoomed picture moves at most until its edge meets the window's.
    const QSizeF slack = ((shown - QSizeF(size())) / 2).expandedTo(QSizeF(0, 0));
    offset_.setX(std::clamp(offset_.x(), -slack.width(), slack.width()));
    offset_.setY(std::clamp(offset_.y(), -slack.height(), slack.height()));
    const QPointF centre = QRectF(rect()).center() + offset_;
    image_->move((centre - QPointF(shown.width(), shown.height()) / 2).toPoint());
    const QSize c = close_->sizeHint();
    close_->setGeometry(width() - c.width() - 20, 20, c.width(), c.height());
    const int y = height() / 2 - kViewerArrowBox / 2;
    prev_->move(10, y);
    next_->move(width() - 10 - kViewerArrowBox, y);
    prev_->setVisible(index_ > 0);
    next_->setVisible(index_ < count() - 1);
    close_->raise();
    prev_->raise();
    next_->raise();
}

void ImageViewer::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), KitColor::viewerBackdrop());
    if (count() < 2)
        return;
    QFont f = font();
    f.setPixelSize(15);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, height() - 45, width(), 30), Qt::AlignCenter, pageText());
}

void ImageViewer::resizeEvent(QResizeEvent *) { relayout(); }

// Takes the focus so that the paging keys and Esc work without a click first.
void ImageViewer::showEvent(QShowEvent *) { setFocus(Qt::OtherFocusReason); }

void ImageViewer::wheelEvent(QWheelEvent *e) {
    // A wheel notch is 120, so 240 gives two steps and a factor of 1.44; negative steps shrink the
    // picture.
    const int steps = e->angleDelta().y() / 120;
    if (steps != 0)
        zoomBy(std::pow(kWheelStepImageViewer, steps));
    e->accept();
}

void ImageViewer::mousePressEvent(QMouseEvent *e) {
    e->accept();
    if (e->button() != Qt::LeftButton)
        return;
    dragFrom_ = e->position();
    dragged_ = false;
}

void ImageViewer::mouseMoveEvent(QMouseEvent *e) {
    if (!dragFrom_)
        return;
    const QPointF step = e->position() - *dragFrom_;
    // After a press at (100, 100), a move to (102, 101) is 3 away and still a click; (103, 101) is
    // 4 away and starts the drag. Once started, even the smallest step counts.
    if (!dragged_ && step.manhattanLength() < 4)
        return;
    dragged_ = true;
    offset_ += step;
    dragFrom_ = e->position();
    relayout();
}

void ImageViewer::mouseReleaseEvent(QMouseEvent *e) {
    // Worked out before reset() clears the starting point. A drag at scale 1 leaves the picture in
    // place but still sets dragged_, so it does not close the viewer.
    const bool click = dragFrom_ && !dragged_ && e->button() == Qt::LeftButton;
    dragFrom_.reset();
    if (click && !image_->geometry().contains(e->position().toPoint()))
        close();
}

void ImageViewer::keyPressEvent(QKeyEvent *e) {
    switch (e->key()) {
    case Qt::Key_Left: setIndex(index_ - 1); break;
    case Qt::Key_Right: setIndex(index_ + 1); break;
    case Qt::Key_Escape: close(); break;
    default: e->accept(); break;
    }
}

QCoro::Task<> showImageViewer(QList<ImgData> images, int index) {
    QList<LoadImageArgs> pictures;
    pictures.reserve(images.size());
    for (const ImgData &img : images)
        pictures.append(pictureArgs(img, QString::fromLatin1(ImageUtils::kWebp)));
    QPointer<ImageViewer> viewer = ImageViewer::open(std::move(pictures), index);
    // Without a route there is nothing to wait for, and the task ends at once.
    ModalRoute *route = viewer ? ModalRoute::of(viewer) : nullptr;
    if (!route)
        co_return;
    auto closing = route->result();
    co_await closing;
}
