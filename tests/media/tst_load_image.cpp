/*
 * Checks how picture views load, share, cache, size and preview their pictures, using a local HTTP
 * server as the delivery host. Creating a PictureHost starts the server, points the configuration
 * at it and empties the shared cache, so it has to come before the first view that uses the
 * network. A view that must download starts as a placeholder, and settle() runs the event loop
 * until that changes. The host's request log then tells a download from a cache hit. Sources that
 * need no network are checked directly after construction, without a host.
 */
#include "support/test_registry.h"
#include "util/app_config.h"
#include "util/env.h"
#include "util/image_utils.h"
#include "widgets/media/image_capture.h"
#include "widgets/media/load_image.h"
#include "widgets/media/net_image_cache.h"
#include "widgets/overlay/overlay_entry_sheet.h"

#include <QApplication>
#include <QEnterEvent>

#include <QBuffer>
#include <QHttpServer>
#include <QHttpServerResponder>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The size counts in the cache test: the default 8 × 6 picture takes 192 bytes at four bytes a
// pixel. PNG is lossless, so a colour can be compared exactly after encoding and decoding.
QByteArray testPng(QColor colour, QSize size = {8, 6}) {
    QImage img(size, QImage::Format_ARGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// A delivery host of its own: serves a few pictures and counts who asked for what.
class PictureHost {
public:
    PictureHost() {
        pictures_.insert(QStringLiteral("/goods/7/red.png"), testPng(Qt::red));
        pictures_.insert(QStringLiteral("/goods/7/blue.png"), testPng(Qt::blue, {40, 20}));
        pictures_.insert(QStringLiteral("/goods/7/broken.png"), QByteArray("not a picture"));
        // No routes are registered, so every request ends up in this handler. The log keeps the
        // query, which lets tests check the style suffix, while the lookup uses the path alone and
        // serves the same picture for any suffix.
        server_.setMissingHandler([this](const QHttpServerRequest &req, QHttpServerResponder &&res) {
            const QString path = req.url().path();
            asked_.append(req.url().toString(QUrl::RemoveScheme | QUrl::RemoveAuthority));
            if (pictures_.contains(path))
                res.write(pictures_.value(path), "image/png");
            else
                res.write(QByteArray("no such object"), "text/plain", QHttpServerResponder::StatusCode::NotFound);
        });
        // Port 0 lets the system pick a free port, so the address can be composed only after
        // listening. Clearing the cache keeps pictures of an earlier host from answering for this
        // one should a port come up again.
        port_ = server_.listen(QHostAddress::LocalHost, 0);
        AppConfig::current().cosDeliveryHost = QStringLiteral("http://127.0.0.1:%1/").arg(port_);
        NetImageCache::instance().clear();
    }
    // Counts by prefix, so requests for one picture with different suffixes add up.
    int times(const QString &path) const {
        int n = 0;
        for (const auto &a : asked_)
            n += a.startsWith(path);
        return n;
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
    QStringList asked_;

private:
    QHttpServer server_;
    QHash<QString, QByteArray> pictures_;
    quint16 port_ = 0;
};

// False means the view was still a placeholder when the time ran out. A failed box also counts as
// settled, so callers check which state was reached. The wait processes events, which the server
// needs as well, since it lives in the same thread.
bool settle(LoadImage &view) {
    return QTest::qWaitFor([&] { return view.shown() != LoadImage::Shown::placeholder; }, kelvo::test::kPatienceMs);
}

} // namespace

class TestLoadImage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // cacheIsBounded() shrinks the one shared cache; this gives the next test its full 128 MiB
    // back.
    void init() { NetImageCache::instance().setCapacityBytes(128LL * 1024 * 1024); }

    // Many views of one address: one download, every view shows it.
    void oneDownloadPerAddress() {
        PictureHost host;
        const QString style = QString::fromLatin1(ImageUtils::kThumb200);
        LoadImage a({.path = QStringLiteral("goods/7/red.png"), .width = 50, .height = 50, .style = style});
        // No events are processed between the two constructions, so the second view asks while the
        // first download is still pending. The count of 1 below shows that they shared it.
        LoadImage b({.path = QStringLiteral("goods/7/red.png"), .width = 80, .height = 80, .style = style});
        QCOMPARE(a.shown(), LoadImage::Shown::placeholder);
        QCOMPARE(a.url(), host.base() + QStringLiteral("/goods/7/red.png") + style);
        QVERIFY(settle(a));
        QVERIFY(settle(b));
        QCOMPARE(a.shown(), LoadImage::Shown::picture);
        QCOMPARE(b.shown(), LoadImage::Shown::picture);
        QCOMPARE(a.picture().pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(host.times(QStringLiteral("/goods/7/red.png")), 1);
        QCOMPARE(host.asked_.first(), QStringLiteral("/goods/7/red.png") + style);

        // A later view takes it from the cache at once.
        LoadImage c({.path = QStringLiteral("goods/7/red.png"), .width = 20, .height = 20, .style = style});
        // There is no settle() before this check: a cached picture must be in place when the
        // constructor returns.
        QCOMPARE(c.shown(), LoadImage::Shown::picture);
        QCOMPARE(host.times(QStringLiteral("/goods/7/red.png")), 1);
        QCOMPARE(c.size(), QSize(20, 20));
    }

    // A missing or undecodable picture is a plain box of the view's size, and is not asked for again.
    void failuresShowABox_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing") << "goods/7/gone.png";
        QTest::newRow("not a picture") << "goods/7/broken.png";
    }
    void failuresShowABox() {
        QFETCH(QString, name);
        PictureHost host;
        LoadImage a({.path = name, .width = 64, .height = 48, .radius = 6});
        QVERIFY(settle(a));
        QCOMPARE(a.shown(), LoadImage::Shown::failedBox);
        QCOMPARE(a.size(), QSize(64, 48));
        LoadImage b({.path = name, .width = 64, .height = 48});
        // The failure is remembered as well: the second view is a failed box from the start, and
        // the host is not asked again.
        QCOMPARE(b.shown(), LoadImage::Shown::failedBox);
        QCOMPARE(host.times(QLatin1Char('/') + name), 1);
    }

    // The cache is bounded: a picture pushed out is downloaded again when next asked for.
    void cacheIsBounded() {
        PictureHost host;
        // Room for the red picture (8 × 6 × 4 bytes) but not for both it and the blue one.
        NetImageCache::instance().setCapacityBytes(8 * 6 * 4 + 100);
        {
            LoadImage red({.path = QStringLiteral("goods/7/red.png"), .width = 10, .height = 10});
            QVERIFY(settle(red));
            LoadImage blue({.path = QStringLiteral("goods/7/blue.png"), .width = 10, .height = 10});
            QVERIFY(settle(blue));
            // Too large for the cache, still shown.
            QCOMPARE(blue.shown(), LoadImage::Shown::picture);
        }
        // The earlier views are gone, so a picture shown now comes from the cache or from a new
        // download: the red one at once with its count still 1, the blue one after a second
        // request.
        LoadImage red({.path = QStringLiteral("goods/7/red.png"), .width = 10, .height = 10});
        QCOMPARE(red.shown(), LoadImage::Shown::picture);
        LoadImage blue({.path = QStringLiteral("goods/7/blue.png"), .width = 10, .height = 10});
        QVERIFY(settle(blue));
        QCOMPARE(host.times(QStringLiteral("/goods/7/red.png")), 1);
        QCOMPARE(host.times(QStringLiteral("/goods/7/blue.png")), 2);
    }

    // A full web address is used as it is, with the suffix after it.
    void webAddressUnchanged() {
        PictureHost host;
        const QString full = host.base() + QStringLiteral("/goods/7/red.png");
        LoadImage a({.path = full, .width = 30, .height = 30, .style = QString::fromLatin1(ImageUtils::kWebp)});
        QCOMPARE(a.url(), full + QString::fromLatin1(ImageUtils::kWebp));
        QVERIFY(settle(a));
        QCOMPARE(a.shown(), LoadImage::Shown::picture);
    }

    // What each source shows without the network.
    void sources_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("withBytes");
        QTest::addColumn<bool>("holder");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QSize>("size");
        using S = LoadImage::Shown;
        const int net = int(ImgSource::net), file = int(ImgSource::file), bytes = int(ImgSource::bytes),
                  asset = int(ImgSource::asset);
        // Without a holder an empty view gives up its room, although 40 × 40 was asked for; with
        // one, as in the next row, it keeps that size.
        QTest::newRow("nothing, no holder: no room") << net << "" << false << false << int(S::nothing) << QSize(0, 0);
        QTest::newRow("nothing, holder: placeholder") << net << "" << false << true << int(S::placeholder)
                                                      << QSize(40, 40);
        QTest::newRow("file") << file << "<file>" << false << true << int(S::picture) << QSize(40, 40);
        QTest::newRow("file missing") << file << "/nowhere/x.png" << false << true << int(S::failedBox)
                                      << QSize(40, 40);
        QTest::newRow("bytes") << bytes << "" << true << false << int(S::picture) << QSize(40, 40);
        QTest::newRow("bytes absent, holder") << bytes << "" << false << true << int(S::placeholder) << QSize(40, 40);
        QTest::newRow("asset") << asset << "update_ic_close" << false << true << int(S::picture) << QSize(40, 40);
    }
    void sources() {
        QFETCH(int, source);
        QFETCH(QString, path);
        QFETCH(bool, withBytes);
        QFETCH(bool, holder);
        QFETCH(int, shown);
        QFETCH(QSize, size);
        QTemporaryDir dir;
        if (path == QLatin1String("<file>")) {
            path = dir.filePath(QStringLiteral("pic.png"));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(testPng(Qt::green));
        }
        LoadImageArgs args{.path = path, .source = ImgSource(source), .width = 40, .height = 40, .holder = holder};
        if (withBytes)
            args.bytes = testPng(Qt::green);
        LoadImage view(args);
        // The state is read with no event loop in between, so these sources have to reach it
        // inside the constructor.
        QCOMPARE(int(view.shown()), shown);
        QCOMPARE(view.size(), size);
        if (view.shown() == LoadImage::Shown::picture)
            QVERIFY(!view.picture().isNull());
        if (view.shown() == LoadImage::Shown::placeholder)
            QCOMPARE(view.picture(), LoadImage::placeholder());
    }

    // Without bounds the view takes the picture's size; with one bound it keeps the proportions.
    void sizesFollowThePicture() {
        const QByteArray bytes = testPng(Qt::blue, {40, 20});
        LoadImage free({.source = ImgSource::bytes, .bytes = bytes});
        QCOMPARE(free.size(), QSize(40, 20));
        LoadImage wide({.source = ImgSource::bytes, .bytes = bytes, .width = 80, .padding = Insets::all(5)});
        // A width of 80 doubles the 40 × 20 picture to 80 × 40, and the padding of 5 on each side
        // adds 10 in both directions.
        QCOMPARE(wide.size(), QSize(90, 50));
        LoadAssetImage asset({.name = QStringLiteral("update_ic_close"), .width = 35});
        QCOMPARE(asset.size(), QSize(35, 35));
    }

    // Hovering a view with preview opens the large picture at its bottom-right corner;
    // moving onto it keeps it, leaving either closes it.
    void hoverPreview() {
        PictureHost host;
        QWidget window;
        window.resize(900, 700);
        window.show();
        // The two views differ in the preview flag, not in picture or size, so the plain one shows
        // that hovering alone opens nothing. The window owns both and deletes them.
        auto *view = new LoadImage({.path = QStringLiteral("goods/7/red.png"), .width = 60, .height = 60,
                                    .preview = true},
                                   &window);
        view->move(100, 100);
        auto *plain = new LoadImage({.path = QStringLiteral("goods/7/red.png"), .width = 60, .height = 60}, &window);
        // Sending the events straight to the widget keeps the test independent of where the real
        // pointer is.
        const auto enter = [](QWidget *w) {
            QEnterEvent e(QPointF(5, 5), QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)));
            QApplication::sendEvent(w, &e);
        };
        const auto leave = [](QWidget *w) {
            QEvent e(QEvent::Leave);
            QApplication::sendEvent(w, &e);
        };
        OverlayEntrySheet &sheet = SysOverlay::overlay();

        enter(plain);
        QVERIFY(!sheet.isShown());

        enter(view);
        QWidget *card = view->previewCard();
        QVERIFY(card && sheet.card() == card);
        auto *big = card->findChild<LoadImage *>();
        QVERIFY(big);
        // The card has its own LoadImage with another suffix, so it asks for a larger version of
        // the picture and does not stretch the small one.
        QCOMPARE(big->url(), host.base() + QStringLiteral("/goods/7/red.png") + QString::fromLatin1(ImageUtils::kPreview240));
        QCOMPARE(big->args().width, std::optional<double>(240));
        QCOMPARE(big->args().fit, BoxFit::fitWidth);

        // The order is that of a pointer crossing from the view to the card. For a moment it is
        // over neither, so leaving must not close the sheet at once, and entering the card must
        // keep it open.
        leave(view);
        enter(card);
        QCoreApplication::processEvents();
        QVERIFY(sheet.isShown());
        leave(card);
        // The close may come some time after the leave, so this keeps processing events until it
        // has happened.
        QTRY_VERIFY(!sheet.isShown());

        // The second round leaves the view without touching the card, which must close the sheet
        // too.
        enter(view);
        QVERIFY(sheet.isShown());
        leave(view);
        QTRY_VERIFY(!sheet.isShown());
    }

    // A view rendered at twice its size comes back as a PNG of its pixels.
    void capture() {
        QWidget box;
        box.resize(30, 20);
        // The widget paints no content of its own; filling its background from the palette's
        // Window colour is what makes the captured pixels red.
        box.setAutoFillBackground(true);
        QPalette pal = box.palette();
        pal.setColor(QPalette::Window, Qt::red);
        box.setPalette(pal);
        const QImage img = QImage::fromData(captureImageBytes(&box, 2), "PNG");
        // 30 × 20 at a scale of 2 gives 60 × 40 pixels.
        QCOMPARE(img.size(), QSize(60, 40));
        QCOMPARE(img.pixelColor(10, 10), QColor(Qt::red));
        QVERIFY(captureImageBytes(nullptr, 2).isEmpty());
    }

    // The placeholder follows the look.
    void placeholderFollowsTheLook() {
        const QImage light = LoadImage::placeholder();
        ENV::isDark = true;
        const QImage dark = LoadImage::placeholder();
        // Set back before the checks, as a failing QVERIFY returns at once and would leave the
        // dark look on for later tests.
        ENV::isDark = false;
        QVERIFY(!light.isNull());
        QVERIFY(!dark.isNull());
        QVERIFY(light != dark);
    }
};
KELVO_TEST_CLASS(TestLoadImage);

#include "tst_load_image.moc"
