/*
 * Exercises the picture selection widgets with simulated clicks in a host window, while a recorder
 * takes the place of the file picker and returns whatever chosen holds. The widgets work on
 * records owned by the test through a pointer, so a pick or a delete is checked twice: in the
 * ImgData fields and in what is shown. Pickers and dialogs answer through the event loop, so their
 * effects are awaited with QTRY macros rather than compared at once. The top modal route is global
 * state, so a route left open would be seen by the next test.
 */
#include "media_fixture.h"
#include "support/drive.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "support/ui_recorder.h"
#include "util/image_utils.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/media/select_image.h"
#include "widgets/media/image_viewer.h"
#include "widgets/text/super_rich_text.h"
#include "widgets/widget_helpers.h"

#include <QTemporaryDir>
#include <chrono>
#include <qcoro/qcorotimer.h>
#include <QTest>

using mediatest::UiRecorder;

namespace {

// The QTRY macro returns from this helper alone when it fails; the calling test goes on. The wait
// is needed because the route may open a moment after the click that asked for it.
void answer(const QString &text) {
    QTRY_VERIFY(ModalRoute::top() && buttonWithText(ModalRoute::top(), text));
    clickButton(buttonWithText(ModalRoute::top(), text));
    // The answer reaches whoever awaits it through the event loop.
    QTest::qWait(10);
}

void click(QWidget *w) { drive::click(w, Qt::LeftButton, {}, w->rect().center()); }

// QTRY_VERIFY contains a bare return, which does not compile in a function with a result, so it
// sits in a lambda. If no viewer appears, the result is null.
ImageViewer *openViewer() {
    ImageViewer *v = nullptr;
    [&] { QTRY_VERIFY(ModalRoute::top() && (v = ModalRoute::top()->findChild<ImageViewer *>())); }();
    return v;
}

void closeTop() {
    if (ModalRoute::top())
        ModalRoute::top()->close();
    QTRY_VERIFY(!ModalRoute::top());
}

// Picture files to choose from.
struct Files {
    // The directory goes with this object, so Files has to live until the last picture is loaded.
    QTemporaryDir dir;
    // All pictures are 40 × 30; the full-width geometry below is worked out from that ratio.
    QString make(const QString &name, QColor colour = Qt::red) {
        return mediatest::writeFile(dir, name, mediatest::png(colour, {40, 30}));
    }
    QStringList many(int n) {
        QStringList out;
        // The hue steps by 40, so up to nine pictures stay within the 0 to 359 that fromHsv
        // accepts.
        for (int i = 0; i < n; ++i)
            out << make(QString("p%1.png").arg(i), QColor::fromHsv(i * 40, 200, 200));
        return out;
    }
};

// A picker that answers a moment later, as a file dialog does.
class SlowPicker : public UiRecorder {
public:
    SlowPicker() : UiRecorder(false) {}
    // The request is logged before the first suspension, so a test can check it right after the
    // click. The 50 ms then leave a gap in which the test can change or destroy things.
    QCoro::Task<QStringList> openFiles(OpenFilesArgs args) override {
        asked.append(args);
        const QStringList answer = chosen;
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        co_return answer;
    }
};

ImgData bytesOnly() {
    return {.source = ImgSource::bytes, .bytes = mediatest::png(Qt::blue, {20, 20})};
}

} // namespace

class TestSelectImage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test function, even a failed one, so a phone layout or an open dialog does
    // not carry over to the next.
    void cleanup() {
        ENV::isDesktopApp = true;
        closeTop();
    }

    void pickChangeAndDelete() {
        HostWindow host;
        UiRecorder ui{false};
        Files files;
        ImgData record;
        QList<QString> log;
        auto *view = new SelectImage(&record, {.title = textView("营业执照"), .showChange = true,
                                               .onDelete = [&] { log << "deleted"; },
                                               .onChanged = [&](const ImgData &img) { log << "changed:" + img.path; }},
                                     host.win.get());
        view->resize(400, 120);
        view->show();
        QVERIFY(view->emptyView()->isVisible() && !view->thumbnail()->isVisible());
        QVERIFY(!view->deleteBadge()->isVisible() && !view->changeButton()->isVisible());

        // A cancelled pick changes nothing and tells nobody.
        clickButton(view->emptyView()->findChild<ExIconButton *>());
        // chosen is still empty, which the widget takes as a cancelled pick.
        QTRY_COMPARE(ui.asked.size(), 1);
        QCOMPARE(ui.asked[0].multiple, false);
        QVERIFY(record.path.isEmpty() && log.isEmpty());

        ui.chosen = {files.make("licence.png")};
        clickButton(view->emptyView()->findChild<ExIconButton *>());
        QTRY_COMPARE(record.path, ui.chosen[0]);
        QCOMPARE(record.source, ImgSource::file);
        QCOMPARE(record.ext, QString("png"));
        // A single entry also shows that the cancelled pick before it did not report a change.
        QCOMPARE(log, QStringList{"changed:" + ui.chosen[0]});
        QVERIFY(view->thumbnail()->isVisible());
        QCOMPARE(view->thumbnail()->shown(), LoadImage::Shown::picture); // the local file, not an address
        QVERIFY(view->thumbnail()->url().isEmpty());
        QCOMPARE(view->thumbnail()->size(), QSize(80, 80));
        QVERIFY(view->deleteBadge()->isVisible() && view->changeButton()->isVisible());
        // The badge overlaps the thumbnail's top right corner.
        const QRect thumb = view->thumbnail()->geometry();
        const QRect badge = view->deleteBadge()->geometry();
        QVERIFY(badge.contains(thumb.topRight()));

        // "更换" picks again.
        ui.chosen = {files.make("licence2.jpg", Qt::green)};
        clickButton(view->changeButton());
        QTRY_COMPARE(record.path, ui.chosen[0]);
        // The file holds PNG data under a .jpg name, so ext follows the name, not the content.
        QCOMPARE(record.ext, QString("jpg"));

        // The badge asks first.
        clickButton(view->deleteBadge());
        QTRY_VERIFY(drive::dialogShows("确认删除图片吗？"));
        answer("放弃");
        QTRY_VERIFY(!ModalRoute::top());
        QVERIFY(!record.path.isEmpty());
        clickButton(view->deleteBadge());
        answer("确定");
        QTRY_VERIFY(record.path.isEmpty());
        QCOMPARE(log.last(), QString("deleted"));
        QVERIFY(view->emptyView()->isVisible() && !view->deleteBadge()->isVisible());
        QVERIFY(!view->changeButton()->isVisible());
    }

    // showChange is on, but the record has no path and both controls depend on one, so they stay
    // hidden and the picture is for viewing.
    void bytesWithoutPathShowOnly() {
        HostWindow host;
        ImgData record = bytesOnly();
        SelectImage view(&record, {.width = 100, .height = 70, .showChange = true});
        view.show();
        QCOMPARE(view.thumbnail()->shown(), LoadImage::Shown::picture);
        QCOMPARE(view.thumbnail()->size(), QSize(100, 70));
        QVERIFY(view.deleteBadge()->isHidden());
        QVERIFY(view.changeButton()->isHidden());
    }

    // A picture picked just now previews from its file; only stored objects go to the delivery host.
    void previewShowsWhatTheRecordHolds() {
        mediatest::SignedIn signedIn;
        HostWindow host;
        UiRecorder ui{false};
        Files files;
        ImgData record;
        auto *view = new SelectImage(&record, {.canPreview = true}, host.win.get());
        view->show();
        ui.chosen = {files.make("fresh.png")};
        clickButton(view->emptyView()->findChild<ExIconButton *>());
        QTRY_VERIFY(!record.path.isEmpty());
        click(view->thumbnail());
        ImageViewer *viewer = openViewer();
        QCOMPARE(viewer->image()->args().source, ImgSource::file);
        QCOMPARE(viewer->image()->shown(), LoadImage::Shown::picture);
        QVERIFY(viewer->image()->url().isEmpty());
        QTest::keyClick(viewer, Qt::Key_Escape);
        QTRY_VERIFY(!ModalRoute::top());

        // fromName makes a record for an object in the store, so its picture has an address: a
        // small variant for the thumbnail, another for the viewer.
        ImgData stored = ImgData::fromName("goods/10001/a1b2.png");
        auto *storedView = new SelectImage(&stored, {.canPreview = true}, host.win.get());
        storedView->show();
        QCOMPARE(storedView->thumbnail()->url(), ImageUtils::imageUrl(stored.path, ImageUtils::kThumb200));
        click(storedView->thumbnail());
        viewer = openViewer();
        QCOMPARE(viewer->image()->url(), ImageUtils::imageUrl(stored.path, ImageUtils::kWebp));
        QVERIFY(viewer->image()->url().startsWith(ImageUtils::deliveryBase() + "/goods/10001/a1b2.png"));
        closeTop();

        auto *noPreview = new SelectImage(&stored, {}, host.win.get());
        noPreview->show();
        click(noPreview->thumbnail());
        QTest::qWait(20);
        QTRY_VERIFY(!ModalRoute::top());
    }

    void phoneLayoutAsksForTheSource() {
        HostWindow host;
        // Set before the view is built. On the phone layout a pick starts with a menu, and the
        // picker is asked only after a choice there.
        ENV::isDesktopApp = false;
        UiRecorder ui{false};
        Files files;
        ImgData record;
        int changes = 0;
        auto *view = new SelectImage(&record, {.onChanged = [&](const ImgData &) { ++changes; }}, host.win.get());
        view->show();
        clickButton(view->emptyView()->findChild<ExIconButton *>());
        QTRY_VERIFY(ModalRoute::top() && buttonWithText(ModalRoute::top(), "拍照"));
        QVERIFY(buttonWithText(ModalRoute::top(), "从相册选择照片"));
        // Dismissed: no picker, nothing changed.
        drive::click(ModalRoute::top(), Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(!ModalRoute::top());
        QTest::qWait(10);
        QTRY_VERIFY(ui.asked.isEmpty());
        // A cancelled picker neither.
        clickButton(view->emptyView()->findChild<ExIconButton *>());
        answer("拍照");
        QTRY_COMPARE(ui.asked.size(), 1);
        QVERIFY(!ModalRoute::top());
        QVERIFY(record.path.isEmpty());
        QCOMPARE(changes, 0);

        ui.chosen = {files.make("gallery.png")};
        clickButton(view->emptyView()->findChild<ExIconButton *>());
        answer("从相册选择照片");
        QTRY_COMPARE(record.path, ui.chosen[0]);
        // One change for three attempts: the dismissed menu and the cancelled picker count for
        // nothing.
        QCOMPARE(changes, 1);
    }

    // The record may go with its screen while the picker is open.
    void viewGoneWhilePicking() {
        HostWindow host;
        SlowPicker ui;
        Files files;
        auto record = std::make_unique<ImgData>();
        auto *view = new SelectImage(record.get(), {}, host.win.get());
        view->show();
        ui.chosen = {files.make("late.png")};
        auto pick = view->openPickMenu();
        QCOMPARE(ui.asked.size(), 1);
        // The pick is suspended in its 50 ms wait here. When it resumes with late.png, both the
        // view and the record are gone, so it has to finish without touching either.
        delete view;
        record.reset();
        QTRY_VERIFY(pick.isReady());
    }
};

class TestSelectFullWidthImage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pickReplaceAndDelete() {
        HostWindow host;
        UiRecorder ui{false};
        Files files;
        ImgData record;
        auto *view = new SelectFullWidthImage(&record, host.win.get());
        view->resize(412, 300);
        view->show();
        QVERIFY(view->emptyView()->isVisible() && view->picture()->isHidden());
        QCOMPARE(view->emptyView()->pos(), QPoint(0, 0));

        ui.chosen = {files.make("wide.png")}; // 40 × 30
        clickButton(view->emptyView());
        QTRY_COMPARE(record.path, ui.chosen[0]);
        QTRY_VERIFY(view->picture()->isVisible());
        // The view is 412 wide and keeps 12 free at the top and right: 412 − 12 = 400 wide, and
        // 400 × 30 / 40 = 300 high. The total height is 12 + 300 = 312.
        QCOMPARE(view->picture()->geometry(), QRect(0, 12, 400, 300)); // full width, in its proportions
        QCOMPARE(view->heightForWidth(412), 312);
        // The 24 × 24 button starts at 412 − 24 = 388, which puts its centre on the picture's top
        // right corner, at (400, 12).
        QCOMPARE(view->deleteButton()->geometry(), QRect(388, 0, 24, 24));

        // A tap on the picture picks another; a cancelled pick keeps it.
        ui.chosen.clear();
        click(view->picture());
        QTRY_COMPARE(ui.asked.size(), 2);
        QVERIFY(!record.path.isEmpty());
        ui.chosen = {files.make("tall.png")};
        click(view->picture());
        QTRY_COMPARE(record.path, ui.chosen[0]);

        // Deleting asks nothing.
        click(view->deleteButton());
        QVERIFY(record.path.isEmpty());
        QVERIFY(!ModalRoute::top());
        QVERIFY(view->emptyView()->isVisible() && view->picture()->isHidden());
    }
};

class TestSelectImageList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { closeTop(); }

    // Never more than six: the allowance goes to the picker, and what it hands
    // back beyond it is left out.
    void allowance_data() {
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("picked");
        QTest::addColumn<int>("added");
        QTest::addColumn<QString>("toast");
        QTest::newRow("none shown") << 0 << 3 << 3 << "";
        // Four of six are taken, so 6 − 4 = 2 remain: two of the five picks are added, and the
        // toast names that allowance, not the limit of six.
        QTest::newRow("four shown, two allowed") << 4 << 5 << 2 << "最多不超过2张图片, 请删除一些再添加";
        QTest::newRow("five shown, exactly one") << 5 << 1 << 1 << "";
    }
    void allowance() {
        QFETCH(int, shown);
        QFETCH(int, picked);
        QFETCH(int, added);
        QFETCH(QString, toast);
        HostWindow host;
        UiRecorder ui{false};
        ToastRecorder toasts;
        Files files;
        QList<ImgData> photos;
        for (int i = 0; i < shown; ++i)
            photos << ImgData::fromName(QString("goods/10001/old%1.png").arg(i));
        SelectImageList list(&photos, false);
        list.show();
        ui.chosen = files.many(picked);
        clickButton(list.addButton());
        QTRY_COMPARE(ui.asked.size(), 1);
        QVERIFY(ui.asked[0].multiple);
        QTRY_COMPARE(photos.size(), shown + added);
        QCOMPARE(list.shownIndexes().size(), shown + added);
        QCOMPARE(toasts.texts(), toast.isEmpty() ? QStringList() : QStringList{toast});
        // The button's parent is what gets hidden, as soon as six are shown: 4 + 2 leaves no room,
        // 0 + 3 does.
        QCOMPARE(list.addButton()->parentWidget()->isVisible(), shown + added < 6);
        for (int i = shown; i < photos.size(); ++i) {
            QCOMPARE(photos[i].source, ImgSource::file);
            QCOMPARE(list.thumbnail(i)->shown(), LoadImage::Shown::picture);
        }
    }

    // The room is counted again when the picker answers: photos added meanwhile count too.
    void pickerAnswersAfterTheListGrew() {
        HostWindow host;
        SlowPicker ui;
        Files files;
        QList<ImgData> photos;
        for (int i = 0; i < 4; ++i)
            photos << ImgData::fromName(QString("goods/10001/old%1.png").arg(i));
        SelectImageList list(&photos, false);
        list.show();
        ui.chosen = files.many(2);
        clickButton(list.addButton());
        QCOMPARE(ui.asked.size(), 1);
        // Added while the picker is open: the room drops from 2 to 1, so one of the two chosen
        // files is taken and the list ends at six.
        photos << ImgData::fromName("goods/10001/meanwhile.png");
        QTRY_COMPARE(photos.size(), 6);
        // The size could pass through six on its way to seven, so it is checked again well after
        // the 50 ms answer.
        QTest::qWait(100);
        QTRY_COMPARE(photos.size(), 6);
        QCOMPARE(list.shownIndexes().size(), 6);
    }

    void deletedPhotosLeaveTheCount() {
        HostWindow host;
        UiRecorder ui{false};
        Files files;
        QList<ImgData> photos;
        for (int i = 0; i < 5; ++i)
            photos << ImgData::fromName(QString("goods/10001/old%1.png").arg(i));
        photos << bytesOnly();
        photos[5].path = "shot.png"; // bytes kept: still a picture once its path goes
        SelectImageList list(&photos, false);
        list.show();
        QVERIFY(list.addButton()->parentWidget()->isHidden()); // six shown
        QCOMPARE(list.thumbnail(0)->size(), QSize(34, 34));

        click(list.deleteBadge(1)); // at once, without a question
        QVERIFY(!ModalRoute::top());
        QCOMPARE(photos.size(), 6); // the record stays for the saving code
        QVERIFY(photos[1].path.isEmpty() && photos[1].isRemoved());
        QCOMPARE(list.shownIndexes(), (QList<int>{0, 2, 3, 4, 5}));
        QVERIFY(list.addButton()->parentWidget()->isVisible());

        // The badge number counts shown photos, not records: position 4 in {0, 2, 3, 4, 5} is
        // record 5.
        click(list.deleteBadge(4)); // the one with bytes
        // Clearing its path does not remove it from view, since the bytes alone still make a
        // picture.
        QCOMPARE(list.shownIndexes(), (QList<int>{0, 2, 3, 4, 5}));

        ui.chosen = files.many(3);
        clickButton(list.addButton());
        // Five are shown, so one of three picks fits: six records, the emptied one included,
        // become seven, while six are shown.
        QTRY_COMPARE(photos.size(), 7);
        QCOMPARE(list.shownIndexes().size(), 6);
        QVERIFY(list.addButton()->parentWidget()->isHidden());

        // Seven records with pictures: all shown, no add button.
        photos << ImgData::fromName("goods/10001/extra.png");
        // The list was changed directly, not through the widget, so it has to be told to rebuild.
        // The limit of six holds for adding, not for showing what is already there.
        list.refresh();
        QCOMPARE(list.shownIndexes().size(), 7);
        QVERIFY(list.addButton()->parentWidget()->isHidden());
    }

    void tapOpensThePagerOverTheShownPhotos() {
        HostWindow host;
        Files files;
        QList<ImgData> photos{ImgData::fromName("goods/10001/a.png"), ImgData{}, bytesOnly(),
                              {.source = ImgSource::file, .path = files.make("c.png"), .ext = "png"}};
        SelectImageList list(&photos, true);
        list.show();
        QCOMPARE(list.shownIndexes(), (QList<int>{0, 2, 3}));
        // Position 2 among the shown photos is record 3, the file; the viewer counts the same way,
        // from 0, while the page text counts from 1.
        click(list.thumbnail(2));
        ImageViewer *viewer = openViewer();
        QCOMPARE(viewer->count(), 3);
        QCOMPARE(viewer->index(), 2);
        QCOMPARE(viewer->pageText(), QString("3/3"));
        QCOMPARE(viewer->image()->args().source, ImgSource::file);
        // The last page has no next one. Going back leads to record 2, the bytes, as the blank
        // record is not a page.
        QVERIFY(viewer->nextButton()->isHidden());
        click(viewer->previousButton());
        QCOMPARE(viewer->image()->args().source, ImgSource::bytes);
        QTest::keyClick(viewer, Qt::Key_Left);
        QCOMPARE(viewer->index(), 0);
        QCOMPARE(viewer->image()->url(), ImageUtils::imageUrl("goods/10001/a.png", ImageUtils::kWebp));
        drive::click(viewer, Qt::LeftButton, {}, QPoint(3, 3)); // beside the picture
        QTRY_VERIFY(!ModalRoute::top());
    }

    // Read-only hides the delete badge but leaves the add button in view; clicking it must not
    // reach the picker.
    void readOnlyOffersNoChange() {
        HostWindow host;
        UiRecorder ui{false};
        QList<ImgData> photos{ImgData::fromName("goods/10001/a.png")};
        SelectImageList list(&photos, true);
        list.show();
        QVERIFY(list.deleteBadge(0)->isHidden());
        QVERIFY(list.addButton()->isVisible());
        clickButton(list.addButton());
        QTest::qWait(20);
        QTRY_VERIFY(ui.asked.isEmpty());
    }
};

KELVO_TEST_CLASS(TestSelectImage);
KELVO_TEST_CLASS(TestSelectFullWidthImage);
KELVO_TEST_CLASS(TestSelectImageList);

#include "tst_select_image.moc"
