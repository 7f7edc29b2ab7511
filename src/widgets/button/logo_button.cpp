/*
 * Shows the firm's logo as a round picture, or a white oval with a short text when there is none,
 * and lets an editable button replace it. rebuild() brings the view in line with Firm::data.logo,
 * so that field must be set before it is called. pickLogo() is a coroutine that selects, shrinks
 * and uploads a picture, stores its name with the firm and then removes whichever pictures are no
 * longer used. The saving_ flag keeps two such runs from overlapping on one button.
 */
#include "widgets/button/logo_button.h"

#include "util/firm.h"
#include "util/image_utils.h"
#include "util/tencent_cos.h"
#include "util/theme.h"
#include "widgets/media/load_image.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <cmath>

namespace {

// A picture wider than a logo needs goes up scaled down to `maxWidth`.
void fitWidth(ImgData &img, int maxWidth) {
    // Works on picked files alone; every early return leaves img as it was, so the picture goes up
    // unscaled.
    if (img.source != ImgSource::file)
        return;
    QImageReader reader(img.path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // The size comes from the file's header, which spares decoding a picture that is narrow
    // enough. An unreadable size falls through to the full read.
    if (size.isValid() && size.width() <= maxWidth)
        return;
    QImage picture = reader.read();
    // Tested again because read() applies the orientation tag: with a limit of 800, a photo stored
    // as 1200 by 600 may turn out 600 wide.
    if (picture.isNull() || picture.width() <= maxWidth)
        return;
    picture = picture.scaledToWidth(maxWidth, Qt::SmoothTransformation);
    const bool jpeg = img.ext == QLatin1String("jpg") || img.ext == QLatin1String("jpeg");
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, jpeg ? "JPG" : "PNG"))
        return;
    img.source = ImgSource::bytes;
    img.bytes = bytes;
    // The extension has to match the new bytes: jpg and jpeg stay, anything else was written as
    // PNG.
    img.ext = jpeg ? img.ext : QStringLiteral("png");
}

// The largest share of `px` at which a text of `textSize` stays inside the oval `box`.
double ovalFit(const QSizeF &textSize, const QSizeF &box) {
    const double a = box.width() / 2, b = box.height() / 2;
    if (a <= 0 || b <= 0 || textSize.isEmpty())
        return 1;
    // A centred text's corner lies at (x, y) in units of the half axes and is inside the oval
    // while x² + y² is at most 1. A 60 by 30 text in a 60 by 60 box gives x = 1, y = 0.5 and a
    // share of about 0.89.
    const double x = textSize.width() / 2 / a, y = textSize.height() / 2 / b;
    return std::min(1.0, 1 / std::sqrt(x * x + y * y));
}

} // namespace

LogoButton::LogoButton(LogoButtonArgs args, QWidget *parent) : Pressable(parent), args_(args) {
    setObjectName(QStringLiteral("LogoButton"));
    setFixedSize(sizeHint());
    if (args_.editable)
        setCursor(Qt::PointingHandCursor);
    rebuild();
}

QSize LogoButton::sizeHint() const { return QSizeF(args_.width, args_.height).toSize(); }

void LogoButton::rebuild() {
    image_ = ImgData::fromName(Firm::data.logo);
    const bool hasLogo = !Firm::data.logo.isEmpty();
    if (hasLogo) {
        LoadImageArgs look{.path = Firm::data.logo,
                           .width = args_.width,
                           .height = args_.height,
                           .fit = BoxFit::cover,
                           .style = QString::fromLatin1(ImageUtils::kThumb200),
                           .radius = std::min(args_.width, args_.height) / 2};
        if (!picture_) {
            picture_ = new LoadImage(std::move(look), this);
            picture_->setAttribute(Qt::WA_TransparentForMouseEvents);
        } else if (picture_->args().path != Firm::data.logo) {
            // The picture widget is reused, and it gets new arguments only when the logo's name
            // has changed.
            picture_->setArgs(std::move(look));
        }
        picture_->move(0, 0);
        picture_->show();
    } else if (picture_) {
        delete picture_;
        // Both paintEvent() and the next rebuild() test this pointer, so it must not outlive the
        // widget.
        picture_ = nullptr;
    }
    update();
}

QString LogoButton::placeholderText() const {
    if (status_)
        return *status_;
    return args_.editable ? QStringLiteral("点击选择\nlogo") : QStringLiteral("logo");
}

void LogoButton::paintEvent(QPaintEvent *) {
    // The picture covers the button, so the placeholder and the status text appear only while
    // there is no logo.
    if (picture_)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(QPointF(), QSizeF(args_.width, args_.height));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(box);
    // Size 11, smaller only where the oval is too small for the text.
    QFont f = font();
    setFontPx(f, 11);
    const QString text = placeholderText();
    const QSizeF natural = QFontMetricsF(f).boundingRect(box, Qt::AlignCenter, text).size();
    const double share = ovalFit(natural, box.size());
    if (share < 1)
        f.setPointSizeF(f.pointSizeF() * share);
    p.setFont(f);
    p.setPen(KitColor::secondaryText());
    p.drawText(box, Qt::AlignCenter, text);
}

QCoro::Task<> LogoButton::pickLogo() {
    if (!args_.editable || saving_)
        co_return;
    QPointer<LogoButton> self(this);
    // Set before the first suspension, so another press while the picker is open returns at once.
    saving_ = true;
    // The picker writes into this copy, which lives in the coroutine's frame; a cancelled choice
    // leaves image_ unchanged.
    ImgData img = image_;
    auto picking = ImageUtils::selectImage(&img);
    const bool chosen = co_await picking;
    // The button may have been destroyed while the picker was open, and its members must not be
    // touched then.
    if (!self)
        co_return;
    if (!chosen) {
        self->saving_ = false;
        co_return;
    }
    fitWidth(img, kMaxWidth);
    self->status_ = QString::fromUtf8(kWait);
    self->update();

    // Once started, the steps run to their end even when the button goes away,
    // so no picture is left behind half stored.
    QStringList obsolete;
    CosUploadMap upload;
    ImageUtils::getCosData(obsolete, img, QString::fromLatin1(kFolder), upload);
    const QString name = img.name;
    TencentCos &cos = TencentCos::instance();
    bool stored = false;
    // Without a name nothing is uploaded; stored stays false, and the button just returns to its
    // former look.
    if (!name.isEmpty()) {
        auto uploading = cos.uploadList(upload);
        stored = co_await uploading;
    }
    bool updated = false;
    // The firm's record is changed only after the upload succeeded, and old pictures are removed
    // only after that change, so the record is not pointed at a picture that failed to upload.
    if (stored) {
        auto updating = Firm::updateFirm({.logo = name});
        updated = co_await updating;
        if (updated)
            Firm::data.logo = name;
    }
    // From here on the button may be gone; the removals below use locals alone and run either way.
    if (self) {
        self->saving_ = false;
        self->status_.reset();
        self->rebuild();
    }
    if (updated) {
        if (!obsolete.isEmpty()) {
            auto removing = cos.remove(obsolete);
            co_await removing;
        }
    } else if (stored) {
        // The server kept the old logo: the new picture is nobody's.
        auto removing = cos.remove(QStringList{name});
        co_await removing;
    }
}
