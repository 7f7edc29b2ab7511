#pragma once

#include <QImage>
#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

// What the program uses of Qt Multimedia, implemented in the media module
// (libkelvo_media.so, src/modules/media) and loaded on first use: the sounds,
// the players and their pictures. Only plain virtual calls and callbacks
// cross over, so the module needs nothing of the program's own symbols.
class MediaEngine {
public:
    struct Events {
        std::function<void(int state)> stateChanged;
        std::function<void(qint64 ms)> positionChanged;
        std::function<void(qint64 ms)> durationChanged;
        std::function<void(int status)> statusChanged;
        std::function<void(const QString &text)> failed;
        std::function<void(const QImage &frame)> frame; // only for a player that hands frames over
    };

    class Player {
    public:
        virtual ~Player() = default;
        virtual void setSource(const QUrl &source) = 0;
        virtual void play() = 0;
        virtual void pause() = 0;
        virtual void stop() = 0;
        virtual void setPosition(qint64 ms) = 0;
        virtual qint64 position() const = 0;
        virtual qint64 duration() const = 0;
        virtual bool isSeekable() const = 0;
        // QMediaPlayer's playback state and media status, as numbers
        virtual int state() const = 0;
        virtual int status() const = 0;
        virtual QString errorString() const = 0;
        // A view made by newView; the player must go before it.
        virtual void setView(QWidget *view) = 0;
    };

    virtual ~MediaEngine() = default;
    // Whether a media back end here can decode anything at all.
    virtual bool canPlay() = 0;
    // `audio`: with sound; `frames`: hands every frame to `events.frame` instead of a view.
    virtual Player *newPlayer(bool audio, bool frames, Events events) = 0;
    virtual QWidget *newView(Qt::AspectRatioMode mode) = 0;
    // Sounds at once, each source loaded once for the run.
    virtual void playSound(const QUrl &source) = 0;
};

// The module's entry: returns its one engine.
#define KELVO_MEDIA_ENTRY "kelvoMediaEngine"
