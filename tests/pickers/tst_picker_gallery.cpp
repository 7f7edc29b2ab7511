/*
 * Opens the pop-ups one after another over a drawn backdrop and saves a picture of each for every
 * look in gallery::kLooks. Each pass sets the look, builds a LookScreen, and then opens, shoots
 * and closes one view at a time, so none shows up in the next picture. One test gets by with local
 * data; the other signs in to a sandbox, loads price levels and stores some entries before its
 * views open. The pictures are saved, not compared: the checks cover only that a view is ready and
 * that the file was written.
 */
#include "model/price_level_model.h"
#include "picker_fixture.h"
#include "support/drive.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "util/firm.h"
#include "util/sp_util.h"
#include "util/theme.h"
#include "widgets/dialog/price_level_dialog.h"
#include "widgets/editor/combo_selector.h"
#include "widgets/editor/super_selector.h"
#include "widgets/editor/text_editor.h"
#include "widgets/layout/flex_layout.h"
#include "widgets/layout/flex_list.h"
#include "widgets/list/context_menu.h"
#include "widgets/list/data_list_sheet.h"
#include "widgets/list/list_sheet.h"
#include "widgets/list/tap_box.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"

#include <QDir>
#include <QLineEdit>
#include <QPainter>

using namespace pickers;

namespace {

// A screen behind the pop-ups, so the dimming and the shadows show.
class Backdrop : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), ThemeColor::scaffoldBackground());
        p.setPen(ThemeColor::text());
        // One line of text every 40. The day is worked out from y and stays between 1 and 28: 30
        // gives 3, 70 gives 15.
        for (int y = 30; y < height(); y += 40)
            p.drawText(20, y, QStringLiteral("销售单  2026-03-%1  杭州四季青服饰批发部  1280.00").arg(y % 28 + 1));
    }
};

// A window of 900 × 640 with the backdrop in it.
struct LookScreen : Screen {
    LookScreen() : Screen(QSize(900, 640)) {
        // Made before the pop-ups, so it stays beneath them: Qt puts newer children of a window on
        // top.
        auto *bg = new Backdrop(window());
        // Sized once; it would not follow a later change of the window.
        bg->resize(window()->size());
        bg->show();
    }
};

QWidget *galleryEntry(const QString &text) {
    auto *t = textView(text, {.fontSize = 14.2});
    auto *box = new QWidget;
    auto *l = new FlexLayout(FlexAxis::row, box);
    l->setContentsMargins(20, 10, 20, 10);
    l->addWidget(t);
    return box;
}

void shot(QWidget *window, const QString &name) {
    // A fixed wait, since a picture taken earlier would catch a pop-up half faded in.
    QTest::qWait(600); // fades and opening scales
    // grab() draws the window with its child widgets, so only pop-ups that live inside this window
    // are in the picture.
    const QImage img = window->grab().toImage();
    // A failed save marks the test as failed but leaves only this helper, so the remaining
    // pictures are still taken.
    QVERIFY(img.save(gallery::dir("pickers") + "/" + name + ".png"));
}

void closeAll() {
    for (ModalRoute *r : ModalRoute::stack())
        r->close();
    // One turn of the event loop lets work posted by the closing run before the next view opens.
    QTest::qWait(0);
}

QCoro::Task<std::optional<QList<nlohmann::ordered_json>>> comboPage(int page) {
    // Only page 1 has rows, so later pages add nothing. The ids come from the size before each row
    // is added and run from 1 to 4. One tel is empty, so an entry without it is pictured too.
    QList<nlohmann::ordered_json> rows;
    if (page == 1)
        for (const auto &[name, tel] : {std::pair{"温州鹿城童装店", "13857712345"}, std::pair{"温州邓总潮牌店", "13968754321"},
                                        std::pair{"温州沈老师时尚衣橱", ""}, std::pair{"温州周阿姨服装商行", "0577-88990011"}})
            rows.append(nlohmann::ordered_json{{"id", rows.size() + 1}, {"name", name}, {"tel", tel}});
    co_return rows;
}
} // namespace

class TestPickerGallery : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once after the last test, so the look of the last pass does not carry over to tests run
    // later in the same process.
    void cleanupTestCase() { gallery::useLook(false); }

    void sheets() {
        for (const auto &look : gallery::kLooks) {
            // Set before any view is built, because some colours are read while the views are
            // made.
            gallery::useLook(look.dark);
            // Part of each file name; without it the next look would overwrite the pictures of
            // this one.
            const QString suffix = QString("_") + look.name;
            LookScreen screen;

            auto list = showListSheet({.builder = [](int i) {
                                           // Static, so the builder needs no capture. The names
                                           // must be as many as itemCount, since i is used as an
                                           // index unchecked.
                                           static const char *const kNames[] = {"今天", "昨天", "本周", "本月", "上月", "本年"};
                                           return galleryEntry(QString::fromUtf8(kNames[i]));
                                       },
                                       .itemCount = 6});
            QTRY_VERIFY(drive::shows(ModalRoute::top(), "今天"));
            shot(screen.window(), "list_sheet" + suffix);
            closeAll();

            // Switched off for this one sheet and put back after its picture. The window was built
            // before and keeps its size of 900 × 640.
            ENV::isDesktopApp = false;
            auto phone = showListSheet({.children = QList<QWidget *>{galleryEntry("拍照"), galleryEntry("从相册选择照片")},
                                        .offsetHeight = 0,
                                        .onAdd = [] {},
                                        .position = SheetPosition::bottom,
                                        .titleWidget = galleryEntry("选择图片来源")});
            shot(screen.window(), "list_sheet_phone" + suffix);
            closeAll();
            ENV::isDesktopApp = true;

            auto *area = new ContextMenu(new QWidget, [] {
                QList<QWidget *> out;
                for (const char *t : {"新增子分类", "重命名", "置顶", "删除"})
                    out.append(new TapBox(galleryEntry(QString::fromUtf8(t)), {.height = 40}));
                return out;
            }, {}, screen.window());
            area->setGeometry(screen.window()->rect());
            area->show();
            // Four entries of 40 with the padding need 168, which does not fit below 500 in a
            // window 640 high, so the menu is pictured moved up.
            drive::click(area->child(), Qt::RightButton, Qt::NoModifier, QPoint(760, 500));
            shot(screen.window(), "context_menu" + suffix);
            closeAll();
            // The area spans the whole window, so it is taken away before the next views; its menu
            // has been closed by then.
            delete area;

            struct Colour {
                int id;
                QString name;
            };
            QList<Colour> colours;
            int id = 0;
            // Ids run from 1 to 8. The sheet below starts with the second and the fifth colour
            // chosen, and its eight colours and the add cell fill three rows of three.
            for (const char *c : {"黑色", "白色", "藏青", "卡其", "酒红", "军绿", "浅灰", "米白"})
                colours.append({++id, QString::fromUtf8(c)});
            auto grid = showDataListSheet<Colour>(
                [](const QList<Colour> &l, const Colour &c) {
                    for (qsizetype i = 0; i < l.size(); ++i)
                        if (l[i].id == c.id)
                            return int(i);
                    return -1;
                },
                {colours[1], colours[4]},
                [](const Colour &c, int, bool, std::function<void()>) {
                    auto *t = textView(c.name, {.fontSize = 13});
                    auto *box = new QWidget;
                    auto *l = new FlexLayout(FlexAxis::row, box);
                    l->setMainAlignment(MainAxisAlignment::center);
                    l->addWidget(t);
                    return box;
                },
                {.columns = 3, .itemHeight = 60, .multiSelect = true, .showAdd = true, .title = "选择颜色",
                 .padding = Insets::symmetric(5, 10)},
                {.dataList = colours, .onAddPressed = []() -> QCoro::Task<QList<Colour>> { co_return QList<Colour>{}; }});
            shot(screen.window(), "data_sheet" + suffix);
            closeAll();

            auto scroll = showBottomScrollSheet(galleryEntry("门店地址：杭州市上城区四季青服装市场三楼 3062 号"));
            shot(screen.window(), "bottom_scroll_sheet" + suffix);
            closeAll();

            // The loader passes on only the page and ignores the typed text, so the same four rows
            // appear whatever is searched for.
            auto *combo = new ComboSelector({.title = textView("客户：", {.fontSize = 13}), .subField = "tel",
                                             .loader = [](int page, int, QString) { return comboPage(page); }},
                                            screen.window());
            combo->move(40, 40);
            combo->show();
            combo->editor()->field()->setFocus();
            // Typing is what brings up the list, which is then polled for before the picture is
            // taken.
            typeText(combo->editor()->field(), QStringLiteral("温州"));
            QTRY_VERIFY(combo->isListShown());
            shot(screen.window(), "combo_selector" + suffix);
            // The list is closed through the combo itself, not with closeAll(), and before the
            // combo is deleted.
            combo->closeList();
            delete combo;
        }
    }

    void pickersOverTheSandbox() {
        TestSandbox sb;
        nettest::signIn(sb);
        // Waited for here, because the price level view below takes the entry at index 2 and so
        // needs at least three levels.
        QCoro::waitFor(PriceLevelModel::loadPriceLevel());
        // Stored before the selector is built. The keys must match its storageKey, GalleryTp, here
        // with the ending for past searches.
        SpUtil::putStringList(QStringLiteral("GalleryTp_searchStr"), {"温州", "杭州四季青", "童装"});
        SpUtil::putObjectList(QStringLiteral("GalleryTp"),
                              {{{"id", 2}, {"name", "杭州四季青服饰批发部"}}, {{"id", 5}, {"name", "温州邓总潮牌店"}},
                               {{"id", 44}, {"name", "上海七浦路许阿姨童装店"}}});
        for (const auto &look : gallery::kLooks) {
            gallery::useLook(look.dark);
            const QString suffix = QString("_") + look.name;
            LookScreen screen;

            auto levels = selectPriceLevel({Firm::priceLevelList[2]});
            shot(screen.window(), "price_levels" + suffix);
            closeAll();

            auto picking = Routes::inst().to(new SuperSelector(
                {.title = "往来单位",
                 .storageKey = "GalleryTp",
                 .listUrl = "base/tp/list",
                 .itemBuilder = [](const nlohmann::ordered_json &m, const QString &) {
                     // value() gives an empty text when the key is missing. A null stored under
                     // the key would still throw, as it is not a string.
                     auto *name = textView(QString::fromStdString(m.value("name", std::string())), {.fontSize = 14.2});
                     auto *tel = textView(QString::fromStdString(m.value("tel", std::string())),
                                          {.fontSize = 12, .color = KitColor::secondaryText()});
                     return new FlexList({name, tel}, {.axis = FlexAxis::column, .crossAlignment = CrossAxisAlignment::start});
                 }}));
            auto *selector = ModalRoute::top()->page()->findChild<SuperSelector *>();
            // Without this wait the picture could show the selector before its rows have come in.
            QTRY_VERIFY(!selector->isLoading());
            shot(screen.window(), "super_selector" + suffix);
            closeAll();
        }
    }
};

KELVO_TEST_CLASS(TestPickerGallery);
#include "tst_picker_gallery.moc"
