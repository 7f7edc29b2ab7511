#include "sandbox_data.h"

#include <QFile>
#include <stdexcept>

nlohmann::ordered_json loadSandboxData(const QString &relativePath) {
    QFile file(QStringLiteral(KELVO_SANDBOX_DATA_DIR "/") + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("sandbox data missing: " + relativePath.toStdString());
    const QByteArray bytes = file.readAll();
    auto value = nlohmann::ordered_json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (value.is_discarded())
        throw std::runtime_error("sandbox data is no JSON: " + relativePath.toStdString());
    return value;
}
