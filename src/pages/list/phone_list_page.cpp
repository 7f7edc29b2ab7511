/*
 * Runs a list screen from the description in a PhoneListKind: the kind supplies the requests, the
 * fields and what a tap does, the page the search, the total line and the cards. Rows come in
 * through loadPageData; shown() maps a position on screen to one in dataList, and the cards, the
 * row count and the summed total go through that map. fieldText makes the text for cards, totals
 * and the local search alike. The kind is kept by reference and has to outlive the page. Code that
 * waits holds the page in a QPointer and checks it afterwards, as the page may have closed
 * meanwhile.
 */
#include "pages/list/phone_list_page.h"

#include "json/json_convert.h"
#include "util/date_utils.h"
#include "util/pub_function.h"
#include "util/state_page/frame_parts.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/text_editor.h"
#include "widgets/list/lazy_list.h"
#include "widgets/list/pull_refresh.h"
#include "widgets/list/tap_box.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/text/money_text.h"
#include "widgets/text/super_rich_text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <limits>

namespace phone_list_page {
namespace {

constexpr int kBackIcon = 0xE7BA;
constexpr int kFiguresPerRow = 3;

// A missing key, a null and a row that is no object all give nullopt, so the caller decides what
// an absent figure means: numberText shows 0 and syncTotal adds 0.
std::optional<double> numberOf(const PhoneListRow &row, const char *key) {
    if (!row.is_object())
        return std::nullopt;
    const auto it = row.find(key);
    if (it == row.end() || it->is_null())
        return std::nullopt;
    return JsonConvert::convert<double>(*it);
}

// 'n' cuts the fraction off, so 3.9 reads "3". 'c' tests the right to cost prices before it looks
// at the value, so an absent cost is masked as well. A kind letter not listed here reads as an
// amount, as 't' does.
QString numberText(char kind, std::optional<double> v) {
    switch (kind) {
    case 'n': return QString::number(qint64(v.value_or(0)));
    case 'q': return roundToQty(v, {.def = QStringLiteral("0")});
    case 'p': return roundToPrice(v, {.def = QStringLiteral("0")});
    case 'c': return viewCostPrice() ? roundToTotal(v, {.def = QStringLiteral("0")}) : QStringLiteral("***");
    default: return roundToTotal(v, {.def = QStringLiteral("0")});
    }
}

// Only a JSON true counts; 1 or "true" does not. The type is tested first because get<bool>()
// throws on a value of another type.
bool addFlagOf(const RouteArgs &a) {
    if (!a || !a->is_object())
        return false;
    const auto it = a->find("addFlag");
    return it != a->end() && it->is_boolean() && it->get<bool>();
}

// Hands the view back so that naming it fits inside the addWidget call.
SuperRichText *named(SuperRichText *t, const QString &name) {
    t->setObjectName(name);
    return t;
}

} // namespace
} // namespace phone_list_page

using namespace phone_list_page;

PhoneListPage::PhoneListPage(const PhoneListKind &kind, RouteArgs args, QWidget *parent)
    : ListPageState<PhoneListRow>(parent), kind_(kind), args_(std::move(args)) {
    setObjectName(QStringLiteral("PhoneListPage"));
    fillBackground(this, ThemeColor::scaffoldBackground());
    // A whole list is one page: the first reply ends the paging.
    pageSize = kind_.pageSize > 0 ? kind_.pageSize : std::numeric_limits<int>::max();
    emptyWidget = QStringLiteral("没有数据");
    // With periodDays 30 the period runs from the start of the day 30 days ago to the end of
    // today, which touches 31 calendar days. It is fixed here, so each page of the list is asked
    // for over the same period.
    if (kind_.periodDays > 0) {
        const QDateTime now = Clock::now();
        begin_ = TimeUtils::dayStart(now.addDays(-kind_.periodDays));
        end_ = TimeUtils::dayEnd(now);
    }
    // Both signals rewrite the total line, as its wording depends on the rows and on noMore. Until
    // listContainer has made total_, syncTotal returns at once.
    connect(listProvider, &ListProvider::changed, this, [this] { syncTotal(); });
    connect(loadingProvider, &LoadingProvider::changed, this, [this] { syncTotal(); });
}

// The field's own text function wins over key and kind. After it, a figure without a value still
// reads "0" (or the mask), while a text without a value is empty, which lets the card leave it
// out. A boolean, array or object under a text key is empty too.
QString PhoneListPage::fieldText(const PhoneListField &field, const PhoneListRow &row) {
    if (field.text)
        return field.text(row);
    if (field.kind != 's')
        return numberText(field.kind, numberOf(row, field.key));
    if (!row.is_object())
        return {};
    const auto it = row.find(field.key);
    if (it == row.end() || it->is_null())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    if (it->is_number())
        return doubleToStr(JsonConvert::convert<double>(*it).value_or(0));
    return {};
}

QWidget *PhoneListPage::title() {
    auto *t = textView(kind_.title ? kind_.title(args_) : QString(), TST::title());
    t->setObjectName(QStringLiteral("listTitle"));
    // Centred in the bar's height as the back button is.
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(t, 0, Qt::AlignCenter);
    return box;
}

// Stacks the search field, the period, the total card and the list. The period and the total exist
// only for kinds that ask for them, so total_ may stay null.
QWidget *PhoneListPage::listContainer(QWidget *list) {
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 8, 0, 0);
    l->setSpacing(6);
    QPointer<PhoneListPage> self(this);
    // Both callbacks compare with search_ first, so clearing a field that was not searched, or
    // submitting "ab " after "ab", starts nothing. The trimmed text is what gets stored.
    editor_ = new TextEditor({.showClear = true,
                              .height = 36,
                              .onClear =
                                  [self] {
                                      if (self && !self->search_.isEmpty())
                                          self->searchFor(QString());
                                  },
                              .onSubmitted =
                                  [self](const QString &text) {
                                      if (self && text.trimmed() != self->search_)
                                          self->searchFor(text.trimmed());
                                  },
                              .textInputAction = TextInputAction::done,
                              .margin = Insets::symmetric(10, 0),
                              .fillColor = ThemeColor::card(),
                              .borderRadius = Radii::all(18),
                              .borderColor = ThemeColor::outline(),
                              .contentPadding = Insets::symmetric(12, 4),
                              .hintText = kind_.searchHint,
                              .style = TST::body()});
    editor_->setObjectName(QStringLiteral("listSearch"));
    l->addWidget(editor_);
    if (kind_.periodDays > 0) {
        auto *period = textView(timeToStr(begin_) + QStringLiteral(" 至 ") + timeToStr(end_), TST::note());
        period->setObjectName(QStringLiteral("listPeriod"));
        auto *row = new QWidget;
        auto *rl = new QHBoxLayout(row);
        rl->setContentsMargins(14, 0, 14, 0);
        rl->addWidget(period, 1);
        l->addWidget(row);
    }
    if (!kind_.totals.isEmpty()) {
        total_ = named(new SuperRichText({}, QString(), {.style = TST::bodyBold()}), QStringLiteral("listTotal"));
        auto *card = new DecoratedBox(total_, {.decoration = {.color = ThemeColor::card(), .radius = Radii::all(9)},
                                               .padding = Insets::symmetric(12, 8),
                                               .margin = Insets::symmetric(10, 0)});
        l->addWidget(card);
    }
    l->addWidget(list, 1);
    return box;
}

QCoro::Task<> PhoneListPage::initialData() {
    // The title bar's way back, at its start.
    if (auto *bar = findChild<QWidget *>(QStringLiteral("listTitleBar")); bar && bar->layout()) {
        QPointer<PhoneListPage> self(this);
        auto *back = new ExIconButton({.icon = kBackIcon, .text = nullptr,
                                       .onPressed = [self] {
                                           if (self)
                                               ModalRoute::closeOwn(self);
                                       },
                                       .color = ThemeColor::titleBarIcon()});
        back->setObjectName(QStringLiteral("backButton"));
        // The bar's layout has to be a QHBoxLayout, as the cast does not check it.
        auto *row = static_cast<QHBoxLayout *>(bar->layout());
        row->insertWidget(0, back);
        // An empty widget as wide as the button, at the other end, keeps the title between them in
        // the middle of the bar.
        auto *balance = new QWidget;
        balance->setFixedWidth(back->sizeHint().width());
        row->addWidget(balance);
        // Added to a bar that may already show.
        back->show();
        balance->show();
    }
    if (listView() && !pull_) {
        QPointer<PhoneListPage> self(this);
        pull_ = new PullRefresh(listView(), [self] {
            if (self)
                self->reload();
        });
    }
    // The flag is set before the task starts, so a later run of initialData does not open a second
    // new record.
    if (!addStarted_ && kind_.add && addFlagOf(args_)) {
        addStarted_ = true;
        QPointer<PhoneListPage> self(this);
        // The page is a parameter and not a capture: a coroutine copies its parameters into its
        // frame, while captures stay in the lambda object, which is gone once this block ends and
        // the task may still be waiting.
        auto adding = [](QPointer<PhoneListPage> page) -> QCoro::Task<> {
            auto running = page->kind_.add(page);
            const bool saved = co_await running;
            if (page && saved)
                page->reload();
        };
        (void)adding(self);
    }
    co_return;
}

// Starts the load without waiting. A QCoro task begins at once and goes on after its Task object
// is dropped.
void PhoneListPage::reload() {
    auto loading = loadListData(true);
    Q_UNUSED(loading);
}

// Searches the title and the small lines as they read on the card, without labels or figures. A
// row whose line shows "系统" for a set flag is therefore found by typing 系统.
bool PhoneListPage::matches(const PhoneListRow &row) const {
    if (search_.isEmpty())
        return true;
    if (fieldText({.key = kind_.titleKey}, row).contains(search_, Qt::CaseInsensitive))
        return true;
    for (const PhoneListField &f : kind_.lines)
        if (fieldText(f, row).contains(search_, Qt::CaseInsensitive))
            return true;
    return false;
}

// A search that is sent loads again from the first page; the other kind of list only changes which
// loaded rows are shown.
void PhoneListPage::searchFor(const QString &text) {
    search_ = text;
    if (kind_.searchSent) {
        reload();
        return;
    }
    // The rows are all here: only the view changes.
    ++generation_;
    listProvider->count = rowCount();
    listProvider->refresh();
}

// Filters again only when the size of dataList or the generation has changed. If the search keeps
// rows 1 and 4 of five, the result is {1, 4} and shownRow(1) is dataList[4]. A sent search keeps
// every row.
const QList<int> &PhoneListPage::shown() const {
    if (shownFor_ != dataList.size() || shownGeneration_ != generation_) {
        shown_.clear();
        for (int i = 0; i < dataList.size(); ++i)
            if (kind_.searchSent || matches(dataList[i]))
                shown_.append(i);
        shownFor_ = dataList.size();
        shownGeneration_ = generation_;
    }
    return shown_;
}

int PhoneListPage::rowCount() const { return int(shown().size()); }

// The index must lie below rowCount(). The reference points into dataList, so it must not be kept
// past a change of the list.
const PhoneListRow &PhoneListPage::shownRow(int index) const { return dataList[shown().at(index)]; }

// A reload can bring as many rows as before: 20 replaced by 20 leaves the size equal, and without
// the new generation shown() would keep the old positions.
void PhoneListPage::clearRows() {
    ++generation_;
    ListPageState<PhoneListRow>::clearRows();
}

// An empty list is a valid answer, given also by a kind without a load function; nullopt means
// that the request failed or the page is gone.
QCoro::Task<std::optional<QList<PhoneListRow>>> PhoneListPage::loadPageData(int p) {
    if (!kind_.load)
        co_return QList<PhoneListRow>();
    QPointer<PhoneListPage> self(this);
    auto loading = kind_.load(this, p);
    std::optional<PhoneListReply> reply = co_await std::move(loading);
    if (!self || !reply)
        co_return std::nullopt;
    // Only the first page sets the totals, even to nothing, in which case syncTotal falls back to
    // adding up the rows.
    if (p == 1)
        totals_ = reply->totals;
    co_return std::move(reply->rows);
}

// Uses the totals of the reply if there are any, otherwise sums the shown rows, so a local search
// changes the sum as well.
void PhoneListPage::syncTotal() {
    if (!total_)
        return;
    QStringList parts;
    if (totals_) {
        for (const PhoneListField &f : kind_.totals)
            parts << (*f.label ? QString::fromUtf8(f.label) + QStringLiteral(" ") : QString()) + fieldText(f, *totals_);
    } else {
        PhoneListRow sums = PhoneListRow::object();
        for (const PhoneListField &f : kind_.totals) {
            double sum = 0;
            for (int i : shown())
                sum += numberOf(dataList[i], f.key).value_or(0);
            // Rounding takes off the noise of adding doubles: 0.1 + 0.2 is stored as 0.3 and not
            // 0.30000000000000004.
            sums[f.key] = roundTo(sum, 6);
        }
        // Until the last page is in, the sum is of the rows loaded.
        parts << (noMore ? QStringLiteral("共 %1 条").arg(rowCount())
                         : QStringLiteral("已加载 %1 条").arg(rowCount()));
        // The field is rebuilt from key, label and kind, which leaves its text function out; the
        // sums are no row that such a function could read.
        for (const PhoneListField &f : kind_.totals)
            parts << QString::fromUtf8(f.label) + QStringLiteral(" ") + fieldText(PhoneListField{f.key, f.label, f.kind}, sums);
    }
    total_->setText(QStringLiteral("合计  ") + parts.join(QStringLiteral("   ")));
}

QWidget *PhoneListPage::buildItem(int index) {
    const PhoneListRow &row = shownRow(index);
    QWidget *card = buildListItem(index, row);
    if (!kind_.open)
        return card;
    // The press handler captures a copy of the row, since dataList may have changed by the time
    // the card is pressed.
    QPointer<PhoneListPage> self(this);
    auto *tap = new TapBox(card, {.onPressed =
                                      [self, row] {
                                          if (self)
                                              self->onPressedItem(row);
                                      },
                                  .margin = Insets{10, 0, 10, 8},
                                  .radius = Radii::all(9)});
    tap->setObjectName(QStringLiteral("listCard"));
    if (pull_)
        pull_->watch(tap);
    return tap;
}

QWidget *PhoneListPage::buildListItem(int, const PhoneListRow &row) {
    auto *content = new QWidget;
    auto *l = new QVBoxLayout(content);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    l->addWidget(named(new SuperRichText({}, fieldText({.key = kind_.titleKey}, row),
                                         {.style = TST::contentBold(), .maxLines = 1, .overflow = TextOverflow::ellipsis}),
                       QStringLiteral("cardTitle")));
    QStringList lines;
    for (const PhoneListField &f : kind_.lines) {
        const QString text = fieldText(f, row);
        // Empty texts are dropped before joining, so no stray label or gap is left on the card.
        if (!text.isEmpty())
            lines << (*f.label ? QString::fromUtf8(f.label) + QStringLiteral("：") + text : text);
    }
    if (!lines.isEmpty())
        l->addWidget(named(new SuperRichText({}, lines.join(QStringLiteral("  ")),
                                             {.style = TST::note(), .maxLines = 2, .overflow = TextOverflow::ellipsis}),
                           QStringLiteral("cardLines")));
    if (!kind_.figures.isEmpty()) {
        auto *grid = new QWidget;
        auto *g = new QGridLayout(grid);
        g->setContentsMargins(0, 4, 0, 0);
        g->setHorizontalSpacing(8);
        g->setVerticalSpacing(6);
        for (int i = 0; i < kind_.figures.size(); ++i) {
            const PhoneListField &f = kind_.figures[i];
            auto *cell = new QWidget;
            auto *cl = new QVBoxLayout(cell);
            cl->setContentsMargins(0, 0, 0, 0);
            cl->setSpacing(1);
            cl->addWidget(textView(QString::fromUtf8(f.label), TST::caption()));
            cl->addWidget(named(figureView(fieldText(f, row), TST::bodyBold()),
                                QStringLiteral("figure_") + QString::fromLatin1(f.key)));
            // With its width ignored a long figure cannot widen its column, so the columns stay
            // equal.
            cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            // Three to a row: the fifth figure, i = 4, goes to row 1, column 1.
            g->addWidget(cell, i / kFiguresPerRow, i % kFiguresPerRow);
        }
        // All three columns get a stretch even if the card has fewer figures, so a single figure
        // still takes a third of the width.
        for (int c = 0; c < kFiguresPerRow; ++c)
            g->setColumnStretch(c, 1);
        l->addWidget(grid);
    }
    // The outer margin is given once: by the TapBox in buildItem when cards open something, by the
    // card itself when they do not.
    auto *card = new DecoratedBox(content, {.decoration = {.color = ThemeColor::listItem(), .radius = Radii::all(9)},
                                            .padding = Insets::symmetric(12, 10),
                                            .margin = kind_.open ? Insets{} : Insets{10, 0, 10, 8},
                                            .takesPresses = false});
    return card;
}

void PhoneListPage::onPressedItem(const PhoneListRow &row) {
    auto opening = openRow(row);
    Q_UNUSED(opening);
}

// The row is taken by value because the coroutine may outlive the caller's reference.
QCoro::Task<> PhoneListPage::openRow(PhoneListRow row) {
    if (!kind_.open)
        co_return;
    QPointer<PhoneListPage> self(this);
    auto opening = kind_.open(this, std::move(row));
    const bool changed = co_await std::move(opening);
    if (self && changed)
        reload();
}
