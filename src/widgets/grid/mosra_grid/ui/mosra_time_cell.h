#pragma once

#include "widgets/grid/mosra_grid/ui/mosra_popup_cell.h"

#include <optional>
#include <utility>

// Hour and minute lists side by side.
class MosraTimeCell final : public MosraPopupCell {
    Q_OBJECT
public:
    MosraTimeCell(MosraGrid *grid, MosraGridStateManager &sm, MosraCell *cell, MosraColumnPtr column, MosraRowPtr row);

    // The hour and the minute a value stands for ("7:05" is 07 and 05),
    // none for what is no time; no value is 00:00.
    static std::optional<std::pair<QString, QString>> hourAndMinute(const QVariant &value);

private:
    void showPopup() override;
};
