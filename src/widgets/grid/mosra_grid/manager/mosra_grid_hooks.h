#pragma once

#include <QPointF>
#include <QString>
#include <functional>
#include <optional>

// What the engine asks of the views and the platform; the view layer fills
// these in, tests stand in for them.

// The text controller of an open text, integer or decimal cell editor.
class MosraTextEditingController {
public:
    virtual ~MosraTextEditingController() = default;
    virtual QString text() const = 0;
    virtual void setText(const QString &text) = 0;
};

// Tells where the grid stands on screen once it is laid out.
struct MosraGridKey {
    std::function<std::optional<QPointF>()> globalTopLeft;
};

// Plain-text clipboard; reading answers later.
class MosraClipboard {
public:
    virtual ~MosraClipboard() = default;
    virtual void setText(const QString &text) = 0;
    virtual void readText(std::function<void(const QString &)> onText) = 0;

    // The system clipboard (needs a QGuiApplication).
    static MosraClipboard &system();
};
