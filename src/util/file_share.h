#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// Hands a file made in memory to the user: a save dialog of UiService, then
// the tips naming where it went.
class FileShare {
public:
    FileShare() = delete;

    // Asks where to put the bytes and writes them there. Answers the path, or
    // none when cancelled; a failed write throws std::runtime_error.
    static QCoro::Task<std::optional<QString>> shareBytesFile(QByteArray bytes, QString fileName, QString mimeType,
                                                              QString title);
};
