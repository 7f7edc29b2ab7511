#include "model/print_label_model.h"
#include "print/print_widgets.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "widgets/text/super_rich_text.h"

#include <QTest>

namespace labelviews {

LabelTemplateDataFields piece(const QString &type, double w = 1, double h = 1, qint64 x = 4, qint64 across = 0, qint64 align = 0) {
    LabelTemplateDataFields f;
    f.type = type;
    f.width = w;
    f.height = h;
    f.x = x;
    f.y = 3;
    f.spaceBetween = across;
    f.align = align;
    return f;
}

class TestLabelViews : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { labelFontSize = 7; }

    // The text's box by its factors: natural at 1 and 1, else factor × size ×
    // display width ÷ 2 across and factor × size down.
    void textBox_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("h");
        QTest::addColumn<bool>("stretched");
        QTest::addColumn<QSizeF>("box"); // empty: the text's own
        QTest::newRow("natural") << "ab货" << 1.0 << 1.0 << false << QSizeF();
        QTest::newRow("wide") << "ab货" << 2.0 << 1.0 << true << QSizeF(40, 10);
        QTest::newRow("tall") << "ab货" << 1.0 << 1.2 << true << QSizeF(20, 12);
        QTest::newRow("latin") << "79" << 1.5 << 1.5 << true << QSizeF(15, 15);
    }
    void textBox() {
        QFETCH(QString, text);
        QFETCH(double, w);
        QFETCH(double, h);
        QFETCH(bool, stretched);
        QFETCH(QSizeF, box);
        LabelTemplateDataFields f = piece("text", w, h);
        QWidget host;
        auto *t = new LabelText(text, &f, TextStyle{.fontSize = 10}, &host);
        QCOMPARE(t->stretched(), stretched);
        if (box.isEmpty()) {
            QCOMPARE(t->boxSize().height(), 10.0);
            QVERIFY(t->boxSize().width() > 10);
        } else {
            QCOMPARE(t->boxSize(), box);
        }
        // once shown, the element learns the width the text took
        t->resize(t->sizeHint());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host, kelvo::test::kPatienceMs));
        QTRY_VERIFY(f.labelWidth.has_value());
        QCOMPARE(*f.labelWidth, double(t->width()));
    }

    // A barcode without a value says so instead of bars; with one its size
    // follows its characters and the run's label font size.
    void barcode() {
        LabelTemplateDataFields f = piece("barcode", 1, 8);
        LabelPrtWidget none(&f, 4, 200, false, QString());
        auto *note = none.findChild<SuperRichText *>("noBarcode");
        QVERIFY(note);
        QCOMPARE(note->text(), QString("货品无条码"));
        QVERIFY(none.contentRect().height() >= 32);
        LabelPrtWidget bars(&f, 3.3, 200, false, QStringLiteral("6901234567892"));
        QVERIFY(!bars.findChild<SuperRichText *>("noBarcode"));
        QCOMPARE(bars.contentRect().width(), 13 * 5.5 + 35);
        QCOMPARE(bars.contentRect().height(), 8 * 3.3 + 7.0);
        labelFontSize = 10;
        LabelPrtWidget larger(&f, 3.3, 200, false, QStringLiteral("6901234567892"));
        QCOMPARE(larger.contentRect().height(), 8 * 3.3 + 10.0);
    }

    // Selecting draws the orange border in the room the clear one kept: nothing moves.
    void selecting() {
        for (const char *type : {"text", "barcode", "qrcode"}) {
            LabelTemplateDataFields f = piece(type, 10, 6);
            LabelPrtWidget plain(&f, 4, 200, false, QStringLiteral("ab货"));
            LabelPrtWidget chosen(&f, 4, 200, true, QStringLiteral("ab货"));
            QCOMPARE(chosen.sizeHint(), plain.sizeHint());
            QCOMPARE(chosen.contentRect(), plain.contentRect());
            QCOMPARE(plain.contentRect().topLeft(), QPointF(3, 3));
            const QImage on = chosen.grab().toImage(), off = plain.grab().toImage();
            QCOMPARE(on.pixelColor(1, 1), KitColor::accent());
            QVERIFY(off.pixelColor(1, 1) != KitColor::accent());
        }
    }

    // A QR code is 0.8 × its width in millimetres × the scale on each side.
    void qrcode() {
        LabelTemplateDataFields f = piece("qrcode", 16);
        LabelPrtWidget q(&f, 5, 200, false, QStringLiteral("https://k.example"));
        QCOMPARE(q.contentRect().size(), QSizeF(64, 64));
        const QImage img = q.grab().toImage();
        QVERIFY(gallery::notBlank(img));
    }

    // Placed on a label: at x × scale, or across from the left edge to 5
    // pixels before the right whatever the x; right-aligned text against that end.
    void positioned() {
        LabelTemplateDataFields placed = piece("text", 1, 1, 4);
        PositionedLabelPrtWidget a(&placed, 5, "品名", 200);
        QCOMPARE(a.element()->pos(), QPoint(20, 15));
        LabelTemplateDataFields across = piece("text", 1, 1, 30, 1, 2);
        PositionedLabelPrtWidget b(&across, 5, "右", 200);
        QCOMPARE(b.element()->pos(), QPoint(0, 15));
        QCOMPARE(b.element()->width(), 195);
        LabelText *t = b.element()->textView();
        QVERIFY(t);
        QVERIFY(std::abs(t->geometry().right() + 1 - (195 - LabelPrtWidget::kBorder)) <= 1);
    }

    // A picture element: the lost note for a local file that is gone.
    void picture() {
        LabelTemplateDataFields f = piece("image", 10);
        f.value = QStringLiteral("/nowhere/gone.png");
        LabelPrtWidget lost(&f, 4, 200, false, QString());
        QVERIFY(lost.findChild<SuperRichText *>("lostPicture"));
        f.value = QString();
        LabelPrtWidget none(&f, 4, 200, false, QString());
        QVERIFY(none.findChild<PrtTemplateImage *>()->image());
    }
};

} // namespace labelviews

using labelviews::TestLabelViews;
KELVO_TEST_CLASS(TestLabelViews);
#include "tst_label_views.moc"
