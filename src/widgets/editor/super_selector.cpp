/*
 * Runs a picker screen over one paged list endpoint, with a search field, a scan button, blocks of
 * recent searches and recent records, and the result list. Typing, scanning and the search chips
 * all end in getList(), which holds the paging state and refreshes the list and footer through
 * showItems(). A pressed row or a recent record goes through saveRecent() and then choose(), which
 * hands it to onSelected or closes the screen with it. Requests are coroutines that may outlive
 * the screen, so each checks a QPointer after its wait before touching members.
 */
#include "widgets/editor/super_selector.h"

#include "network/dio_utils.h"
#include "util/sp_util.h"
#include "util/theme.h"
#include "util/toast.h"
#include "util/utils.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/text_editor.h"
#include "widgets/layout/flex_layout.h"
#include "widgets/layout/flex_list.h"
#include "widgets/list/lazy_list.h"
#include "widgets/list/list_accessories.h"
#include "widgets/list/record_text.h"
#include "widgets/list/tap_box.h"
#include "widgets/text/super_rich_text.h"
#include "widgets/layout/wrap_layout.h"

#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>

namespace {
using Map = nlohmann::ordered_json;

// The searches live beside the records under a key of their own: storage key "goods" gives
// "goods_searchStr".
QString searchKey(const QString &storageKey) { return storageKey + QStringLiteral("_searchStr"); }

// Recent searches are a JSON list of whole texts; an older store joined them with ",".
QStringList readSearches(const QString &key) {
    if (auto list = SpUtil::getStringList(key))
        return *list;
    // Reached only when no list is read under the key. Empty parts are skipped, so "ab,,cd" gives
    // "ab" and "cd".
    if (auto text = SpUtil::getString(key); text && !text->isEmpty())
        return text->split(u',', Qt::SkipEmptyParts);
    return {};
}

// The rows of a reply's "data"; anything else counts as an empty page.
QList<Map> rowsOf(const std::optional<Map> &reply) {
    // An empty result has a meaning for both callers: getList() takes it as the last page,
    // pickRecent() as a record that no longer exists.
    QList<Map> rows;
    if (!reply || !reply->is_object())
        return rows;
    const auto it = reply->find("data");
    if (it == reply->end() || !it->is_array())
        return rows;
    for (const auto &row : *it)
        rows.append(row);
    return rows;
}

// Gives the base query that getList() and pickRecent() add their own parameters to; a missing or
// non-object extra query gives an empty one.
QueryParams queryOf(const std::optional<Map> &extra) {
    return extra && extra->is_object() ? QueryParams::fromJson(*extra) : QueryParams();
}

QWidget *blockTitle(const QString &title, std::function<void()> onClear, const QString &clearName) {
    auto *label = textView(title, TST::labelBold());
    auto *clear = new ExIconButton({.icon = 59146, .text = nullptr, .onPressed = std::move(onClear), .iconSize = 18,
                                    .iconColor = KitColor::secondaryText()});
    clear->setObjectName(clearName);
    clear->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *row = new QWidget;
    auto *l = new FlexLayout(FlexAxis::row, row);
    l->setContentsMargins(10, 5, 5, 0);
    l->setMainAlignment(MainAxisAlignment::spaceBetween);
    l->addWidget(label);
    l->addWidget(clear);
    return row;
}

// A fixed-height strip of chips that scrolls sideways.
class ChipStrip : public QScrollArea {
public:
    // The row must already hold its chips, because its size is measured here once and fixes the
    // height of the strip. The scroll area owns the row from setWidget() on.
    explicit ChipStrip(QWidget *row) {
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The row keeps its own width instead of being squeezed to the viewport; that is what
        // leaves something to scroll.
        setWidgetResizable(false);
        viewport()->setAutoFillBackground(false);
        row->adjustSize();
        setWidget(row);
        row->setAutoFillBackground(false); // setWidget fills it
        setFixedHeight(row->height());
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
};
} // namespace

SuperSelector::SuperSelector(SuperSelectorArgs args, QWidget *parent) : QWidget(parent), args_(std::move(args)) {
    setObjectName(QStringLiteral("superSelector"));
    // Sends the text typed last. An empty text is skipped because typed() has already reloaded the
    // list for it.
    connect(&searchDelay_, &DelayTimer::timeout, this, [this] {
        if (!typedText_.isEmpty())
            (void)getList(true, typedText_);
    });
    setWindowTitle(args_.title);
    // Auto-fill paints the palette's Window colour, so the flag and the colour set below belong
    // together.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ThemeColor::scaffoldBackground());
    setPalette(pal);

    // Without a storage key both lists start empty and live only as long as this screen. They must
    // be read before rebuildRecents() runs at the end of the constructor.
    if (!args_.storageKey.isEmpty()) {
        recentList_ = SpUtil::getObjectList(args_.storageKey).value_or(QList<Map>());
        recentSearches_ = readSearches(searchKey(args_.storageKey));
    }

    controller_ = new TextController(QString(), this);
    field_ = new TextEditor({.autoSelection = true,
                             .showClear = true,
                             .height = 40,
                             .controller = controller_,
                             .textInputAction = TextInputAction::next,
                             .onChanged = [this](const QString &t) { typed(t); },
                             .fillColor = ThemeColor::card(),
                             .borderRadius = Radii::all(30),
                             .contentPadding = Insets::all(4),
                             .hintText = QStringLiteral("输入编号、名称等查找"),
                             .style = TST::amountBold(),
                             .textAlign = Qt::AlignHCenter,
                             .autofocus = true});
    field_->setObjectName(QStringLiteral("searchField"));
    // Closes the screen without handing over a record, unlike choose().
    auto *close = new ExIconButton({.icon = 59322, .text = nullptr, .onPressed = [this] { ModalRoute::closeOwn(this); },
                                    .iconSize = 20, .iconColor = ThemeColor::text()});
    close->setObjectName(QStringLiteral("selectorClose"));
    close->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *scanButton = new ExIconButton({.icon = 58949, .text = nullptr, .onPressed = [this] { (void)scan(); },
                                         .iconSize = 22, .iconColor = ThemeColor::text()});
    scanButton->setObjectName(QStringLiteral("scanButton"));
    scanButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The title stands in the bar itself: no window frame shows it on the phone, nor on a floating window.
    QList<QWidget *> barItems{close};
    // Runs parallel to barItems, one flex for each item in the same order. An item added to one
    // list needs its entry in the other, as the optional title shows.
    QList<int> barFlexes{0};
    if (!args_.title.isEmpty()) {
        auto *title = textView(args_.title, TST::contentBold());
        title->setObjectName(QStringLiteral("selectorTitle"));
        title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        title->setContentsMargins(4, 0, 8, 0);
        barItems << title;
        barFlexes << 0;
    }
    // The field has the only non-zero flex and so takes the width that the buttons and the title
    // leave.
    barItems << field_ << scanButton;
    barFlexes << 1 << 0;
    auto *bar = new FlexList(barItems, {.axis = FlexAxis::row,
                                        .padding = Insets{5, 5, 5, 5},
                                        .height = 50,
                                        .color = ThemeColor::appBar(),
                                        .flexes = barFlexes});

    recents_ = new QWidget;
    recents_->setObjectName(QStringLiteral("recentBlock"));
    auto *rl = new FlexLayout(FlexAxis::column, recents_);
    rl->setCrossAlignment(CrossAxisAlignment::start);

    list_ = new LazyList([this](int row) { return buildRow(row); }, {});
    list_->setObjectName(QStringLiteral("resultList"));
    footer_ = new ListFooter({.showCount = true,
                              .style = TST::hint(),
                              .spinnerSize = 20,
                              .height = 120});
    list_->setFooter(footer_);
    // Fetches the next page under the current search text. Reaching the end again while a page is
    // loading, or after the last one, asks for nothing.
    connect(list_, &LazyList::reachedEnd, this, [this] {
        if (!loading_ && !isLastPage_)
            (void)getList(false);
    });

    auto *column = new FlexLayout(FlexAxis::column, this);
    column->setCrossAlignment(CrossAxisAlignment::start);
    bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    recents_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    list_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    column->addWidget(bar);
    column->addWidget(recents_);
    column->addWidget(lineBox(Qt::Horizontal, ThemeColor::divider()));
    column->addWidget(list_, 1);

    // These calls use recents_, list_, footer_ and controller_, so they come after all of those
    // exist. With autoLoad off no page is requested here, and the first one comes from a later
    // search or from reachedEnd.
    rebuildRecents();
    showItems(true);
    if (args_.autoLoad)
        (void)getList(true);
}

SuperSelector::~SuperSelector() = default;

// Runs up to the fetch before it returns to the caller, so the page number and the loading flag
// are already set when a second call comes in. Callers drop the task; the coroutine goes on
// without it.
QCoro::Task<> SuperSelector::getList(bool reset, std::optional<QString> searchStr) {
    // No value keeps the current search, which is how later pages stay within it; an empty string
    // ends the search.
    if (searchStr)
        searchText_ = *searchStr;
    if (reset) {
        // A reset starts afresh at once; the reply to an older load is stale.
        ++generation_;
        page_ = 0;
        isLastPage_ = false;
        loading_ = false;
        items_.clear();
        showItems(true);
        rebuildRecents();
    }
    // Stops only calls for a next page: a reset has just cleared both flags.
    if (isLastPage_ || loading_)
        co_return;
    // The page is counted before the request goes out, and the generation is remembered to
    // recognise the reply. If a load of generation 3 is waiting when a reset makes it 4, its reply
    // finds 3 != 4 and is dropped.
    const int page = ++page_;
    const int generation = generation_;
    loading_ = true;
    // Nothing has been added yet; this lets the footer show the running load.
    showItems(false);

    QueryParams query = queryOf(args_.extraQuery);
    query.set(QStringLiteral("page"), page);
    query.set(QStringLiteral("page_size"), args_.pageSize);
    if (!searchText_.isEmpty())
        query.set(QStringLiteral("q"), searchText_);
    QPointer<SuperSelector> self(this);
    FetchArgs request{.url = args_.listUrl, .getParam = std::move(query)};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(request));
    // Only locals are used until the check of self below, since the screen may be gone by now. No
    // value means a failed request, which is different from an empty page.
    std::optional<QList<Map>> rows;
    if (reply.ok())
        rows = rowsOf(reply.data);
    // A stale reply must leave before loading_ and page_ are changed, because these now belong to
    // the newer load.
    if (!self || generation != self->generation_)
        co_return;
    loading_ = false;
    // With page 3 failed, page_ goes from 3 back to 2 and isLastPage_ stays false, so the next
    // call asks for page 3 once more.
    if (!rows) {
        // The same page is asked for again next time.
        --page_;
        showItems(false);
        co_return;
    }
    // A short page is the last one. With a page size of 30, 45 records end at page 2 with 15 rows;
    // 60 records need a third, empty page to find the end.
    isLastPage_ = rows->size() < args_.pageSize;
    items_.append(*rows);
    showItems(false);
}

// Brings the list and footer in line with items_ and the paging flags, so callers change those
// first. Pass true when the rows were replaced, false when rows were only appended or just the
// footer changes.
void SuperSelector::showItems(bool rebuild) {
    if (rebuild)
        list_->reset(int(items_.size()));
    else
        list_->setRowCount(int(items_.size()));
    footer_->setState(isLastPage_, loading_, int(items_.size()));
    list_->setFooter(footer_);
}

// The row's callbacks keep the index and look the record up when pressed, so they must allow for
// items_ having changed since the row was built.
QWidget *SuperSelector::buildRow(int index) {
    QWidget *view = args_.itemBuilder ? args_.itemBuilder(items_[index], searchText_) : nullptr;
    std::function<void()> longPress;
    if (args_.onLongPress)
        longPress = [this, index] {
            // A reset empties items_, so a row built before it may hold an index past the end.
            if (index < items_.size())
                args_.onLongPress(items_[index]);
        };
    auto *row = new TapBox(view, {.onPressed = [this, index] { pickRow(index); },
                                  .onLongPress = std::move(longPress),
                                  .padding = Insets::all(5)});
    row->setObjectName(QStringLiteral("resultRow%1").arg(index));
    return row;
}

// Called for each change of the field. "a" and then "ab" within 200 ms lead to one request, for
// "ab"; a cleared field reloads the unfiltered list at once.
void SuperSelector::typed(const QString &text) {
    typedText_ = text;
    searchDelay_.start();
    if (text.isEmpty())
        (void)getList(true, QString());
    // Hides the recent blocks with the first character, without waiting for the delayed search.
    rebuildRecents();
}

// Puts the scanned code in the field and searches for it directly, without the typing delay. The
// screen may be closed while the scanner is open, hence the check after the wait.
QCoro::Task<> SuperSelector::scan() {
    QPointer<SuperSelector> self(this);
    auto scanning = Utils::scan();
    const QString code = co_await scanning;
    if (!self)
        co_return;
    controller_->setText(code);
    if (field_->input())
        field_->input()->clearFocus();
    (void)getList(true, code);
}

void SuperSelector::pickRow(int index) {
    if (index < 0 || index >= items_.size())
        return;
    // A copy, because onSelected is free to start a reload, and that clears items_ while the
    // record is still in use. Saving comes first, since choose() may close the screen.
    const Map record = items_[index];
    saveRecent(record, searchText_);
    choose(record);
}

// Last step of both ways to pick. With onSelected the screen stays open, and the recent blocks are
// rebuilt to show the record just saved.
void SuperSelector::choose(const Map &record) {
    if (args_.onSelected) {
        args_.onSelected(record);
        rebuildRecents();
        return;
    }
    ModalRoute::closeOwn(this, record);
}

// Moves the record, and the search that found it, to the front of the recent lists and stores
// them. The record must not be a reference into recentList_, as its old entry is removed before
// the new one is put in front.
void SuperSelector::saveRecent(const Map &record, const QString &searchText) {
    if (record.is_null())
        return;
    // A negative limit counts as 0. Otherwise the trimming loops below would go on removing from
    // an empty list, as size 0 is still greater than -1.
    const int max = std::max(0, args_.maxRecent);
    if (!searchText.isEmpty()) {
        // Removing before prepending keeps each text once: "b" used again turns a, b, c into b, a,
        // c.
        recentSearches_.removeAll(searchText);
        recentSearches_.prepend(searchText);
        while (recentSearches_.size() > max)
            recentSearches_.removeLast();
    }
    // The same record is the one with the same "id", whatever the id field.
    const Map id = record.contains("id") ? record.at("id") : Map();
    recentList_.removeIf([&id](const Map &r) { return (r.contains("id") ? r.at("id") : Map()) == id; });
    recentList_.prepend(record);
    while (recentList_.size() > max)
        recentList_.removeLast();
    storeRecents();
}

void SuperSelector::storeRecents() {
    // Nothing reads the lists of a picker without a key.
    if (args_.storageKey.isEmpty())
        return;
    SpUtil::putObjectList(args_.storageKey, recentList_);
    SpUtil::putStringList(searchKey(args_.storageKey), recentSearches_);
}

// Asks the server for the stored record again, so that a deleted or disabled one can't be picked
// and the caller gets current data. The record is taken by value because the coroutine outlives
// the press that started it.
QCoro::Task<> SuperSelector::pickRecent(Map record) {
    const auto idIt = record.find(args_.idField.toStdString());
    if (idIt == record.end() || !idIt->is_number_integer()) {
        Toast::show(QStringLiteral("所选项已删除或不存在"));
        co_return;
    }
    // The extra query applies here too, so a record that no longer matches it comes back as no row
    // and is reported as deleted or missing.
    QueryParams query = queryOf(args_.extraQuery);
    query.set(args_.idField, idIt->get<qint64>());
    query.set(QStringLiteral("page"), 1);
    query.set(QStringLiteral("page_size"), 1);
    QPointer<SuperSelector> self(this);
    FetchArgs request{.url = args_.listUrl, .getParam = std::move(query)};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(request));
    // A failed request has shown its message already.
    if (!self || !reply.ok())
        co_return;
    std::optional<Map> fresh;
    if (const QList<Map> rows = rowsOf(reply.data); !rows.isEmpty())
        fresh = rows.first();
    if (!fresh) {
        Toast::show(QStringLiteral("所选项已删除或不存在"));
        co_return;
    }
    // Only a numeric status of 0 blocks the pick; a record with no status, or one that isn't a
    // number, passes.
    const auto status = fresh->find("status");
    if (status != fresh->end() && status->is_number() && status->get<double>() == 0) {
        Toast::show(QStringLiteral("所选项已停用"));
        co_return;
    }
    // Saves the fresh row, which replaces the stored copy with the same id.
    saveRecent(*fresh, searchText_);
    choose(*fresh);
}

void SuperSelector::pickRecentSearch(const QString &text) {
    // The chosen search again switches the search off.
    (void)getList(true, text == searchText_ ? QString() : text);
}

// Builds both recent blocks anew from the lists, the field and the search text, so it must run
// after a change to any of these. While the field holds text, neither block is shown.
void SuperSelector::rebuildRecents() {
    auto *l = static_cast<FlexLayout *>(recents_->layout());
    while (QLayoutItem *item = l->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // A chip may be pressing this very moment: it goes once its press is done.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        // takeAt() hands the layout item over to the caller, and deleting it doesn't delete its
        // widget.
        delete item;
    }
    const bool fieldEmpty = controller_->text().isEmpty();
    if (fieldEmpty && !recentSearches_.isEmpty()) {
        l->addWidget(blockTitle(QStringLiteral("最近搜索"),
                                [this] {
                                    if (!args_.storageKey.isEmpty())
                                        SpUtil::putStringList(searchKey(args_.storageKey), {});
                                    recentSearches_.clear();
                                    rebuildRecents();
                                },
                                QStringLiteral("clearRecentSearches")));
        auto *chips = new QWidget;
        auto *cl = new FlexLayout(FlexAxis::row, chips);
        cl->setContentsMargins(5, 0, 5, 0);
        for (qsizetype i = 0; i < recentSearches_.size(); ++i) {
            // The chip's callback keeps its own copy of the text, as recentSearches_ may change
            // while the chip exists.
            const QString text = recentSearches_[i];
            // The chip of the running search is highlighted. A chip leaves the field empty, so the
            // block stays visible and the same chip can be pressed again to end the search.
            const bool on = text == searchText_;
            auto *caption = textView(text, {.fontSize = 12, .color = on ? QColor(Qt::white) : KitColor::secondaryText()});
            auto *chip = new TapBox(caption, {.onPressed = [this, text] { pickRecentSearch(text); },
                                              .padding = Insets::symmetric(10, 0),
                                              .margin = Insets::symmetric(5, 0),
                                              .color = on ? RGB::primary : ThemeColor::canvas(),
                                              .radius = Radii::all(30),
                                              .height = 30,
                                              .alignment = Qt::AlignCenter,
                                              .fill = false});
            chip->setObjectName(QStringLiteral("searchChip%1").arg(i));
            chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            cl->addWidget(chip);
        }
        auto *strip = new ChipStrip(chips);
        auto *box = new QWidget;
        auto *bl = new FlexLayout(FlexAxis::column, box);
        bl->setContentsMargins(0, 20, 0, 20);
        bl->setCrossAlignment(CrossAxisAlignment::start);
        bl->addWidget(strip);
        box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        l->addWidget(box);
    }
    // Unlike the searches, the records also need searchText_ to be empty: pressing a search chip
    // hides them, and switching it off brings them back.
    if (args_.showRecent && fieldEmpty && searchText_.isEmpty() && !recentList_.isEmpty()) {
        l->addWidget(blockTitle(QStringLiteral("最近访问"),
                                [this] {
                                    if (!args_.storageKey.isEmpty())
                                        SpUtil::putObjectList(args_.storageKey, {});
                                    recentList_.clear();
                                    rebuildRecents();
                                },
                                QStringLiteral("clearRecentList")));
        auto *wrap = new QWidget;
        auto *wl = new WrapLayout(10, 10, wrap);
        wl->setContentsMargins(5, 10, 5, 20);
        for (qsizetype i = 0; i < recentList_.size(); ++i) {
            const Map record = recentList_[i];
            auto *name = new SuperRichText({}, recordText(record, args_.nameField),
                                           {.style = TST::body(),
                                            .maxLines = 1,
                                            .overflow = TextOverflow::ellipsis,
                                            .softWrap = false});
            auto *chip = new TapBox(name, {.onPressed = [this, record] { (void)pickRecent(record); },
                                           .padding = Insets{5, 3, 5, 3},
                                           .color = ThemeColor::card(),
                                           .radius = Radii::all(30),
                                           .alignment = Qt::AlignCenter,
                                           .fill = false});
            chip->setObjectName(QStringLiteral("recentChip%1").arg(i));
            chip->setFixedWidth(100);
            wl->addWidget(chip);
        }
        QSizePolicy p(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // How many lines the chips take depends on the width, so the height has to be worked out
        // from it.
        p.setHeightForWidth(true);
        wrap->setSizePolicy(p);
        l->addWidget(wrap);
    }
    // With neither block built the widget is hidden, so it takes no room above the list.
    recents_->setVisible(l->count() > 0);
}

QString markSearched(const QString &text, const QString &searched) {
    // An empty search text would match at every position without moving from forward, and the loop
    // would never end.
    if (searched.isEmpty())
        return text;
    QString out;
    qsizetype from = 0;
    // Copies the text before the match, then the match in its own spelling between markers, and
    // goes on behind it. "Abcab" searched for "ab" matches at 0 and 3 and gives "┋Ab┋c┋ab┋".
    for (qsizetype at; (at = text.indexOf(searched, from, Qt::CaseInsensitive)) >= 0; from = at + searched.size())
        out += text.mid(from, at - from) + QStringLiteral("┋") + text.mid(at, searched.size()) + QStringLiteral("┋");
    return out + text.mid(from);
}

// Lead and name are joined before marking, so a match may run across both: "12" and "34" searched
// for "23" give "1┋23┋4". The marker given to SuperRichText must be the one markSearched()
// inserts.
QWidget *selectorRow(const QString &lead, const QString &name, const QString &searched) {
    auto *text = new SuperRichText({MarkerText{QStringLiteral("┋"), {.fontWeight = 700, .color = KitColor::positive()}}},
                                   markSearched(lead + name, searched),
                                   {.style = TST::label(), .maxLines = 2, .overflow = TextOverflow::ellipsis});
    return new FlexList({text}, FlexListArgs{.axis = FlexAxis::column, .padding = Insets::symmetric(10, 8)});
}
