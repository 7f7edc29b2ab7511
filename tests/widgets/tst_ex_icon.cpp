/*
 * Checks the icon font, the icon widget and the icon button built on it. Icons are rendered off
 * screen and searched for visible pixels, and their code points are compared with a list of those
 * in use. The button tests cover short and long presses, sizes, the order of text and icon,
 * colours, focus and shadows. Press length depends on a held clock that is advanced by hand, while
 * the long-press timer itself still needs real waiting time.
 */
#include "support/drive.h"
#include "support/held_clock.h"
#include "support/test_registry.h"
#include "widget_helpers.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/ex_icon.h"
#include "util/theme.h"

#include <QFontInfo>
#include <QRawFont>
#include <QTest>

namespace {
// Every code point the screens of the program name. A screen that needs a new
// one adds it here and to the icon table.
const QList<int> kUsed{
    57677, 57896, 57898, 57900, 57903, 57944, 57946, 58980, 59604, 57911, 58059, 58060, 58492, 58571, 58883, 58887, 58888, 58889, 58890, 58891, 58900, 58905, 58906, 58909, 58912, 58914, 58916, 58920, 58923,
    58928, 58934, 58936, 58938, 58941, 58945, 58946, 58947, 58949, 58950, 58951, 58952, 58959, 58970, 58988, 58991,
    58994, 58995, 58998, 58999, 59003, 59007, 59010, 59011, 59012, 59013, 59014, 59015, 59016, 59019, 59020, 59022,
    59023, 59025, 59026, 59034, 59038, 59040, 59045, 59049, 59051, 59065, 59078, 59080, 59088, 59089, 59093, 59094,
    59097, 59098, 59099, 59102, 59104, 59105, 59109, 59123, 59136, 59146, 59148, 59149, 59189, 59192, 59195, 59201,
    59205, 59212, 59224, 59241, 59249, 59257, 59260, 59263, 59265, 59266, 59268, 59277, 59285, 59286, 59287, 59289,
    59294, 59297, 59301, 59309, 59310, 59311, 59312, 59313, 59314, 59315, 59322, 59324, 59325, 59326, 59327, 59328,
    59359, 59377, 59378,
    58835, 59632, 59721, // the mall's category-page designer
};

// The widget is never shown, so it has to be given its natural size before it is grabbed.
QImage render(QWidget &w) {
    w.adjustSize();
    return w.grab().toImage();
}

// Takes the top left pixel as the background and looks for a pixel that is not transparent and
// differs from it. An evenly filled or empty image therefore has no ink, and whatever is drawn
// must leave that corner free.
bool hasInk(const QImage &img) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 0 && img.pixel(x, y) != img.pixel(0, 0))
                return true;
    return false;
}
} // namespace

class TestExIcon : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyUsedCodePointHasAGlyphOfTheFont() {
        QVERIFY(!ExIcon::fontFamily().isEmpty());
        QFont f(ExIcon::fontFamily());
        f.setPixelSize(24);
        // The family is the program's own copy, matched as it is and not substituted.
        QCOMPARE(QFontInfo(f).family(), ExIcon::fontFamily());
        // A raw font answers for this one font file. A QFont could borrow a missing character from
        // another font and hide the gap.
        const QRawFont raw = QRawFont::fromFont(f);
        QStringList missing;
        for (int cp : kUsed) {
            // A code point without an entry gives a null string, which is tested before its first
            // character is read. One QChar is enough, as the listed values are below 65536.
            const QString g = ExIcon::glyph(cp);
            if (g.isNull() || !raw.supportsCharacter(g.at(0)))
                missing << QString::number(cp);
        }
        // Missing numbers are gathered first, so one run reports them together instead of stopping
        // at the first.
        QVERIFY2(missing.isEmpty(), qPrintable("no glyph for " + missing.join(", ")));
        // Equal counts show that the table has no icon beyond the list. This needs kUsed to be
        // free of duplicates, since a number listed twice would raise the count on one side.
        QCOMPARE(ExIcon::knownCodePoints().size(), kUsed.size());
    }

    void iconDrawsAndUnknownOnesAreVisibleAndListed() {
        ExIcon known(59104, {.color = QColor(Qt::black), .size = 24});
        QVERIFY(hasInk(render(known)));
        QVERIFY(!ExIcon::unknownSeen().contains(59104));
        ExIcon unknown(12345, {.color = QColor(Qt::black), .size = 24});
        // An unknown icon must still draw something, so that the mistake shows on screen, and its
        // number is recorded for the program to report.
        QVERIFY(hasInk(render(unknown)));
        QVERIFY(ExIcon::unknownSeen().contains(12345));
    }

    void iconTakesTheSurroundingColourAndSize() {
        QWidget box;
        // The theme is set on the parent and reaches icons that name no colour or size of their
        // own. Values passed to an icon win over it.
        ExIcon::setIconTheme(&box, QColor(Qt::red), 33);
        auto *plain = new ExIcon(59104, {}, &box);
        auto *own = new ExIcon(59104, {.color = QColor(Qt::blue), .size = 12}, &box);
        QCOMPARE(plain->effectiveColor(), QColor(Qt::red));
        QCOMPARE(plain->effectiveSize(), 33.0);
        QCOMPARE(own->effectiveColor(), QColor(Qt::blue));
        QCOMPARE(own->sizeHint(), QSize(12, 12));
    }
};

class TestExIconButton : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A hold must give a long press and no ordinary press, and a disabled button gives neither.
    // The click rows keep the held clock still.
    void pressesAndLongPresses_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<int>("presses");
        QTest::addColumn<int>("longPresses");
        QTest::newRow("click") << true << 0 << 1 << 0;
        QTest::newRow("hold") << true << 700 << 0 << 1;
        QTest::newRow("disabled click") << false << 0 << 0 << 0;
        QTest::newRow("disabled hold") << false << 700 << 0 << 0;
    }
    void pressesAndLongPresses() {
        QFETCH(bool, enabled);
        QFETCH(int, holdMs);
        QFETCH(int, presses);
        QFETCH(int, longPresses);
        int pressed = 0, longPressed = 0;
        ExIconButton b({.icon = 59104, .onPressed = [&] { ++pressed; }, .onLongPress = [&] { ++longPressed; },
                        .enabled = enabled});
        b.resize(b.sizeHint());
        b.show();
        const QPoint c = b.rect().center();
        // The press lasts as long as the held clock says, not as the machine is fast.
        HeldClock clock;
        // The clock is held before the press begins, so the start time and the later check are
        // read from the same clock.
        QTest::mousePress(&b, Qt::LeftButton, {}, c);
        if (holdMs) {
            clock.advance(holdMs);
            // Advancing the clock does not fire a timer. The timer needs this real wait, and then
            // sees 700 ms on the held clock.
            QTest::qWait(kLongPressMs); // the long-press timer wakes and finds it due
            QTRY_COMPARE(longPressed, longPresses);
        }
        // The release comes after the long press was counted, so it must not add an ordinary press
        // on top.
        drive::release(&b, Qt::LeftButton, {}, c);
        QCOMPARE(pressed, presses);
        QCOMPARE(longPressed, longPresses);
    }

    void emptyButtonStillPresses() {
        int pressed = 0;
        // Neither icon nor text is given, so the press must be handled by the button itself and
        // not by its content.
        ExIconButton b({.text = nullptr, .onPressed = [&] { ++pressed; }});
        b.resize(40, 30);
        b.show();
        drive::click(&b, Qt::LeftButton, {}, b.rect().center());
        QCOMPARE(pressed, 1);
    }

    // Padding lies between the edge and the content twice: button and inner box.
    void paddingIsAppliedTwice() {
        ExIconButton b({.icon = 59104, .text = nullptr, .iconSize = 20});
        // The two paddings of 3 make 6 on each side, so the icon of 20 needs 32 and starts at (6,
        // 6).
        QCOMPARE(b.sizeHint(), QSize(20 + 12, 20 + 12));
        b.resize(b.sizeHint());
        b.show();
        QTest::qWait(0);
        QCOMPARE(b.content()->geometry(), QRect(6, 6, 20, 20));
        ExIconButton sized({.text = nullptr, .margin = Insets::all(2), .width = 120, .height = 36});
        // A fixed size already contains the inner padding. Only the outer padding, 3 on each side,
        // and the margin of 2 on each side are added: 120 + 6 + 4 = 130.
        QCOMPARE(sized.sizeHint(), QSize(120 + 6 + 4, 36 + 6 + 4));
    }

    // RTI and RIT lay the parts in a row, CTI and CIT in a column. In each pair the first puts the
    // text before the icon.
    void layoutsPlaceTextAndIcon_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("textFirst");
        QTest::addColumn<bool>("row");
        QTest::newRow("RTI") << int(ButtonInfoStyle::RTI) << true << true;
        QTest::newRow("RIT") << int(ButtonInfoStyle::RIT) << false << true;
        QTest::newRow("CTI") << int(ButtonInfoStyle::CTI) << true << false;
        QTest::newRow("CIT") << int(ButtonInfoStyle::CIT) << false << false;
    }
    void layoutsPlaceTextAndIcon() {
        QFETCH(int, style);
        QFETCH(bool, textFirst);
        QFETCH(bool, row);
        auto *text = textView("打印", {.fontSize = 14.2});
        ExIconButton b({.icon = 59093, .text = text, .infoStyle = ButtonInfoStyle(style), .iconColor = QColor(Qt::red),
                        .color = QColor(Qt::blue)});
        b.resize(b.sizeHint());
        b.show();
        QTest::qWait(0);
        auto *icon = b.findChild<ExIcon *>();
        QVERIFY(icon);
        // Text and icon may sit in different parents, so both positions are mapped to the button
        // before they are compared.
        const QPoint t = text->mapTo(&b, QPoint(0, 0)), i = icon->mapTo(&b, QPoint(0, 0));
        // Order is judged by x in a row and by y in a column.
        QCOMPARE(row ? t.x() < i.x() : t.y() < i.y(), textFirst);
        // In the layouts with a text the icon takes its own colour.
        QCOMPARE(icon->effectiveColor(), QColor(Qt::red));
    }

    void iconAloneTakesTheButtonColour() {
        ExIconButton b({.icon = 59104, .text = nullptr, .iconColor = QColor(Qt::red), .color = QColor(Qt::blue)});
        // The same two colours give the opposite result here: without a text, color wins over
        // iconColor.
        QCOMPARE(b.findChild<ExIcon *>()->effectiveColor(), QColor(Qt::blue));
    }

    void focusAndTooltip() {
        ExIconButton skipped({.tooltip = "保存"});
        QCOMPARE(skipped.focusPolicy(), Qt::NoFocus);
        QCOMPARE(skipped.toolTip(), QString("保存"));
        ExIconButton traversed({.skipTraversal = false});
        // Focus policies are bit sets, so the Tab bit is tested instead of one exact policy.
        QVERIFY(traversed.focusPolicy() & Qt::TabFocus);
    }

    // Shadows stand behind a button only when it has a background.
    void shadowsNeedABackground() {
        const BoxShadow shadow{.color = QColor(Qt::black), .blurRadius = 4};
        ExIconButton bare({.text = nullptr, .margin = Insets::all(8), .width = 30, .height = 30, .shadows = {shadow}});
        ExIconButton filled({.text = nullptr, .margin = Insets::all(8), .width = 30, .height = 30,
                             .backgroundColor = QColor(Qt::white), .shadows = {shadow}});
        // Neither button is shown, so each gets its size by hand before it is grabbed.
        for (auto *b : {&bare, &filled})
            b->resize(b->sizeHint());
        const QImage a = bare.grab().toImage(), f = filled.grab().toImage();
        // The point lies in the left margin of 8, where a shadow would fall. It must be
        // transparent or the same as the corner, which the shadow does not reach.
        QCOMPARE(a.pixelColor(4, 20).alpha() > 0 && a.pixelColor(4, 20) != a.pixelColor(0, 0), false);
        QVERIFY(f.pixelColor(5, 20) != f.pixelColor(0, 0));
    }
};

KELVO_TEST_CLASS(TestExIcon);
KELVO_TEST_CLASS(TestExIconButton);
#include "tst_ex_icon.moc"
