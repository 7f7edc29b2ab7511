#include "pages/config/help_video_page.h"

#include "util/image_utils.h"
#include "util/state_page/frame_parts.h"
#include "util/theme.h"
#include "widgets/circular_progress.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/ex_icon.h"
#include "widgets/text/super_rich_text.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QMediaFormat>
#include <QMediaPlayer>
#include <QPluginLoader>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace {

constexpr int kErrorIcon = 57911;

// Qt Multimedia ends the program when it finds no back end plugin (none
// installed, or QT_MEDIA_BACKEND naming one that is not): look before it does.
bool backendPluginPresent() {
    const QString wanted = qEnvironmentVariable("QT_MEDIA_BACKEND");
    for (const QString &dir : QCoreApplication::libraryPaths()) {
        const QDir plugins(dir + QStringLiteral("/multimedia"));
        for (const QString &file : plugins.entryList(QDir::Files)) {
            const QJsonObject meta = QPluginLoader(plugins.filePath(file)).metaData();
            if (meta.value(QLatin1String("IID")).toString() != QLatin1String("org.qt-project.Qt.QPlatformMediaPlugin"))
                continue;
            const QJsonArray keys = meta.value(QLatin1String("MetaData")).toObject().value(QLatin1String("Keys")).toArray();
            if (wanted.isEmpty() || keys.contains(wanted))
                return true;
        }
    }
    return false;
}

QWidget *centred(QWidget *content) {
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->addStretch(1);
    l->addWidget(content, 0, Qt::AlignHCenter);
    l->addStretch(1);
    return box;
}

} // namespace

bool HelpVideoPage::mediaCanPlay() {
    // The GStreamer back end crashes while making a player when GStreamer's
    // base plugins are missing; it then decodes no format at all either.
    static const bool can =
        backendPluginPresent() && !QMediaFormat().supportedFileFormats(QMediaFormat::Decode).isEmpty();
    return can;
}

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

    auto *stage = new QWidget;
    stage->setObjectName(QStringLiteral("videoStage"));
    stage->setAutoFillBackground(true);
    QPalette pal = stage->palette();
    pal.setColor(QPalette::Window, Qt::black);
    stage->setPalette(pal);
    stage->setMinimumSize(480, 270); // 16:9 while the video loads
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
    l->addWidget(stage, 1);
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
    if (!mediaCanPlay()) {
        fail(QStringLiteral("no media back end can play here"));
        return;
    }
    view_ = new QVideoWidget;
    view_->setAspectRatioMode(fitsWidth() ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio);
    stage_->addWidget(view_);
    stage_->setCurrentWidget(spinner_);

    player_ = new QMediaPlayer(this);
    player_->setAudioOutput(new QAudioOutput(player_));
    player_->setVideoOutput(view_);
    connect(player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString &text) {
        if (error != QMediaPlayer::NoError)
            fail(text);
    });
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (failed_)
            return; // some back ends report more states after an error
        switch (status) {
        case QMediaPlayer::InvalidMedia:
            fail(player_->errorString());
            break;
        case QMediaPlayer::LoadedMedia:
        case QMediaPlayer::BufferingMedia:
        case QMediaPlayer::BufferedMedia:
        case QMediaPlayer::EndOfMedia:
            stage_->setCurrentWidget(view_);
            break;
        default:
            stage_->setCurrentWidget(spinner_);
        }
    });
    player_->setSource(QUrl(source()));
    player_->play();
}

void HelpVideoPage::fail(const QString &why) {
    if (failed_)
        return;
    failed_ = true;
    failure_ = why;
    error_->setToolTip(why);
    stage_->setCurrentWidget(error_);
    if (player_)
        QMetaObject::invokeMethod(player_, &QMediaPlayer::stop, Qt::QueuedConnection);
}

HelpVideoPage::~HelpVideoPage() {
    // The player goes before the picture it draws into (a child made earlier).
    delete player_;
}

QString HelpVideoPage::shownTitle() const { return title_.value_or(QStringLiteral("帮助视频")); }

QString HelpVideoPage::source() const { return ImageUtils::imageUrl(QStringLiteral("sys/help/") + video_); }
