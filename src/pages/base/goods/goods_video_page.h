#pragma once

#include "util/media.h"

#include <QImage>
#include <QUrl>
#include <QWidget>
#include <memory>

class MediaPlayer;

// Plays a goods' video inside the client (off the desktop; desktop systems
// hand the video to the system player). A tap pauses and resumes it.
class GoodsVideoPage : public QWidget {
    Q_OBJECT
public:
    explicit GoodsVideoPage(VideoData video, QWidget *parent = nullptr);
    ~GoodsVideoPage() override;

    // The player, none when the record gave no playable address or once closed.
    MediaPlayer *player() const { return player_.get(); }
    // What the player plays; it starts loading once the page shows.
    QUrl source() const { return source_; }
    // Where a network video is fetched from: a full address as is, an object name under the delivery host.
    static QString videoUrl(const QString &address);

    void togglePlay();
    // Leaves the page; the player goes first.
    void leave();

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void release();
    std::unique_ptr<MediaPlayer> player_;
    QImage frame_;
    QUrl source_;
    bool started_ = false;
    QWidget *bar_ = nullptr;
    bool ready_ = false;
};
