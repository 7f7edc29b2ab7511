/*
 * Exercises the helpers that turn a new, replaced or removed picture or video into object names,
 * uploads and deletions, together with the pickers, savers and openers around them. The
 * synchronous cases pass a data object by reference next to two collectors, the names to delete
 * and the uploads, and then read what changed in all three. The asynchronous cases run to their
 * end in QCoro::waitFor, while recorders answer the dialogs and collect the toasts. Cases that
 * upload or download work against a signed-in sandbox, whose object store they fill beforehand. A
 * recorder has to exist before the call whose messages are checked, and the firm id is set before
 * each test because object names contain it.
 */
#include "media_fixture.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "support/ui_recorder.h"
#include "util/app_config.h"
#include "util/image_utils.h"
#include "util/tencent_cos.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/media/widget_ui_presenter.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QRegularExpression>

using namespace mediatest;

namespace {

// Matches a complete object name of firm 10001: folder, firm id, a lower-case version 4 UUID (a 4
// opens its third group, one of 8, 9, a or b its fourth) and an extension. The one capture group
// is the extension without its dot. The anchors reject a new name nested inside an old one. The
// reference stays valid because the expression is a function static.
const QRegularExpression &uuidName() {
    static const QRegularExpression re(
        QStringLiteral("^goods/10001/[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.(\\w+)$"));
    return re;
}

// Gives an empty string when the name does not match, so comparing the result with a real
// extension also checks the whole shape of the name.
QString extOf(const QString &name) { return uuidName().match(name).captured(1); }

} // namespace

// Preparing pictures for saving, replacing single pictures, pickers and helpers.
class TestImageUtils : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row, so the id that uuidName()
    // expects is in place whatever ran earlier.
    void init() { Firm::data.firmId = 10001; }

    void safeExtensions_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("ext");
        const int pic = int(FileKind::picture), vid = int(FileKind::video), any = int(FileKind::any);
        QTest::newRow("plain") << "photo.JPG" << pic << "jpg";
        // With no dot in the input the whole text can be the extension, which lets callers pass
        // just "png", as objectNames() does.
        QTest::newRow("bare extension") << "png" << pic << "png";
        // The last dot belongs to the folder: cutting there would give "b/photo". The name itself
        // has no extension, so the picture default is expected.
        QTest::newRow("dot in folder, none in name") << "/home/a.b/photo" << pic << "jpg";
        QTest::newRow("windows path") << "C:\\Users\\x.y\\clip.MOV" << vid << "mov";
        // The text after the last dot is "/etc/passwd". An extension becomes part of an object
        // name, so a slash must not get through and the default takes its place.
        QTest::newRow("path as extension") << "../../etc/passwd" << pic << "jpg";
        // "exe" is well formed but does not suit the kind, so the kind decides the replacement:
        // jpg here, mp4 in the next row.
        QTest::newRow("not a picture") << "run.exe" << pic << "jpg";
        QTest::newRow("video default") << "clip.exe" << vid << "mp4";
        QTest::newRow("any file") << "report.xlsx" << any << "xlsx";
        // The space rules out "p h" as an extension, and for a file of any kind the fallback is
        // bin.
        QTest::newRow("any, strange") << "x.p h" << any << "bin";
    }
    void safeExtensions() {
        QFETCH(QString, input);
        QFETCH(int, kind);
        QFETCH(QString, ext);
        // The kind passes through the data table as an int and is turned back into the enum here.
        QCOMPARE(ImageUtils::safeExtension(input, FileKind(kind)), ext);
    }

    void objectNames() {
        const QString a = ImageUtils::newObjectName(QStringLiteral("goods"), QStringLiteral("/tmp/x/../y.PNG"));
        QVERIFY2(uuidName().match(a).hasMatch(), qPrintable(a));
        QCOMPARE(extOf(a), QStringLiteral("png"));
        // Both names are in the same folder and end in png, so only a fresh UUID on each call can
        // make them differ.
        QVERIFY(a != ImageUtils::newObjectName(QStringLiteral("goods"), QStringLiteral("png")));
    }

    // One picture: replaced, removed, untouched.
    void cosData() {
        // The two collectors are shared by all the cases below, so the sizes checked are running
        // totals: after the replaced, removed and stored pictures there are two deletions and one
        // upload.
        QStringList deletes;
        CosUploadMap uploads;
        // A replaced picture still carries the name of its old object while source, path and ext
        // already describe the new file. The old name therefore has to be queued for deletion
        // before the new one overwrites the same field.
        ImgData replaced = ImgData::fromName(QStringLiteral("goods/10001/old.jpg"));
        replaced.source = ImgSource::file;
        replaced.path = QStringLiteral("/pics/new.png");
        replaced.ext = QStringLiteral("png");
        ImageUtils::getCosData(deletes, replaced, QStringLiteral("goods"), uploads);
        QCOMPARE(deletes, QStringList{"goods/10001/old.jpg"});
        QVERIFY(uuidName().match(replaced.name).hasMatch());
        // The upload must go under the very name written back into the picture, or whoever stores
        // that name would point at an object that does not exist.
        QCOMPARE(uploads.entries(), (QList<CosUpload>{{replaced.name, QStringLiteral("/pics/new.png")}}));

        ImgData removed = ImgData::fromName(QStringLiteral("goods/10001/gone.jpg"));
        // An empty path beside a name that is still set marks a stored picture as removed. The
        // name is then queued for deletion and emptied.
        removed.path.clear();
        ImageUtils::getCosData(deletes, removed, QStringLiteral("goods"), uploads);
        QCOMPARE(deletes.last(), QStringLiteral("goods/10001/gone.jpg"));
        QCOMPARE(removed.name, QString());

        ImgData stored = ImgData::fromName(QStringLiteral("goods/10001/kept.jpg"));
        ImageUtils::getCosData(deletes, stored, QStringLiteral("goods"), uploads);
        QCOMPARE(stored.name, QStringLiteral("goods/10001/kept.jpg"));
        QCOMPARE(deletes.size(), 2);
        QCOMPARE(uploads.size(), 1);

        ImgData inMemory{.source = ImgSource::bytes, .bytes = QByteArray("png bytes"), .ext = QStringLiteral("png")};
        ImageUtils::getCosData(deletes, inMemory, QStringLiteral("goods"), uploads);
        // A std::variant compares equal only when both sides hold the same alternative, so this
        // also proves that the content went in as bytes and not as a path.
        QCOMPARE(uploads.entries().last().value, (std::variant<QString, QByteArray>(QByteArray("png bytes"))));
    }

    // A list: removed pictures leave the list, new ones get names, stored ones stay.
    void cosListData() {
        QStringList deletes;
        CosUploadMap uploads;
        ImgData removed = ImgData::fromName(QStringLiteral("goods/10001/gone.jpg"));
        removed.path.clear();
        // A newly picked picture already has a bare UUID name without a folder, the form
        // selectMultiImage() hands out. It keeps that name and only gets "goods/10001/" put in
        // front, as names[1] shows.
        ImgData picked{.source = ImgSource::file,
                       .path = QStringLiteral("/pics/a.png"),
                       .name = QStringLiteral("0f8e4e5c-1111-4222-8333-123456789abc.png"),
                       .ext = QStringLiteral("png")};
        ImgData replaced = ImgData::fromName(QStringLiteral("goods/10001/old.jpg"));
        replaced.source = ImgSource::file;
        replaced.path = QStringLiteral("/pics/b.jpg");
        replaced.ext = QStringLiteral("jpg");
        // The removed picture stands second on purpose of the index checks: once it is dropped,
        // picked moves from index 2 to 1 and replaced from 3 to 2.
        QList<ImgData> list{ImgData::fromName(QStringLiteral("goods/10001/kept.jpg")), removed, picked, replaced};
        const QStringList names = ImageUtils::getCosListData(deletes, QStringLiteral("goods"), list, uploads);
        QCOMPARE(list.size(), 3);
        QCOMPARE(names.size(), 3);
        QCOMPARE(names[0], QStringLiteral("goods/10001/kept.jpg"));
        QCOMPARE(names[1], QStringLiteral("goods/10001/0f8e4e5c-1111-4222-8333-123456789abc.png"));
        // A replaced stored picture is not named inside its old name; the old object goes.
        QVERIFY2(uuidName().match(names[2]).hasMatch(), qPrintable(names[2]));
        // Deletions follow the order of the list, and the uploads hold just the two pictures with
        // new content, under the names that were returned.
        QCOMPARE(deletes, (QStringList{"goods/10001/gone.jpg", "goods/10001/old.jpg"}));
        QCOMPARE(uploads.names(), (QStringList{names[1], names[2]}));
    }

    void cosVideoData() {
        QStringList deletes;
        CosUploadMap uploads;
        // A video consists of two objects, the clip and its thumbnail, each with a new local path
        // beside the name of the old object. Replacing it gives two deletions and two uploads, the
        // clip first in both.
        VideoData fresh{.source = ImgSource::file,
                        .path = QStringLiteral("/v/clip.mp4"),
                        .fileName = QStringLiteral("clip.mp4"),
                        .video = QStringLiteral("goods/10001/old.mp4"),
                        .thumbPath = QStringLiteral("/v/thumb.png"),
                        .videoThumbnail = QStringLiteral("goods/10001/old.png")};
        ImageUtils::getCosVideoData(deletes, uploads, fresh);
        QCOMPARE(deletes, (QStringList{"goods/10001/old.mp4", "goods/10001/old.png"}));
        QCOMPARE(extOf(fresh.video), QStringLiteral("mp4"));
        QCOMPARE(extOf(fresh.videoThumbnail), QStringLiteral("png"));
        QCOMPARE(uploads.names(), (QStringList{fresh.video, fresh.videoThumbnail}));

        // In an untouched video the path equals the stored name. The copy taken before the call
        // lets the comparison cover the whole object instead of single fields.
        VideoData stored{.path = QStringLiteral("goods/10001/v.mp4"), .video = QStringLiteral("goods/10001/v.mp4")};
        const VideoData before = stored;
        ImageUtils::getCosVideoData(deletes, uploads, stored);
        QCOMPARE(stored, before);
        QCOMPARE(uploads.size(), 2);

        // Names without a path mean that the video was removed. The list still holds the two
        // deletions of the first video, which mid(2) skips.
        VideoData removed{.video = QStringLiteral("goods/10001/v.mp4"), .videoThumbnail = QStringLiteral("goods/10001/t.png")};
        ImageUtils::getCosVideoData(deletes, uploads, removed);
        QCOMPARE(deletes.mid(2), (QStringList{"goods/10001/v.mp4", "goods/10001/t.png"}));
        QVERIFY(removed.video.isEmpty() && removed.videoThumbnail.isEmpty());
    }

    // Replacing one picture: upload, confirm, and only then remove the old object.
    void upLoadImageReplaces() {
        SignedIn s;
        QTemporaryDir dir;
        // The old object must exist beforehand, otherwise its absence at the end would prove
        // nothing.
        s.cos().store(QStringLiteral("firm/10001/logo.png"), png(Qt::red));
        ImgData img = ImgData::fromName(QStringLiteral("firm/10001/logo.png"));
        img.source = ImgSource::file;
        img.path = writeFile(dir, QStringLiteral("new.png"), png(Qt::green));
        img.ext = QStringLiteral("png");
        ToastRecorder toasts;
        const auto name = QCoro::waitFor(ImageUtils::upLoadImage(img, QStringLiteral("firm")));
        // QVERIFY returns from the test when it fails, so the lines below dereference the name
        // only when there is one.
        QVERIFY(name && name->startsWith(QLatin1String("firm/10001/")));
        QCOMPARE(s.cos().object(*name), png(Qt::green));
        QVERIFY(!s.cos().contains(QStringLiteral("firm/10001/logo.png")));
        QCOMPARE(toasts.texts().first(), QStringLiteral("正在上传图片..."));
    }

    void upLoadImageFailureKeepsTheOld() {
        SignedIn s;
        s.cos().store(QStringLiteral("firm/10001/logo.png"), png(Qt::red));
        ImgData img = ImgData::fromName(QStringLiteral("firm/10001/logo.png"));
        img.source = ImgSource::bytes;
        img.bytes = png(Qt::green);
        img.ext = QStringLiteral("png");
        // The refusal is queued before the call and answers the signing request of the upload. Its
        // text must reach the user as a toast, and since nothing new was stored, no delete request
        // may follow for the old logo.
        s.sandbox.server().answerNext(QStringLiteral("GET"), QStringLiteral("other/cos/sign"),
                                      SandboxReply::refusal(QStringLiteral("签名服务暂不可用")));
        ToastRecorder toasts;
        QCOMPARE(QCoro::waitFor(ImageUtils::upLoadImage(img, QStringLiteral("firm"))), std::nullopt);
        QVERIFY(s.cos().contains(QStringLiteral("firm/10001/logo.png")));
        QVERIFY(toasts.texts().contains(QStringLiteral("签名服务暂不可用")));
        QCOMPARE(s.requests(QStringLiteral("other/cos/delete")), 0);
    }

    void upLoadImageOthers() {
        SignedIn s;
        s.cos().store(QStringLiteral("firm/10001/logo.png"), png(Qt::red));
        // x.png was not put into the store: an untouched picture simply returns its own name,
        // without anything being uploaded.
        QCOMPARE(QCoro::waitFor(ImageUtils::upLoadImage(ImgData::fromName(QStringLiteral("firm/10001/x.png")),
                                                        QStringLiteral("firm"))),
                 std::optional<QString>(QStringLiteral("firm/10001/x.png")));
        ImgData removed = ImgData::fromName(QStringLiteral("firm/10001/logo.png"));
        removed.path.clear();
        // An empty name is a success and means that the picture is gone, whereas nullopt, as in
        // the failure test above, means that the upload did not go through.
        QCOMPARE(QCoro::waitFor(ImageUtils::upLoadImage(removed, QStringLiteral("firm"))),
                 std::optional<QString>(QString()));
        QVERIFY(!s.cos().contains(QStringLiteral("firm/10001/logo.png")));
        QVERIFY(s.cos().requests().isEmpty());
    }

    // Pickers take pictures only, of decodable files, with a safe extension, within the count.
    void selectImage() {
        UiRecorder ui{false};
        QTemporaryDir dir;
        ImgData img = ImgData::fromName(QStringLiteral("goods/10001/old.jpg"));
        // ui.chosen is what the next file dialog answers with, and ui.asked keeps the requests
        // made to it.
        ui.chosen = {writeFile(dir, QStringLiteral("notes.txt"), "hello")};
        ToastRecorder toasts;
        QVERIFY(!QCoro::waitFor(ImageUtils::selectImage(&img)));
        // selectImage() writes through the pointer, so a refused file must leave the caller's
        // picture exactly as it was.
        QCOMPARE(img, ImgData::fromName(QStringLiteral("goods/10001/old.jpg")));
        QVERIFY(toasts.texts().first().startsWith(QStringLiteral("不是可用的图片文件")));
        QCOMPARE(ui.asked.first().kind, FileKind::picture);

        // A picture without an extension takes the one of what it is.
        ui.chosen = {writeFile(dir, QStringLiteral("scan"), png(Qt::red))};
        QVERIFY(QCoro::waitFor(ImageUtils::selectImage(&img)));
        QCOMPARE(img.source, ImgSource::file);
        QCOMPARE(img.ext, QStringLiteral("png"));
        QCOMPARE(img.path, ui.chosen.first());
        // The old name has to survive the pick, because getCosData() takes from it which object to
        // delete.
        QCOMPARE(img.name, QStringLiteral("goods/10001/old.jpg"));

        ui.chosen.clear();
        QVERIFY(!QCoro::waitFor(ImageUtils::selectImage(&img)));
    }

    void selectMultiImage() {
        UiRecorder ui{false};
        QTemporaryDir dir;
        ToastRecorder toasts;
        // With no room left the toast comes at once and no dialog opens, which the empty ui.asked
        // confirms.
        QVERIFY(QCoro::waitFor(ImageUtils::selectMultiImage(0)).isEmpty());
        QCOMPARE(toasts.texts().last(), QStringLiteral("最多不超过0张图片, 请删除一些再添加"));
        QVERIFY(ui.asked.isEmpty());

        for (int i = 0; i < 10; ++i)
            ui.chosen.append(writeFile(dir, QStringLiteral("p%1.jpeg").arg(i), png(Qt::blue)));
        // Placed at index 1, the undecodable file makes the skipping visible: from p0, evil, p1,
        // p2 and so on, a limit of 3 yields p0, p1, p2, so got[1] is ui.chosen[2]. The bad file
        // does not use up a place.
        ui.chosen.insert(1, writeFile(dir, QStringLiteral("evil.png"), "MZ not a picture"));
        const auto got = QCoro::waitFor(ImageUtils::selectMultiImage(3));
        QCOMPARE(got.size(), 3);
        QCOMPARE(got[1].path, ui.chosen[2]);
        QCOMPARE(got[0].ext, QStringLiteral("jpeg"));
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f-]{36}\\.jpeg$")).match(got[0].name).hasMatch());
        QCOMPARE(toasts.texts().last(), QStringLiteral("最多不超过3张图片, 请删除一些再添加"));
        QVERIFY(ui.asked.last().multiple);
    }

    void selectVideoFile() {
        UiRecorder ui{false};
        QTemporaryDir dir;
        VideoData video;
        ui.chosen = {writeFile(dir, QStringLiteral("clip.mp4"), QByteArray(2048, 'v'))};
        ToastRecorder toasts;
        QVERIFY(!QCoro::waitFor(ImageUtils::selectVideoFile(&video, 1024)));
        // The limit is printed in units of 1048576 bytes: 1024 / 1048576 = 0.0009765625.
        QCOMPARE(toasts.texts().last(), QStringLiteral("视频文件不能大于0.0009765625M"));
        QCOMPARE(video, VideoData());
        QVERIFY(QCoro::waitFor(ImageUtils::selectVideoFile(&video, 20971520)));
        QCOMPARE(video.fileName, QStringLiteral("clip.mp4"));
        QCOMPARE(video.source, ImgSource::file);
        QCOMPARE(ui.asked.last().kind, FileKind::video);
        // The goods page's limit reads 20.0.
        QVERIFY(!QCoro::waitFor(ImageUtils::selectVideoFile(&video, 1024)));
        // One byte above the limit, the smallest size that must be refused. The limit itself,
        // 20971520 / 1048576, is exactly 20 and is shown as 20.0.
        ui.chosen = {writeFile(dir, QStringLiteral("big.mp4"), QByteArray(20971521, 'v'))};
        QVERIFY(!QCoro::waitFor(ImageUtils::selectVideoFile(&video, 20971520)));
        QCOMPARE(toasts.texts().last(), QStringLiteral("视频文件不能大于20.0M"));
    }

    // The platform picker itself: offered only pictures, the choice comes back.
    void fileDialogIsDriven() {
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("shirt.png"), png(Qt::red));
        QWidget window;
        window.resize(800, 600);
        window.show();
        DialogHost::setWindow(&window);
        WidgetUiPresenter presenter;
        // The task finishes only once the dialog closes, so it is held here while the test
        // operates the dialog and is awaited after accept. Waiting for it at this point would
        // block the test.
        auto task = presenter.openFiles({.kind = FileKind::picture});
        QTRY_VERIFY(WidgetUiPresenter::current() && WidgetUiPresenter::current()->isVisible());
        QFileDialog *d = WidgetUiPresenter::current();
        QCOMPARE(d->nameFilters(), WidgetUiPresenter::nameFilters(FileKind::picture));
        QCOMPARE(d->fileMode(), QFileDialog::ExistingFile);
        d->selectFile(path);
        // accept() is protected in QFileDialog, but as a slot it can be invoked by name.
        QMetaObject::invokeMethod(d, "accept");
        const QStringList chosen = QCoro::waitFor(std::move(task));
        QCOMPARE(chosen, QStringList{path});
        // The window is a local of this function, so the host must let go of it before it is
        // destroyed.
        DialogHost::setWindow(nullptr);
    }

    void shareBytesFile() {
        UiRecorder ui{false};
        QTemporaryDir dir;
        ui.savePath = dir.filePath(QStringLiteral("out.xlsx"));
        QCoro::waitFor(ImageUtils::shareBytesFile("sheet", QStringLiteral("../../报表/库存.xlsx"), {}, QStringLiteral("导出")));
        // the whole text stays one name inside the chosen folder
        QCOMPARE(ui.suggested, QStringList{"_.._报表_库存.xlsx"});
        QFile f(*ui.savePath);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("sheet"));
        QCOMPARE(ui.tips, QStringList{QStringLiteral("提示|导出成功，文件存放到：\n") + *ui.savePath});
        // No save path stands for a cancelled dialog, after which no second tip may appear.
        ui.savePath.reset();
        QCoro::waitFor(ImageUtils::shareBytesFile("x", QStringLiteral("a.txt"), {}, {}));
        QCOMPARE(ui.tips.size(), 1);
    }

    void imageUrls() {
        // This host ends in a slash and the stored names do not begin with one; the expected
        // address has a single slash between them.
        AppConfig::current().cosDeliveryHost = QStringLiteral("https://img.example.cn/");
        QCOMPARE(ImageUtils::imageUrl(std::nullopt), QString());
        QCOMPARE(ImageUtils::imageUrl(QString()), QString());
        QCOMPARE(ImageUtils::imageUrl(QStringLiteral("goods/1/a.jpg"), ImageUtils::kThumb200),
                 QStringLiteral("https://img.example.cn/goods/1/a.jpg?imageMogr2/crop/200x200/gravity/center"));
        QCOMPARE(ImageUtils::imageUrl(QStringLiteral("http://x.cn/a.jpg"), ImageUtils::kWebp),
                 QStringLiteral("http://x.cn/a.jpg?imageMogr2/format/webp"));
    }

    void openers() {
        QList<QUrl> opened;
        bool accept = true;
        // The opener holds references to both locals, so it has to be taken out again before the
        // function ends. It reads accept at each call, which lets the test switch from success to
        // refusal half way.
        ImageUtils::setUrlOpenerForTest([&](const QUrl &u) {
            opened.append(u);
            return accept;
        });
        AppConfig::current().cosDeliveryHost = QStringLiteral("https://img.example.cn/");
        ToastRecorder toasts;
        ImageUtils::openHttpUrl(QStringLiteral("sys/help/a.mp4"));
        QCOMPARE(opened.last(), QUrl(QStringLiteral("https://img.example.cn/sys/help/a.mp4")));
        accept = false;
        ImageUtils::openHttpUrl(QStringLiteral("sys/help/a.mp4"));
        QCOMPARE(toasts.texts().last(), QStringLiteral("不能用外部浏览器打开sys/help/a.mp4"));
        ImageUtils::openFileUrl(QStringLiteral("/no/such/file.pdf"));
        // Refused addresses are recorded too, so the two entries are the two help calls; the
        // missing file never got as far as the opener.
        QCOMPARE(opened.size(), 2);
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("a.pdf"), "%PDF");
        // accept is still false here. For an existing file the refusal arrives as an exception,
        // while openHttpUrl() reports it with a toast.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ImageUtils::openFileUrl(path));
        ImageUtils::setUrlOpenerForTest({});
    }

    void loadImageBytes() {
        SignedIn s;
        s.cos().store(QStringLiteral("goods/10001/a.png"), png(Qt::red));
        QCOMPARE(QCoro::waitFor(ImageUtils::loadImageBytes(ImageUtils::imageUrl(QStringLiteral("goods/10001/a.png")))),
                 std::optional<QByteArray>(png(Qt::red)));
        // Started only after the successful load, so the exact list below belongs to the failed
        // one alone.
        ToastRecorder toasts;
        QCOMPARE(QCoro::waitFor(ImageUtils::loadImageBytes(ImageUtils::imageUrl(QStringLiteral("goods/10001/none.png")))),
                 std::nullopt);
        QCOMPARE(toasts.texts(), QStringList{"解析网络图片失败！"});
    }

    void grayProcess() {
        QImage img(3, 1, QImage::Format_RGBA8888);
        img.setPixelColor(0, 0, QColor(255, 0, 0, 255));
        img.setPixelColor(1, 0, QColor(10, 20, 30, 0));
        img.setPixelColor(2, 0, QColor(0, 0, 255, 128));
        QImage &same = ImageUtils::grayProcess(img);
        // Equal addresses show that the picture was changed in place and that the returned
        // reference is no copy.
        QCOMPARE(&same, &img);
        // The channels are weighted, not averaged: red gives 0.299 × 255 ≈ 76 and blue below 0.114
        // × 255 ≈ 29, where a plain average would give 85 for both.
        QCOMPARE(img.pixelColor(0, 0), QColor(76, 76, 76, 255));
        // A fully transparent pixel becomes opaque white whatever colour it hides, while the
        // half-transparent one keeps its alpha of 128.
        QCOMPARE(img.pixelColor(1, 0), QColor(255, 255, 255, 255));
        const QColor blue = img.pixelColor(2, 0);
        QCOMPARE(blue.alpha(), 128);
        QCOMPARE(blue.red(), 29);
    }
};
KELVO_TEST_CLASS(TestImageUtils);

#include "tst_image_utils.moc"
