#pragma once

#include "entity/other/firm_entity.h"

#include <optional>

// The signed-in firm and user, shared by every screen. Filled at login and by
// the firm's loads; nothing is cleared at logout.
class Firm {
public:
    Firm() = delete;

    static inline FirmData data;
    static inline std::optional<FirmDataConfig> config;
    static inline std::optional<FirmDataMallConfig> mallConfig;
};
