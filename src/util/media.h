#pragma once

#include "util/pub_class.h"

#include <QByteArray>
#include <QString>
#include <optional>

// One picture being shown or edited. A picture of a server record is made with
// source net and both path and name set to the record's object name.
struct ImgData {
    ImgSource source = ImgSource::net;
    QString path;                    // net: object name or address; file: local path; asset: name; "" removed
    QString name;                    // object name it is (or will be) stored under
    std::optional<QByteArray> bytes; // for source bytes
    QString ext;                     // extension without the point, for new object names
    bool selected = false;

    static ImgData fromName(const QString &objectName) {
        return {.source = ImgSource::net, .path = objectName, .name = objectName};
    }
    // The user took the picture away: it still names a stored object but shows nothing.
    bool isRemoved() const { return !name.isEmpty() && path.isEmpty() && !bytes; }
    bool operator==(const ImgData &) const = default;
};

// The video of a goods record and its thumbnail picture.
struct VideoData {
    ImgSource source = ImgSource::net;
    QString path;           // net: the video's object name; file: the local file
    QString fileName;       // the chosen file's name; its extension names new objects
    QString video;          // object name of the video
    QString thumbPath;      // net: the thumbnail's object name; new video: its local picture or ""
    QString videoThumbnail; // object name of the thumbnail
    std::optional<QByteArray> bytes;
    bool operator==(const VideoData &) const = default;
};
