/*
 * Draws pictures from the network, files, bytes or assets in widgets that take their size from
 * them. setArgs() leads to rebuild(), which picks the source and hands state and image to show_(),
 * where both change together with the widget's size. A network picture still loading starts as a
 * placeholder; netFinished() later swaps it in and starts the fade. paintEvent() draws that state
 * through paintPicture(), which LoadAssetImage uses too. Hovering can open a larger copy in a
 * shared overlay, so a view remembers which card is its own.
 */
#include "widgets/media/load_image.h"

#include "util/env.h"
#include "util/image_utils.h"
#include "widgets/media/net_image_cache.h"
#include "widgets/overlay/overlay_entry_sheet.h"
#include "util/theme.h"

#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>

namespace {

constexpr int kFadeMs = 300;

QImage readImage(QImageReader &reader) {
    // Applies the orientation stored in the file, so a photo taken sideways comes out upright, its
    // width and height swapped.
    reader.setAutoTransform(true);
    return reader.read();
}

QImage decodeBytes(const QByteArray &bytes) {
    QImage img;
    img.loadFromData(bytes);
    return img;
}

QImage readFile(const QString &path) {
    QImageReader reader(path);
    return readImage(reader);
}

} // namespace

QSizeF fittedSize(QSizeF natural, std::optional<double> width, std::optional<double> height) {
    // Two bounds are taken as they are, whatever the proportions. With one, the other side
    // follows: 400 x 200 with a width of 100 gives 100 x 50.
    if (width && height)
        return {*width, *height};
    // Keeps the divisions below from a zero side; a missing bound counts as 0 here.
    if (natural.isEmpty())
        return {width.value_or(0), height.value_or(0)};
    if (width)
        return {*width, *width * natural.height() / natural.width()};
    if (height)
        return {*height * natural.width() / natural.height(), *height};
    return natural;
}

void paintPicture(QPainter &p, const QRectF &box, const QImage &image, BoxFit fit, std::optional<double> radius,
                  QPixmap *cache) {
    QPainterPath clip;
    if (radius && *radius > 0)
        clip.addRoundedRect(box, *radius, *radius);
    else
        clip.addRect(box);
    paintPicture(p, box, image, fit, clip, cache);
}

void paintPicture(QPainter &p, const QRectF &box, const QImage &image, BoxFit fit, const QPainterPath &clip,
                  QPixmap *cache) {
    if (image.isNull() || box.isEmpty())
        return;
    const QSizeF src = image.size();
    QSizeF target;
    // For a 400 x 200 image in a 100 x 100 box, cover and fitHeight give 200 x 100, contain and
    // fitWidth 100 x 50. What exceeds the box is cut by the clip.
    switch (fit) {
    case BoxFit::cover: target = src.scaled(box.size(), Qt::KeepAspectRatioByExpanding); break;
    case BoxFit::contain: target = src.scaled(box.size(), Qt::KeepAspectRatio); break;
    case BoxFit::fitWidth: target = {box.width(), box.width() * src.height() / src.width()}; break;
    case BoxFit::fitHeight: target = {box.height() * src.width() / src.height(), box.height()}; break;
    }
    QRectF dest(QPointF(), target);
    // Centring spreads the excess evenly: 200 wide over a box of 100 starts 50 to the left of it.
    dest.moveCenter(box.center());

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setClipPath(clip);
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // The kept copy is in device pixels, 400 x 200 for a 200 x 100 target at ratio 2, so it stays
    // sharp.
    const QSize px = (target * dpr).toSize();
    if (cache && !px.isEmpty()) {
        // Only the size is compared, so a caller that changes the image must clear the cache
        // itself, as show_() does.
        if (cache->size() != px)
            *cache = QPixmap::fromImage(image.scaled(px, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        p.drawPixmap(dest, *cache, QRectF(QPointF(), QSizeF(cache->size())));
    } else {
        p.drawImage(dest, image);
    }
    p.restore();
}

QImage LoadImage::assetImage(const QString &name, const QString &format) {
    static QHash<QString, QImage> kept;
    const QString path = ImageUtils::assetResource(name, format);
    auto it = kept.find(path);
    // A failed reading is kept too, as a null image, and is not tried again. The table has no
    // lock, so calls belong on one thread.
    if (it == kept.end())
        it = kept.insert(path, readFile(path));
    return *it;
}

QImage LoadImage::placeholder() {
    return assetImage(ENV::isDark ? QStringLiteral("none_goods_dark") : QStringLiteral("none_goods"));
}

QImage LoadImage::holderImage() const {
    return args_.holderName.isEmpty() ? placeholder() : assetImage(args_.holderName);
}

LoadImage::LoadImage(LoadImageArgs args, QWidget *parent) : QWidget(parent), args_(std::move(args)) {
    // Connected before rebuild() makes its request, so that no answer is missed.
    connect(&NetImageCache::instance(), &NetImageCache::finished, this, &LoadImage::netFinished);
    rebuild();
}

LoadImage::~LoadImage() = default;

void LoadImage::setArgs(LoadImageArgs args) {
    args_ = std::move(args);
    rebuild();
}

void LoadImage::rebuild() {
    // Forgetting the old address first makes netFinished() ignore a late answer for it. The fade
    // is ended as well, or the next picture would start half transparent.
    url_.clear();
    if (fade_)
        fade_->stop();
    opacity_ = 1;
    // An empty byte array counts as no bytes.
    const bool hasBytes = args_.bytes && !args_.bytes->isEmpty();
    if (!args_.holder && args_.path.isEmpty() && !hasBytes) {
        show_(Shown::nothing, {});
    } else if (args_.source == ImgSource::file && !args_.path.isEmpty()) {
        const QImage img = readFile(args_.path);
        img.isNull() ? show_(Shown::failedBox, {}) : show_(Shown::picture, img);
    } else if (args_.source == ImgSource::bytes && hasBytes) {
        const QImage img = decodeBytes(*args_.bytes);
        img.isNull() ? show_(Shown::failedBox, {}) : show_(Shown::picture, img);
    } else if (args_.source == ImgSource::net && !args_.path.isEmpty()) {
        url_ = ImageUtils::imageUrl(args_.path, args_.style);
        QImage img;
        switch (NetImageCache::instance().request(url_, &img)) {
        case NetImageCache::State::ready: show_(Shown::picture, img); break;
        case NetImageCache::State::failed: show_(Shown::failedBox, {}); break;
        case NetImageCache::State::loading: show_(Shown::placeholder, holderImage()); break;
        }
    } else if (args_.source == ImgSource::asset && !args_.path.isEmpty()) {
        show_(Shown::picture, assetImage(args_.path, args_.format));
    } else {
        show_(Shown::placeholder, holderImage());
    }
}

void LoadImage::show_(Shown shown, const QImage &image) {
    picture_ = image;
    // The scaled copy belongs to the old picture, and a new one of the same size would otherwise
    // be drawn from it.
    scaled_ = QPixmap();
    const bool changed = shown != shown_;
    shown_ = shown;
    if (shown == Shown::nothing)
        setFixedSize(0, 0);
    else
        setFixedSize(sizeHint());
    updateGeometry();
    update();
    // Emitted last, with the state complete, because a listener may call setArgs() and enter this
    // method again, as ImageViewer does.
    if (changed)
        Q_EMIT shownChanged(shown);
}

void LoadImage::netFinished(const QString &url, const QImage &image) {
    // The cache's signal reaches every view, so answers for other addresses are dropped, as are
    // repeated ones once the placeholder is gone.
    if (url.isEmpty() || url != url_ || shown_ != Shown::placeholder)
        return;
    if (image.isNull()) {
        show_(Shown::failedBox, {});
        return;
    }
    show_(Shown::picture, image);
    if (!fade_) {
        fade_ = new QVariantAnimation(this);
        fade_->setStartValue(0.0);
        fade_->setEndValue(1.0);
        fade_->setDuration(kFadeMs);
        connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            opacity_ = v.toDouble();
            update();
        });
    }
    // Set after show_(), since a listener there may run rebuild(), which puts the opacity back to
    // 1.
    opacity_ = 0;
    fade_->start();
}

QSizeF LoadImage::contentSize() const {
    QSizeF natural = picture_.isNull() ? QSizeF() : QSizeF(picture_.size());
    // The failed box has no image of its own and takes the placeholder's size, so a failure does
    // not collapse the layout.
    if (shown_ == Shown::placeholder || shown_ == Shown::failedBox)
        natural = QSizeF(holderImage().size());
    return fittedSize(natural, args_.width, args_.height);
}

QSize LoadImage::sizeHint() const {
    if (shown_ == Shown::nothing)
        return {0, 0};
    const QSizeF s = contentSize();
    return QSizeF(s.width() + args_.padding.width(), s.height() + args_.padding.height()).toSize();
}

void LoadImage::paintEvent(QPaintEvent *) {
    if (shown_ == Shown::nothing)
        return;
    QPainter p(this);
    p.setOpacity(args_.opacity);
    const QRectF box = args_.padding.shrink(QRectF(rect()));
    QPainterPath clip;
    if (args_.corners)
        clip = roundedPath(box, *args_.corners);
    else if (args_.radius && *args_.radius > 0)
        clip.addRoundedRect(box, *args_.radius, *args_.radius);
    else
        clip.addRect(box);
    switch (shown_) {
    case Shown::nothing: return;
    case Shown::failedBox: {
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(clip, ThemeColor::canvas());
        return;
    }
    case Shown::placeholder: paintPicture(p, box, picture_, BoxFit::contain, clip, &scaled_); return;
    case Shown::picture: {
        // Asset pictures are shown whole, whatever args_.fit says.
        const bool asset = args_.source == ImgSource::asset || (args_.path.isEmpty() && !args_.bytes);
        if (opacity_ < 1) {
            // Drawn without the cache, because scaled_ holds the copy of the picture that fades in
            // above.
            paintPicture(p, box, holderImage(), BoxFit::contain, clip);
            // Halfway through the fade in a view of opacity 0.8, the picture is drawn at 0.4.
            p.setOpacity(opacity_ * args_.opacity);
        }
        paintPicture(p, box, picture_, asset ? BoxFit::contain : args_.fit, clip, &scaled_);
        return;
    }
    }
}

void LoadImage::enterEvent(QEnterEvent *e) {
    QWidget::enterEvent(e);
    if (args_.preview && !args_.path.isEmpty())
        openPreview();
}

void LoadImage::leaveEvent(QEvent *e) {
    QWidget::leaveEvent(e);
    if (!previewCard_)
        return;
    // Moving onto the preview reaches it just after this; decide once it has.
    QTimer::singleShot(0, this, [this] {
        if (!pointerInPreview_)
            closePreview();
    });
}

bool LoadImage::eventFilter(QObject *watched, QEvent *event) {
    // Entering the card sets the flag that the delayed check in leaveEvent() reads; leaving the
    // card closes the preview directly.
    if (watched == previewCard_) {
        if (event->type() == QEvent::Enter)
            pointerInPreview_ = true;
        else if (event->type() == QEvent::Leave)
            closePreview();
    }
    return QWidget::eventFilter(watched, event);
}

// The same picture, 240 wide, in the shared pop-up at the view's bottom-right corner.
void LoadImage::openPreview() {
    // `height` stays unset, so a 400 x 200 picture becomes 240 x 120; `preview` stays false, so
    // the copy opens no preview of its own.
    LoadImageArgs big{.path = args_.path,
                      .source = args_.source,
                      .bytes = args_.bytes,
                      .width = 240,
                      .fit = BoxFit::fitWidth,
                      .format = args_.format,
                      .style = QString::fromLatin1(ImageUtils::kPreview240)};
    auto *content = new LoadImage(std::move(big));
    OverlayEntrySheet &sheet = SysOverlay::overlay();
    sheet.show(content, window(), mapToGlobal(rect().bottomRight()), {.height = 640, .width = 640});
    previewCard_ = sheet.card();
    pointerInPreview_ = false;
    if (previewCard_)
        previewCard_->installEventFilter(this);
}

void LoadImage::closePreview() {
    pointerInPreview_ = false;
    QWidget *mine = previewCard_;
    // Cleared before the overlay closes, so that events from the vanishing card no longer match in
    // eventFilter().
    previewCard_ = nullptr;
    // Another view may have opened its own preview since.
    if (mine && SysOverlay::overlay().card() == mine)
        SysOverlay::overlay().close();
}

// args_ is declared before picture_ and thus filled first; the picture must be read from it, since
// the parameter has been moved from.
LoadAssetImage::LoadAssetImage(LoadAssetImageArgs args, QWidget *parent)
    : QWidget(parent), args_(std::move(args)), picture_(LoadImage::assetImage(args_.name, args_.format)) {
    setFixedSize(sizeHint());
}

QSize LoadAssetImage::sizeHint() const {
    return fittedSize(picture_.isNull() ? QSizeF() : QSizeF(picture_.size()), args_.width, args_.height).toSize();
}

void LoadAssetImage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // scaled_ needs no clearing here, because picture_ is set only in the constructor.
    paintPicture(p, QRectF(rect()), picture_, args_.fit, std::nullopt, &scaled_);
}
