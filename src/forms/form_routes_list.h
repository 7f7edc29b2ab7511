#pragma once

#include "widgets/routes/form_routes.h"
#include "widgets/routes/routes.h"

// The desktop route table: "/" + screen name → builder reading the screen's
// arguments. Screens of modules not in this version yet are PreparingPage.
class FormRouteList {
public:
    FormRouteList() = delete;

    static const RouteTable &pageRoutes();
    // The bill editors that FormRoutes::goBillForm opens.
    static const QHash<QString, BillFormBuilder> &billForms();
    // Puts both into the navigator (start-up).
    static void install();
};
