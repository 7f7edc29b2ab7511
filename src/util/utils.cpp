/*
 * Asks for the camera, then awaits one scan, turning a refusal or a std::exception into a toast
 * and an empty string, so a caller need not catch them.
 */
#include "util/utils.h"

#include "util/env.h"
#include "util/toast.h"

#include <exception>

QCoro::Task<QString> Utils::scan() {
    // The pointer is copied before the first suspension, so a setScanner() during the permission
    // prompt does not switch scanners midway.
    BarcodeScanner *scanner = scanner_;
    if (ENV::isDesktopApp || !scanner)
        co_return QString();
    try {
        if (!co_await scanner->requestCameraPermission()) {
            Toast::show(QStringLiteral("没有授权，无法扫码"));
            co_return QString();
        }
        co_return co_await scanner->scan();
    } catch (const std::exception &e) {
        Toast::show(QStringLiteral("扫码错误！") + QString::fromUtf8(e.what()));
    }
    co_return QString();
}
