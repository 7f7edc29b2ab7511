#include "forms/home/block/block_guide.h"
#include "home_fixture.h"
#include "login/form_helpers.h"
#include "pages/config/help_video_page.h"
#include "sandbox_cos.h"
#include "support/drive.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "util/image_utils.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/media/media_player.h"
#include "widgets/shell/theme_provider.h"
#include "widgets/text/super_rich_text.h"

#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace videotest {

// What the page shows the user: its title, and the error mark once the video failed.
inline bool showsErrorMark(HelpVideoPage *page) {
    auto *mark = page->findChild<QWidget *>(QStringLiteral("videoError"));
    return page->failed() && mark && mark->isVisible() && drive::shows(mark, "视频无法播放")
        && !page->findChild<QWidget *>(QStringLiteral("videoLoading"))->isVisible()
        && !page->findChild<QWidget *>(QStringLiteral("videoControls"))->isVisible();
}

// A page on screen by itself, as its floating window shows it.
inline std::unique_ptr<HelpVideoPage> shownPage(const QString &video) {
    auto page = std::make_unique<HelpVideoPage>(video, QStringLiteral("开销售单"));
    page->resize(640, 420);
    page->show();
    (void)QTest::qWaitForWindowExposed(page.get(), kelvo::test::kPatienceMs);
    return page;
}

// A tiny real video: uncompressed 32 x 18 frames at ten a second in an AVI.
inline QByteArray tinyAvi(quint32 frames = 10) {
    constexpr quint32 w = 32, h = 18, frameBytes = w * h * 3;
    auto u32 = [](QByteArray &b, quint32 v) { b.append(reinterpret_cast<const char *>(&v), 4); };
    auto u16 = [](QByteArray &b, quint16 v) { b.append(reinterpret_cast<const char *>(&v), 2); };
    auto chunk = [&](const char *id, const QByteArray &body) {
        QByteArray c(id, 4);
        u32(c, quint32(body.size()));
        return c + body;
    };
    auto list = [&](const char *type, const QByteArray &body) { return chunk("LIST", QByteArray(type, 4) + body); };
    QByteArray avih;
    for (quint32 v : {100000u, frameBytes * 10, 0u, 0x10u, frames, 0u, 1u, frameBytes, w, h, 0u, 0u, 0u, 0u})
        u32(avih, v);
    QByteArray strh("vidsDIB ", 8);
    for (quint32 v : {0u, 0u, 0u, 1u, 10u, 0u, frames, frameBytes, 0xFFFFFFFFu, 0u})
        u32(strh, v);
    for (quint16 v : {quint16(0), quint16(0), quint16(w), quint16(h)})
        u16(strh, v);
    QByteArray strf;
    u32(strf, 40);
    u32(strf, w);
    u32(strf, h);
    u16(strf, 1);
    u16(strf, 24);
    for (quint32 v : {0u, frameBytes, 0u, 0u, 0u, 0u})
        u32(strf, v);
    QByteArray movi("movi", 4), idx;
    for (quint32 f = 0; f < frames; ++f) {
        QByteArray pixels(int(frameBytes), char(f * 25 % 256));
        idx += QByteArray("00db", 4);
        u32(idx, 0x10);
        u32(idx, quint32(movi.size()));
        u32(idx, frameBytes);
        movi += chunk("00db", pixels);
    }
    const QByteArray hdrl = list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));
    return chunk("RIFF", QByteArray("AVI ", 4) + hdrl + chunk("LIST", movi) + chunk("idx1", idx));
}

} // namespace videotest

using namespace videotest;

// The help-video page really shown, against the sandbox's media host: a video
// that cannot play shows the error mark and never takes the program down.
class TestHelpVideo : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSandbox> sb;
    std::unique_ptr<hometest::SignedInApp> app;

private Q_SLOTS:
    void initTestCase() { QCoro::waitFor(ENV::initEnvironment()); }
    void init() {
        sb = std::make_unique<TestSandbox>();
        app = std::make_unique<hometest::SignedInApp>();
        QVERIFY(app->signIn());
    }
    void cleanup() {
        gallery::useLook(false);
        app.reset();
        sb.reset();
    }

    // An entry of the learning-videos block opens the page in its floating
    // window; the sandbox's clip is no real video, so the mark shows. Light and dark.
    void learningVideoShowsTheErrorMark_data() { gallery::addLooks(); }
    void learningVideoShowsTheErrorMark() {
        QFETCH(bool, dark);
        ThemeProvider::inst().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        ENV::isDesktopApp = false; // the block lists videos on phone runs
        BlockHelp block;
        block.resize(300, 400);
        block.start();
        block.show();
        QTRY_VERIFY(!block.items().isEmpty());
        ENV::isDesktopApp = true;
        auto *entry = block.findChild<ExIconButton *>(QStringLiteral("helpItem"));
        QVERIFY(entry);
        press(entry);
        auto *page = waitForForm<HelpVideoPage>();
        QVERIFY(page);
        const HelpDataItems &item = block.items().first();
        QCOMPARE(page->shownTitle(), item.title.get());
        QVERIFY(drive::shows(page, item.title.get()));
        QTRY_VERIFY(page->isVisible());
        QVERIFY(page->player()); // the back end here can play
        QTRY_VERIFY_WITH_TIMEOUT(showsErrorMark(page), kelvo::test::kPatienceMs);
        QTest::qWait(300); // any late report of the back end
        QTRY_VERIFY(showsErrorMark(page));
        QDir().mkpath(QStringLiteral("/tmp/shots/video"));
        const QImage img = ModalRoute::top()->grab().toImage();
        QVERIFY(gallery::notBlank(img));
        QVERIFY(img.save(QStringLiteral("/tmp/shots/video/error_%1.png").arg(dark ? "dark" : "light")));
        // Closing it releases the player.
        QPointer<HelpVideoPage> gone(page);
        ModalRoute::closeOwn(page);
        QTRY_VERIFY(!gone);
        ThemeProvider::inst().setTheme(ThemeMode::light);
    }

    // Whatever is wrong with the address, the page shows the mark.
    void unplayableAddressesShowTheErrorMark_data() {
        QTest::addColumn<QString>("video");
        QTest::newRow("stand-in clip of the media host") << "sale_bill.mp4";
        QTest::newRow("object the media host lacks") << "no_such_clip.mp4";
        QTest::newRow("host that refuses") << "http://127.0.0.1:1/sys/help/x.mp4";
        QTest::newRow("no address at all") << "http://";
    }
    void unplayableAddressesShowTheErrorMark() {
        QFETCH(QString, video);
        auto page = shownPage(video);
        QVERIFY(page->player());
        QTRY_VERIFY_WITH_TIMEOUT(showsErrorMark(page.get()), kelvo::test::kPatienceMs);
        QVERIFY(!page->failure().isEmpty());
        page->setFullScreen(true); // nothing to show full screen
        QVERIFY(!page->isFullScreen());
        QVERIFY(!page->playerArea()->isWindow());
    }

    // A video the back end can decode plays: the picture replaces the spinner.
    void playableVideoPlays() {
        SandboxCos::of(sb->server()).store(QStringLiteral("sys/help/tiny.avi"), tinyAvi());
        auto page = shownPage(QStringLiteral("tiny.avi"));
        QVERIFY(page->player());
        auto *view = page->findChild<QWidget *>("videoView");
        QVERIFY(view);
        QTRY_VERIFY_WITH_TIMEOUT(view->isVisible(), kelvo::test::kPatienceMs);
        QVERIFY2(!page->failed(), qPrintable(page->failure()));
        QTRY_VERIFY(page->player()->position() > 0 || page->player()->mediaStatus() == MediaPlayer::endOfMedia);
        QVERIFY(!page->findChild<QWidget *>(QStringLiteral("videoError"))->isVisible());
    }

    // The controls drive the player and follow it: play and pause swap their
    // mark, the times and the bar follow the position, the bar seeks.
    void controlsDriveThePlayer() {
        SandboxCos::of(sb->server()).store(QStringLiteral("sys/help/tiny10.avi"), tinyAvi(100)); // ten seconds
        auto page = shownPage(QStringLiteral("tiny10.avi"));
        MediaPlayer *player = page->player();
        QVERIFY(player);
        auto *controls = page->findChild<QWidget *>(QStringLiteral("videoControls"));
        auto *play = page->findChild<QWidget *>(QStringLiteral("videoPlay"));
        auto *pause = page->findChild<QWidget *>(QStringLiteral("videoPause"));
        auto *position = page->findChild<SuperRichText *>(QStringLiteral("videoPosition"));
        auto *duration = page->findChild<SuperRichText *>(QStringLiteral("videoDuration"));
        auto *bar = page->findChild<QWidget *>(QStringLiteral("videoProgress"));
        QTRY_VERIFY_WITH_TIMEOUT(controls->isVisible(), kelvo::test::kPatienceMs);
        QVERIFY2(!page->failed(), qPrintable(page->failure()));
        // Playing at once: the pause mark shows.
        QTRY_COMPARE(player->playbackState(), MediaPlayer::playing);
        QVERIFY(pause->isVisible() && !play->isVisible());
        QTRY_VERIFY(player->duration() >= 9000);
        QTRY_COMPARE(duration->text(), HelpVideoPage::timeText(player->duration()));
        QVERIFY(duration->isVisible() && duration->text() != "00:00");
        QTRY_VERIFY(player->position() >= 1000);
        press(pause);
        QTRY_COMPARE(player->playbackState(), MediaPlayer::paused);
        QVERIFY(play->isVisible() && !pause->isVisible());
        // The last position the player reports after the pause reaches the text.
        QTRY_COMPARE(position->text(), HelpVideoPage::timeText(player->position()));
        const qint64 at = player->position();
        QVERIFY(position->isVisible() && position->text().startsWith("00:0"));
        press(play);
        QTRY_COMPARE(player->playbackState(), MediaPlayer::playing);
        QVERIFY(pause->isVisible() && !play->isVisible());
        QTRY_VERIFY(player->position() > at + 300);
        QTRY_COMPARE(position->text(), HelpVideoPage::timeText(player->position()));
        press(pause);
        QTRY_COMPARE(player->playbackState(), MediaPlayer::paused);
        QVERIFY2(!page->failed(), qPrintable(page->failure()));
        // Light and dark, paused.
        QDir().mkpath(QStringLiteral("/tmp/shots/video"));
        for (bool dark : {false, true}) {
            ThemeProvider::inst().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
            QTest::qWait(100);
            const QImage img = page->grab().toImage();
            QVERIFY(gallery::notBlank(img));
            QVERIFY(img.save(QStringLiteral("/tmp/shots/video/controls_%1.png").arg(dark ? "dark" : "light")));
        }
        ThemeProvider::inst().setTheme(ThemeMode::light);
        // A press at three quarters of the bar seeks to about 7.5 seconds.
        QVERIFY(player->isSeekable());
        press(bar, QPoint(bar->width() * 3 / 4, bar->height() / 2));
        QTRY_VERIFY(player->position() >= 7000 && player->position() <= 8000);
        QTRY_COMPARE(position->text(), QStringLiteral("00:07"));
        QCOMPARE(player->playbackState(), MediaPlayer::paused);
        // Played on from there: the media host reads the rest from the new place.
        const qint64 sought = player->position();
        press(play);
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > sought + 500 || player->mediaStatus() == MediaPlayer::endOfMedia, kelvo::test::kPatienceMs);
        QVERIFY2(!page->failed(), qPrintable(page->failure()));
    }

    // Full screen makes the player area a screen-filling window and back.
    void fullScreenToggles() {
        SandboxCos::of(sb->server()).store(QStringLiteral("sys/help/tiny10.avi"), tinyAvi(100));
        auto page = shownPage(QStringLiteral("tiny10.avi"));
        auto *controls = page->findChild<QWidget *>(QStringLiteral("videoControls"));
        QTRY_VERIFY_WITH_TIMEOUT(controls->isVisible(), kelvo::test::kPatienceMs);
        auto *enter = page->findChild<QWidget *>(QStringLiteral("videoFullScreen"));
        auto *leave = page->findChild<QWidget *>(QStringLiteral("videoLeaveFullScreen"));
        QWidget *area = page->playerArea();
        QVERIFY(enter->isVisible() && !leave->isVisible());
        press(enter);
        QVERIFY(page->isFullScreen());
        QTRY_VERIFY(area->isWindow() && area->isFullScreen() && area->isVisible());
        QVERIFY(leave->isVisible() && !enter->isVisible());
        QVERIFY(page->findChild<QWidget *>("videoView")->isVisible());
        press(leave);
        QVERIFY(!page->isFullScreen());
        QTRY_VERIFY(!area->isWindow() && area->isVisible());
        QCOMPARE(area->window(), page.get());
        QVERIFY(enter->isVisible() && !leave->isVisible());
        QVERIFY(area->geometry().bottom() <= page->height());
    }

    // Closed while the player still loads, or shown again: one player, no crash.
    void closedWhileLoading() {
        {
            auto page = shownPage(QStringLiteral("goods_new.mp4"));
            MediaPlayer *first = page->player();
            QVERIFY(first);
            page->hide();
            page->show();
            QCOMPARE(page->player(), first);
        }
        QTest::qWait(500); // the back end's late messages find no page
    }
};

// Where no media back end can play: GStreamer without its plugins (the fault
// seen on a machine lacking gstreamer1.0-plugins-base, where Qt's back end
// crashes making a player) and a back end named that is not installed (where
// Qt Multimedia ends the program). The back end is chosen once a process, so
// each case runs in a process of its own, started with that environment.
class TestHelpVideoWithoutBackend : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    static bool inChild() { return qEnvironmentVariableIsSet("KELVO_VIDEO_CHILD"); }

private Q_SLOTS:
    void cannotPlayShowsTheErrorMark_data() {
        QTest::addColumn<QStringList>("env");
        const QString plugins = dir.filePath(QStringLiteral("plugins"));
        QDir().mkpath(plugins);
        QTest::newRow("gstreamer without plugins")
            << QStringList{"QT_MEDIA_BACKEND=gstreamer", "GST_PLUGIN_SYSTEM_PATH_1_0=" + plugins, "GST_PLUGIN_PATH_1_0=",
                           "GST_REGISTRY_1_0=" + dir.filePath(QStringLiteral("registry.bin"))};
        QTest::newRow("no such back end") << QStringList{"QT_MEDIA_BACKEND=nonesuch"};
    }
    void cannotPlayShowsTheErrorMark() {
        QFETCH(QStringList, env);
        if (inChild()) {
            auto page = shownPage(QStringLiteral("sale_bill.mp4"));
            QVERIFY(!page->player());
            QVERIFY(showsErrorMark(page.get()));
            QVERIFY(drive::shows(page.get(), "开销售单"));
            return;
        }
        QProcessEnvironment childEnv = QProcessEnvironment::systemEnvironment();
        childEnv.insert(QStringLiteral("KELVO_VIDEO_CHILD"), QStringLiteral("1"));
        for (const QString &kv : env)
            childEnv.insert(kv.section('=', 0, 0), kv.section('=', 1));
        QProcess child;
        child.setProcessEnvironment(childEnv);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("TestHelpVideoWithoutBackend"),
                     QStringLiteral("cannotPlayShowsTheErrorMark:") + QString::fromUtf8(QTest::currentDataTag())});
        QVERIFY(child.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(child.readAll());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("PASS   : TestHelpVideoWithoutBackend::cannotPlayShowsTheErrorMark(")),
                 qPrintable(out));
    }
};

KELVO_TEST_CLASS(TestHelpVideo);
KELVO_TEST_CLASS(TestHelpVideoWithoutBackend);
#include "tst_help_video.moc"
