#include "pages/config/help_video_page.h"

#include "util/image_utils.h"
#include "util/theme.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/text/super_rich_text.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

HelpVideoPage::HelpVideoPage(QString video, std::optional<QString> title, QWidget *parent)
    : QWidget(parent), video_(std::move(video)), title_(std::move(title)) {
    setObjectName(QStringLiteral("HelpVideoPage"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto *heading = textView(shownTitle(), TST::title());
    heading->setObjectName(QStringLiteral("videoTitle"));
    auto *titleBar = new MouseMovedTitle(heading, Insets::all(10));
    l->addWidget(titleBar);
    view_ = new QVideoWidget;
    view_->setAspectRatioMode(fitsWidth() ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio);
    view_->setMinimumSize(480, 270); // 16:9 while the video loads
    l->addWidget(view_, 1);
}

void HelpVideoPage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    if (player_)
        return;
    // The player starts once the page is on screen and goes with the page.
    player_ = new QMediaPlayer(this);
    player_->setAudioOutput(new QAudioOutput(player_));
    player_->setVideoOutput(view_);
    player_->setSource(QUrl(source()));
    player_->play();
}

HelpVideoPage::~HelpVideoPage() {
    if (player_)
        player_->stop();
}

QString HelpVideoPage::shownTitle() const { return title_.value_or(QStringLiteral("帮助视频")); }

QString HelpVideoPage::source() const { return ImageUtils::imageUrl(QStringLiteral("sys/help/") + video_); }
