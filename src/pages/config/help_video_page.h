#pragma once

#include <QWidget>
#include <optional>

class ExIconButton;
class MediaPlayer;
class QStackedLayout;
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
    MediaPlayer *player() const { return player_; }
    bool failed() const { return failed_; } // the error mark shows
    QString failure() const { return failure_; } // why, as the back end said

    // The player area (picture and controls), a window of its own while full screen.
    QWidget *playerArea() const { return area_; }
    bool isFullScreen() const { return fullScreen_; }
    void setFullScreen(bool on);
    static QString timeText(qint64 ms); // "mm:ss", with hours once they count

    // Whether the media module loads and has a back end that decodes at least one format.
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
    MediaPlayer *player_ = nullptr;
    QWidget *view_ = nullptr;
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
