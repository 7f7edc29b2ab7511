/*
 * Prepares picture and video changes for Tencent COS, uploads them, and holds the helpers for
 * picking files, saving exports, opening addresses and greying images. The getCos functions do no
 * network work: they rewrite the names in the records, collect new content in an upload map and
 * list the object names that are to go. The caller then sends the map and the deletions. Pickers
 * fill the same records with a path and an extension but leave a stored name in place, which is
 * how the later step knows what was replaced. Object names are built in one place from folder,
 * firm id, a fresh UUID and a checked extension.
 */
#include "util/image_utils.h"

#include "json/number_text.h"
#include "network/plain_http.h"
#include "util/app_config.h"
#include "util/firm.h"
#include "util/safe_name.h"
#include "util/tencent_cos.h"
#include "util/toast.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Stands in for the desktop's opener when set, and stays so for the rest of the run or until it is
// set again.
std::function<bool(const QUrl &)> g_opener;

// The one way out for tel, web and file addresses, so replacing g_opener catches all of them.
bool openUrl(const QUrl &url) { return g_opener ? g_opener(url) : QDesktopServices::openUrl(url); }

// The form without braces is lower-case hex in groups of 8-4-4-4-12, which the ownName pattern in
// getCosListData expects.
QString uuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QString firmId() { return QString::number(Firm::data.firmId.value_or(0)); }

// FileKind::any gets an empty list, so safeExtension has to deal with that kind before it asks
// here.
const QStringList &whitelist(FileKind kind) {
    static const QStringList pictures{"jpg", "jpeg", "png", "gif", "webp", "bmp"};
    static const QStringList videos{"mp4", "mov", "m4v", "avi", "wmv", "mkv", "webm"};
    static const QStringList none;
    return kind == FileKind::picture ? pictures : kind == FileKind::video ? videos : none;
}

// A picture's extension from its name, else from what it decodes as; none when it does not decode.
std::optional<QString> pictureExtension(const QString &path) {
    // The content decides whether the file is usable, the name just which extension it gets:
    // "photo.JPG" gives "jpg", and a PNG stored as "scan.dat" gives "png".
    QImageReader reader(path);
    if (!reader.canRead())
        return std::nullopt;
    const QString byName = QFileInfo(path).suffix().toLower();
    if (whitelist(FileKind::picture).contains(byName))
        return byName;
    return ImageUtils::safeExtension(QString::fromLatin1(reader.format()), FileKind::picture);
}

// What goes up for a new picture: its file, or its bytes; none when it has neither.
std::optional<std::variant<QString, QByteArray>> uploadValue(const ImgData &img) {
    // The source chooses which member counts; bytes left over in a record whose source is file are
    // ignored.
    if (img.source == ImgSource::file && !img.path.isEmpty())
        return img.path;
    if (img.source == ImgSource::bytes && img.bytes)
        return *img.bytes;
    return std::nullopt;
}

} // namespace

// Trailing slashes are cut, since callers add one themselves: "host//" becomes "host".
QString ImageUtils::deliveryBase() {
    QString host = AppConfig::current().cosDeliveryHost;
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host;
}

// Answers empty text for a picture without a name, so the suffix never stands alone. A name
// starting with "http" is already a full address and gets just the suffix; other names are object
// names under the delivery host.
QString ImageUtils::imageUrl(const std::optional<QString> &name, const QString &suffix) {
    if (!name || name->isEmpty())
        return {};
    if (name->startsWith(QLatin1String("http")))
        return *name + suffix;
    return deliveryBase() + QLatin1Char('/') + *name + suffix;
}

QString ImageUtils::getImgPath(const QString &name, const QString &ext) {
    return QStringLiteral("assets/images/") + name + QLatin1Char('.') + ext;
}

// The ":/" prefix makes it a Qt resource path: "logo" with "png" gives ":/assets/images/logo.png".
QString ImageUtils::assetResource(const QString &name, const QString &ext) {
    return QStringLiteral(":/") + getImgPath(name, ext);
}

// A name without a resource gives a null QImage, as QImage does for a file it cannot load.
QImage ImageUtils::getAssetImage(const QString &name) { return QImage(assetResource(name)); }

// Accepts a path, a file name or a bare extension, because text without a dot stands as its own
// extension: "PNG" gives "png". The directory is cut off first so that a dot in a folder name is
// not taken for the file's; "a.b/clip" as a video has the unlisted extension "clip" and gives
// "mp4".
QString ImageUtils::safeExtension(const QString &fileNameOrExt, FileKind kind) {
    const QString name = fileNameOrExt.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
    const QString ext = name.section(QLatin1Char('.'), -1).toLower();
    if (kind == FileKind::any) {
        // One to eight lower-case letters or digits, so the result can end an object name without
        // bringing in a slash or a blank; "tar.gz" gives "gz", a longer or odd ending "bin".
        static const QRegularExpression plain(QStringLiteral("^[a-z0-9]{1,8}$"));
        return plain.match(ext).hasMatch() ? ext : QStringLiteral("bin");
    }
    if (whitelist(kind).contains(ext))
        return ext;
    return kind == FileKind::picture ? QStringLiteral("jpg") : QStringLiteral("mp4");
}

// For folder "goods", firm 12 and extension "PNG" the name is "goods/12/", a UUID and ".png". The
// fresh UUID means new content gets a new name instead of replacing an object in place.
QString ImageUtils::newObjectName(const QString &folder, const QString &ext, FileKind kind) {
    return folder + QLatin1Char('/') + firmId() + QLatin1Char('/') + uuid() + QLatin1Char('.')
         + safeExtension(ext, kind);
}

// Handles one picture: removal queues its object, a newly chosen one queues the old object and
// enters the upload map, and an unchanged stored one passes through. img.name already holds the
// new name before anything is uploaded, so the record must not be saved if the upload fails.
void ImageUtils::getCosData(QStringList &deleteList, ImgData &img, const QString &folder, CosUploadMap &uploadMap) {
    if (img.isRemoved()) {
        deleteList.append(img.name);
        img.name.clear();
        return;
    }
    if (img.source != ImgSource::file && img.source != ImgSource::bytes)
        return;
    if (!img.name.isEmpty()) {
        deleteList.append(img.name);
        img.name.clear();
    }
    auto value = uploadValue(img);
    if (!value)
        return;
    img.name = newObjectName(folder, img.ext);
    uploadMap.insert(img.name, std::move(*value));
}

// The list form of getCosData. It changes the caller's list in place and answers the object names
// that remain, in list order.
QStringList ImageUtils::getCosListData(QStringList &deleteList, const QString &folder, QList<ImgData> &list,
                                       CosUploadMap &uploadMap) {
    // Matches a bare UUID with extension, the name selectMultiImage gives a picture; names with a
    // folder do not match.
    static const QRegularExpression ownName(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.[a-z0-9]{1,8}$"));
    for (ImgData &img : list) {
        if (img.isRemoved()) {
            deleteList.append(img.name);
            img.name.clear();
            continue;
        }
        auto value = uploadValue(img);
        // Nothing new to send: a stored picture keeps its name and so its place in the list.
        if (!value)
            continue;
        // A stored picture the user replaced still carries its whole object name:
        // that object goes, and the new picture gets a name of its own.
        if (img.name.contains(QLatin1Char('/'))) {
            deleteList.append(img.name);
            img.name.clear();
        }
        // A picture from selectMultiImage keeps its UUID and gains the folder and firm id in
        // front, so the name it was shown under can still be recognised. Other names are replaced
        // by a fresh one.
        img.name = ownName.match(img.name).hasMatch()
                     ? folder + QLatin1Char('/') + firmId() + QLatin1Char('/') + img.name
                     : newObjectName(folder, img.ext);
        uploadMap.insert(img.name, std::move(*value));
    }
    // Drops the removed pictures, whose names were cleared above, along with entries that never
    // had a name.
    list.removeIf([](const ImgData &img) { return img.name.isEmpty(); });
    QStringList names;
    for (const ImgData &img : list)
        names.append(img.name);
    return names;
}

void ImageUtils::getCosVideoData(QStringList &deleteList, CosUploadMap &uploadMap, VideoData &video) {
    // A stored name with an empty path is read as a removal, so a stored video that is to stay
    // must carry a path. The thumbnail goes with its video.
    if (!video.video.isEmpty() && video.path.isEmpty()) {
        deleteList.append(video.video);
        video.video.clear();
        if (!video.videoThumbnail.isEmpty()) {
            deleteList.append(video.videoThumbnail);
            video.videoThumbnail.clear();
        }
        return;
    }
    if (video.source != ImgSource::file && video.source != ImgSource::bytes)
        return;
    // Both old objects are queued, since a thumbnail of the former video would not fit the new
    // one.
    for (QString *old : {&video.video, &video.videoThumbnail}) {
        if (!old->isEmpty()) {
            deleteList.append(*old);
            old->clear();
        }
    }
    const QString name = newObjectName(QStringLiteral("goods"), video.fileName, FileKind::video);
    // Bytes take precedence over a path, and a video given as bytes gets no thumbnail.
    if (video.bytes) {
        uploadMap.insert(name, *video.bytes);
        video.video = name;
    } else if (!video.path.isEmpty()) {
        uploadMap.insert(name, video.path);
        video.video = name;
        if (!video.thumbPath.isEmpty()) {
            video.videoThumbnail = newObjectName(QStringLiteral("goods"), video.thumbPath);
            uploadMap.insert(video.videoThumbnail, video.thumbPath);
        }
    }
}

// Uploads at once instead of filling a map. The answer is the new object name, the old one when
// nothing changed, empty text after a removal, and none when there was nothing to send or the
// upload failed; callers must tell empty from none.
QCoro::Task<std::optional<QString>> ImageUtils::upLoadImage(ImgData img, QString folder) {
    Toast::show(QStringLiteral("正在上传图片..."));
    TencentCos &cos = TencentCos::instance();
    if (img.isRemoved()) {
        auto removing = cos.remove(QStringList{img.name});
        co_await removing;
        co_return QString();
    }
    if (img.source != ImgSource::file && img.source != ImgSource::bytes)
        co_return img.name;
    // A record marked as file but without a path still goes up if it has bytes.
    const bool hasFile = img.source == ImgSource::file && !img.path.isEmpty();
    if (!hasFile && !img.bytes)
        co_return std::nullopt;
    const QString name = newObjectName(folder, img.ext);
    // g++ 12 destroys temporaries inside co_await twice: tasks are named first.
    auto uploading = cos.upload(name, img.bytes, hasFile ? img.path : QString());
    if (!co_await uploading)
        co_return std::nullopt;
    // The old object goes after the new one is stored, so a failed upload leaves the former
    // picture usable.
    if (!img.name.isEmpty()) {
        auto removing = cos.remove(QStringList{img.name});
        co_await removing;
    }
    co_return name;
}

// Uses img.name as the object name unchanged, so names must be complete beforehand. A path is
// preferred to bytes, and a record with neither is passed over.
QCoro::Task<bool> ImageUtils::upLoadFileList(QList<ImgData> list) {
    CosUploadMap map;
    for (const ImgData &img : list) {
        if (!img.path.isEmpty())
            map.insert(img.name, img.path);
        else if (img.bytes)
            map.insert(img.name, *img.bytes);
    }
    auto uploading = TencentCos::instance().uploadList(std::move(map));
    co_return co_await uploading;
}

// img is written after the dialog has closed, so it must outlive the task. On cancel or an
// unusable file it stays untouched.
QCoro::Task<bool> ImageUtils::selectImage(ImgData *img) {
    OpenFilesArgs ask{.kind = FileKind::picture, .multiple = false};
    auto picking = UiService::openFiles(std::move(ask));
    const QStringList chosen = co_await picking;
    if (chosen.isEmpty())
        co_return false;
    const auto ext = pictureExtension(chosen.first());
    if (!ext) {
        Toast::show(QStringLiteral("不是可用的图片文件：") + QFileInfo(chosen.first()).fileName());
        co_return false;
    }
    // img->name is left alone on purpose of the later step: getCosData queues it for deletion. Old
    // bytes are dropped so that just the new file counts.
    img->path = chosen.first();
    img->source = ImgSource::file;
    img->ext = *ext;
    img->bytes.reset();
    co_return true;
}

// count is the room left, not the size of the whole list; below 1 the dialog is not opened.
QCoro::Task<QList<ImgData>> ImageUtils::selectMultiImage(int count) {
    const QString tooMany =
        QStringLiteral("最多不超过") + QString::number(count) + QStringLiteral("张图片, 请删除一些再添加");
    if (count < 1) {
        Toast::show(tooMany);
        co_return QList<ImgData>();
    }
    OpenFilesArgs ask{.kind = FileKind::picture, .multiple = true};
    auto picking = UiService::openFiles(std::move(ask));
    const QStringList chosen = co_await picking;
    QList<ImgData> out;
    int skipped = 0;
    for (const QString &path : chosen) {
        const auto ext = pictureExtension(path);
        if (!ext) {
            ++skipped;
            continue;
        }
        // Tested after the picture check, so unusable files take no room. With count 2 and a.png,
        // b.txt, c.png, d.png, the pictures a and c are taken, b is skipped and d brings the
        // message.
        if (out.size() == count) {
            Toast::show(tooMany);
            break;
        }
        // The name is a bare UUID with extension, which getCosListData later completes with folder
        // and firm id.
        out.append({.source = ImgSource::file, .path = path, .name = uuid() + QLatin1Char('.') + *ext, .ext = *ext});
    }
    if (skipped > 0 && out.size() < count)
        Toast::show(QStringLiteral("有") + QString::number(skipped) + QStringLiteral("个文件不是可用的图片，已跳过"));
    co_return out;
}

// Checks that the file exists and its size, but does not decode it. A file of exactly maxBytes
// passes. As in selectImage, the record must outlive the dialog and is changed after the last
// check.
QCoro::Task<bool> ImageUtils::selectVideoFile(VideoData *video, qint64 maxBytes) {
    OpenFilesArgs ask{.kind = FileKind::video, .multiple = false};
    auto picking = UiService::openFiles(std::move(ask));
    const QStringList chosen = co_await picking;
    if (chosen.isEmpty())
        co_return false;
    const QFileInfo info(chosen.first());
    if (!info.isFile()) {
        Toast::show(QStringLiteral("无法读取文件：") + info.fileName());
        co_return false;
    }
    if (info.size() > maxBytes) {
        // The limit is shown in units of 1048576 bytes, so 52428800 is shown as 50.
        Toast::show(QStringLiteral("视频文件不能大于") + kelvo::realQText(double(maxBytes) / 1048576.0)
                    + QStringLiteral("M"));
        co_return false;
    }
    video->path = info.filePath();
    video->source = ImgSource::file;
    video->fileName = info.fileName();
    co_return true;
}

// Unlike FileShare::shareBytesFile, it reports a failed write by toast instead of throwing, gives
// no path back and waits for the tips task.
QCoro::Task<> ImageUtils::shareBytesFile(QByteArray bytes, QString fileName, QString mediaType, QString title) {
    Q_UNUSED(mediaType);
    const QString suggested = safeFileName(fileName, QStringLiteral("export"));
    auto asking = UiService::saveFile({.suggestedName = suggested, .title = title});
    const std::optional<QString> path = co_await asking;
    if (!path || path->isEmpty())
        co_return;
    QFile f(*path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        Toast::show(QStringLiteral("文件保存失败：") + f.errorString());
        co_return;
    }
    f.close();
    auto telling = UiService::showTips(QStringLiteral("提示"), QStringLiteral("导出成功，文件存放到：\n") + *path);
    co_await telling;
}

// Keeps digits, plus and minus and drops the rest: "(01) 23-45" is dialled as "0123-45". Text
// without such characters gives false and opens nothing.
bool ImageUtils::launchTel(const QString &number) {
    QString digits;
    for (QChar c : number)
        if (c.isDigit() || c == u'+' || c == u'-')
            digits.append(c);
    return !digits.isEmpty() && launchUrl(QUrl(QStringLiteral("tel:") + digits));
}

bool ImageUtils::launchUrl(const QUrl &url) { return openUrl(url); }

// path is an object path under the delivery host, not a full address. A refusal is shown to the
// user here, while openFileUrl throws.
void ImageUtils::openHttpUrl(const QString &path) {
    if (!openUrl(QUrl(deliveryBase() + QLatin1Char('/') + path)))
        Toast::show(QStringLiteral("不能用外部浏览器打开") + path);
}

void ImageUtils::openFileUrl(const QString &path) {
    // A missing file or a directory ends quietly; the exception below is kept for a file that
    // exists but finds no program to open it.
    if (!QFileInfo(path).isFile())
        return;
    const QUrl url = QUrl::fromLocalFile(path);
    if (!openUrl(url))
        throw std::runtime_error((QStringLiteral("不能打开文件 ") + url.toString()).toStdString());
}

// Answers the body as received, without decoding it, so the caller still has to check that it is a
// picture.
QCoro::Task<std::optional<QByteArray>> ImageUtils::loadImageBytes(QString url) {
    auto fetching = PlainHttp::get(QUrl(url));
    const PlainReply reply = co_await fetching;
    if (!reply.isOk()) {
        Toast::show(QStringLiteral("解析网络图片失败！"));
        co_return std::nullopt;
    }
    co_return reply.body;
}

// Changes the caller's image in place and returns the same one. The result is RGBA8888 whatever
// the format was before, and a null image passes through, having no rows.
QImage &ImageUtils::grayProcess(QImage &image) {
    // In this format the bytes lie as red, green, blue, alpha on every platform, which the indexes
    // 0 to 3 below rely on.
    if (image.format() != QImage::Format_RGBA8888)
        image = image.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < image.height(); ++y) {
        uchar *p = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x, p += 4) {
            // Fully transparent pixels become opaque white; their hidden colour, often black,
            // would otherwise decide the grey. Partly transparent pixels keep their alpha.
            if (p[3] == 0) {
                p[0] = p[1] = p[2] = p[3] = 255;
                continue;
            }
            // The weights add up to 1, so white stays 255. Red 200, green 100, blue 50 gives 59.8
            // + 58.7 + 5.7 = 124.2, stored as 124.
            const long grey = std::lround(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]);
            p[0] = p[1] = p[2] = uchar(std::clamp(grey, 0L, 255L));
        }
    }
    return image;
}

// Passing an empty function brings the desktop's own opener back.
void ImageUtils::setUrlOpenerForTest(std::function<bool(const QUrl &)> opener) { g_opener = std::move(opener); }
