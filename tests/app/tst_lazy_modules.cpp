#include "pages/config/help_video_page.h"
#include "print/label/label_code_engine.h"
#include "print/label/label_codes.h"
#include "print/preview/pdf_preview_custom.h"
#include "print/preview/pdf_engine.h"
#include "support/drive.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "support/ui_recorder.h"
#include "util/audio_util.h"
#include "util/bluetooth/bluetooth_link.h"
#include "util/bluetooth/qt_bluetooth_backend.h"
#include "util/lazy_module.h"
#include "widgets/media/media_engine.h"
#include "widgets/media/media_player.h"
#include "widgets/media/widget_ui_presenter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

// The modules beside the program: each loads from its fixed place and works
// through its interface; one that is missing or broken says so.
namespace {
QByteArray onePagePdf() {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A5));
        QPainter p(&writer);
        p.fillRect(QRect(0, 0, writer.width() / 2, writer.height() / 2), Qt::black);
        p.end();
        return bytes;
}
} // namespace

class TestLazyModules : public QObject {
    Q_OBJECT

    // The page is transparent where nothing is drawn.
    static bool inked(const QImage &img, int x, int y) {
        const QColor c = img.pixelColor(x, y);
        return c.alpha() == 255 && c.lightness() < 50;
    }

private Q_SLOTS:
    void eachModuleLoads_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("entry");
        QTest::newRow("media") << "media" << KELVO_MEDIA_ENTRY;
        QTest::newRow("bluetooth") << "bluetooth" << KELVO_BLUETOOTH_ENTRY;
        QTest::newRow("pdf") << "pdf" << KELVO_PDF_ENTRY;
        QTest::newRow("codes") << "codes" << KELVO_CODES_ENTRY;
    }
    void eachModuleLoads() {
        QFETCH(QString, name);
        QFETCH(QString, entry);
        const QString file = LazyModule::path(name);
        QVERIFY2(QFileInfo(file).isAbsolute() && QFileInfo::exists(file), qPrintable(file));
        QString error = "unset";
        void *engine = LazyModule::engine(name, entry.toUtf8().constData(), &error);
        QVERIFY2(engine, qPrintable(error));
        QVERIFY(error.isEmpty());
        // one engine for the run
        QCOMPARE(LazyModule::engine(name, entry.toUtf8().constData()), engine);
    }

    void missingModuleSaysWhich() {
        QString error;
        QVERIFY(!LazyModule::engine("nonesuch", "kelvoNone", &error));
        QCOMPARE(error, QStringLiteral("缺少组件文件 libkelvo_nonesuch.so"));
        // asked again, the same answer without another try
        error.clear();
        QVERIFY(!LazyModule::engine("nonesuch", "kelvoNone", &error));
        QCOMPARE(error, QStringLiteral("缺少组件文件 libkelvo_nonesuch.so"));
    }

    // The PDF module rasters a page, a clip of it at a time: the black quarter
    // is inked, the rest not;
    // bytes that are no PDF come back as the user's text.
    void pdfPagesRender() {
        auto *engine = LazyModule::get<PdfEngine>("pdf", KELVO_PDF_ENTRY);
        QVERIFY(engine);
        QString error;
        std::unique_ptr<PdfEngine::Document> doc(engine->open(onePagePdf(), &error));
        QVERIFY2(doc, qPrintable(error));
        QCOMPARE(doc->pageCount(), 1);
        const QSizeF points = doc->pagePointSize(0);
        QVERIFY(qAbs(points.width() - 419.5) < 2);
        const QSize whole(200, 284);
        const QImage top = doc->render(0, whole, QRect(0, 0, 200, 100));
        QCOMPARE(top.size(), QSize(200, 100));
        QVERIFY(inked(top, 20, 50));
        QVERIFY(!inked(top, 180, 50));
        const QImage bottom = doc->render(0, whole, QRect(0, 184, 200, 100));
        QVERIFY(!inked(bottom, 20, 50));

        QVERIFY(!engine->open("not a pdf", &error));
        QCOMPARE(error, QStringLiteral("PDF格式无效"));
    }

    // A player made through the media module reports what Qt Multimedia does:
    // an address that does not exist ends as an error or invalid media.
    void mediaPlayerReports() {
        QVERIFY(MediaPlayer::canPlay()); // as the video tests expect here
        std::unique_ptr<MediaPlayer> player(MediaPlayer::make({.audio = false, .frames = true}));
        QVERIFY(player);
        QSignalSpy failed(player.get(), &MediaPlayer::errorOccurred);
        QSignalSpy status(player.get(), &MediaPlayer::mediaStatusChanged);
        player->setSource(QUrl::fromLocalFile("/nonexistent/clip.mp4"));
        QCOMPARE(player->source(), QUrl::fromLocalFile("/nonexistent/clip.mp4"));
        player->play();
        QTRY_VERIFY_WITH_TIMEOUT(!failed.isEmpty() || player->mediaStatus() == MediaPlayer::invalid, 20000);
        QVERIFY(player->playbackState() != MediaPlayer::playing || !failed.isEmpty());
        QWidget *view = MediaPlayer::newView(Qt::KeepAspectRatio);
        QVERIFY(view);
        QCOMPARE(view->objectName(), QStringLiteral("videoView"));
        delete view;
    }

    // The notification sounds go to the module's effects without a word to the user.
    void soundsPlayWithoutComplaint() {
        ToastRecorder toasts;
        WidgetUiPresenter::install();
        AudioUtil::playAssetSound(QStringLiteral("ok.wav"));
        AudioUtil::playAssetSound(QStringLiteral("error.wav"));
        AudioUtil::playAssetSound(QStringLiteral("ok.wav"));
        QVERIFY(MediaPlayer::engine());
        QCOMPARE(toasts.texts(), QStringList());
    }

    // The system's Bluetooth through its module: without an adapter (as on the
    // build machines) it is off, a scan ends at once and a connection reports
    // "unlinked"; with one, a stopped scan ends.
    void systemBluetooth() {
        ToastRecorder toasts;
        QtBluetoothBackend backend;
        QSignalSpy ended(&backend, &BluetoothBackend::scanEnded);
        QSignalSpy state(&backend, &BluetoothBackend::stateChanged);
        const bool on = backend.isOn();
        backend.startScan(3);
        if (on)
            backend.stopScan();
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 20000);
        QCOMPARE(toasts.texts(), QStringList());
        if (on)
            return;
        QVERIFY(backend.found().isEmpty());
        QVERIFY(!backend.isScanning());
        backend.connectTo({.name = "P", .address = "00:11:22:33:44:55", .type = 1});
        QTRY_VERIFY_WITH_TIMEOUT(!state.isEmpty(), 20000);
        QCOMPARE(state.last().first().toInt(), 0);
        QVERIFY(!backend.isLinked());
        QVERIFY(!backend.write("x"));
        QCOMPARE(toasts.texts(), QStringList());
    }
};

// A program whose modules are missing says so where the user looks: the
// video's error mark, the preview's message, a toast for the sound, the
// Bluetooth printer and the label codes. Run as a copy of this program in a
// folder without modules.
class TestWithoutModules : public QObject {
    Q_OBJECT

    static bool inChild() { return qEnvironmentVariableIsSet("KELVO_NO_MODULES_CHILD"); }

private Q_SLOTS:
    void missingModulesAreSaid() {
        if (inChild()) {
            ToastRecorder toasts;
            UiRecorder dialogs;
            QCOMPARE(LazyModule::path("media"), QDir(QCoreApplication::applicationDirPath()).filePath("libkelvo_media.so"));
            {
                gallery::Screen screen;
                screen.resize(480, 400);
                auto *page = new HelpVideoPage(QStringLiteral("sale_bill.mp4"), std::nullopt, &screen);
                page->resize(screen.size());
                screen.show();
                QTRY_VERIFY(page->failed());
                QCOMPARE(page->failure(), QStringLiteral("缺少组件文件 libkelvo_media.so"));
                QVERIFY(!page->player());
                QVERIFY(drive::shows(page, "视频无法播放"));
            }
            {
                gallery::Screen screen;
                screen.resize(600, 500);
                auto *preview = new PdfPreviewCustom({.pdfBytes = onePagePdf()}, &screen);
                preview->setGeometry(screen.rect());
                screen.show();
                QTRY_COMPARE_WITH_TIMEOUT(preview->rasterCount(), 1, 20000);
                QTRY_VERIFY(drive::shows(preview, "缺少组件文件 libkelvo_pdf.so"));
                QVERIFY(preview->pages().isEmpty());
            }
            WidgetUiPresenter::install();
            AudioUtil::playAssetSound(QStringLiteral("ok.wav"));
            AudioUtil::playAssetSound(QStringLiteral("error.wav"));
            QtBluetoothBackend bluetooth;
            QVERIFY(!bluetooth.isOn());
            QVERIFY(!bluetooth.isOn());
            QVERIFY(!LabelCodes::code128(QStringLiteral("6901234567892")));
            QTRY_COMPARE(toasts.texts(), (QStringList{QStringLiteral("缺少组件文件 libkelvo_media.so"),
                                                       QStringLiteral("缺少组件文件 libkelvo_bluetooth.so"),
                                                       QStringLiteral("缺少组件文件 libkelvo_codes.so")}));
            return;
        }
        // the copy's neighbours: no module beside it, no bin/ above it
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("app"));
        const QString copy = dir.filePath("app/" + QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KELVO_NO_MODULES_CHILD"), QStringLiteral("1"));
        // a home of its own, which its start empties, beside the copy
        const QString home = dir.filePath("home");
        env.insert(QStringLiteral("KELVO_TEST_HOME"), home);
        for (const auto &[var, sub] : {std::pair{"HOME", "home"}, {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},
                                       {"XDG_CACHE_HOME", "cache"}, {"XDG_RUNTIME_DIR", "runtime"}, {"TMPDIR", "tmp"}})
            env.insert(QString::fromLatin1(var), home + QLatin1Char('/') + QLatin1String(sub));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(copy, {QStringLiteral("TestWithoutModules"), QStringLiteral("missingModulesAreSaid")});
        QVERIFY(child.waitForFinished(120000));
        const QString out = QString::fromLocal8Bit(child.readAll());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("PASS   : TestWithoutModules::missingModulesAreSaid()")), qPrintable(out));
    }
};

KELVO_TEST_CLASS(TestLazyModules);
KELVO_TEST_CLASS(TestWithoutModules);
#include "tst_lazy_modules.moc"
