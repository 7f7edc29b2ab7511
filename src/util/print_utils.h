#pragma once

#include <qcoro/qcorotask.h>

// The receipt and label printers of the phone layout. This build has no
// Bluetooth printing: set-up finds no stored printer and ends at once.
class BluePrint {
public:
    static BluePrint &inst();

    // Restores and reconnects the stored receipt or label printer.
    QCoro::Task<> init();
    bool isInitialised() const { return initialised_; }

private:
    BluePrint() = default;
    bool initialised_ = false;
};
