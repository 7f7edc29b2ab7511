// The media module: Qt Multimedia behind MediaEngine, loaded on first use.
#include "widgets/media/media_engine.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMediaFormat>
#include <QMediaPlayer>
#include <QPluginLoader>
#include <QSoundEffect>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

namespace {

// Plays media and short sounds through Qt Multimedia. canPlay looks for a back end plugin on disk
// before it asks Qt for formats. Each QtPlayer wraps one QMediaPlayer and passes its signals on to
// the owner's callbacks, with Qt's enums as plain integers; video goes either to a view made by
// newView or, as images, to the frame callback. Sounds take a separate road, through effects
// cached by URL.
bool backendPluginPresent() {
    const QString wanted = qEnvironmentVariable("QT_MEDIA_BACKEND");
    for (const QString &dir : QCoreApplication::libraryPaths()) {
        const QDir plugins(dir + QStringLiteral("/multimedia"));
        for (const QString &file : plugins.entryList(QDir::Files)) {
            // The metadata is read without loading the plugin, so a faulty back end runs no code
            // here. A file that is no plugin has no matching IID and is skipped.
            const QJsonObject meta = QPluginLoader(plugins.filePath(file)).metaData();
            if (meta.value(QLatin1String("IID")).toString() != QLatin1String("org.qt-project.Qt.QPlatformMediaPlugin"))
                continue;
            const QJsonArray keys = meta.value(QLatin1String("MetaData")).toObject().value(QLatin1String("Keys")).toArray();
            // With the variable unset or empty any media plugin will do; otherwise one must list
            // that name among its keys.
            if (wanted.isEmpty() || keys.contains(wanted))
                return true;
        }
    }
    return false;
}

class QtPlayer : public MediaEngine::Player {
public:
    QtPlayer(bool audio, bool frames, MediaEngine::Events events) : events_(std::move(events)) {
        // Without an audio output the player is silent, as Qt 6 makes none by itself.
        if (audio)
            player_.setAudioOutput(new QAudioOutput(&player_));
        if (frames) {
            sink_ = std::make_unique<QVideoSink>();
            player_.setVideoSink(sink_.get());
            QObject::connect(sink_.get(), &QVideoSink::videoFrameChanged, &player_, [this](const QVideoFrame &f) {
                // The callback is tested first, so no frame is converted to an image that nobody
                // takes.
                if (events_.frame && f.isValid())
                    events_.frame(f.toImage());
            });
        }
        // The owner gets Qt's own numbers: 0 stopped, 1 playing, 2 paused.
        QObject::connect(&player_, &QMediaPlayer::playbackStateChanged, &player_,
                         [this](QMediaPlayer::PlaybackState s) { call(events_.stateChanged, int(s)); });
        QObject::connect(&player_, &QMediaPlayer::positionChanged, &player_,
                         [this](qint64 ms) { call(events_.positionChanged, ms); });
        QObject::connect(&player_, &QMediaPlayer::durationChanged, &player_,
                         [this](qint64 ms) { call(events_.durationChanged, ms); });
        QObject::connect(&player_, &QMediaPlayer::mediaStatusChanged, &player_,
                         [this](QMediaPlayer::MediaStatus s) { call(events_.statusChanged, int(s)); });
        QObject::connect(&player_, &QMediaPlayer::errorOccurred, &player_, [this](QMediaPlayer::Error e, const QString &text) {
            // Clearing an error is no failure, so NoError is not passed on.
            if (e != QMediaPlayer::NoError)
                call(events_.failed, text);
        });
    }
    ~QtPlayer() override {
        // Nothing reaches the owner while the player winds down.
        QObject::disconnect(&player_, nullptr, nullptr, nullptr);
        // The sink is a sender of its own, so disconnecting the player's signals does not silence
        // its frames.
        if (sink_)
            QObject::disconnect(sink_.get(), nullptr, nullptr, nullptr);
        // Stopping changes the playback state, which is why the signals had to be cut before.
        player_.stop();
    }

    void setSource(const QUrl &source) override { player_.setSource(source); }
    void play() override { player_.play(); }
    void pause() override { player_.pause(); }
    void stop() override { player_.stop(); }
    void setPosition(qint64 ms) override { player_.setPosition(ms); }
    qint64 position() const override { return player_.position(); }
    qint64 duration() const override { return player_.duration(); }
    bool isSeekable() const override { return player_.isSeekable(); }
    int state() const override { return int(player_.playbackState()); }
    int status() const override { return int(player_.mediaStatus()); }
    QString errorString() const override { return player_.errorString(); }
    // A null view, or a widget that is no QVideoWidget, comes out of the cast as null and is set
    // as no output.
    void setView(QWidget *view) override { player_.setVideoOutput(qobject_cast<QVideoWidget *>(view)); }

private:
    template <class F, class A>
    static void call(const F &f, const A &a) {
        // An owner may leave callbacks empty; calling an empty std::function would throw.
        if (f)
            f(a);
    }
    MediaEngine::Events events_;
    std::unique_ptr<QVideoSink> sink_; // outlives the player, which draws into it
    QMediaPlayer player_;
};

class QtMediaEngine : public MediaEngine {
public:
    bool canPlay() override {
        // The GStreamer back end crashes while making a player when GStreamer's
        // base plugins are missing; it then decodes no format at all either.
        static const bool can =
            backendPluginPresent() && !QMediaFormat().supportedFileFormats(QMediaFormat::Decode).isEmpty();
        // Worked out once per process, so a plugin installed later is not noticed until a restart.
        return can;
    }
    // The caller owns the player. The events are fixed here and cannot be changed afterwards.
    Player *newPlayer(bool audio, bool frames, Events events) override {
        return new QtPlayer(audio, frames, std::move(events));
    }
    QWidget *newView(Qt::AspectRatioMode mode) override {
        // Made without a parent, so the caller must place it in a layout or delete it.
        auto *view = new QVideoWidget;
        view->setAspectRatioMode(mode);
        return view;
    }
    void playSound(const QUrl &source) override {
        // One effect per sound, each loaded once: a scan sounds at once, and a
        // found after a not-found does not wait for a reload.
        QSoundEffect *&effect = effects_[source];
        // The reference points into the hash, where a new key starts with a null pointer;
        // assigning to it stores the effect for the next call with the same URL.
        if (!effect) {
            effect = new QSoundEffect();
            effect->setSource(source);
        }
        effect->play();
    }

private:
    // Filled by playSound, with one entry per distinct URL; entries are not removed.
    QHash<QUrl, QSoundEffect *> effects_;
};

} // namespace

// One engine serves the whole process, so its sound cache is shared by all callers. The pointer
// must be cast back to MediaEngine.
extern "C" Q_DECL_EXPORT void *kelvoMediaEngine() {
    static QtMediaEngine engine;
    return static_cast<MediaEngine *>(&engine);
}
