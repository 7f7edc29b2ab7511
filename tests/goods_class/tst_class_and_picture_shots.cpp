/*
 * Walks the real widgets through a number of states and grabs them to image files. The sheets are
 * opened over a signed-in sandbox, tapped into place and closed again before the next one opens,
 * while the pickers need no sandbox and work on images made here. The checks cover loading,
 * closing and writing the files, not how the pixels look. Both tests change the global look, and
 * the first also the desktop flag, so cleanupTestCase puts these back.
 */
#include "media/media_fixture.h"
#include "panel_helpers.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "util/theme.h"
#include "widgets/flex_list.h"
#include "widgets/list/goods_class_sheet.h"
#include "widgets/media/select_image.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace classtest;

// Renders the class panel, its sheet and menu, and the picture pickers in the
// light and the dark look to PNG files under the build folder, for people to look at.
namespace {


// Takes its colour from the theme at the moment it paints, so it follows the look that was set
// before.
class Backdrop : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), ThemeColor::scaffoldBackground()); }
};

void save(QWidget *w, const QString &name) {
    // Runs the event loop for a moment so that pending layout and paint events are handled before
    // the grab.
    QTest::qWait(30);
    const QImage img = w->grab().toImage();
    QVERIFY(!img.isNull());
    QVERIFY(img.save(gallery::dir() + "/" + name + ".png"));
}

// Without a route on top this passes at once. With one it waits for the fade to end, so that no
// half transparent sheet or menu is grabbed.
void waitShown() { QTRY_VERIFY(!ModalRoute::top() || !ModalRoute::top()->isFading()); }

} // namespace

class TestClassAndPictureShots : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this even when a test stopped early at a failed check, for example while
    // isDesktopApp was still false.
    void cleanupTestCase() {
        gallery::useLook(false);
        ENV::isDesktopApp = true;
    }

    void classPanelSheetAndMenu() {
        for (const auto &look : gallery::kLooks) {
            gallery::useLook(look.dark);
            // The look's name ends the file name, so the looks don't overwrite each other's four
            // images.
            const QString suffix = QString("_") + look.name;
            SignedIn fx;
            HostWindow host;
            host->resize(900, 640);
            auto *bg = new Backdrop;
            bg->setParent(host.win.get());
            bg->resize(900, 640);
            bg->show();

            auto edit = showClassSheet(classNamed(12, "短袖T恤"), {.canAdd = true, .editMode = true});
            GoodsClassSheet *s = nullptr;
            QTRY_VERIFY(ModalRoute::top() && (s = ModalRoute::top()->findChild<GoodsClassSheet *>()));
            QTRY_VERIFY(s->panel()->isLoaded());
            // Two taps fill the other columns: 上装 lists its children in the second, T恤 its own in
            // the third.
            tapRow(s->panel()->column(0), "上装");
            tapRow(s->panel()->column(1), "T恤");
            waitShown();
            save(host.win.get(), "class_sheet_edit" + suffix);
            rightClickRow(s->panel()->column(1), "外套");
            waitShown();
            save(host.win.get(), "class_menu" + suffix);
            // The menu is the top route here and has to go first, since the cancel button clicked
            // next belongs to the sheet below it.
            ModalRoute::top()->close();
            clickButton(s->cancelButton());
            // Waiting for the result makes sure this sheet is finished, so the search for the next
            // one can't pick it up again.
            QTRY_VERIFY(edit.isReady());

            auto pick = showClassSheet(std::nullopt, {});
            QTRY_VERIFY(ModalRoute::top() && (s = ModalRoute::top()->findChild<GoodsClassSheet *>()));
            QTRY_VERIFY(s->panel()->isLoaded());
            // 配饰 has children, so the tap leaves the sheet open. Outside edit mode a class without
            // any would complete the choice and close it.
            tapRow(s->panel()->column(0), "配饰");
            waitShown();
            save(host.win.get(), "class_sheet" + suffix);
            clickButton(s->cancelButton());
            QTRY_VERIFY(pick.isReady());

            // The flag is cleared before the sheet opens, so that this one gets the phone layout.
            ENV::isDesktopApp = false;
            host->resize(420, 760);
            bg->resize(420, 760);
            auto phone = showClassSheet(std::nullopt, {}, {.offsetHeight = 90});
            QTRY_VERIFY(ModalRoute::top() && (s = ModalRoute::top()->findChild<GoodsClassSheet *>()));
            QTRY_VERIFY(s->panel()->isLoaded());
            tapRow(s->panel()->column(0), "下装");
            waitShown();
            save(host.win.get(), "class_sheet_phone" + suffix);
            ModalRoute::top()->close();
            QTRY_VERIFY(phone.isReady());
            ENV::isDesktopApp = true;
        }
    }

    void pickers() {
        QTemporaryDir dir;
        QImage photo(320, 240, QImage::Format_ARGB32);
        {
            // The block ends the painter before the image is saved. The gradient covers the whole
            // image, which matters because a new QImage of this kind starts with uninitialised
            // pixels.
            QPainter p(&photo);
            QLinearGradient g(0, 0, 320, 240);
            g.setColorAt(0, QColor(0x4A, 0x90, 0xC8));
            g.setColorAt(1, QColor(0xE8, 0xA8, 0x5C));
            p.fillRect(photo.rect(), g);
            p.setBrush(QColor(255, 255, 255, 200));
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(220, 90), 40, 40);
        }
        const QString path = dir.filePath("photo.png");
        QVERIFY(photo.save(path));
        auto fullWidth = [](ImgData *img) {
            auto *w = new SelectFullWidthImage(img);
            // 348 is the column's 380 less its padding of 16 on both sides.
            w->setFixedWidth(348);
            return w;
        };
        const ImgData file{.source = ImgSource::file, .path = path, .ext = "png"};
        for (const auto &look : gallery::kLooks) {
            gallery::useLook(look.dark);
            HostWindow host;
            // The pickers receive pointers to these values, so they are named locals that live
            // until the grab, not temporaries.
            ImgData empty, picked = file, bytes{.source = ImgSource::bytes, .bytes = mediatest::png(Qt::darkCyan, {60, 60})};
            ImgData wide = file, none;
            QList<ImgData> photos{file, file, bytes};
            QList<ImgData> full{file, file, file, file, file, file};
            auto title = [](const QString &t) { return textView(t, {.fontSize = 13, .color = ThemeColor::text()}); };
            auto *column = new FlexList(
                {new SelectImage(&empty, {.title = title("门头照片"), .showChange = true}),
                 new SelectImage(&picked, {.title = title("营业执照"), .width = 100, .height = 70, .showChange = true}),
                 new SelectImage(&bytes, {.title = title("身份证"), .width = 70, .height = 70, .showChange = true}),
                 new SelectImageList(&photos, false), new SelectImageList(&full, false),
                 fullWidth(&wide), fullWidth(&none)},
                {.axis = FlexAxis::column, .mainSize = MainAxisSize::min, .crossAlignment = CrossAxisAlignment::start,
                 .padding = Insets::all(16)});
            auto *screen = new Backdrop;
            screen->setParent(host.win.get());
            column->setParent(screen);
            column->setFixedWidth(380);
            // The column's own size hint sets the height of the picture, so a picker added to the
            // column makes the picture taller. The width is the column's 380 plus 32.
            screen->resize(412, column->sizeHint().height() + 10);
            column->resize(380, screen->height());
            screen->show();
            save(screen, QString("pickers_") + look.name);
        }
    }
};

KELVO_TEST_CLASS(TestClassAndPictureShots);

#include "tst_class_and_picture_shots.moc"
