#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <typeindex>

// Published after a bill was posted, saved, rolled back or deleted: every
// view of the dashboard's figures reloads them.
inline const QString kRefreshHomeBlock = QStringLiteral("refreshHomeBlock");

// Named events between screens. A subscription is keyed by the class of the
// listening screen, and runs only while that screen still exists.
class StateNotify {
public:
    // The value is invalid when the event carries none.
    using Callback = std::function<void(const QVariant &value)>;

    static StateNotify &inst();

    void listen(const QString &name, QObject *state, Callback callback);
    void publish(const QString &name, const QVariant &value = QVariant());
    void cancel(const QString &name, QObject *state);

    bool hasEvent(const QString &name) const { return events_.contains(name); }
    qsizetype subscriptionCount(const QString &name) const { return events_.value(name).size(); }

private:
    StateNotify() = default;

    struct EventClass {
        QPointer<QObject> state;
        std::type_index type;
        Callback callback;
    };
    QHash<QString, QList<EventClass>> events_;
};
