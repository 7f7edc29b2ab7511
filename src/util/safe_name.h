#pragma once

#include <QString>

// A file name made from outside text (server texts, addresses, suggested names)
// reduced to one safe name: no folders, no drive or device names, no control or
// reserved characters, no leading dots, at most 120 characters. `fallback` when
// nothing usable is left.
QString safeFileName(const QString &text, const QString &fallback);
