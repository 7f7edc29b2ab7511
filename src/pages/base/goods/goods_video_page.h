#pragma once

#include "util/media.h"

#include <QImage>
#include <QWidget>
#include <memory>

class QMediaPlayer;
class QVideoSink;

// Plays a goods' video inside the client (off the desktop; desktop systems
// hand the video to the system player). A tap pauses and resumes it.
class GoodsVideoPage : public QWidget {
    Q_OBJECT
public:
    explicit GoodsVideoPage(VideoData video, QWidget *parent = nullptr);
    ~GoodsVideoPage() override;

    // The player, none when the record gave no playable address or once closed.
    QMediaPlayer *player() const { return player_.get(); }
    // Where a network video is fetched from: a full address as is, an object name under the delivery host.
    static QString videoUrl(const QString &address);

    void togglePlay();
    // Leaves the page; the player goes first.
    void leave();

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void release();
    std::unique_ptr<QMediaPlayer> player_;
    std::unique_ptr<QVideoSink> sink_;
    QImage frame_;
    QWidget *bar_ = nullptr;
    bool ready_ = false;
};
