#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A multipart body: plain fields and files, sent in this order.
struct FormData {
    struct Field {
        QString name;
        QString value;
    };
    struct File {
        QString name;        // the form field
        QString fileName;    // as the server sees it
        QByteArray bytes;
        QString contentType = QStringLiteral("application/octet-stream");
    };

    QList<Field> fields;
    QList<File> files;
};
