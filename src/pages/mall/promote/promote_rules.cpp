/*
 * Holds the editing logic for the rules of a promotion and the form rows that show them.
 * PromoteRules works on a record through pointers, where a null pointer means the promotion has no
 * such field, and keeps dates, times, goods and levels in members of its own. load() turns the
 * stored strings into those members, the choose methods change them after a dialog or page
 * answers, and writeForSave() puts dates and times back in stored form. A change is announced with
 * changed(), on which PromoteRuleRows reads the values again and rebuilds its choice rows. The
 * rows send user input back through the rules and keep no values of their own.
 */
#include "pages/mall/promote/promote_rules.h"

#include "entity/base/id_list_entity.h"
#include "network/dio_utils.h"
#include "pages/mall/promote/promote_goods_page.h"
#include "util/date_utils.h"
#include "util/firm.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/switch_button.h"
#include "widgets/dialog/price_level_dialog.h"
#include "widgets/editor/click_item.h"
#include "widgets/editor/clock_range_picker.h"
#include "widgets/editor/date_selector.h"
#include "widgets/editor/item_editor.h"
#include "widgets/editor/text_editor.h"
#include "widgets/list/data_list_sheet.h"
#include "widgets/routes/form_routes.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

namespace promote_rules {
namespace {

// These texts are also the stored values: chooseRepeat() writes the chosen one into repeatType, so
// changing a word changes the data. In this and the lists below, the choose methods rely on the
// order of the entries.
const QStringList kRepeats{QStringLiteral("每天"), QStringLiteral("每周"), QStringLiteral("每月")};
const QStringList kWindows{QStringLiteral("不限"), QStringLiteral("限时，去选择时间范围")};
// The index of an entry is the value stored in selectGoodsType.
const QStringList kScopes{QStringLiteral("全部货品"), QStringLiteral("添加参与货品"), QStringLiteral("添加不参与货品")};
const QStringList kCustomers{QStringLiteral("全部客户"), QStringLiteral("按报价类型选择")};

// A time of day from "HH:mm:ss" or "HH:mm", seconds dropped; none when unreadable.
std::optional<QTime> timeOf(const QString &text) {
    // The patterns are tried in turn until one fits; the single H forms accept an hour without a
    // leading zero. "08:30:45" becomes 08:30.
    for (const char *pattern : {"HH:mm:ss", "HH:mm", "H:mm:ss", "H:mm"}) {
        const QTime t = QTime::fromString(text.trimmed(), QLatin1String(pattern));
        if (t.isValid())
            return QTime(t.hour(), t.minute());
    }
    return std::nullopt;
}

std::optional<QDate> dayOf(const Opt<QString> &text) {
    try {
        if (const auto t = strToTime(text))
            return t->date();
    } catch (...) {
        // a stored date of another form: the editor shows none rather than failing
    }
    return std::nullopt;
}

QString hhmm(QTime t) { return t.toString(QStringLiteral("HH:mm")); }
// An invalid date gives an empty string, so a day that was never set shows as blank.
QString day(QDate d) { return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

// The end is compared with 23:59 because timeOf() drops the seconds: a stored 23:59:59 arrives
// here as 23:59.
bool isAllDay(QTime start, QTime end) { return start == QTime(0, 0) && end == QTime(23, 59); }

QWidget *sheetCell(const QString &text, bool selected) {
    return new SuperRichText({}, text,
                             {.style = selected ? TST::smallPrimaryBold() : TST::body(), .textAlign = Qt::AlignCenter});
}

// The days 1..7 ("星期N") or 1..31 ("N日"), these ticked; none when dismissed.
QCoro::Task<std::optional<QList<int>>> pickDays(bool weekly, QList<int> ticked) {
    QList<int> days;
    for (int d = 1; d <= (weekly ? 7 : 31); ++d)
        days.append(d);
    // A dismissed sheet gives no value, which the caller must tell apart from an empty list.
    auto picking = showDataListSheet<int>(
        [](const QList<int> &list, const int &d) { return int(list.indexOf(d)); }, std::move(ticked),
        [weekly](const int &d, int, bool selected, std::function<void()>) -> QWidget * {
            return sheetCell(weekly ? QStringLiteral("星期%1").arg(d) : QStringLiteral("%1日").arg(d), selected);
        },
        SheetStyle{.columns = 3, .itemHeight = 50, .multiSelect = true}, DataListSheetArgs<int>{.dataList = days});
    co_return co_await std::move(picking);
}

} // namespace
} // namespace promote_rules

using namespace promote_rules;

// The pointers in fields are kept, not the values behind them, so the record they point into must
// stay in place as long as this object uses it.
PromoteRules::PromoteRules(PromoteFields fields, QObject *parent) : QObject(parent), f_(fields) {}

// Fills the fields the promotion has with the defaults of a new one: switched on, all goods, all
// customers, all day. The times themselves are not reset, as allDay overrides them in windowText()
// and writeForSave().
void PromoteRules::startNew(QDate first, QDate last) {
    if (f_.name)
        *f_.name = QString();
    if (f_.status)
        *f_.status = 1;
    if (f_.selectGoodsType)
        *f_.selectGoodsType = 0;
    if (f_.tpList)
        *f_.tpList = QString();
    if (f_.repeatDays)
        *f_.repeatDays = QString();
    firstDay = first;
    lastDay = last;
    if (f_.beginDate)
        *f_.beginDate = day(first);
    if (f_.endDate)
        *f_.endDate = day(last);
    allDay = true;
    goodsList.clear();
    levels.clear();
    levelNames.clear();
    Q_EMIT changed();
}

// Call this once the record has been filled, because the members are taken from it. Fields that
// are absent leave their members as they are.
void PromoteRules::load() {
    // Customers: the firm's levels of the stored ids (an id no level has is left out).
    QList<PriceLevelData> chosen;
    if (f_.tpList && !f_.tpList->value_or(QString()).isEmpty())
        for (const QString &part : f_.tpList->value_or(QString()).split(u',')) {
            // A lone dash stands for the level with id 0.
            const int id = part == QLatin1String("-") ? 0 : part.trimmed().toInt();
            for (const PriceLevelData &level : Firm::priceLevelList)
                if (level.id.get() == id)
                    chosen.append(level);
        }
    // Sets the levels and their names but not tpList, so a stored id that matches no level stays
    // in the record until customers are chosen anew.
    setLevels(std::move(chosen));
    // A readable date is also written back in the short yyyy-MM-dd form. An unreadable one leaves
    // both the member and the record untouched.
    if (f_.beginDate)
        if (const auto d = dayOf(*f_.beginDate)) {
            firstDay = *d;
            *f_.beginDate = day(*d);
        }
    if (f_.endDate)
        if (const auto d = dayOf(*f_.endDate)) {
            lastDay = *d;
            *f_.endDate = day(*d);
        }
    // A missing or unreadable start becomes 00:00 and such an end 23:59, so a record with neither
    // time counts as all day. Stored times of 08:30:00 and 23:59:59 give 08:30 to 23:59, which is
    // a limited window.
    if (f_.dayBeginTime || f_.dayEndTime) {
        startTime = timeOf(f_.dayBeginTime ? f_.dayBeginTime->value_or(QStringLiteral("00:00:00")) : QString())
                        .value_or(QTime(0, 0));
        endTime = timeOf(f_.dayEndTime ? f_.dayEndTime->value_or(QStringLiteral("23:59:59")) : QString())
                      .value_or(QTime(23, 59));
        allDay = isAllDay(startTime, endTime);
    }
    Q_EMIT changed();
}

// Asks for the ids of the goods in the scope. A record without an id has nothing to ask for, and
// scope 0 uses no list. It reads the scope from the record, so the record must be loaded first.
QCoro::Task<> PromoteRules::loadGoods(QString idListPath) {
    if (!f_.id || !*f_.id || scope() == 0)
        co_return;
    QPointer<PromoteRules> self(this);
    FetchArgs args{.url = std::move(idListPath), .getParam = QueryParams{{QStringLiteral("id"), **f_.id}}};
    const auto reply = co_await DioUtils::instance().fetch<IdListEntity>(std::move(args));
    if (!self)
        co_return;
    // Without a payload the goods list stays as it was and no change is announced.
    if (const auto ids = reply.payload()) {
        goodsList = *ids;
        Q_EMIT changed();
    }
}

// The limit is tested before anything is written, so a refused save leaves the record unchanged.
// The caller must not send the record when this returns false.
bool PromoteRules::writeForSave() {
    if (scope() != 0 && goodsList.size() > kMaxGoods) {
        Toast::show(QString::fromUtf8(kTooManyGoods));
        return false;
    }
    // The times stretch the range over whole days: first day 2024-05-01 and last day 2024-05-31
    // become "2024-05-01 00:00:00" and "2024-05-31 23:59:59".
    if (f_.beginDate)
        *f_.beginDate = day(firstDay) + QStringLiteral(" 00:00:00");
    if (f_.endDate)
        *f_.endDate = day(lastDay) + QStringLiteral(" 23:59:59");
    // The pickers work in minutes, so the seconds are added here: 18:00 is stored as "18:00:00".
    // All day ends at 23:59:59 and not 23:59:00, to cover the last minute.
    if (f_.dayBeginTime)
        *f_.dayBeginTime = allDay ? QStringLiteral("00:00:00") : hhmm(startTime) + QStringLiteral(":00");
    if (f_.dayEndTime)
        *f_.dayEndTime = allDay ? QStringLiteral("23:59:59") : hhmm(endTime) + QStringLiteral(":00");
    return true;
}

// goodsList is kept when the scope goes back to all goods, so the user finds it again on
// returning; it just must not be sent then.
QList<int> PromoteRules::goodsToSend() const { return scope() != 0 ? goodsList : QList<int>{}; }

int PromoteRules::scope() const { return f_.selectGoodsType ? int(f_.selectGoodsType->value_or(0)) : 0; }

bool PromoteRules::isOn() const { return f_.status && f_.status->value_or(0) == 1; }

// The scope is stored and announced before the goods page opens, so leaving that page without
// saving keeps the new scope with the old list. Scopes 1 and 2 share goodsList: switching between
// them opens the page with the same ids.
QCoro::Task<> PromoteRules::chooseScope(int index) {
    if (!f_.selectGoodsType || index < 0 || index > 2)
        co_return;
    QPointer<PromoteRules> self(this);
    *f_.selectGoodsType = index;
    Q_EMIT changed();
    if (index == 0)
        co_return;
    auto editing = FormRoutes::inst().to(new PromoteGoodsPage(goodsList, index));
    const std::any result = co_await std::move(editing);
    if (!self)
        co_return;
    // The pointer form of any_cast gives null when the page closed without a result, where the
    // value form would throw.
    if (const auto *ids = std::any_cast<QList<int>>(&result))
        goodsList = *ids;
    Q_EMIT changed();
}

// Sends no signal and leaves tpList alone; the callers do what they need of both.
void PromoteRules::setLevels(QList<PriceLevelData> chosen) {
    levels = std::move(chosen);
    QStringList names;
    for (const PriceLevelData &level : std::as_const(levels))
        names << level.name.get();
    levelNames = names.join(QStringLiteral(",  "));
}

QCoro::Task<> PromoteRules::chooseCustomers(int index) {
    if (!f_.tpList)
        co_return;
    QPointer<PromoteRules> self(this);
    // An empty tpList means all customers. levels is kept, so the picker opens with the former
    // choice next time, while customerText() goes by tpList and does not show the old names.
    if (index == 0) {
        *f_.tpList = QString();
        Q_EMIT changed();
        co_return;
    }
    if (index != 1)
        co_return;
    auto picking = selectPriceLevel(levels);
    const std::optional<QList<PriceLevelData>> picked = co_await std::move(picking);
    // Dismissed: the customers stay as they were (not widened to all of them).
    if (!self || !picked)
        co_return;
    setLevels(*picked);
    // The ids are joined in the order of levels: levels 2 and 5 are stored as "2,5", the form
    // load() splits again.
    QStringList ids;
    for (const PriceLevelData &level : std::as_const(levels))
        ids << QString::number(level.id.get());
    *f_.tpList = ids.join(u',');
    Q_EMIT changed();
}

QCoro::Task<> PromoteRules::chooseWindow(int index) {
    QPointer<PromoteRules> self(this);
    if (index == 0) {
        allDay = true;
        Q_EMIT changed();
        co_return;
    }
    if (index != 1)
        co_return;
    // An all-day window would open the picker at the full day, so 09:00 to 18:00 is offered
    // instead as a starting point.
    const ClockRange from = allDay ? ClockRange{QTime(9, 0), QTime(18, 0)} : ClockRange{startTime, endTime};
    auto picking = showClockRangePicker(from);
    const std::optional<ClockRange> picked = co_await std::move(picking);
    if (!self || !picked)
        co_return;
    startTime = picked->start;
    endTime = picked->end;
    // Picking 00:00 to 23:59 by hand counts as all day again.
    allDay = isAllDay(startTime, endTime);
    Q_EMIT changed();
}

// The record is changed after the days are known, not before, so dismissing the sheet cannot leave
// a new repeat type beside the days of the old one.
QCoro::Task<> PromoteRules::chooseRepeat(int index) {
    if (!f_.repeatType || index < 0 || index > 2)
        co_return;
    QPointer<PromoteRules> self(this);
    // A daily repeat has no days, so those of an earlier weekly or monthly repeat are cleared.
    if (index == 0) {
        *f_.repeatType = kRepeats[0];
        if (f_.repeatDays)
            *f_.repeatDays = QString();
        Q_EMIT changed();
        co_return;
    }
    QList<int> ticked;
    if (tickStoredDays && f_.repeatDays) {
        // Whole entries are compared, so a stored "11" does not tick day 1. The loop bounds also
        // drop days that do not fit: stored "3,15" ticks just 3 for a weekly repeat.
        const QStringList stored = f_.repeatDays->value_or(QString()).split(u',');
        for (int d = 1; d <= (index == 1 ? 7 : 31); ++d)
            if (stored.contains(QString::number(d)))
                ticked.append(d);
    }
    auto picking = pickDays(index == 1, std::move(ticked));
    std::optional<QList<int>> days = co_await std::move(picking);
    // Without a day picked the repeat stays as it was: a weekly or monthly repeat needs its days.
    if (!self || !days || days->isEmpty())
        co_return;
    // The days are put in ascending order whatever order the sheet returns: 5, 1, 3 is stored as
    // "1,3,5".
    std::sort(days->begin(), days->end());
    QStringList parts;
    for (int d : std::as_const(*days))
        parts << QString::number(d);
    *f_.repeatType = kRepeats[index];
    if (f_.repeatDays)
        *f_.repeatDays = parts.join(u',');
    Q_EMIT changed();
}

// Writes plain dates, which is enough for showing them; writeForSave() adds the times.
void PromoteRules::pickDates(const DateRange &range) {
    firstDay = range.start;
    lastDay = range.end;
    if (f_.beginDate)
        *f_.beginDate = day(firstDay);
    if (f_.endDate)
        *f_.endDate = day(lastDay);
    Q_EMIT changed();
}

void PromoteRules::setStatus(bool on) {
    if (f_.status)
        *f_.status = on ? 1 : 0;
    Q_EMIT changed();
}

// Sends no changed(), because the text comes from the name editor itself and a signal would
// rebuild the choice rows on each edit.
void PromoteRules::setName(const QString &name) {
    if (f_.name)
        *f_.name = name;
}

QString PromoteRules::dateText() const { return day(firstDay) + QStringLiteral("  至  ") + day(lastDay); }

QString PromoteRules::windowText() const {
    return allDay ? kWindows[0] : hhmm(startTime) + QStringLiteral(" 至 ") + hhmm(endTime);
}

// A missing type shows as daily. The days follow the type directly, so a weekly repeat on days 1
// and 3 reads "每周1,3".
QString PromoteRules::repeatText() const {
    const QString type = f_.repeatType ? f_.repeatType->value_or(QString()) : QString();
    return (type.isEmpty() ? kRepeats[0] : type) + (f_.repeatDays ? f_.repeatDays->value_or(QString()) : QString());
}

QString PromoteRules::scopeText() const {
    switch (scope()) {
    case 0: return kScopes[0];
    case 1: return kScopes[1] + QStringLiteral("，已选%1款").arg(goodsList.size());
    default: return kScopes[2] + QStringLiteral("，已选%1款").arg(goodsList.size());
    }
}

QString PromoteRules::customerText() const {
    return f_.tpList && !f_.tpList->value_or(QString()).isEmpty() ? levelNames : kCustomers[0];
}

// Gives the date picker a range it can hold: days outside its limits are moved to the nearest
// limit, an invalid day becomes today, and the end is never before the start. The stored days do
// not change; dateText() goes on showing them.
std::pair<QDate, QDate> PromoteRules::pickerRange() const {
    const QDate lo = DateRangeSelector::kFirstDate, hi = DateRangeSelector::lastDate();
    const auto clamp = [&](QDate d) { return d.isValid() ? std::clamp(d, lo, hi) : std::clamp(Clock::today(), lo, hi); };
    const QDate first = clamp(firstDay);
    return {first, std::max(first, clamp(lastDay))};
}

// ---- the rows ----

namespace promote_rules {
namespace {

ClickSelectItem *choiceRow(const QString &title, const QStringList &items, const QString &value,
                           std::function<void(int)> chosen) {
    auto *row = new ClickSelectItem(ClickSelectItemArgs<QString>{
        .onSelected = std::move(chosen),
        .title = title,
        .padding = Insets::symmetric(10, 5),
        .items = items,
        .value = value,
        .itemBuilder = [](const QString &text, int) -> QWidget * { return textView(text, TST::body()); }});
    row->setObjectName(QStringLiteral("row:") + title);
    return row;
}

} // namespace
} // namespace promote_rules

// Builds the rows that set asks for, in a fixed order. The handlers hold the rules through a
// QPointer, as a press may arrive after the rules are gone.
PromoteRuleRows::PromoteRuleRows(PromoteRules *rules, PromoteRowSet set, QWidget *parent)
    : QWidget(parent), rules_(rules) {
    QPointer<PromoteRules> r(rules);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const auto label = [](const char *text) { return textView(QString::fromUtf8(text), {.fontSize = 13.6, .color = ThemeColor::text()}); };
    if (set.name) {
        auto *row = new ItemEditor({.title = label("活动名称"),
                                    .hintText = QStringLiteral("请输入"),
                                    .onChanged = [r](const QString &t) {
                                        if (r)
                                            r->setName(t);
                                    },
                                    .showClear = false,
                                    .maxLength = 100,
                                    .iniValue = rules->fields().name ? rules->fields().name->value_or(QString()) : QString()});
        row->setObjectName(QStringLiteral("row:活动名称"));
        name_ = row->editor();
        column->addWidget(row);
    }
    if (set.dates) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("row:活动日期"));
        auto *rl = new QHBoxLayout(row);
        rl->setContentsMargins(10, 5, 10, 5);
        auto *title = label("活动日期");
        title->setFixedWidth(80);
        rl->addWidget(title);
        const auto [first, last] = rules->pickerRange();
        dates_ = new DateRangeSelector({.begin = first.startOfDay(),
                                        .end = last.startOfDay(),
                                        .onChanged = [r](const DateRange &range) {
                                            if (r)
                                                r->pickDates(range);
                                        },
                                        // the stored days, also where the picker could not offer them
                                        .builder = [r](const QString &, const QString &) -> QWidget * {
                                            return textView(r ? r->dateText() : QString(), TST::smallPrimaryBold());
                                        },
                                        .showClear = false});
        rl->addWidget(dates_, 1);
        column->addWidget(row);
    }
    // A choice row is made again with each new value, as its value shows in the row's own style.
    const auto choice = [&](const char *title, const QStringList &items, QCoro::Task<> (PromoteRules::*pick)(int),
                            QString (PromoteRules::*value)() const) {
        // The holder keeps the row's place in the column, so refresh() can swap the row inside it
        // without disturbing the order.
        auto *holder = new QWidget;
        auto *hl = new QVBoxLayout(holder);
        hl->setContentsMargins(0, 0, 0, 0);
        column->addWidget(holder);
        const QString name = QString::fromUtf8(title);
        // Captures by value, as it is called long after this constructor and its locals are gone.
        auto build = [r, name, items, pick, value]() -> ClickSelectItem * {
            return choiceRow(name, items, r ? std::invoke(value, r.data()) : QString(), [r, pick](int i) {
                if (r)
                    (void)std::invoke(pick, r.data(), i);
            });
        };
        // The row pointer starts as null; the refresh() at the end of the constructor makes the
        // first row. An index is returned because a later append may move the entries in memory.
        choices_.append({holder, build, nullptr});
        return int(choices_.size()) - 1;
    };
    if (set.window)
        windowAt_ = choice("限定时间", kWindows, &PromoteRules::chooseWindow, &PromoteRules::windowText);
    if (set.repeat)
        repeatAt_ = choice("连续方式", kRepeats, &PromoteRules::chooseRepeat, &PromoteRules::repeatText);
    if (set.goods)
        goodsAt_ = choice("参与货品", kScopes, &PromoteRules::chooseScope, &PromoteRules::scopeText);
    if (set.customers)
        customersAt_ = choice("参与客户", kCustomers, &PromoteRules::chooseCustomers, &PromoteRules::customerText);
    if (set.status) {
        status_ = new StatusBar({.title = label("活动状态"),
                                 .texts = QStringList{QStringLiteral("停用"), QStringLiteral("启用")},
                                 .value = rules->isOn(),
                                 .onChanged = [r](bool on) {
                                     if (r)
                                         r->setStatus(on);
                                 },
                                 .padding = Insets::symmetric(10, 5)});
        status_->setObjectName(QStringLiteral("row:活动状态"));
        column->addWidget(status_);
    }
    column->addStretch(1);
    // With this object as the context, the connection ends when either side is destroyed, so
    // refresh() is not called through it on rules that no longer exist.
    connect(rules, &PromoteRules::changed, this, &PromoteRuleRows::refresh);
    refresh();
}

// An index outside the list gives null, so a row that was not asked for can be looked up without a
// test by the caller.
ClickSelectItem *PromoteRuleRows::choiceAt(int index) const {
    return index >= 0 && index < choices_.size() ? choices_[index].row : nullptr;
}

// Brings all rows in line with the rules, whoever changed them. It runs inside changed(), thus
// often while a handler of one of these rows is still active.
void PromoteRuleRows::refresh() {
    if (dates_) {
        const auto [first, last] = rules_->pickerRange();
        dates_->setRange(first.startOfDay(), last.startOfDay());
    }
    for (Choice &c : choices_) {
        ClickSelectItem *next = c.build();
        c.holder->layout()->addWidget(next);
        if (c.row) {
            // the press that chose may still be on its way out of the old row
            c.row->hide();
            // Deleting at once would destroy the row whose handler may have led here;
            // deleteLater() waits for the event loop, and hiding it first keeps two rows from
            // showing together.
            c.row->deleteLater();
        }
        c.row = next;
        next->show();
    }
    if (status_ && status_->value() != rules_->isOn())
        status_->setValue(rules_->isOn());
    // Compared first, so a name the user has just typed, already in the record through setName(),
    // is not set on the editor again.
    if (name_ && rules_->fields().name && name_->text() != rules_->fields().name->value_or(QString()))
        name_->controller()->setText(rules_->fields().name->value_or(QString()));
}
