#pragma once

#include "widgets/media/media_engine.h"

#include <QObject>
#include <memory>

// A video or sound player over the media module, with Qt's signals; the
// module is loaded when the first player is made.
class MediaPlayer : public QObject {
    Q_OBJECT
public:
    // As Qt Multimedia numbers them.
    enum State { stopped, playing, paused };
    Q_ENUM(State)
    enum Status { noMedia, loading, loaded, stalled, buffering, buffered, endOfMedia, invalid };
    Q_ENUM(Status)

    struct Args {
        bool audio = true;
        bool frames = false; // frameChanged instead of a view
    };
    // Null when the module cannot be loaded; `error` then says why.
    static MediaPlayer *make(Args args, QObject *parent = nullptr, QString *error = nullptr);
    // The engine, null (and `error` set) when the module cannot be loaded.
    static MediaEngine *engine(QString *error = nullptr);
    // The same, the user told once in a toast when it cannot (for sounds).
    static MediaEngine *engineOrTell();
    // Whether the module loads and its back end can decode anything.
    static bool canPlay();
    // A picture for setView (a Qt video widget), named "videoView"; null without the module.
    static QWidget *newView(Qt::AspectRatioMode mode);
    ~MediaPlayer() override;

    void setSource(const QUrl &source) {
        source_ = source;
        p_->setSource(source);
    }
    QUrl source() const { return source_; }
    void play() { p_->play(); }
    void pause() { p_->pause(); }
    void stop() { p_->stop(); }
    void setPosition(qint64 ms) { p_->setPosition(ms); }
    qint64 position() const { return p_->position(); }
    qint64 duration() const { return p_->duration(); }
    bool isSeekable() const { return p_->isSeekable(); }
    State playbackState() const { return State(p_->state()); }
    Status mediaStatus() const { return Status(p_->status()); }
    QString errorString() const { return p_->errorString(); }
    void setView(QWidget *view) { p_->setView(view); }

signals:
    void playbackStateChanged(MediaPlayer::State state);
    void positionChanged(qint64 ms);
    void durationChanged(qint64 ms);
    void mediaStatusChanged(MediaPlayer::Status status);
    void errorOccurred(const QString &text);
    void frameChanged(const QImage &frame);

private:
    explicit MediaPlayer(QObject *parent) : QObject(parent) {}
    std::unique_ptr<MediaEngine::Player> p_;
    QUrl source_;
};
