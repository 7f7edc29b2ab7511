#pragma once

#include <QWidget>
#include <optional>

class QMediaPlayer;
class QStackedLayout;
class QVideoWidget;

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

    // Whether Qt has a media back end that can decode at least one format.
    static bool mediaCanPlay();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void startPlayer();
    void fail(const QString &why);

    QString video_;
    std::optional<QString> title_;
    QStackedLayout *stage_ = nullptr; // spinner, picture, error mark
    QWidget *spinner_ = nullptr;
    QWidget *error_ = nullptr;
    QMediaPlayer *player_ = nullptr;
    QVideoWidget *view_ = nullptr;
    bool started_ = false;
    bool failed_ = false;
    QString failure_;
};
