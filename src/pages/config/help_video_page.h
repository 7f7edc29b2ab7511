#pragma once

#include <QWidget>
#include <optional>

class ExIconButton;
class QMediaPlayer;
class QStackedLayout;
class QVideoWidget;
class SuperRichText;
class VideoProgressBar;

// Plays one help video of the media host's "sys/help/" folder.
class HelpVideoPage : public QWidget {
    Q_OBJECT
public:
    explicit HelpVideoPage(QString video, std::optional<QString> title = std::nullopt, QWidget *parent = nullptr);
    ~HelpVideoPage() override;

    QString shownTitle() const;
    QString source() const; // the address played
    // Fits the width for desktop clips, fills the player otherwise.
    bool fitsWidth() const { return video_.startsWith(QStringLiteral("desktop")); }
    // None until shown, and none when no media back end here can play anything.
    QMediaPlayer *player() const { return player_; }
    bool failed() const { return failed_; } // the error mark shows
    QString failure() const { return failure_; } // why, as the back end said

    // The player area (picture and controls), a window of its own while full screen.
    QWidget *playerArea() const { return area_; }
    bool isFullScreen() const { return fullScreen_; }
    void setFullScreen(bool on);
    static QString timeText(qint64 ms); // "mm:ss", with hours once they count

    // Whether Qt has a media back end that can decode at least one format.
    static bool mediaCanPlay();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void startPlayer();
    void fail(const QString &why);
    void showPlaying(bool playing);
    void showPosition(qint64 ms);

    QString video_;
    std::optional<QString> title_;
    QStackedLayout *stage_ = nullptr; // spinner, picture, error mark
    QWidget *spinner_ = nullptr;
    QWidget *error_ = nullptr;
    QMediaPlayer *player_ = nullptr;
    QVideoWidget *view_ = nullptr;
    QWidget *area_ = nullptr;
    QWidget *controls_ = nullptr; // shown once the video can play
    ExIconButton *play_ = nullptr;
    ExIconButton *pause_ = nullptr;
    ExIconButton *enterFull_ = nullptr;
    ExIconButton *leaveFull_ = nullptr;
    SuperRichText *position_ = nullptr;
    SuperRichText *duration_ = nullptr;
    VideoProgressBar *progress_ = nullptr;
    bool fullScreen_ = false;
    bool started_ = false;
    bool failed_ = false;
    QString failure_;
};
