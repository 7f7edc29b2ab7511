/*
 * Takes over as the toast presenter while it lives and keeps each toast's text, duration and
 * position in call order, with a count of cancels. The former presenter returns on destruction, so
 * nested recorders must go in reverse order of creation.
 */
#pragma once

#include "util/toast.h"

#include <QList>
#include <QString>

// Stands in for the toast layer and remembers what was shown.
class ToastRecorder : public ToastPresenter {
public:
    struct Shown {
        QString text;
        int durationMs;
        ToastPosition position;
    };

    ToastRecorder() : previous_(Toast::presenter()) { Toast::setPresenter(this); }
    ~ToastRecorder() override { Toast::setPresenter(previous_); }

    void showToast(const QString &text, int durationMs, ToastPosition position) override {
        shown.append({text, durationMs, position});
    }
    void cancelAll() override { ++cancels; }

    QStringList texts() const {
        QStringList out;
        for (const auto &s : shown)
            out.append(s.text);
        return out;
    }

    QList<Shown> shown;
    int cancels = 0;

private:
    ToastPresenter *previous_;
};
