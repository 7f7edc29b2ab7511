#pragma once

#include "widgets/routes/routes.h"

// The phone route table: "/" + page name → builder. Every page a firm module
// lists has a route: its built page, or a stand-in keeping the arguments it is
// opened with until that page lands.
class PageRouteList {
public:
    PageRouteList() = delete;

    static const RouteTable &pageRoutes();
    // Puts it into the navigator (start-up of a phone run), the bill editors beside it.
    static void install();
};
