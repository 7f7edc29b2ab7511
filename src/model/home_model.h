#pragma once

#include "entity/home/desktop_total_entity.h"

#include <optional>
#include <qcoro/qcorotask.h>

// Server calls of the desktop home tab.
class HomeModel {
public:
    HomeModel() = delete;

    // The business totals of the home tab; none when the call failed (the
    // client's toast has then shown why).
    static QCoro::Task<std::optional<DesktopTotalData>> desktopTotal();
};
