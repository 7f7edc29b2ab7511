#pragma once

#include "record_shape_check.h"

#include <QList>

namespace kelvo::test {

// The bill and the home dashboard records.
QList<RecordShape> billShapes();
QList<RecordShape> homeShapes();

} // namespace kelvo::test
