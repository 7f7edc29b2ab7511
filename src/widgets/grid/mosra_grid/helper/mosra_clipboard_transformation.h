#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class MosraClipboardTransformation {
public:
    MosraClipboardTransformation() = delete;
    // Lines at "\n" or "\r\n", cells at "\t"; nothing trimmed.
    static QList<QStringList> stringToList(const QString &text);
};
