#pragma once

#include "print/desktop/printing_service.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The installed printers to choose from, the default first; the system's own
// picker when the service cannot list them. None when closed without a choice.
// An empty title reads "请选择已安装的打印机...".
QCoro::Task<std::optional<Printer>> showPrinterPicker(QString title = {}, QString currentName = {});
