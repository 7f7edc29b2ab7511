#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

// The platform's camera barcode scanner. A phone build installs one; a desktop
// has none.
class BarcodeScanner {
public:
    virtual ~BarcodeScanner() = default;
    virtual QCoro::Task<bool> requestCameraPermission() = 0;
    // The raw text read. A failure of the scanner throws an std::exception whose
    // what() is its text (UTF-8).
    virtual QCoro::Task<QString> scan() = 0;
};

class Utils {
public:
    Utils() = delete;

    // Barcode entry: "" at once on a desktop run or where no scanner is installed;
    // otherwise the text read, or "" after a toast when the camera is refused or
    // the scanner fails.
    static QCoro::Task<QString> scan();

    static void setScanner(BarcodeScanner *scanner) { scanner_ = scanner; }
    static BarcodeScanner *scanner() { return scanner_; }

private:
    static inline BarcodeScanner *scanner_ = nullptr;
};
