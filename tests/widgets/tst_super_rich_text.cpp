#include "support/test_registry.h"
#include "widget_helpers.h"
#include "widgets/text/rich_text_block.h"
#include "widgets/text/super_rich_text.h"
#include "util/theme.h"

#include <QImage>
#include <cmath>
#include <QPainter>
#include <QTest>

namespace {
// Each marker has its own size, so a span's size tells which marker styled it.
const QList<MarkerText> kMarkers{{"┋", {.fontSize = 20}}, {"‡", {.fontSize = 30}}, {"║", {.fontSize = 40}}};

// "text/size" per span: 11 for unmarked parts, the marker's size for runs.
QString spansText(const QString &text) {
    QStringList out;
    for (const auto &s : SuperRichText::parse(kMarkers, text, TextStyle{.fontSize = 11}))
        out << s.text + "/" + QString::number(s.style.fontSize.value_or(0));
    return out.join(' ');
}
} // namespace

class TestSuperRichText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("spans");
        QTest::newRow("no marker") << "库存总额" << "库存总额/11";
        QTest::newRow("one run") << "库存：┋12┋件" << "库存：/11 12/20 件/11";
        QTest::newRow("odd marker stays visible") << "a┋b┋c┋d" << "a/11 b/20 c┋d/11";
        QTest::newRow("empty run") << "a┋┋b" << "a/11 /20 b/11";
        QTest::newRow("two markers") << "┋x┋ and ‡y‡" << "x/20  and /11 y/30";
        QTest::newRow("no run across a line break") << "a┋b\nc┋d" << "a┋b\nc┋d/11";
        QTest::newRow("same run twice") << "┋1┋+┋1┋" << "1/20 +/11 1/20";
        // Interleaved markers: nothing of the text is lost, each run keeps its own marker.
        QTest::newRow("interleaved") << "┋‡a┋b‡c‡" << "‡a/20 b/11 c/30";
        QTest::newRow("interleaved, other order") << "‡x┋y‡z┋" << "x┋y/30 z┋/11";
        QTest::newRow("three markers") << "║q║┋w┋‡e‡" << "q/40 w/20 e/30";
        QTest::newRow("empty text") << "" << "/11";
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(QString, spans);
        QCOMPARE(spansText(text), spans);
    }

    // A run takes the base size and weight, but not the base colour.
    void runsInheritSizeAndWeightNotColour() {
        const TextStyle base{.fontSize = 11, .fontWeight = 700, .color = QColor(Qt::gray)};
        SuperRichText view({{"┋", {.color = QColor(Qt::red)}}, {"‡", {}}}, "a┋b┋‡c‡", {.style = base});
        const auto spans = view.spans();
        QCOMPARE(spans.size(), 3);
        QCOMPARE(view.resolvedStyle(spans[0]).color, QColor(Qt::gray));
        const TextStyle red = view.resolvedStyle(spans[1]);
        QCOMPARE(*red.fontSize, 11.0);
        QCOMPARE(*red.fontWeight, 700);
        QCOMPARE(*red.color, QColor(Qt::red));
        // A marker style without a colour shows the default text colour.
        QCOMPARE(*view.resolvedStyle(spans[2]).color, ThemeColor::pick(0xFF272727, 0xFFC9C9C9));
        QCOMPARE(view.shownText(), QString("abc"));
    }

    void rebuildGivesTheSameSpans() {
        SuperRichText view(kMarkers, "x┋1┋y", {});
        const auto first = view.spans();
        view.setText("other");
        view.setText("x┋1┋y");
        QCOMPARE(view.spans(), first);
    }

    void lineLimitCutsWithAnEllipsis() {
        SuperRichText view(kMarkers, QString(80, QChar(u'商')), {.style = TextStyle{.fontSize = 14}, .maxLines = 2,
                                                                .overflow = TextOverflow::ellipsis});
        view.resize(120, 200);
        const QStringList lines = view.visibleLines();
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.last().endsWith(QChar(0x2026)));
        QVERIFY(view.heightForWidth(120) < view.heightForWidth(2000) * 3);
    }

    void wrapsToTheWidth() {
        SuperRichText view(kMarkers, QString(40, QChar(u'商')), {.style = TextStyle{.fontSize = 14}});
        const int one = view.heightForWidth(5000);
        QVERIFY(view.heightForWidth(100) > 3 * one);
        QVERIFY(view.sizeHint().width() > 400);
    }

    // A figure in a short place is drawn smaller on its one line, all its runs
    // alike, never wrapped or cut, down to its floor; its minimum width is the
    // floor's; with room it keeps its size.
    void figureFitsItsWidth_data() {
        QTest::addColumn<double>("share"); // of the natural width given
        QTest::addColumn<bool>("smaller");
        QTest::newRow("room to spare") << 1.2 << false;
        QTest::newRow("just wide enough") << 1.0 << false;
        QTest::newRow("three quarters") << 0.75 << true;
        QTest::newRow("at the floor") << SuperRichText::kFitFloor << true;
    }
    void figureFitsItsWidth() {
        QFETCH(double, share);
        QFETCH(bool, smaller);
        const QString text = QStringLiteral("┋￥┋4575759965.05");
        SuperRichText view(kMarkers, text, {.style = TST::contentBold(), .textAlign = Qt::AlignRight, .fitWidth = true});
        const int natural = view.sizeHint().width();
        QVERIFY(natural > 80);
        const int least = view.minimumSizeHint().width();
        QVERIFY(least < natural && least >= natural * SuperRichText::kFitFloor - 1);
        QVERIFY(!view.hasHeightForWidth());
        // at the floor: the narrowest width the view asks for
        const int width = share == SuperRichText::kFitFloor ? least : int(std::ceil(natural * share));
        view.resize(width, view.sizeHint().height());
        QCOMPARE(view.visibleLines(), QStringList{view.shownText()});
        QVERIFY2(view.shownWidth() <= view.width() + 0.5, qPrintable(QStringLiteral("%1 in %2").arg(view.shownWidth()).arg(view.width())));
        QCOMPARE(view.shownScale() < 1, smaller);
        QVERIFY(view.shownScale() >= SuperRichText::kFitFloor);
        // wider again: its own size back
        view.resize(natural + 10, view.height());
        QCOMPARE(view.shownScale(), 1.0);
    }

    // Heights kept for several widths at once match a fresh view's at each,
    // across a text change and in either order; a width the text fits gives
    // the unwrapped height, unless explicit lines pass the line limit.
    void heightsAtSeveralWidths() {
        const TextStyle style{.fontSize = 14};
        const QString longText(40, QChar(u'商')), other(90, QChar(u'货'));
        SuperRichText view(kMarkers, longText, {.style = style});
        const QList<int> widths{100, 5000, 180, 260, 100, 333, 180, 5000};
        const auto fresh = [&](const QString &text, int w) {
            SuperRichText v(kMarkers, text, {.style = style});
            return v.heightForWidth(w);
        };
        for (int w : widths)
            QCOMPARE(view.heightForWidth(w), fresh(longText, w));
        view.setText(other);
        for (int w : widths)
            QCOMPARE(view.heightForWidth(w), fresh(other, w));
        QCOMPARE(view.heightForWidth(view.sizeHint().width()), view.sizeHint().height());

        SuperRichText limited(kMarkers, QStringLiteral("一\n二\n三"), {.style = style, .maxLines = 2});
        const int two = limited.heightForWidth(5000);
        SuperRichText plain(kMarkers, QStringLiteral("一\n二"), {.style = style});
        QCOMPARE(two, plain.heightForWidth(5000));
    }

    // Colours are taken when the text is laid out and the layout is kept between
    // paints: after a switch to the dark look a view painted before paints as one
    // made under the dark look; back in the light look, as it first did.
    void keptLayoutFollowsTheLook() {
        const QList<MarkerText> markers{{"┋", {.fontSize = 16}}};
        const QString text = QStringLiteral("销售数量\n┋128┋");
        const SuperRichTextArgs args{.style = TextStyle{.fontSize = 14}, .textAlign = Qt::AlignCenter};
        const auto shot = [](QWidget &w) { return w.grab().toImage(); };
        const auto blockShot = [&] (const RichTextBlock &b) {
            QImage img(120, 50, QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            QPainter p(&img);
            b.paint(p, QRectF(0, 0, 120, 50), QFont());
            return img;
        };
        const bool wasDark = ENV::isDark;
        SuperRichText kept(markers, text, args);
        kept.resize(120, 50);
        const RichTextBlock keptBlock(markers, text, args);
        const QImage light = shot(kept);
        const QImage lightBlock = blockShot(keptBlock);

        {
            ENV::isDark = true;
            RGB::apply(0, true);
            SuperRichText fresh(markers, text, args);
            fresh.resize(120, 50);
            const QImage now = shot(fresh);
            QVERIFY(now != light);
            QCOMPARE(shot(kept), now);
            QCOMPARE(blockShot(keptBlock), blockShot(RichTextBlock(markers, text, args)));
        }
        ENV::isDark = false;
        RGB::apply(0, false);
        QCOMPARE(shot(kept), light);
        QCOMPARE(blockShot(keptBlock), lightBlock);
        ENV::isDark = wasDark;
        RGB::apply(0, wasDark);
    }
};

KELVO_TEST_CLASS(TestSuperRichText);
#include "tst_super_rich_text.moc"
