#pragma once

#include "widgets/grid/mosra_grid/manager/event/mosra_grid_event.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class MosraGridStateManager;

// The grid's event bus: every event passes its own rate limit (none,
// throttle with the first or the last event winning, debounce), then its
// handler runs against the state manager, one at a time, after the posting
// call has returned.
class MosraGridEventManager : public QObject {
    Q_OBJECT
public:
    explicit MosraGridEventManager(MosraGridStateManager *stateManager, QObject *parent = nullptr);

    MosraGridStateManager *stateManager() const { return stateManager_; }
    void init();
    void addEvent(MosraGridEventPtr event);
    // Every event as posted, before any rate limit.
    QMetaObject::Connection listener(std::function<void(const MosraGridEventPtr &)> onData);
    void dispose();

Q_SIGNALS:
    void posted(const MosraGridEventPtr &event);

private:
    void dispatch(MosraGridEventPtr event);
    void run(const MosraGridEventPtr &event);

    QPointer<MosraGridStateManager> stateManager_;
    bool initialized_ = false;
    bool disposed_ = false;
    QTimer leadingWindow_;
    QTimer trailingWindow_;
    MosraGridEventPtr trailingPending_;
    QTimer debounceTimer_;
    MosraGridEventPtr debouncePending_;
};
