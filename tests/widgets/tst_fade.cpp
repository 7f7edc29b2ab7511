#include "support/drive.h"
#include "support/test_registry.h"
#include "widgets/paint/fade.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

namespace fade_test {
QWidget *filled(QColor c, QWidget *parent) {
    auto *w = new QWidget(parent);
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, c);
    w->setPalette(pal);
    return w;
}

// Channels within a step of the blend of `top` over `under` at `opacity`.
bool blends(QColor got, QColor top, QColor under, double opacity) {
    auto near = [&](int g, int t, int u) { return std::abs(g - (t * opacity + u * (1 - opacity))) <= 3; };
    return near(got.red(), top.red(), under.red()) && near(got.green(), top.green(), under.green())
           && near(got.blue(), top.blue(), under.blue());
}

// A red window, a green strip under part of the target, the blue target with a
// button and a field, and a yellow box stacked above the target's corner.
struct Scene {
    QWidget window;
    QWidget *strip, *target, *above;
    QPushButton *button;
    QLineEdit *field;
    int presses = 0;
    Scene() {
        window.resize(300, 200);
        QPalette pal = window.palette();
        pal.setColor(QPalette::Window, Qt::red);
        window.setPalette(pal);
        strip = filled(Qt::green, &window);
        strip->setGeometry(0, 40, 300, 20);
        target = filled(Qt::blue, &window);
        target->setGeometry(20, 20, 200, 120);
        button = new QPushButton(QStringLiteral("按"), target);
        button->setGeometry(10, 80, 60, 30);
        QObject::connect(button, &QPushButton::clicked, [this] { ++presses; });
        field = new QLineEdit(target);
        field->setGeometry(100, 80, 90, 30);
        above = filled(Qt::yellow, &window);
        above->setGeometry(200, 120, 50, 50);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kelvo::test::kPatienceMs));
    }
    QColor at(QPoint p) { return window.grab().toImage().pixelColor(p); }
};
} // namespace fade_test

using namespace fade_test;

// The kit's one fade: what lies beneath shows through, the faded widget stays live.
class TestFade : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsWhatLiesBeneath_data() {
        QTest::addColumn<double>("opacity");
        QTest::newRow("gone") << 0.0;
        QTest::newRow("half") << 0.5;
        QTest::newRow("whole") << 1.0;
    }
    void showsWhatLiesBeneath() {
        QFETCH(double, opacity);
        Scene s;
        Fade::on(s.target)->setOpacity(opacity);
        QCOMPARE(Fade::opacityOf(s.target), opacity);
        // Over the window, over the strip beneath, and the box above untouched.
        QVERIFY(blends(s.at({30, 30}), Qt::blue, Qt::red, opacity));
        QVERIFY(blends(s.at({30, 50}), Qt::blue, Qt::green, opacity));
        QCOMPARE(s.at({210, 130}), QColor(Qt::yellow));
        QCOMPARE(s.at({5, 5}), QColor(Qt::red));
    }

    void theFadedWidgetStaysLive() {
        Scene s;
        Fade *fade = Fade::on(s.target);
        fade->setOpacity(0);
        drive::click(s.button);
        QCOMPARE(s.presses, 1);
        drive::click(s.field);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab"));
        QCOMPARE(s.field->text(), QStringLiteral("ab"));
        // A child added while faded fades too.
        auto *late = filled(Qt::white, s.target);
        late->setGeometry(0, 0, 10, 10);
        late->show();
        QVERIFY(blends(s.at({22, 22}), Qt::white, Qt::red, 0));
    }

    void followsTheTargetAndEnds() {
        Scene s;
        Fade *fade = Fade::on(s.target);
        fade->setOpacity(0);
        s.target->setGeometry(60, 20, 200, 120);
        QCOMPARE(s.at({30, 30}), QColor(Qt::red));
        QVERIFY(blends(s.at({70, 50}), Qt::blue, Qt::green, 0));
        QSignalSpy done(fade, &Fade::finished);
        fade->animate(1, 60, QEasingCurve::OutCubic);
        QVERIFY(fade->opacity() < 1);
        QTRY_COMPARE(done.size(), 1);
        QCOMPARE(fade->opacity(), 1.0);
        QCOMPARE(s.at({70, 30}), QColor(Qt::blue));
        // Fading out from where it stands.
        fade->animate(0, 60);
        QTRY_COMPARE(done.size(), 2);
        QCOMPARE(s.at({70, 30}), QColor(Qt::red));
    }
};

KELVO_TEST_CLASS(TestFade);

#include "tst_fade.moc"
