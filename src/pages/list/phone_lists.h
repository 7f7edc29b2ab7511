#pragma once

#include "widgets/routes/routes.h"

#include <QList>
#include <QString>

struct PhoneListKind;

// The lists the phone shows through its shared list screen, one entry each:
// the desktop screen's request, the card's figures, the total and what a tap opens.
namespace phone_lists {

const QList<PhoneListKind> &kinds();
// The entry of a route name ("CustomerListPage"), or none.
const PhoneListKind *find(const QString &route);
// Puts every list's route into a phone route table.
void addRoutes(RouteTable &table);

} // namespace phone_lists
