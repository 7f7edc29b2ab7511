#pragma once

#include <QColor>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

struct ChoiceSheetArgs {
    std::optional<QColor> backColor;       // none: the theme's card colour
    std::function<QWidget *(int)> builder; // the view of entry i
    QList<QWidget *> children;             // given: these entries, as they are
    bool clickRet = true;                  // tapping an entry closes with its index
    int itemCount = 0;
    std::optional<double> maxHeight;       // none: the screen's height
    double offsetHeight = 0;
};

// The short list of choices of the editor rows, as a card centred over the
// window: the index of the tapped entry, none when closed otherwise (a tap
// beside the card, Esc). Entries that close the sheet themselves do it with
// ModalRoute::closeOwn.
QCoro::Task<std::optional<int>> showChoiceSheet(ChoiceSheetArgs args);
