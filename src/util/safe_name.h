#pragma once

#include <QString>

// A file name made from outside text (server texts, addresses, suggested names)
// reduced to one safe name that keeps the whole text: separators and reserved
// characters become "_"; no folders, no drive or device names, no control
// characters, no leading dots, at most 120 characters. `fallback` when
// nothing usable is left.
QString safeFileName(const QString &text, const QString &fallback);
