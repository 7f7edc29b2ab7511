/*
 * Exercises the customer combo box against the sandbox's partner list: typing, clearing, the
 * drop-down button, the keyboard and values set by the caller. A Bench puts one ComboSelector in a
 * window and records what its callbacks receive, while partnerPage() notes each load before
 * sending it. Most tests act on the field or the button, wait for the list, then compare these
 * records with what is shown. Comparing the number of loads shows that an action caused one
 * search, or none. The sandbox is made in init() and must be there before a list is opened.
 */
#include "picker_fixture.h"
#include "support/held_clock.h"
#include "support/test_registry.h"
#include "widgets/list/lazy_list.h"
#include "widgets/editor/combo_selector.h"
#include "widgets/editor/text_editor.h"
#include "widgets/overlay/overlay_entry_sheet.h"
#include "widgets/text/super_rich_text.h"

#include <QApplication>
#include <QLineEdit>

using namespace pickers;

namespace {
// One load as the combo box asked for it; the defaulted comparison lets whole lists of loads be
// compared at once.
struct Call {
    int page;
    int pageSize;
    QString search;
    bool operator==(const Call &) const = default;
};

// Partners of the sandbox, 40 a page, searched with the typed text.
QCoro::Task<std::optional<QList<Map>>> partnerPage(QList<Call> *calls, int page, int pageSize, QString q) {
    // Noted before the request goes out, so a load shows up here even while its reply is held
    // back.
    calls->append({page, pageSize, q});
    // Stays empty unless the request succeeds, which keeps a failed load apart from a page with no
    // rows. The callback writes to it by reference; it lives in the coroutine until the awaited
    // call is over.
    std::optional<QList<Map>> out;
    RequestArgs<> args{.url = QStringLiteral("base/tp/list"),
                       .getParam = QueryParams{{QStringLiteral("page"), page},
                                               {QStringLiteral("page_size"), pageSize},
                                               {QStringLiteral("q"), q}},
                       .onSuccess = [&out](std::optional<Map> reply, int) {
                           out = QList<Map>();
                           for (const auto &row : reply->at("data"))
                               out->append(row);
                       }};
    auto call = DioUtils::instance().requestNetwork(std::move(args));
    co_await call;
    co_return out;
}

QString nameOf(const Map &m) { return QString::fromStdString(m.value("name", std::string())); }

// The combo box is a child of the window in screen. Its callbacks write into this object through
// its address, so a Bench must stay where it was built.
struct Bench {
    Screen screen;
    QList<Call> calls;
    QList<Map> chosen;
    int clears = 0;
    QStringList notFound;
    ComboSelector *combo = nullptr;

    explicit Bench(bool withNotFound = false, QPoint at = QPoint(50, 50),
                   std::optional<QString> value = std::nullopt) {
        ComboSelectorArgs args{.title = textView(QStringLiteral("客户："), {.fontSize = 13}),
                               .value = value,
                               .subField = QStringLiteral("tel"),
                               .loader = [this](int p, int s, QString q) { return partnerPage(&calls, p, s, std::move(q)); },
                               .onSelected = [this](const Map &m) { chosen.append(m); },
                               .onClear = [this] { ++clears; }};
        // The handler is set on request, because its presence alone decides whether the list has a
        // "not found" footer.
        if (withNotFound)
            args.onNotFound = [this](QString text) -> QCoro::Task<> {
                notFound.append(text);
                co_return;
            };
        combo = new ComboSelector(std::move(args), screen.window());
        combo->move(at);
        combo->show();
        QTest::qWait(0);
    }
    QLineEdit *field() const { return combo->editor()->field(); }
    // The field takes the focus and, a moment later, selects its text.
    void focusField() const {
        field()->setFocus();
        QTest::qWait(20);
    }
    // Null while there is no list, so waitList() comes first.
    QWidget *row(int i) const { return combo->list() ? combo->list()->rowWidget(i) : nullptr; }
    void waitList() const { QTRY_VERIFY(combo->isListShown()); }
};
} // namespace

class TestComboSelector : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSandbox> sb_;

private Q_SLOTS:
    void init() {
        // Signed in anew for each test, so a delay set on one server cannot reach the next test.
        sb_ = signedInSandbox();
    }
    void cleanup() {
        sb_.reset();
    }

    void typingOpensOneSearchedList() {
        Bench b;
        QCOMPARE(b.combo->size(), QSize(200, 34));
        b.focusField();
        {
            // The second key comes before the first one's pause is over: one search.
            HeldClock clock;
            // The held clock moves the search pause by hand, while qWait() lets real time pass
            // without ending it. After the second key the clock goes to one short of the full
            // delay. That is already past the first key's pause, so no call yet means the second
            // key started the pause again; the last millisecond sets off the search.
            typeText(b.field(), QStringLiteral("温"));
            clock.advance(ComboSelector::kSearchDelayMs / 2);
            QTest::qWait(ComboSelector::kSearchDelayMs);
            typeText(b.field(), QStringLiteral("州"));
            clock.advance(ComboSelector::kSearchDelayMs - 1);
            QTest::qWait(ComboSelector::kSearchDelayMs);
            QVERIFY(b.calls.isEmpty());
            clock.advance(1);
            QTRY_VERIFY(!b.calls.isEmpty());
        }
        b.waitList();
        QCOMPARE(b.calls, (QList<Call>{{1, 40, "温州"}}));
        QVERIFY(!b.combo->items().isEmpty());
        // The matches are marked in the name.
        auto *name = b.row(0)->findChild<SuperRichText *>();
        QVERIFY(name->text().contains("‡温州‡"));
        // The ‡ marks belong to the stored text; what is shown must still read as the plain name.
        QCOMPARE(name->shownText(), nameOf(b.combo->items().first()));
        // The list stands 5 below the field, as wide as the field row.
        // the card without the room around it for its shadow
        const QRect card = b.combo->dropDown()->parentWidget()->geometry().marginsRemoved(OverlayEntrySheet::kShadowRoom.margins());
        const QPoint below = b.combo->mapTo(b.screen.window(), QPoint(0, b.combo->height()));
        QCOMPARE(card.y(), below.y() + 5);
        // Back on the running clock, a second search left over from the first key would come
        // within this wait.
        QTest::qWait(ComboSelector::kSearchDelayMs * 2);
        QTRY_COMPARE(b.calls.size(), 1);
    }

    void emptyingClearsAndListsEverything() {
        Bench b(false, QPoint(50, 50), QStringLiteral("温州邓总潮牌店"));
        QCOMPARE(b.field()->text(), QString("温州邓总潮牌店"));
        b.focusField();
        // With the whole name selected, one Backspace empties the field in a single change, hence
        // one clear and one load.
        b.field()->selectAll();
        QTest::keyClick(b.field(), Qt::Key_Backspace);
        QCOMPARE(b.clears, 1);
        QCOMPARE(b.calls, (QList<Call>{{1, 40, ""}})); // at once
        b.waitList();
        QCOMPARE(b.combo->items().size(), 40);
        QVERIFY(!b.combo->isLastPage());
        // A full page leaves the next one to the end of the list.
        scrollToEnd(b.combo->list());
        // The second page brings 37 rows, fewer than the 40 asked for, and so marks the end.
        QTRY_COMPARE(b.combo->items().size(), 77);
        QCOMPARE(b.calls.last(), (Call{2, 40, ""}));
        QVERIFY(b.combo->isLastPage());
        QTest::qWait(ComboSelector::kSearchDelayMs * 2);
        QTRY_COMPARE(b.calls.size(), 2);
    }

    // The button asks with an empty search text although a name stands in the field, and leaves
    // that name alone.
    void buttonListsEverythingWhateverTheField() {
        Bench b(false, QPoint(50, 50), QStringLiteral("温州邓总潮牌店"));
        clickButton(b.combo->dropButton());
        b.waitList();
        QCOMPARE(b.calls, (QList<Call>{{1, 40, ""}}));
        QCOMPARE(b.field()->text(), QString("温州邓总潮牌店"));
        QVERIFY(!b.combo->list()->footer()); // no "没找到？ " without a handler
    }

    void choosingWritesTheNameAndHandsTheRecord() {
        Bench b;
        clickButton(b.combo->dropButton());
        b.waitList();
        // Copied before the press, since choosing closes the list.
        const Map second = b.combo->items()[1];
        press(b.row(1));
        QVERIFY(!b.combo->isListShown());
        QCOMPARE(b.field()->text(), nameOf(second));
        QCOMPARE(b.chosen, QList<Map>{second});
        QTest::qWait(ComboSelector::kSearchDelayMs * 2);
        QTRY_COMPARE(b.calls.size(), 1); // writing the name is no search
    }

    // The list opens even with nothing found, as its footer is the way to hand the typed text to
    // the caller.
    void notFoundRowHandsOverTheText() {
        Bench b(true);
        b.focusField();
        typeText(b.field(), QStringLiteral("新客户张三"));
        b.waitList();
        QVERIFY(b.combo->items().isEmpty());
        QWidget *footer = b.combo->list()->footer();
        QVERIFY(footer);
        auto *button = footer->findChild<QWidget *>("comboNotFound");
        QVERIFY(button && button->isVisible());
        press(button);
        QTRY_COMPARE(b.notFound, QStringList{"新客户张三"});
        QVERIFY(!b.combo->isListShown());
    }

    // Three items take 180 where there is room and are cut to 61 where there is no more; a full
    // page fills the 600 it is given.
    void listHeight_data() {
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("room");
        QTest::addColumn<int>("height");
        QTest::newRow("3 items, ample room") << 3 << 600 << 180;
        QTest::newRow("3 items near the bottom") << 3 << 61 << 61;
        QTest::newRow("a full page") << 40 << 600 << 600;
    }
    void listHeight() {
        QFETCH(int, items);
        QFETCH(int, room);
        QFETCH(int, height);
        QCOMPARE(ComboSelector::listHeight(items, room), height);
    }

    void listShrinksNearTheBottom() {
        Bench b(false, QPoint(50, 700));
        b.focusField();
        typeText(b.field(), QStringLiteral("沙河"));
        b.waitList();
        QCOMPARE(b.combo->items().size(), 1);
        const QRect card = b.combo->dropDown()->parentWidget()->geometry().marginsRemoved(OverlayEntrySheet::kShadowRoom.margins());
        // The field starts at 700 and is 34 high, and the gap is 5, so the list begins at 739 and
        // has 61 left in a window of 800.
        QCOMPARE(card.height(), 800 - (700 + 34 + 5));
    }

    void arrowDownOpensThenWalksTheRows() {
        Bench b;
        b.focusField();
        QTest::keyClick(b.field(), Qt::Key_Down);
        b.waitList();
        // The first Down opens the list and puts the focus on the drop-down itself, not on a row.
        // The next one reaches row 0, and the one after it row 1. Keys are therefore sent to
        // whichever widget has the focus at that moment.
        QTRY_COMPARE(QApplication::focusWidget(), b.combo->dropDown());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), b.row(0));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), b.row(1));
        const Map second = b.combo->items()[1];
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(b.chosen, QList<Map>{second});
        QCOMPARE(b.field()->text(), nameOf(second));
    }

    void newestOpeningWinsOverAnOlderReply() {
        Bench b;
        // The delay holds for one reply, so the whole list is kept back while the search typed
        // after it is answered first.
        sb_->server().delayNext("GET", "base/tp/list", 800);
        clickButton(b.combo->dropButton()); // the whole list, held back
        QTRY_COMPARE(b.calls.size(), 1);
        b.focusField();
        typeText(b.field(), QStringLiteral("温州"));
        b.waitList();
        const int found = int(b.combo->items().size());
        // Fewer than 40 matches, so the late reply with its full page would change the count if it
        // were let in.
        QVERIFY(found > 0 && found < 40);
        // Longer than the 800 ms delay, so the older reply has had time to arrive before the count
        // is checked again.
        QTest::qWait(1000);
        QTRY_COMPARE(b.combo->items().size(), found);
        QCOMPARE(b.combo->searchText(), QString("温州"));
    }

    // A value set by the caller is not typing: it starts no search, and emptying the field this
    // way does not call onClear, unlike the Backspace in emptyingClearsAndListsEverything().
    void callerValueReplacesTheText() {
        Bench b(false, QPoint(50, 50), QStringLiteral("零售客户"));
        b.combo->setValue(QStringLiteral("温州邓总潮牌店"));
        QCOMPARE(b.field()->text(), QString("温州邓总潮牌店"));
        b.combo->setValue(std::nullopt);
        QCOMPARE(b.field()->text(), QString());
        QTest::qWait(ComboSelector::kSearchDelayMs * 2);
        QTRY_VERIFY(b.calls.isEmpty());
        QCOMPARE(b.clears, 0);
    }
};

KELVO_TEST_CLASS(TestComboSelector);
#include "tst_combo_selector.moc"
