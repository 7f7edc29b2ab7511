#include "util/file_share.h"

#include "util/safe_name.h"
#include "util/ui_service.h"

#include <QSaveFile>
#include <stdexcept>

QCoro::Task<std::optional<QString>> FileShare::shareBytesFile(QByteArray bytes, QString fileName, QString mimeType,
                                                              QString title) {
    // Names come from server texts (type names, bill codes, periods).
    SaveFileArgs ask{.suggestedName = safeFileName(fileName, QStringLiteral("export")), .title = title,
                     .mimeType = mimeType};
    auto asking = UiService::saveFile(std::move(ask));
    const std::optional<QString> path = co_await asking;
    if (!path || path->isEmpty())
        co_return std::nullopt;
    // written whole or not at all: a half-written workbook is worse than none
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(file.errorString().toStdString());
    // The tips run on by themselves: the save is done whether or not they are read.
    auto telling = UiService::showTips(QString(), QStringLiteral("导出成功，文件存放到：\n") + *path);
    Q_UNUSED(telling);
    co_return path;
}
