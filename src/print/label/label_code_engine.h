#pragma once

#include "print/label/label_codes.h"

// The encoders of LabelCodes (Zint for Code 128, libqrencode for QR codes),
// in the codes module (libkelvo_codes.so, src/modules/codes) loaded at the
// first label. Called from any thread.
class LabelCodeEngine {
public:
    virtual ~LabelCodeEngine() = default;
    virtual std::shared_ptr<const BarcodeBars> code128(const QString &text) = 0;
    virtual std::shared_ptr<const QrModules> qr(const QString &text) = 0;
};

// The module's entry: returns its one engine.
#define KELVO_CODES_ENTRY "kelvoLabelCodeEngine"
