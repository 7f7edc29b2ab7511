#pragma once

#include <QtGlobal>

// How many calls have failed with their failure shown to the user (the toast of
// the transport's or the service's message). A caller handed an empty list
// either way tells a failed load from an empty one by the count before and after.
namespace NetFailures {
quint64 shown();
} // namespace NetFailures
