#pragma once

#include <QString>
#include <functional>

// The two notification sounds ("ok.wav", "error.wav" of assets/sound/). Playing
// never waits for the sound: the work goes on while it sounds.
class AudioUtil {
public:
    AudioUtil() = delete;

    using Player = std::function<void(const QString &name)>;

    static void playAssetSound(const QString &name);
    // The audio output (installed by the widget layer; tests listen instead).
    static void setPlayer(Player player);
};

// The Windows sound interface for WAV files, started without waiting.
class Win32 {
public:
    Win32() = delete;
    // False when the file is missing ("WAV file missing.") or cannot be played.
    static bool playSound(const QString &path);
};
