#pragma once

#include "widgets/paint/box_decoration.h"

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <optional>

class QWidget;
class OverlayPopupCard;

struct OverlayShowArgs {
    double borderRadius = 9;
    int duration = 200; // ms of the opening scale
    std::optional<double> height{}; // expected size, only to keep the pop-up inside the window
    std::optional<double> width{};
    std::optional<QColor> shadowColor{}; // none: the theme's shadow colour
    Qt::Alignment alignment{};           // accepted and ignored
};

// Holds at most one pop-up in a window's overlay layer: showing another
// replaces it, a press anywhere outside closes it and still reaches its target.
class OverlayEntrySheet : public QObject {
    Q_OBJECT
public:
    explicit OverlayEntrySheet(QObject *parent = nullptr) : QObject(parent) {}
    ~OverlayEntrySheet() override;

    // `anchor` is a global point; `context` names the window whose overlay holds it.
    void show(QWidget *content, QWidget *context, QPoint anchor, OverlayShowArgs args = {});
    void close();

    bool isShown() const { return !card_.isNull(); }
    // The card around the content (for placing and tests); nullptr when none.
    QWidget *card() const;
    // The card itself in the window's coordinates, without the room for its shadow.
    QRect cardRect() const;
    static const Insets kShadowRoom;

    // The corner the pop-up grows from, after holding it inside the window.
    enum class Corner { topLeft, topRight, bottomLeft, bottomRight };
    // Left/top/right/bottom placement in window coordinates; absent sides are unset.
    struct Placement {
        std::optional<double> left, top, right, bottom;
        Corner corner = Corner::topLeft;
    };
    static Placement place(QPointF offset, QSizeF window, std::optional<double> width, std::optional<double> height);

private:
    QPointer<OverlayPopupCard> card_;
};

// The shared holder for pop-ups that have no owner of their own (image previews).
class SysOverlay {
public:
    static OverlayEntrySheet &overlay();
};
