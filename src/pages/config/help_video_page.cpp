/*
 * Plays one help video in a page with a black stage and a bar of controls. The constructor builds
 * every part but the player, which is made once, when the page is first shown. From then on the
 * player's signals drive the display: its status chooses between spinner and picture, its position
 * and duration feed the times and the progress bar, and its state swaps play and pause. The
 * buttons and the bar only send requests to the player. A failure at any stage ends in fail, after
 * which the error mark stays.
 */
#include "pages/config/help_video_page.h"

#include "util/home_theme.h"
#include "util/image_utils.h"
#include "util/state_page/frame_parts.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/circular_progress.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/ex_icon.h"
#include "widgets/media/media_player.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kErrorIcon = 57911;
constexpr int kPlayIcon = 58571;
constexpr int kPauseIcon = 58492;
constexpr int kFullIcon = 58059;
constexpr int kLeaveFullIcon = 58060;

// Qt Multimedia ends the program when it finds no back end plugin (none
// installed, or QT_MEDIA_BACKEND naming one that is not): look before it does.
QWidget *centred(QWidget *content) {
    // Equal stretches above and below keep the content in the middle as the stage grows or
    // shrinks.
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->addStretch(1);
    l->addWidget(content, 0, Qt::AlignHCenter);
    l->addStretch(1);
    return box;
}

} // namespace

// The progress bar: 5 high with a round handle; a press or drag seeks.
class VideoProgressBar : public QWidget {
public:
    std::function<void(qint64)> onSeek;

    VideoProgressBar() {
        setObjectName(QStringLiteral("videoProgress"));
        // The bar itself is 5 high with 10 above and below, 25 in all, which leaves room for the
        // handle and a larger target to press.
        setFixedHeight(kAbove + kBar + kAbove);
        setCursor(Qt::PointingHandCursor);
    }
    void setRange(qint64 duration) {
        // A negative duration counts as 0, which means unknown: the handle rests at the left and
        // seeking is off.
        duration_ = qMax<qint64>(0, duration);
        update();
    }
    void setValue(qint64 ms) {
        value_ = ms;
        update();
    }
    qint64 value() const { return value_; }
    qint64 duration() const { return duration_; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The track is inset by the handle's radius on each side, so the handle is not cut off at
        // either end.
        const QRectF bar(kHandle, kAbove, width() - 2 * kHandle, kBar);
        p.setPen(Qt::NoPen);
        p.setBrush(HomeColor::videoTrack());
        p.drawRoundedRect(bar, kRadius, kRadius);
        // Clamped here because setValue stores any number. In a widget 206.6 wide the track is
        // 200; at 15000 of 60000 ms the part is 0.25, so the filled piece is 50 wide and the
        // handle sits at x = 53.3.
        const double part = duration_ > 0 ? qBound(0.0, double(value_) / double(duration_), 1.0) : 0;
        QRectF done = bar;
        done.setWidth(bar.width() * part);
        p.setBrush(HomeColor::videoMark());
        p.drawRoundedRect(done, kRadius, kRadius);
        p.drawEllipse(QPointF(done.right(), bar.center().y()), kHandle, kHandle);
    }
    void mousePressEvent(QMouseEvent *e) override { seekTo(e->position().x()); }
    void mouseMoveEvent(QMouseEvent *e) override {
        if (e->buttons() & Qt::LeftButton)
            seekTo(e->position().x());
    }

private:
    static constexpr int kAbove = 10, kBar = 5;
    static constexpr double kHandle = 3.3, kRadius = 4;

    void seekTo(double x) {
        if (duration_ <= 0 || !onSeek)
            return;
        // The reverse of the painting: x = 53.3 in a widget 206.6 wide gives 0.25, about 15000 of
        // 60000 ms. The lower bound of 1 avoids dividing by zero in a very narrow widget, and a
        // drag beyond the ends stops at 0 or the full duration.
        const double part = qBound(0.0, (x - kHandle) / qMax(1.0, width() - 2 * kHandle), 1.0);
        // value_ is left alone; the handle moves when the player reports its new position through
        // showPosition.
        onSeek(qint64(part * double(duration_)));
    }

    qint64 duration_ = 0;
    qint64 value_ = 0;
};

bool HelpVideoPage::mediaCanPlay() { return MediaPlayer::canPlay(); }

HelpVideoPage::HelpVideoPage(QString video, std::optional<QString> title, QWidget *parent)
    : QWidget(parent), video_(std::move(video)), title_(std::move(title)) {
    setObjectName(QStringLiteral("HelpVideoPage"));
    fillBackground(this, ThemeColor::card());
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto *heading = textView(shownTitle(), TST::title());
    heading->setObjectName(QStringLiteral("videoTitle"));
    auto *titleBar = new MouseMovedTitle(heading, Insets::all(10));
    l->addWidget(titleBar);

    area_ = new QWidget;
    area_->setObjectName(QStringLiteral("videoPlayer"));
    auto *al = new QVBoxLayout(area_);
    al->setContentsMargins(0, 0, 0, 0);
    al->setSpacing(0);
    auto *stage = new QWidget;
    stage->setObjectName(QStringLiteral("videoStage"));
    stage->setAutoFillBackground(true);
    QPalette pal = stage->palette();
    pal.setColor(QPalette::Window, Qt::black);
    stage->setPalette(pal);
    stage->setMinimumSize(480, 270); // 16:9 while the video loads
    // Shows one child at a time: the spinner, the error mark or the picture, which startPlayer
    // adds later.
    stage_ = new QStackedLayout(stage);

    spinner_ = centred(new CircularProgress({.color = Qt::white, .strokeWidth = 3, .size = 36}));
    spinner_->setObjectName(QStringLiteral("videoLoading"));
    stage_->addWidget(spinner_);

    auto *mark = new QWidget;
    auto *ml = new QVBoxLayout(mark);
    ml->setSpacing(8);
    ml->addWidget(new ExIcon(kErrorIcon, {.color = QColor(Qt::white), .size = 40}), 0, Qt::AlignHCenter);
    auto *why = textView(QStringLiteral("视频无法播放"), TST::onPrimary(14));
    why->setObjectName(QStringLiteral("videoErrorText"));
    ml->addWidget(why, 0, Qt::AlignHCenter);
    error_ = centred(mark);
    error_->setObjectName(QStringLiteral("videoError"));
    stage_->addWidget(error_);
    stage_->setCurrentWidget(spinner_);
    al->addWidget(stage, 1);

    // Portrait controls: play or pause, the times either side of the bar, full screen.
    controls_ = new QWidget;
    controls_->setObjectName(QStringLiteral("videoControls"));
    fillBackground(controls_, HomeColor::videoControls()); // the marks are dark in either theme
    auto *cl = new QHBoxLayout(controls_);
    cl->setContentsMargins(6, 0, 6, 0);
    cl->setSpacing(4);
    auto control = [](int icon, const char *name, const QString &tip, std::function<void()> fn) {
        auto *b = new ExIconButton({.icon = icon, .text = nullptr, .onPressed = std::move(fn), .iconSize = 20,
                                    .iconColor = HomeColor::videoMark(), .tooltip = tip});
        b->setObjectName(QLatin1String(name));
        return b;
    };
    play_ = control(kPlayIcon, "videoPlay", QStringLiteral("播放"), [this] {
        // player_ is null until the page is first shown, and stays null when no engine or back end
        // is found.
        if (player_)
            player_->play();
    });
    pause_ = control(kPauseIcon, "videoPause", QStringLiteral("暂停"), [this] {
        if (player_)
            player_->pause();
    });
    enterFull_ = control(kFullIcon, "videoFullScreen", QStringLiteral("全屏"), [this] { setFullScreen(true); });
    leaveFull_ = control(kLeaveFullIcon, "videoLeaveFullScreen", QStringLiteral("退出全屏"), [this] { setFullScreen(false); });
    const TextStyle timeStyle{.fontSize = 11, .color = HomeColor::videoMark()};
    position_ = textView(timeText(0), timeStyle);
    position_->setObjectName(QStringLiteral("videoPosition"));
    duration_ = textView(timeText(0), timeStyle);
    duration_->setObjectName(QStringLiteral("videoDuration"));
    progress_ = new VideoProgressBar;
    // A request the player cannot meet is dropped, and the handle stays where the last reported
    // position put it.
    progress_->onSeek = [this](qint64 ms) {
        if (player_ && player_->isSeekable())
            player_->setPosition(ms);
    };
    cl->addWidget(play_);
    cl->addWidget(pause_);
    cl->addWidget(position_, 0, Qt::AlignVCenter);
    cl->addWidget(progress_, 1);
    cl->addWidget(duration_, 0, Qt::AlignVCenter);
    cl->addWidget(enterFull_);
    cl->addWidget(leaveFull_);
    // Play and pause share one place in the row, as do the two full screen buttons; these calls
    // hide one of each pair before anything plays.
    showPlaying(false);
    leaveFull_->hide();
    // Hidden until the media has loaded, so there are no controls beside the spinner.
    controls_->hide();
    al->addWidget(controls_);
    l->addWidget(area_, 1);
}

QString HelpVideoPage::timeText(qint64 ms) {
    // Whole seconds, rounded down, with negative times as 0. 65000 ms gives "01:05"; 3725000 ms is
    // 3725 s and gives "1:02:05", as hours appear only from 3600 s on.
    const qint64 s = qMax<qint64>(0, ms) / 1000;
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (s >= 3600)
        return QStringLiteral("%1:%2:%3").arg(s / 3600).arg(two(s / 60 % 60), two(s % 60));
    return two(s / 60) + QLatin1Char(':') + two(s % 60);
}

void HelpVideoPage::showPlaying(bool playing) {
    play_->setVisible(!playing);
    pause_->setVisible(playing);
}

void HelpVideoPage::showPosition(qint64 ms) {
    position_->setText(timeText(ms));
    progress_->setValue(ms);
}

void HelpVideoPage::setFullScreen(bool on) {
    // A failed page may leave full screen but not enter it, which lets fail call this after it has
    // set failed_.
    if (on == fullScreen_ || (on && failed_))
        return;
    fullScreen_ = on;
    // On the desktop full screen is the player area as a screen-filling window of its own.
    if (on) {
        // Changing the window flag hides the widget, so both branches have to show it again
        // afterwards.
        area_->setWindowFlag(Qt::Window, true);
        area_->showFullScreen();
    } else {
        area_->setWindowFlag(Qt::Window, false);
        area_->showNormal();
        area_->show();
    }
    enterFull_->setVisible(!on);
    leaveFull_->setVisible(on);
}

void HelpVideoPage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    if (started_)
        return;
    // The player starts once the page is on screen and goes with the page.
    started_ = true;
    startPlayer();
}

void HelpVideoPage::startPlayer() {
    QString missing;
    // Both checks come before the view and the player are made, so a failure here leaves no player
    // to stop.
    if (!MediaPlayer::engine(&missing)) {
        fail(missing);
        return;
    }
    if (!mediaCanPlay()) {
        fail(QStringLiteral("no media back end can play here"));
        return;
    }
    view_ = MediaPlayer::newView(fitsWidth() ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio);
    stage_->addWidget(view_);
    stage_->setCurrentWidget(spinner_);

    player_ = MediaPlayer::make({.audio = true}, this);
    player_->setView(view_);
    // The signals are connected before setSource, so a status or error reported as soon as the
    // source is set is not missed.
    connect(player_, &MediaPlayer::playbackStateChanged, this,
            [this](MediaPlayer::State state) { showPlaying(state == MediaPlayer::playing); });
    connect(player_, &MediaPlayer::positionChanged, this, &HelpVideoPage::showPosition);
    connect(player_, &MediaPlayer::durationChanged, this, [this](qint64 ms) {
        duration_->setText(timeText(ms));
        progress_->setRange(ms);
    });
    connect(player_, &MediaPlayer::errorOccurred, this, [this](const QString &text) { fail(text); });
    connect(player_, &MediaPlayer::mediaStatusChanged, this, [this](MediaPlayer::Status status) {
        if (failed_)
            return; // some back ends report more states after an error
        switch (status) {
        case MediaPlayer::invalid:
            fail(player_->errorString());
            break;
        case MediaPlayer::loaded:
        case MediaPlayer::buffering:
        case MediaPlayer::buffered:
        case MediaPlayer::endOfMedia:
            // The end of the video counts as ready too: the picture and the controls stay, so it
            // can be played again.
            stage_->setCurrentWidget(view_);
            controls_->show();
            break;
        default:
            // Covers the remaining statuses, such as loading. Controls that are already showing
            // stay, since only fail hides them again.
            stage_->setCurrentWidget(spinner_);
        }
    });
    player_->setSource(QUrl(source()));
    player_->play();
}

void HelpVideoPage::fail(const QString &why) {
    // The first failure wins; later ones, which often follow from it, do not replace its reason.
    if (failed_)
        return;
    failed_ = true;
    failure_ = why;
    error_->setToolTip(why);
    stage_->setCurrentWidget(error_);
    // Brings the player area back into the page, so the error is not left in a screen-filling
    // window whose controls are hidden.
    setFullScreen(false);
    controls_->hide(); // nothing to control
    // Queued because fail can run inside one of the player's own signals, and the player should
    // finish reporting before it is stopped. With player_ as the context object, the call is
    // dropped if the player is deleted first.
    if (player_)
        QMetaObject::invokeMethod(player_, [p = player_] { p->stop(); }, Qt::QueuedConnection);
}

HelpVideoPage::~HelpVideoPage() {
    // The player goes before the picture it draws into (a child made earlier).
    delete player_;
}

QString HelpVideoPage::shownTitle() const { return title_.value_or(QStringLiteral("帮助视频")); }

// video_ is a name below the same folder that openHelpVideo uses for the browser, so both routes
// reach the same file.
QString HelpVideoPage::source() const { return ImageUtils::imageUrl(QStringLiteral("sys/help/") + video_); }
