#include "util/file_share.h"

#include <QFile>
#include <QSaveFile>
#include <stdexcept>

namespace {
FileSharePresenter *g_presenter = nullptr;
}

void FileShare::setPresenter(FileSharePresenter *presenter) { g_presenter = presenter; }
FileSharePresenter *FileShare::presenter() { return g_presenter; }

QCoro::Task<std::optional<QString>> FileShare::shareBytesFile(QByteArray bytes, QString fileName, QString mimeType,
                                                              QString title) {
    if (!g_presenter)
        throw std::runtime_error("no place to save files");
    const std::optional<QString> path = co_await g_presenter->choosePath(fileName, mimeType, title);
    if (!path || path->isEmpty())
        co_return std::nullopt;
    // written whole or not at all: a half-written workbook is worse than none
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(file.errorString().toStdString());
    if (g_presenter)
        g_presenter->reportSaved(*path);
    co_return path;
}
