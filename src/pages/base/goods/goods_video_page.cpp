/*
 * Plays one video below a bar with back and close buttons. The constructor works out the address
 * and sets up the player and its signals; the first show event hands over the source, playback
 * starts once the player reports it loaded, and the latest frame is kept in frame_ and painted.
 * player_ is null when nothing can be played or after release, so showEvent, togglePlay and
 * release test it first.
 */
#include "pages/base/goods/goods_video_page.h"

#include "util/image_utils.h"
#include "util/state_page/frame_parts.h"
#include "util/theme.h"
#include "util/toast.h"
#include "util/ui_service.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/media/media_player.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"

#include <QTimer>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace goods_video_page {
namespace {
constexpr int kVideoBackIcon = 0xE7BA;
constexpr int kVideoCloseIcon = 0xE620;
} // namespace
} // namespace goods_video_page

GoodsVideoPage::GoodsVideoPage(VideoData video, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("GoodsVideoPage"));
    // Qt no longer clears the background, so paintEvent has to fill the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    bar_ = new QWidget(this);
    auto *bl = new QHBoxLayout(bar_);
    bl->setContentsMargins(0, 0, 0, 0);
    const TextStyle light = TST::onPrimary(15);
    auto *back = new ExIconButton({.icon = goods_video_page::kVideoBackIcon, .text = nullptr,
                                   .onPressed = [this] { leave(); }, .color = light.color});
    back->setObjectName(QStringLiteral("backButton"));
    bl->addWidget(back);
    bl->addWidget(textView(QStringLiteral("商品视频"), light), 1, Qt::AlignCenter);
    auto *close = new ExIconButton({.icon = goods_video_page::kVideoCloseIcon, .text = nullptr,
                                    .onPressed = [this] { leave(); }, .color = light.color});
    close->setObjectName(QStringLiteral("closeButton"));
    bl->addWidget(close);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(bar_);
    l->addStretch(1);

    // A file path goes through fromLocalFile to become a proper file URL. Another kind of source
    // or an empty path leaves source_ empty, and no player is made.
    if (video.source == ImgSource::net && !video.path.isEmpty())
        source_ = QUrl(videoUrl(video.path));
    else if (video.source == ImgSource::file && !video.path.isEmpty())
        source_ = QUrl::fromLocalFile(video.path);
    if (source_.isEmpty())
        return; // nothing playable: the dark page alone
    QString missing;
    player_.reset(MediaPlayer::make({.audio = true, .frames = true}, nullptr, &missing));
    if (!player_) {
        // the opener's loading notice is closed when the page shows
        QTimer::singleShot(0, this, [missing] { Toast::show(missing); });
        return;
    }
    connect(player_.get(), &MediaPlayer::frameChanged, this, [this](const QImage &f) {
        frame_ = f;
        update();
    });
    // Both loaded and buffered can be reported, and more than once; ready_ lets only the first
    // start playback, so a later report doesn't resume a video the user has paused.
    connect(player_.get(), &MediaPlayer::mediaStatusChanged, this, [this](MediaPlayer::Status s) {
        if (ready_ || (s != MediaPlayer::loaded && s != MediaPlayer::buffered))
            return;
        ready_ = true;
        UiService::closeLoading();
        player_->play();
    });
}

void GoodsVideoPage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    if (started_ || !player_)
        return;
    started_ = true;
    // Opening a source may take a while: after the page has shown.
    QPointer<GoodsVideoPage> self(this);
    // leave() may release the player before this timer fires, hence the second test of player_.
    QTimer::singleShot(0, this, [self] {
        if (self && self->player_)
            self->player_->setSource(self->source_);
    });
}

GoodsVideoPage::~GoodsVideoPage() { release(); }

QString GoodsVideoPage::videoUrl(const QString &address) {
    return address.startsWith(QLatin1String("http")) ? address : ImageUtils::imageUrl(address);
}

// May run twice, from leave() and then from the destructor; the second call finds player_ null and
// does nothing.
void GoodsVideoPage::release() {
    if (player_)
        player_->stop();
    player_.reset();
}

void GoodsVideoPage::togglePlay() {
    if (!player_)
        return;
    if (player_->playbackState() == MediaPlayer::playing)
        player_->pause();
    else
        player_->play();
}

void GoodsVideoPage::leave() {
    release();
    if (ModalRoute::of(this))
        ModalRoute::closeOwn(this);
    else
        Routes::inst().back();
}

void GoodsVideoPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), KitColor::viewerBackdrop());
    if (frame_.isNull())
        return;
    const QRect area = rect().adjusted(0, bar_->height(), 0, 0);
    // In a page 400 by 640 with a bar 40 high, a 1920 by 1080 frame is scaled to 400 by 225 and
    // its top lands at 339 - 112 = 227, which leaves backdrop above and below.
    const QSize fitted = frame_.size().scaled(area.size(), Qt::KeepAspectRatio);
    const QRect target(area.center() - QPoint(fitted.width() / 2, fitted.height() / 2), fitted);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, frame_);
}

void GoodsVideoPage::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton && e->position().y() > bar_->height())
        togglePlay();
    QWidget::mouseReleaseEvent(e);
}
