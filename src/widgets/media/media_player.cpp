/*
 * Wraps a player of the lazily loaded media module in a QObject, turning its callbacks into
 * signals. Every entry goes through engine() or engineOrTell(), and make() and newView() return
 * null when no engine comes back. make() is the only way to get a player, so the methods that
 * forward to p_ rely on it being filled there.
 */
#include "widgets/media/media_player.h"

#include "util/lazy_module.h"

#include <QWidget>

MediaEngine *MediaPlayer::engine(QString *error) {
    return LazyModule::get<MediaEngine>(QStringLiteral("media"), KELVO_MEDIA_ENTRY, error);
}

MediaEngine *MediaPlayer::engineOrTell() {
    return LazyModule::getOrTell<MediaEngine>(QStringLiteral("media"), KELVO_MEDIA_ENTRY);
}

bool MediaPlayer::canPlay() {
    MediaEngine *e = engine();
    return e && e->canPlay();
}

QWidget *MediaPlayer::newView(Qt::AspectRatioMode mode) {
    MediaEngine *e = engine();
    if (!e)
        return nullptr;
    QWidget *view = e->newView(mode);
    view->setObjectName(QStringLiteral("videoView"));
    return view;
}

MediaPlayer *MediaPlayer::make(Args args, QObject *parent, QString *error) {
    MediaEngine *e = engine(error);
    if (!e)
        return nullptr;
    auto *player = new MediaPlayer(parent);
    // The callbacks hold a bare pointer to `player`, which owns the module's player and destroys
    // it first. Numbers become enum values by position, 1 being playing, so the order of State and
    // Status matters.
    MediaEngine::Events events{
        .stateChanged = [player](int s) { emit player->playbackStateChanged(State(s)); },
        .positionChanged = [player](qint64 ms) { emit player->positionChanged(ms); },
        .durationChanged = [player](qint64 ms) { emit player->durationChanged(ms); },
        .statusChanged = [player](int s) { emit player->mediaStatusChanged(Status(s)); },
        .failed = [player](const QString &text) { emit player->errorOccurred(text); },
        .frame = [player](const QImage &frame) { emit player->frameChanged(frame); },
    };
    player->p_.reset(e->newPlayer(args.audio, args.frames, std::move(events)));
    return player;
}

// The module's player goes first: it stops before the signals it calls do.
MediaPlayer::~MediaPlayer() { p_.reset(); }
