#pragma once

#include "widgets/grid/mosra_grid/manager/event/mosra_key_manager_event.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class MosraGridStateManager;

enum class MosraKeyEventResult { handled, ignored };

// Lets a cell editor keep one key for itself: the grid's focus handler then
// passes that key on instead of posting it.
class MosraGridKeyEventResult {
public:
    MosraKeyEventResult skip(MosraKeyEventResult result) {
        skip_ = true;
        return result;
    }
    bool isSkipped() const { return skip_; }
    MosraKeyEventResult consume() {
        if (skip_) {
            skip_ = false;
            return MosraKeyEventResult::ignored;
        }
        return MosraKeyEventResult::handled;
    }

private:
    bool skip_ = false;
};

// The grid's key bus: moving keys are throttled to one a millisecond, the
// host may veto each key, then the key moves, edits, selects, pages, copies
// or pastes. Keys are handled after the posting call has returned, in order.
class MosraGridKeyManager : public QObject {
    Q_OBJECT
public:
    explicit MosraGridKeyManager(MosraGridStateManager *stateManager, QObject *parent = nullptr);

    MosraGridStateManager *stateManager() const { return stateManager_; }
    MosraGridKeyEventResult eventResult;

    void init();
    void addEvent(const MosraKeyManagerEvent &event);
    // What the grid's focus handler does with a raw key: posts it unless an
    // editor kept it, and answers accordingly.
    MosraKeyEventResult handleKeyEvent(const MosraKeyManagerEvent &event);
    void dispose();

private:
    void handle(const MosraKeyManagerEvent &ke);
    void handleMoving(const MosraKeyManagerEvent &ke);
    void handleEnter(const MosraKeyManagerEvent &ke);
    void handleTab(const MosraKeyManagerEvent &ke);
    void handleHomeEnd(const MosraKeyManagerEvent &ke);
    void handlePage(const MosraKeyManagerEvent &ke);
    void handleF3();
    void handleCharacter(const MosraKeyManagerEvent &ke);

    QPointer<MosraGridStateManager> stateManager_;
    bool initialized_ = false;
    bool disposed_ = false;
    QElapsedTimer throttle_;
};
