#pragma once

#include "util/media.h"
#include "util/ui_service.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class CosUploadMap;
class QUrl;

// Picture, video and file helpers shared by every screen: object names,
// preparing uploads and deletions, display addresses, pickers, saving files.
class ImageUtils {
public:
    ImageUtils() = delete;

    // Processing suffixes the delivery host understands.
    static constexpr const char *kThumb200 = "?imageMogr2/crop/200x200/gravity/center";
    static constexpr const char *kThumb50 = "?imageMogr2/crop/50x50/gravity/center";
    static constexpr const char *kThumb400 = "?imageMogr2/crop/400x400/gravity/center";
    static constexpr const char *kThumb640 = "?imageMogr2/crop/640x640/gravity/center";
    static constexpr const char *kLargeWebp = "?imageMogr2/crop/1000x1000/gravity/center/format/webp";
    static constexpr const char *kWebp = "?imageMogr2/format/webp";
    static constexpr const char *kPreview240 = "?imageMogr2/thumbnail/240x";

    // The delivery host's base address, without a trailing "/".
    static QString deliveryBase();
    // The display address of an object name; "" for a null or empty name. A name
    // that already begins with "http" is used as it is, followed by the suffix.
    static QString imageUrl(const std::optional<QString> &name, const QString &suffix = {});
    // "assets/images/" + name + "." + ext, and the same inside the program's resources.
    static QString getImgPath(const QString &name, const QString &ext = QStringLiteral("png"));
    static QString assetResource(const QString &name, const QString &ext = QStringLiteral("png"));
    static QImage getAssetImage(const QString &name);

    // Object names: folder, "/", the firm id, "/", a UUID v4, ".", a safe extension.
    static QString newObjectName(const QString &folder, const QString &ext, FileKind kind = FileKind::picture);
    // The extension of a file name (never of a folder on its path), lower-cased and
    // taken only from the kind's list; else the kind's usual one ("jpg", "mp4", "bin").
    static QString safeExtension(const QString &fileNameOrExt, FileKind kind);

    // Preparing a record's pictures for saving (see TencentCos::sync for the rest).
    static void getCosData(QStringList &deleteList, ImgData &img, const QString &folder, CosUploadMap &uploadMap);
    static QStringList getCosListData(QStringList &deleteList, const QString &folder, QList<ImgData> &list,
                                      CosUploadMap &uploadMap);
    static void getCosVideoData(QStringList &deleteList, CosUploadMap &uploadMap, VideoData &video);

    // Replaces one picture in the store now: uploads it, and only once it is stored
    // removes the old object. The new name, "" for a removed picture, the current
    // name for a stored one, none when nothing could be stored (the old one stays).
    static QCoro::Task<std::optional<QString>> upLoadImage(ImgData img, QString folder);
    // Pictures whose name is already a whole object name; true when all are stored.
    static QCoro::Task<bool> upLoadFileList(QList<ImgData> list);

    // Pickers. Only files of the kind are offered and taken; a picture must decode.
    static QCoro::Task<bool> selectImage(ImgData *img);
    static QCoro::Task<QList<ImgData>> selectMultiImage(int count);
    static QCoro::Task<bool> selectVideoFile(VideoData *video, qint64 maxBytes);
    // Saves bytes made in memory under a name the user chooses.
    static QCoro::Task<> shareBytesFile(QByteArray bytes, QString fileName, QString mediaType, QString title);

    static void openHttpUrl(const QString &path);
    // Opens an address with the platform (or the test's opener); false when it cannot.
    static bool launchUrl(const QUrl &url);
    // Dials a number ("tel:" with its digits, "+" and "-" only); false when the platform cannot.
    static bool launchTel(const QString &number);
    // Throws std::runtime_error("不能打开文件 " + address) when the platform refuses.
    static void openFileUrl(const QString &path);
    // The bytes at an address, or none after the toast "解析网络图片失败！".
    static QCoro::Task<std::optional<QByteArray>> loadImageBytes(QString url);
    // Grey in place: 0.299 R + 0.587 G + 0.114 B, transparent pixels opaque white.
    static QImage &grayProcess(QImage &image);

    // Tests: where "open" goes instead of the platform (browser and file opener).
    static void setUrlOpenerForTest(std::function<bool(const QUrl &)> opener);
};
