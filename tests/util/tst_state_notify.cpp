/*
 * Checks the event bus that connects screens by event name. A subscription belongs to a name and
 * to the class of the subscribing object, so a later object of the same class replaces the earlier
 * one, and publish() calls the rest in order of subscription. The bus is one shared instance, so
 * the tests cancel what they subscribed; a leftover entry would still count in a later test.
 */
#include "support/test_registry.h"
#include "util/state_notify.h"

#include <QTest>

namespace {
// None of these has Q_OBJECT, so metaObject() reports plain QObject for all three. The bus has to
// tell them apart by their C++ type.
class HomeState : public QObject {};
class OtherState : public QObject {};
class DerivedHomeState : public HomeState {};
} // namespace

class TestStateNotify : public QObject {
    Q_OBJECT
    StateNotify &bus = StateNotify::inst();

private Q_SLOTS:
    void laterSubscriptionOfSameClassReplaces() {
        HomeState first, second;
        QStringList calls;
        bus.listen("refreshHomePage", &first, [&](const QVariant &) { calls << "first"; });
        bus.listen("refreshHomePage", &second, [&](const QVariant &) { calls << "second"; });
        bus.publish("refreshHomePage");
        // `first` is still alive and was not cancelled; the second listen() alone displaced it.
        QCOMPARE(calls, QStringList{"second"});
        bus.cancel("refreshHomePage", &second);
    }

    void subclassesAreOtherClasses() {
        HomeState base;
        DerivedHomeState derived;
        QStringList calls;
        bus.listen("e", &base, [&](const QVariant &) { calls << "base"; });
        bus.listen("e", &derived, [&](const QVariant &) { calls << "derived"; });
        bus.publish("e");
        QCOMPARE(calls, (QStringList{"base", "derived"}));
        bus.cancel("e", &base);
        bus.cancel("e", &derived);
        // The name goes away with its last subscription, so hasEvent() turns false only after both
        // cancels.
        QVERIFY(!bus.hasEvent("e"));
    }

    void goneScreensAreSkippedNotRemoved() {
        auto *gone = new HomeState;
        OtherState alive;
        QStringList calls;
        bus.listen("refreshPrinter", gone, [&](const QVariant &) { calls << "gone"; });
        bus.listen("refreshPrinter", &alive, [&](const QVariant &) { calls << "alive"; });
        delete gone;
        bus.publish("refreshPrinter");
        QCOMPARE(calls, QStringList{"alive"});
        // Deleting a subscriber silences its entry but does not remove it, so the count stays at
        // 2.
        QCOMPARE(bus.subscriptionCount("refreshPrinter"), 2);
        // a new instance of the gone screen's class takes its place
        HomeState fresh;
        bus.listen("refreshPrinter", &fresh, [&](const QVariant &) { calls << "fresh"; });
        calls.clear();
        bus.publish("refreshPrinter");
        // The stale entry is dropped and the new one added at the end; reusing the old slot would
        // give "fresh" before "alive".
        QCOMPARE(calls, (QStringList{"alive", "fresh"}));
        bus.cancel("refreshPrinter", &fresh);
        bus.cancel("refreshPrinter", &alive);
    }

    void cancelRemovesOnlyItsClassAndTheEmptyName() {
        HomeState home;
        OtherState other;
        int calls = 0;
        bus.listen("refreshOftenModule", &home, [&](const QVariant &) { ++calls; });
        bus.cancel("refreshOftenModule", &other); // no subscription of that class
        bus.publish("refreshOftenModule");
        QCOMPARE(calls, 1);
        bus.cancel("refreshOftenModule", &home);
        QVERIFY(!bus.hasEvent("refreshOftenModule"));
        // Publishing a name without subscribers, whether cancelled or never used, does nothing and
        // must not fail.
        bus.publish("refreshOftenModule");
        bus.publish("nobodyListens");
        QCOMPARE(calls, 1);
    }

    void valueOrNone() {
        HomeState s;
        QList<QVariant> got;
        bus.listen("refreshAppUpgradeDownload", &s, [&](const QVariant &v) { got << v; });
        bus.publish("refreshAppUpgradeDownload", 0.25);
        bus.publish("refreshAppUpgradeDownload");
        QCOMPARE(got.size(), 2);
        QCOMPARE(got[0].toDouble(), 0.25);
        // Publishing without a value still calls the callback, with an invalid QVariant, so
        // receivers should check isValid() before using it.
        QVERIFY(!got[1].isValid());
        bus.cancel("refreshAppUpgradeDownload", &s);
    }

    void callbackCancellingAnotherDuringPublish() {
        HomeState a;
        OtherState b;
        QStringList calls;
        bus.listen("x", &a, [&](const QVariant &) {
            calls << "a";
            // `a` subscribed first, so `b` is cancelled while publish() is still under way.
            // publish() must cope with the list changing and must not call an entry that was
            // removed meanwhile.
            bus.cancel("x", &b);
        });
        bus.listen("x", &b, [&](const QVariant &) { calls << "b"; });
        bus.publish("x");
        QCOMPARE(calls, QStringList{"a"});
        bus.cancel("x", &a);
        QVERIFY(!bus.hasEvent("x"));
    }
};

KELVO_TEST_CLASS(TestStateNotify);
#include "tst_state_notify.moc"
