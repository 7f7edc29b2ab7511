/*
 * Plays a named sound through the Windows sound call or, on other systems, through an installed
 * callback, the choice being made at build time.
 */
#include "util/audio_util.h"

#include <QDebug>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#include <mmsystem.h>
#endif

namespace {
AudioUtil::Player g_player;
}

void AudioUtil::setPlayer(Player player) { g_player = std::move(player); }

void AudioUtil::playAssetSound(const QString &name) {
#ifdef Q_OS_WIN
    // Relative to the working directory, not to the executable; an installed player is not
    // consulted here.
    Win32::playSound(QStringLiteral(".\\assets\\sound\\") + name);
#else
    // Without a player the request is silently dropped.
    if (g_player)
        g_player(name);
#endif
}

bool Win32::playSound(const QString &path) {
    if (!QFileInfo::exists(path)) {
        qDebug("WAV file missing.");
        return false;
    }
#ifdef Q_OS_WIN
    // SND_ASYNC: the call returns while the sound plays, so the UI never waits for it.
    const std::wstring wide = path.toStdWString();
    if (!PlaySoundW(wide.c_str(), nullptr, SND_FILENAME | SND_ASYNC)) {
        qDebug("Sound playback failed.");
        return false;
    }
    return true;
#else
    qDebug("Sound playback failed.");
    return false;
#endif
}
