#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// Where the user puts a file the program hands over: a save dialog on the
// desktop. Installed by the widget layer; a test may put its own in place.
class FileSharePresenter {
public:
    virtual ~FileSharePresenter() = default;
    // The chosen path, or none when the user cancelled.
    virtual QCoro::Task<std::optional<QString>> choosePath(QString fileName, QString mimeType, QString title) = 0;
    virtual void reportSaved(const QString &path) = 0;
};

class FileShare {
public:
    static void setPresenter(FileSharePresenter *presenter);
    static FileSharePresenter *presenter();

    // Asks where to put the bytes and writes them there. Answers the path, or
    // none when cancelled; a failed write throws std::runtime_error.
    static QCoro::Task<std::optional<QString>> shareBytesFile(QByteArray bytes, QString fileName, QString mimeType,
                                                              QString title);
};
