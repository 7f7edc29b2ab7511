/*
 * Builds the editor widgets in many states, once for each look in gallery::kLooks, and saves what
 * they look like as PNG files. Three builders each return one card of widgets; families() puts a
 * card on a screen and saves it, while popups() opens pickers, sheets and a dialog from live
 * editors and saves the host window around them. No picture is compared with a stored one: the
 * checks cover popups coming up, images being written and the month combo's choice. The look is
 * shared state, so both tests switch it before they build a widget.
 */
#include "editor_helpers.h"
#include "clock/clock.h"
#include "support/drive.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "model/bill/bill_model.h"
#include "widgets/button/ex_button.h"
#include "widgets/dialog/discount_dialog.h"
#include "widgets/editor/click_item.h"
#include "widgets/editor/date_scope_selector.h"
#include "widgets/editor/date_selector.h"
#include "widgets/editor/item_editor.h"
#include "widgets/editor/number_editor.h"
#include "widgets/ex_icon.h"
#include "widgets/layout/flex_list.h"
#include "widgets/overlay/overlay_entry_sheet.h"
#include "widgets/tabBar/scroll_page_bar.h"
#include "widgets/text/super_rich_text.h"
#include "util/theme.h"

#include <QDir>
#include <QPainter>
#include <QTest>

// The editors in the light and the dark look, as PNG files under the build
// folder for people to look at.
namespace {
// The column takes the least height its children need, so the card's sizeHint() is the height of
// the whole picture and families() can size the screen from it. The colours are asked for here,
// while the card is built, so the look has to be set before the call.
QWidget *card(const QList<QWidget *> &kids) {
    return new FlexList(kids, {.axis = FlexAxis::column, .mainSize = MainAxisSize::min,
                               .crossAlignment = CrossAxisAlignment::start, .padding = Insets::all(10),
                               .color = ThemeColor::card(), .borderRadius = Radii::all(9)});
}

QWidget *caption(const QString &t) { return textView(t, {.fontSize = 12, .color = KitColor::secondaryText()}); }

QWidget *rows() {
    // One border value serves all the rows below that have a dividing line, so they stay alike
    // when it is changed.
    const BorderSide line{ThemeColor::divider(), 1};
    return card({
        caption("ClickItem"),
        new ClickItem({.title = "客户", .value = "张三 13800138000", .border = RowBorder::below(line), .titleWidth = 80}),
        new ClickItem({.title = "仓库", .border = RowBorder::below(line), .titleWidth = 80}),
        new ClickItem({.title = "供应商", .value = "华南布业", .subtitle = "默认供应商", .border = RowBorder::below(line),
                       .titleWidth = 80, .showClear = true}),
        new ClickItem({.title = "日期", .value = "2025-03-15", .textAlign = Qt::AlignRight, .border = RowBorder::below(line),
                       .leading = new ExIcon(59109, {.color = RGB::primary, .size = 20}), .titleWidth = 80}),
        caption("ClickSelectItem"),
        new ClickSelectItem(ClickSelectItemArgs<QString>{.title = "结算方式", .items = {"现金", "银行卡"}, .value = "现金"}),
        caption("ItemEditor / ItemText"),
        new ItemEditor({.title = textView("整单折扣率", {.fontSize = 14.2, .color = ThemeColor::text()}),
                        .subtitle = textView("输入8代表打8折", {.fontSize = 13, .color = KitColor::secondaryText()}),
                        .titleWidth = 160, .textAlign = Qt::AlignRight, .keyboardType = KeyboardType::decimal,
                        .iniValue = "8.5"}),
        new ItemEditor({.title = textView("折扣", {.color = ThemeColor::text()}), .fillColor = ThemeColor::canvas(),
                        .height = 36, .suffix = textView("折", {.color = ThemeColor::text()})}),
        new ItemText({.title = "单号：", .value = "XS20250315001"}),
    });
}

// The controllers have to be made before the card, because the editors take them as arguments, and
// can only be given to the card once it exists.
QWidget *numbers() {
    auto *lo = new TextController("10");
    // Left empty on purpose of the picture: the range row then shows a filled lower field, 10,
    // beside an upper field with no text.
    auto *hi = new TextController;
    auto *limit = new TextController("500");
    auto *box = card({
        caption("QtyEditor: 0, 3, spec, zero text"),
        new QtyEditor({.width = 60, .value = 0, .iconSize = 30}),
        new QtyEditor({.width = 60, .value = 3, .iconSize = 30, .iconColor = RGB::primary}),
        new QtyEditor({.width = 60, .value = 0, .iconSize = 30, .isSpec = true, .iconColor = RGB::primary}),
        new QtyEditor({.width = 60, .value = 0, .iconSize = 34, .showMinus = true, .zeroText = "录入"}),
        caption("ScopeEditor"),
        new ScopeEditor({.title = textView("数量", {.color = ThemeColor::text()}), .minCtrl = lo, .maxCtrl = hi}),
        caption("ScopeIntEditor"),
        new ScopeIntEditor({.value = 3, .iconSize = 26, .color = KitColor::positive(), .max = 6, .min = 1,
                            .style = TextStyle{.fontSize = 13.6, .fontWeight = 700, .color = KitColor::positive()}}),
        caption("SelectEditor"),
        new SelectEditor({.keyboardType = KeyboardType::decimal,
                          .title = new SuperRichText({MarkerText{"┋", {.color = ThemeColor::error()}}}, "┋*┋库存上限",
                                                     {.style = TextStyle{.fontSize = 14.2, .color = ThemeColor::text()}}),
                          .controller = limit, .border = RowBorder::below({ThemeColor::divider(), 1}), .decimalPlaces = 0}),
    });
    // The controllers are created without a parent. As children of the card they live as long as
    // the editors that use them and are deleted with it.
    for (auto *c : {lo, hi, limit})
        c->setParent(box);
    return box;
}

QWidget *dates() {
    auto *pages = new PageController;
    // The selector below gets a count of 12, so with pages counted from 0 page 11 is the last one.
    pages->setPage(11.0);
    // The list is filled here through a reference and then handed over as a shared pointer, so
    // whoever keeps a copy of the pointer keeps the periods after this function returns.
    auto list = std::make_shared<QList<DatePeriod>>();
    DateScopeMixin::getDateScope("本月", *list, 12);
    // Built apart from the others because it needs an object name further down; it starts with no
    // dates, unlike the combo shown just before it.
    auto *section = new DateScopeCombo({});
    auto *box = card({
        caption("DateSelector"),
        new DateSelector({}),
        new DateSelector({.date = QDateTime(QDate(2025, 3, 15), QTime(9, 0))}),
        caption("DateRangeSelector"),
        new DateRangeSelector({.separator = textView("  至  ", {.fontSize = 13, .color = ThemeColor::text()})}),
        new DateRangeSelector({.begin = QDate(2025, 3, 1).startOfDay(),
                               .separator = textView("  至  ", {.fontSize = 13, .color = ThemeColor::text()})}),
        new DateRangeSelector({.begin = QDate(2025, 3, 1).startOfDay(), .end = QDate(2025, 3, 31).startOfDay(),
                               .separator = textView(" ~ ", {.fontSize = 13, .color = ThemeColor::text()})}),
        caption("TwoDateSelector"),
        new TwoDateSelector({.begin = QDate(2025, 3, 1).startOfDay(), .end = QDate(2025, 3, 31).startOfDay()}),
        caption("DateScopeCombo: scope, section"),
        new DateScopeCombo({.begin = QDate(2025, 2, 14).startOfDay(), .end = QDate(2025, 3, 15).startOfDay()}),
        section,
        caption("DateScopePageSelector: section, scope, all"),
        new DateScopePageSelector({.pageController = pages, .count = 12, .timeType = TimeScopeType::section, .list = list}),
        new DateScopePageSelector({.begin = QDate(2025, 3, 1).startOfDay(), .end = QDate(2025, 3, 9).startOfDay(),
                                   .alignment = Qt::AlignRight | Qt::AlignVCenter, .timeType = TimeScopeType::scope}),
        new DateScopePageSelector({}),
    });
    pages->setParent(box);
    // families() looks this combo up by the name to press its menu. The other two cards hold no
    // such child, so that step is skipped for them.
    section->setObjectName("sectionCombo");
    return box;
}

} // namespace

// The two helpers stay outside the slots section, since Qt Test runs each private slot as a test
// of its own, apart from its reserved names such as initTestCase.
class TestEditorGallery : public QObject {
    Q_OBJECT

    void save(QWidget *w, const QString &name) {
        // grab() paints the widget with its children only, so a popup gets into the picture only
        // when the widget passed in contains it. That is why shot() hands over the host window and
        // not the editor.
        const QImage img = w->grab().toImage();
        QVERIFY(img.save(gallery::dir() + "/editors_" + name + ".png"));
    }

    // Shows the route that `open` starts, waits for it to settle and saves the window.
    void shot(HostWindow &host, const QString &name, const std::function<void()> &open) {
        // The lambda runs before this method returns, so callers can capture their locals by
        // reference.
        open();
        // Polled, because a route may appear only after some turns of the event loop. The null
        // test comes first, as there may be no route yet to ask about fading.
        QTRY_VERIFY(ModalRoute::top() && !ModalRoute::top()->isFading());
        QTest::qWait(30);
        save(host.win.get(), name);
        // Routes can be stacked, so the top one is asked for anew after each close. The zero wait
        // lets the event loop run, which gives the closing a chance to finish. A route left open
        // would be taken for the new one by the next shot.
        while (ModalRoute::top()) {
            ModalRoute::top()->close();
            QTest::qWait(0);
        }
    }

private Q_SLOTS:
    void initTestCase() { useFirm(2, 2, 2, false); }
    // The look and the firm settings lie outside this object and outlast it, so both are put back
    // for whatever runs next in the same process.
    void cleanupTestCase() {
        gallery::useLook(false);
        Firm::config.reset();
    }

    void families() {
        for (const auto &look : gallery::kLooks) {
            gallery::useLook(look.dark);
            for (auto [name, make] : {std::pair{"rows", &rows}, std::pair{"numbers", &numbers}, std::pair{"dates", &dates}}) {
                // Both last for one picture. The screen is declared later, so it is destroyed
                // first and takes the card, its editors and their controllers with it.
                HostWindow host;
                gallery::Screen screen;
                auto *content = make();
                // Done before the screen is shown: setParent() hides a widget, and a child given
                // to a visible parent stays hidden until it is shown itself.
                content->setParent(&screen);
                content->move(10, 10);
                // The width is fixed and the height comes from the card. With the card at 10, 10
                // this leaves a margin of 10 on each side: 480 + 20 = 500 wide, and a card 600
                // high gives a screen of 620.
                content->resize(QSize(480, content->sizeHint().height()));
                screen.resize(500, content->sizeHint().height() + 20);
                screen.show();
                if (auto *combo = screen.findChild<DateScopeCombo *>("sectionCombo")) {
                    // The menu is driven by real presses, so the picture shows the combo after a
                    // choice and not just as it was built.
                    clickButton(combo->menuButton());
                    clickButton(buttonWithText(combo->menu()->card(), "本月"));
                    // The strip stands on this month.
                    const QDate today = Clock::today();
                    // On 15 March the start has to become 1 March. The value is polled because the
                    // choice may arrive after the press has returned.
                    QTRY_COMPARE(combo->start().date(), QDate(today.year(), today.month(), 1));
                    // The current month is the newest entry and so the last: in a strip of 12 the
                    // index is 11.
                    QCOMPARE(combo->selectedIndex(), int(combo->strip().size()) - 1);
                }
                QTest::qWait(50);
                save(&screen, QString("%1_%2").arg(name, look.name));
            }
        }
    }

    // All editors of one look share a host window and stay in it until the look is done, later
    // ones lying over earlier ones where they overlap. Each shot leaves no route behind, so the
    // next one starts from a plain window.
    void popups() {
        for (const auto &look : gallery::kLooks) {
            gallery::useLook(look.dark);
            const QString suffix = QString("_") + look.name;
            HostWindow host;
            host->resize(720, 820);

            auto *day = new DateSelector({.date = QDate(2025, 3, 15).startOfDay()}, host.win.get());
            day->show();
            shot(host, "date_picker" + suffix, [&] { clickButton(day->button()); });

            // Counted back from the clock's today, so both ends lie in the past: on 15 March the
            // range runs from 6 to 13 March.
            auto *range = new DateRangeSelector({.begin = Clock::today().addDays(-9).startOfDay(),
                                                 .end = Clock::today().addDays(-2).startOfDay()},
                                                host.win.get());
            range->resize(300, 40);
            range->show();
            shot(host, "range_picker" + suffix, [&] { drive::click(range->button(), Qt::LeftButton); });

            auto *years = new DateSelector({.date = QDate(2025, 3, 15).startOfDay()}, host.win.get());
            years->show();
            // Two presses are needed: the first opens the calendar, and the second, on its title,
            // has to come after it because openCalendar() looks for a calendar that is already
            // open.
            shot(host, "year_list" + suffix, [&] {
                clickButton(years->button());
                clickButton(openCalendar()->titleButton());
            });

            auto *pick = new ClickSelectItem(ClickSelectItemArgs<QString>{
                                                 .title = "结算方式", .items = {"现金", "银行卡", "微信", "支付宝"},
                                                 .value = "现金",
                                                 .itemBuilder = [](const QString &s, int) {
                                                     return textView(s, {.fontSize = 14.2, .color = ThemeColor::text()});
                                                 }},
                                             host.win.get());
            pick->setGeometry(0, 0, 400, 60);
            pick->show();
            shot(host, "select_sheet" + suffix, [&] { drive::click(pick->item()->valueArea(), Qt::LeftButton); });

            auto *phone = new DateScopePageSelector({}, host.win.get());
            phone->setGeometry(0, 80, 400, 40);
            phone->show();
            shot(host, "scope_sheet" + suffix, [&] { clickButton(phone->menuButton()); });

            // The figures agree with each other: 1280 × 0.85 = 1088, so the dialog is shown with a
            // cart amount that matches its discount.
            BM bill;
            bill.discount = 0.85;
            bill.round = 5;
            bill.total = 1280;
            bill.cartAmount = 1088;
            // Kept outside the lambda, so the task is still held while the dialog is on screen and
            // while shot() closes it. It is declared after the bill and is therefore destroyed
            // before it.
            std::optional<QCoro::Task<std::optional<QMap<QString, double>>>> task;
            shot(host, "discount" + suffix, [&] { task.emplace(showDiscountDialog(bill)); });

            auto *combo = new DateScopeCombo({}, host.win.get());
            combo->move(20, 20);
            combo->show();
            // This menu is not taken through shot(), which waits for a modal route and closes it.
            // Here the opening gets a fixed time, and the menu is closed through the combo.
            clickButton(combo->menuButton());
            QTest::qWait(300);
            save(host.win.get(), "scope_menu" + suffix);
            combo->menu()->close();
        }
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so the moc output has to be included below
// it, where the class is already known.
KELVO_TEST_CLASS(TestEditorGallery);
#include "tst_editor_gallery.moc"
