/*
 * Checks how the stored mode and palette numbers become the dark flag, the primary colours, the
 * text styles and the application palette, and that a change reaches windows already open. The
 * tests share global state: the preference store, ENV::isDark and the RGB colours. Each one
 * therefore sets its own choice first, and cleanup clears the stored choice and resets the look
 * afterwards. Tests that only write preferences need ENV::resetDarkValue or getTheme before they
 * read colours, while setTheme is expected to apply the change itself.
 */
#include "support/test_registry.h"
#include "util/env.h"
#include "util/sp_util.h"
#include "util/state_notify.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/editor/text_editor.h"
#include "widgets/routes/form_tab_host.h"
#include "widgets/text/super_rich_text.h"
#include "widgets/shell/theme_provider.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

namespace {
// Both keys are removed first, so an empty optional leaves its key absent, which is a different
// case from a stored 0.
void storeChoice(std::optional<int> mode, std::optional<int> palette) {
    SpUtil::remove("sysThemeMode");
    SpUtil::remove("sysThemeColor");
    if (mode)
        SpUtil::putInt("sysThemeMode", *mode);
    if (palette)
        SpUtil::putInt("sysThemeColor", *palette);
}

// Keeps the alpha byte, which matters because some expected colours are translucent, such as
// 0xB1CEEFFF.
QRgb argb(const QColor &c) { return c.rgba(); }

QString outputDir() {
    const QString dir = QDir::currentPath() + "/theme-shots";
    QDir().mkpath(dir);
    return dir;
}

// A small record form: title bar, labelled fields, a tab strip and buttons.
QWidget *sampleForm() {
    // The form has no parent, so the caller owns it; the widgets put in its layout become its
    // children and go with it. The ThemeColor and TST values are read while it is built, so the
    // theme must be set before this call.
    auto *form = new QWidget;
    form->resize(640, 420);
    form->setAutoFillBackground(true);
    auto *l = new QVBoxLayout(form);
    auto *title = textView("客户资料", {.fontSize = 15, .fontWeight = 700, .color = ThemeColor::text()});
    l->addWidget(title);
    auto *home = new QLabel("首页的内容");
    auto *tabs = new FormTabHost(home);
    tabs->addTab("销售单", new QLabel("销售单的内容"));
    tabs->addTab("客户列表", new QLabel("客户列表的内容"));
    tabs->setCurrentIndex(1);
    l->addWidget(tabs);
    l->addWidget(textView("客户名称", TST::normalPrimaryBold()));
    l->addWidget(new TextEditor({.width = 300, .fillColor = ThemeColor::scaffoldBackground(), .hintText = "请输入客户名称"}));
    l->addWidget(textView("联系电话", TST::normalPrimaryBold()));
    l->addWidget(new TextEditor({.width = 300, .iniValue = "13800138000", .borderColor = ThemeColor::outline()}));
    l->addWidget(new ExIconButton({.icon = 58906, .text = textView("保存", TST::primaryBold()), .borderRadius = Radii::all(5)}));
    // Takes up the spare height at the bottom, which leaves bare background there for the pixel
    // check in screenshots.
    l->addStretch();
    return form;
}
} // namespace

class TestTheme : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QCoro::waitFor(SpUtil::getInstance()); }
    // Runs after every test function and every data row. The keys go first, so that the reset
    // works from an empty store and no choice leaks into the next test.
    void cleanup() {
        storeChoice(std::nullopt, std::nullopt);
        ENV::resetDarkValue();
    }

    // The stored mode and palette give the look and the three primary colours.
    void derivesFromChoice_data() {
        QTest::addColumn<int>("mode"); // -1: absent
        QTest::addColumn<int>("palette");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<uint>("primary");
        QTest::addColumn<uint>("deep");
        QTest::addColumn<uint>("light");
        QTest::newRow("nothing stored") << -1 << -1 << false << 0xFF6663A5u << 0xFF575492u << 0xB1CEEFFFu;
        QTest::newRow("system on a desktop") << 0 << 0 << false << 0xFF6663A5u << 0xFF575492u << 0xB1CEEFFFu;
        QTest::newRow("light 1") << 1 << 1 << false << 0xFF4B73B4u << 0xFF1993E0u << 0xB1CEEFFFu;
        QTest::newRow("dark 0") << 2 << 0 << true << 0xFF8FA0DAu << 0xFF646E9Eu << 0xFFDCE3F8u;
        QTest::newRow("dark 1") << 2 << 1 << true << 0xFF57AAD2u << 0xFF3894C0u << 0xFFD0ECFDu;
        QTest::newRow("dark 2") << 2 << 2 << true << 0xFFC98065u << 0xFF805D54u << 0xB1FDE7CFu;
        QTest::newRow("light 2") << 1 << 2 << false << 0xFF875C53u << 0xFF9B5D50u << 0xB1FDE7CFu;
        // Palette 7 gives the same three colours as palette 0, and in the next row mode 9 gives
        // the same light look as no stored mode.
        QTest::newRow("palette out of range") << 1 << 7 << false << 0xFF6663A5u << 0xFF575492u << 0xB1CEEFFFu;
        QTest::newRow("mode out of range") << 9 << 0 << false << 0xFF6663A5u << 0xFF575492u << 0xB1CEEFFFu;
    }
    void derivesFromChoice() {
        QFETCH(int, mode);
        QFETCH(int, palette);
        QFETCH(bool, dark);
        QFETCH(uint, primary);
        QFETCH(uint, deep);
        QFETCH(uint, light);
        // Turns the -1 of the table into an absent key. The row "dark 1" stores 2 and 1 and
        // expects the dark flag with primary 0xFF57AAD2, while "nothing stored" writes neither
        // key.
        storeChoice(mode < 0 ? std::nullopt : std::optional(mode), palette < 0 ? std::nullopt : std::optional(palette));
        // storeChoice writes only preferences; this call brings the flag and colours in memory
        // into line with them.
        ENV::resetDarkValue();
        QCOMPARE(ENV::isDark, dark);
        QCOMPARE(argb(RGB::primary), QRgb(primary));
        QCOMPARE(argb(RGB::deepPrimary), QRgb(deep));
        QCOMPARE(argb(RGB::lightPrimary), QRgb(light));
        // Every text style follows the new primary colour, the least one included.
        for (const TextStyle &s : {TST::leastPrimary(), TST::tinyPrimaryBold(), TST::primary(), TST::hugePrimaryBold()})
            QCOMPARE(argb(*s.color), QRgb(primary));
    }

    void textStylesHaveTheirSizes() {
        QCOMPARE(*TST::leastPrimary().fontSize, 10.0);
        QCOMPARE(*TST::normalPrimary().fontSize, 13.6);
        QCOMPARE(*TST::normalPrimaryBold().fontWeight, 700);
        QCOMPARE(*TST::primary().fontSize, 14.2);
        QCOMPARE(*TST::primary().fontWeight, 400);
        QCOMPARE(*TST::hugePrimaryBold().fontSize, 17.0);
    }

    // The choice is in the preference store, so it holds after a restart.
    void choiceSurvivesRestart() {
        ThemeProvider::inst().setTheme(ThemeMode::dark);
        SpUtil::putInt("sysThemeColor", 2);
        SpUtil::closeForTest();
        // Puts the in-memory look at light with palette 0, so the checks below can pass only if
        // the dark mode and palette 2 come back from the reopened store.
        ENV::isDark = false;
        RGB::apply(0, false);
        QCoro::waitFor(SpUtil::getInstance());
        QCOMPARE(ThemeProvider::inst().getThemeMode(), ThemeMode::dark);
        // The call matters beyond its result: RGB::primary is expected to hold the dark colour of
        // palette 2 afterwards, the same value as in the row "dark 2".
        const ThemeData t = ThemeProvider::inst().getTheme();
        QVERIFY(t.dark);
        QCOMPARE(argb(RGB::primary), QRgb(0xFFC98065));
    }

    // A new mode reaches open windows at once and the home page 300 ms later.
    void changeAppliesToOpenWindows() {
        QWidget open;
        open.resize(200, 100);
        open.show();
        QVERIFY(QTest::qWaitForWindowExposed(&open, kelvo::test::kPatienceMs));
        int homeRefreshes = 0;
        StateNotify::inst().listen("refreshHomePage", &open, [&](const QVariant &) { ++homeRefreshes; });
        // The spy has to exist before setTheme, since it records only signals sent after its
        // creation.
        QSignalSpy changed(&ThemeProvider::inst(), &ThemeProvider::changed);

        ThemeProvider::inst().setTheme(ThemeMode::dark);
        QCOMPARE(changed.size(), 1);
        // No event loop runs between setTheme and these checks, so the open window must have its
        // new palette by the time setTheme returns.
        QCOMPARE(argb(open.palette().color(QPalette::Window)), QRgb(0xFF272727));
        QCOMPARE(argb(open.palette().color(QPalette::Text)), QRgb(0xFFC9C9C9));
        // Still zero here, because the refresh is delayed; the next line runs the event loop until
        // it arrives.
        QCOMPARE(homeRefreshes, 0);
        QTRY_COMPARE(homeRefreshes, 1);

        ThemeProvider::inst().setTheme(ThemeMode::light);
        QCOMPARE(argb(open.palette().color(QPalette::Window)), QRgb(0xFFF3F3F3));
        QCOMPARE(argb(open.palette().color(QPalette::Text)), QRgb(0xFF333333));
        // The fallback of -1 makes a missing key fail the comparison instead of passing for a
        // mode.
        QCOMPARE(SpUtil::getInt("sysThemeMode").value_or(-1), 1);
    }

    // Light and dark pictures of a sample form, kept for a person to look at.
    void screenshots_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<uint>("window");
        QTest::addColumn<uint>("base");
        QTest::addColumn<uint>("selected");
        QTest::newRow("light") << 1 << 0xFFF3F3F3u << 0xFFFFFFFFu << 0xB1CEEFFFu;
        // No palette is stored here, so the colours are those of palette 0: the light highlight
        // equals its light primary, and the dark one is its deep primary 646E9E with alpha 0x80.
        QTest::newRow("dark") << 2 << 0xFF272727u << 0xFF272727u << 0x80646E9Eu;
    }
    void screenshots() {
        QFETCH(int, mode);
        QFETCH(uint, window);
        QFETCH(uint, base);
        QFETCH(uint, selected);
        // The mode numbers are cast straight to ThemeMode, 1 for light and 2 for dark. This comes
        // before sampleForm because the form picks up its colours as it is built.
        ThemeProvider::inst().setTheme(ThemeMode(mode));
        std::unique_ptr<QWidget> form(sampleForm());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get(), kelvo::test::kPatienceMs));
        const QPalette pal = QApplication::palette();
        QCOMPARE(argb(pal.color(QPalette::Window)), QRgb(window));
        QCOMPARE(argb(pal.color(QPalette::Base)), QRgb(base));
        QCOMPARE(argb(pal.color(QPalette::Highlight)), QRgb(selected));
        QCOMPARE(argb(pal.color(QPalette::PlaceholderText)), QRgb(mode == 2 ? 0xFF808080 : 0xFF999999));
        const QImage shot = form->grab().toImage();
        // The form's background is the scaffold colour of the look.
        QCOMPARE(shot.pixelColor(2, shot.height() - 3).rgba(), QRgb(window));
        // The file name depends only on the mode, so a later run from the same directory replaces
        // the earlier pictures.
        QVERIFY(shot.save(outputDir() + QStringLiteral("/sample_form_%1.png").arg(mode == 2 ? "dark" : "light")));
    }
};

KELVO_TEST_CLASS(TestTheme);
#include "tst_theme.moc"
