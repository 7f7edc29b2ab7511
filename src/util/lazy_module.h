#pragma once

#include <QString>

// Parts that need large libraries no first screen needs (Qt Multimedia,
// Bluetooth, Pdf) are modules of their own beside the program, loaded on
// first use: a start then maps none of those libraries. A module offers one
// C entry that returns its engine, made once and kept for the run.
namespace LazyModule {

// The file of module `name` (libkelvo_<name>.so): beside the program, or in
// the build's bin/ for the tests and benchmarks built beside it. Never a
// search path that the environment could change. Empty when the program's
// own folder is unknown.
QString path(const QString &name);

// The engine module `name` makes through `entry`; null when it cannot be
// loaded, and `error` (when given) then says why in the user's words.
void *engine(const QString &name, const char *entry, QString *error = nullptr);

template <class T>
T *get(const QString &name, const char *entry, QString *error = nullptr) {
    return static_cast<T *>(engine(name, entry, error));
}

// The same for a part the user meets only through what it does (a sound, a
// printer, a code on a label): when the module cannot be loaded, the user is
// told why once for the run, in a toast, whichever thread asks.
void *engineOrTell(const QString &name, const char *entry);

template <class T>
T *getOrTell(const QString &name, const char *entry) {
    return static_cast<T *>(engineOrTell(name, entry));
}

} // namespace LazyModule
