#pragma once

#include "widgets/paint/box_decoration.h"
#include "widgets/grid/mosra_grid/model/mosra_grid_configuration.h"
#include "widgets/grid/mosra_grid/model/mosra_grid_types.h"

#include <QColor>
#include <QRectF>
#include <any>
#include <functional>
#include <optional>

class ModalRoute;
class QPainter;
class MosraGrid;
class MosraGridStateManager;
class QWidget;
struct MosraKeyManagerEvent;

// The modal frame of the grid's pop-ups: `content` in a box of the given
// size (all the height the window offers when none is given), rounded by
// `radii`, centred over the barrier. A press on the barrier or Esc closes
// it without a choice; `onClosed` runs on every close, with what the route
// closed with (ModalRoute::closeOwn from the content).
struct MosraPopupFrameArgs {
    QWidget *context = nullptr;
    QWidget *content = nullptr;
    Radii radii{};
    QColor color{};
    double width = 0;
    std::optional<double> height{};
    std::function<void(const std::any &result)> onClosed{};
};
ModalRoute *mosraOpenPopupFrame(MosraPopupFrameArgs args);

// A frame's close handler: `onClosed` on every close, then `onSelected`
// when the pop-up closed with an Event.
template <class Event>
std::function<void(const std::any &)> mosraPopupResult(std::function<void(const Event &)> onSelected,
                                                       std::function<void()> onClosed) {
    return [onSelected = std::move(onSelected), onClosed = std::move(onClosed)](const std::any &result) {
        if (onClosed)
            onClosed();
        if (const Event *e = std::any_cast<Event>(&result); e && onSelected)
            onSelected(*e);
    };
}

struct MosraGridPopupArgs {
    QWidget *context = nullptr; // the view it opens from
    QList<MosraColumnPtr> columns{};
    QList<MosraRowPtr> rows{};
    MosraGridMode mode = MosraGridMode::select;
    std::function<void(const MosraGridOnLoadedEvent &)> onLoaded{};
    std::function<void(const MosraGridOnChangedEvent &)> onChanged{};
    std::function<void(const MosraGridOnSelectedEvent &)> onSelected{};
    std::function<void(const MosraGridOnRowCheckedEvent &)> onRowChecked{};
    std::function<QWidget *(MosraGridStateManager &)> createHeader{};
    std::optional<MosraGridConfiguration> configuration{};
    double width = 0; // of the content; the box is 2 wider
    std::optional<double> height{};
    // Runs when the pop-up closes, chosen or not (before onSelected).
    std::function<void()> onClosed{};
    // Enter chooses the current cell as a tap on it does.
    bool enterSelects = false;
    std::function<bool(const MosraKeyManagerEvent &)> onKeyPressed{};
};

// A pop-up's style: the parent's with square corners, the given options
// and the title band in the background colour (white in the light look).
MosraGridStyleConfig mosraPopupStyle(const MosraGridStyleConfig &parent, const MosraGridStyleConfigCopy &options);

// The flat look of the calendar and the time lists: no borders or row
// colours, every frame colour the background, the parent's row height, cells
// padded 3, no column sizing and no row count.
MosraGridConfiguration mosraPickerConfiguration(const MosraGridConfiguration &parent);

// A column of the calendar or the time lists: read-only text, centred, not
// dragged, sorted or resized, its cells drawn by `painter`.
MosraColumnPtr mosraPickerColumn(const QString &title, const QString &field, double width,
                                 MosraCellPainter painter);

// The circle behind a calendar day or a time entry: the largest one 5
// inside the cell's box.
QRectF mosraEntryCircle(const QRectF &box);

// A grid in a modal dialog that hands back the chosen row and cell. Opening
// it shows it; it lives until its dialog closes.
class MosraGridPopup {
public:
    MosraGridPopup() = delete;

    static ModalRoute *open(MosraGridPopupArgs args);
    // The grid of an open pop-up.
    static MosraGrid *gridOf(const ModalRoute *route);
};
