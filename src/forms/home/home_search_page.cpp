/*
 * Searches as the user types and shows recent searches, recently opened records and grouped hits
 * in one lazy list. Typing and chips lead to loadData, whose reply becomes result_ and groups_;
 * rebuildRows flattens these and the recent lists into rows_, and buildRow makes the widget of a
 * row when the list asks for it. rows_ holds only kinds and indexes, so a widget reads the lists
 * as they are when it is built. A tap on a hit records it and hands its JSON to goModule, which
 * picks the screen by the group's name.
 */
#include "forms/home/home_search_page.h"

#include "forms/report/stock/stock_query_info_form.h"

#include "forms/form_stand_ins.h"
#include "model/attr_model.h"
#include "model/cust_info_model.h"
#include "model/home_model.h"
#include "model/sku_model.h"
#include "model/supplier_list_model.h"
#include "model/unit_model.h"
#include "model/warehouse_model.h"
#include "pages/base/attribute/attr_info_page.h"
#include "pages/base/customer/customer_info_page.h"
#include "pages/base/goods/goods_info_page.h"
#include "pages/base/sku/sku_info_page.h"
#include "pages/base/supplier/supplier_info_page.h"
#include "pages/base/unit/unit_info_page.h"
#include "pages/base/warehouse/warehouse_info_page.h"
#include "pages/config/help_video_page.h"
#include "util/delay_timer.h"
#include "util/env.h"
#include "pages/report/stock/stock_query_info_page.h"
#include "util/sp_util.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/text_editor.h"
#include "widgets/layout/wrap_layout.h"
#include "widgets/list/lazy_list.h"
#include "widgets/list/tap_box.h"
#include "widgets/dialog/loading_dialog.h"
#include "widgets/routes/form_routes.h"
#include "widgets/text/super_rich_text.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace {

using Json = nlohmann::ordered_json;

const QString kNames = QStringLiteral("searchHomeName");
const QString kItems = QStringLiteral("searchHomeItem");
// Set around the parts of a text to be drawn in the highlight style; markedText and
// buildRecentItem insert it, and SuperRichText gets it as the delimiter.
const QString kMarker = QStringLiteral("┋");
constexpr int kClearIcon = 59146;
constexpr int kCloseIcon = 59322;
constexpr int kChipWidth = 60;

// Gives an empty string for a non-object, a missing key or a value of another type: a numeric code
// 12 reads as empty, not as "12". The type test comes before get, which would throw on a mismatch.
QString textOf(const Json &j, const char *key) {
    if (!j.is_object())
        return {};
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Falls back to 0 in the same cases, and a fraction is cut off: 3.7 reads as 3. A hit without
// "type" therefore takes the same path in goModule as one of type 0.
int intOf(const Json &j, const char *key) {
    if (!j.is_object())
        return 0;
    const auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<int>() : 0;
}

// A screen opened and left to run: nobody waits for it to close.
template <class T>
void detach(QCoro::Task<T> task) {
    // Dropping a QCoro::Task does not cancel its coroutine, which runs on to its end by itself.
    Q_UNUSED(task);
}

QWidget *padded(QWidget *child, const QMargins &margins) {
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(margins);
    l->addWidget(child);
    return box;
}

// Both recent sections use this row; clearName tells their clear buttons apart by object name.
QWidget *sectionTitle(const QString &title, std::function<void()> onClear, const QString &clearName) {
    auto *row = new QWidget;
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(10, 10, 5, 5);
    l->addWidget(textView(title, TST::bodyBold()), 1);
    auto *clear = new ExIconButton({.icon = kClearIcon, .text = nullptr, .onPressed = std::move(onClear),
                                    .iconSize = 18, .iconColor = KitColor::secondaryText()});
    clear->setObjectName(clearName);
    l->addWidget(clear);
    return row;
}

QWidget *noneText() { return padded(textView(QStringLiteral("无"), TST::hint()), QMargins(15, 0, 10, 5)); }

// The subject list a subject's parent code opens; empty for an inner subject.
QString subjectTitle(const QString &parCode) {
    // Only the first two characters count, so 10 and 1002 both give 结算账户, while an empty parent or
    // one of a single character matches nothing.
    if (parCode.startsWith(QLatin1String("60")))
        return QStringLiteral("收入科目");
    if (parCode.startsWith(QLatin1String("64")))
        return QStringLiteral("费用科目");
    if (parCode.startsWith(QLatin1String("10")))
        return QStringLiteral("结算账户");
    return {};
}

} // namespace

HomeSearchPage::HomeSearchPage(const QString &initialText, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("HomeSearchPage"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    // A plain QWidget paints the palette's Window colour only with autoFillBackground on, so the
    // two settings belong together.
    pal.setColor(QPalette::Window, ThemeColor::scaffoldBackground());
    setPalette(pal);

    recentNames_ = SpUtil::getStringList(kNames).value_or(QStringList()).mid(0, kShownNames);
    recentItems_ = SpUtil::getObjectList(kItems).value_or(QList<Json>());
    // The field takes the focus only when the page opens blank; opened with a text, the page
    // searches for it at once.
    autofocus_ = initialText.isEmpty();

    // Made before the field, which takes the pointer, and before rebuildRows, which reads the text
    // to decide which sections to show.
    searchCtrl_ = new TextController(initialText, this);
    field_ = new TextEditor({.hintStyle = TextStyle{.fontSize = 13, .color = ThemeColor::hint()},
                             .autoSelection = true,
                             .showClear = true,
                             .height = 35,
                             .controller = searchCtrl_,
                             .textInputAction = TextInputAction::next,
                             .onChanged = [this](const QString &t) { typed(t); },
                             .fillColor = ThemeColor::canvas(),
                             .borderRadius = Radii::all(30),
                             .borderColor = ThemeColor::outline(),
                             .hintText = QStringLiteral("查找档案，单据等"),
                             .textAlign = Qt::AlignHCenter,
                             .autofocus = autofocus_});
    field_->setObjectName(QStringLiteral("searchField"));

    auto *close = new ExIconButton({.icon = kCloseIcon, .text = nullptr, .onPressed = [this] { ModalRoute::closeOwn(this); },
                                    .iconSize = 20, .iconColor = ThemeColor::text(), .tooltip = QStringLiteral("关闭")});
    close->setObjectName(QStringLiteral("searchClose"));
    close->setFixedWidth(40);
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("searchBar"));
    auto *bl = new QHBoxLayout(bar);
    bl->setContentsMargins(5, 8, 5, 8);
    bl->setSpacing(0);
    bl->addWidget(close);
    bl->addWidget(field_, 1);
    // Matches the fixed 40 px of the close button on the other side, so the field sits in the
    // middle of the bar.
    bl->addSpacing(40);

    auto *note = padded(textView(QStringLiteral("查找所有档案、单据、模块等相关内容"), TST::caption()),
                        QMargins(15, 0, 10, 5));
    note->setObjectName(QStringLiteral("searchNote"));

    list_ = new LazyList([this](int row) { return buildRow(row); }, {.padding = Insets{0, 0, 0, 0}});
    list_->setObjectName(QStringLiteral("searchList"));
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *footer = new QWidget;
    footer->setFixedHeight(100);
    list_->setFooter(footer);

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(bar);
    l->addWidget(note);
    l->addWidget(list_, 1);

    // One timer restarted by every change: only the last change of a quick run searches.
    debounce_ = new DelayTimer(kSearchDelayMs, this);
    // The text is read at the timeout, not kept from each keystroke: typing "a", "ab", "abc" in
    // quick succession searches once, for "abc".
    connect(debounce_, &DelayTimer::timeout, this, [this] {
        if (!pendingText_.isEmpty())
            (void)loadData(pendingText_);
    });

    // With an initial text this build gives no rows, since the field is not empty and there are no
    // groups yet; the load below fills them without waiting for the timer.
    rebuildRows();
    if (!initialText.isEmpty())
        (void)loadData(initialText);
}

HomeSearchPage::~HomeSearchPage() = default;

// The text that led to the hits: the field's, or the chosen chip's while the field is empty. It is
// read as each row is built, so a row built between a keystroke and the new reply marks the new
// text in an old hit.
QString HomeSearchPage::highlight() const {
    const QString text = searchCtrl_->text();
    return text.isEmpty() ? chosenRecent_ : text;
}

// Wraps each occurrence of mark in markers, left to right and without overlap. For "ababa" and
// "ab", matches at 0 and 2 give "┋ab┋┋ab┋", and the rest from 4 adds "a". The match is
// case-sensitive: "sku" leaves "SKU" unmarked.
QString HomeSearchPage::markedText(const QString &text, const QString &mark) {
    // An empty mark would be found at every position without moving from forward, so the loop
    // would not end.
    if (mark.isEmpty())
        return text;
    QString out;
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(mark); at >= 0; at = text.indexOf(mark, from)) {
        out += text.mid(from, at - from) + kMarker + mark + kMarker;
        from = at + mark.size();
    }
    return out + text.mid(from);
}

QString HomeSearchPage::hitText(const Json &hit) { return textOf(hit, "code") + textOf(hit, "name"); }

void HomeSearchPage::typed(const QString &text) {
    pendingText_ = text;
    if (text.isEmpty()) {
        // Emptying the field takes effect at once. The timer is stopped so that the earlier text
        // is not searched for afterwards, and loadData discards a reply still under way.
        debounce_->stop();
        (void)loadData(QString());
        return;
    }
    debounce_->start();
    // True only for the first character after an empty field: rebuildRows then sets showsRecent_
    // to false, and later keystrokes leave the rows alone until a reply comes.
    if (showsRecent_)
        rebuildRows(); // the recent section goes while the field holds text
}

// The text is taken by value because the coroutine can outlive the caller's string.
QCoro::Task<> HomeSearchPage::loadData(QString text) {
    // A newer call makes the reply to this one stale.
    const int generation = ++generation_;
    // Blank text, spaces included, clears the hits without a request. The generation has already
    // moved on by now, so a reply to an earlier search cannot bring them back.
    if (text.trimmed().isEmpty()) {
        result_ = Json::object();
        groups_.clear();
        rebuildRows();
        co_return;
    }
    QPointer<HomeSearchPage> self(this);
    auto searching = HomeModel::homeSearch(text);
    std::optional<Json> groups = co_await searching;
    // self is tested first, since generation_ is a member. If search 4 for "a" is still pending
    // when search 5 for "ab" starts, reply 4 finds 4 != 5 and is dropped. A reply without a value
    // leaves the earlier hits in place.
    if (!self || generation != self->generation_ || !groups)
        co_return;
    self->showResult(std::move(*groups));
}

void HomeSearchPage::showResult(Json groups) {
    if (!groups.is_object())
        return;
    // The phone lists only the modules it has a page of (the imports have none).
    if (!ENV::isDesktopApp)
        if (auto it = groups.find("功能模块"); it != groups.end() && it->is_array()) {
            // The hits worth keeping are moved into a new array, which leaves moved-from values in
            // the old one; it is then either replaced or erased. Erasing an emptied group avoids a
            // title with no hits under it.
            Json kept = Json::array();
            for (Json &hit : *it)
                if (hit.is_object() && !textOf(hit, "page_names").trimmed().isEmpty())
                    kept.push_back(std::move(hit));
            if (kept.empty())
                groups.erase(it);
            else
                *it = std::move(kept);
        }
    // groups_ is rebuilt together with result_, because rows refer to a group by its position in
    // groups_ and the hits are then looked up by that name. ordered_json keeps the keys in the
    // order of the reply, and so do the sections.
    result_ = std::move(groups);
    groups_.clear();
    for (const auto &[key, value] : result_.items())
        groups_.append(QString::fromStdString(key));
    rebuildRows();
}

void HomeSearchPage::rebuildRows() {
    rows_.clear();
    // An empty field with no chip chosen, three recent items and no hits gives 2 + 1 + 3 = 6 rows.
    // A field with text and one group of three hits gives 1 + 3 = 4.
    showsRecent_ = searchCtrl_->text().isEmpty();
    if (showsRecent_) {
        rows_.append(Row{Row::namesTitle});
        rows_.append(Row{Row::chips});
        // "最近访问" only while no recent text is chosen; "无" is its one row when empty.
        if (chosenRecent_.isEmpty()) {
            rows_.append(Row{Row::itemsTitle});
            for (int i = 0; i < std::max(1, int(recentItems_.size())); ++i)
                rows_.append(Row{Row::item, 0, i});
        }
    }
    // Groups are added whether or not the recent section shows: a chosen chip leaves the field
    // empty, so its hits appear below the chips.
    for (int g = 0; g < groups_.size(); ++g) {
        const auto it = result_.find(groups_[g].toStdString());
        if (it == result_.end())
            continue;
        rows_.append(Row{Row::title, g});
        if (it->is_array())
            for (int i = 0; i < int(it->size()); ++i)
                rows_.append(Row{Row::hit, g, i});
    }
    // Comes last, once rows_ is complete, because the list passes buildRow indexes into it.
    list_->reset(int(rows_.size()));
}

QWidget *HomeSearchPage::buildRow(int row) {
    if (row < 0 || row >= rows_.size())
        return new QWidget;
    const Row r = rows_[row];
    switch (r.kind) {
    case Row::namesTitle: {
        QWidget *title = sectionTitle(QStringLiteral("最近搜索"), [this] { clearRecentNames(); },
                                      QStringLiteral("clearRecentNames"));
        title->setObjectName(QStringLiteral("recentSection"));
        return title;
    }
    case Row::chips:
        return buildChips();
    case Row::itemsTitle:
        return sectionTitle(QStringLiteral("最近访问"), [this] { clearRecentItems(); },
                            QStringLiteral("clearRecentItems"));
    case Row::item:
        return buildRecentItem(r.index);
    case Row::title:
        return buildTitle(groups_.value(r.group));
    case Row::hit:
        return buildHit(groups_.value(r.group), r.index);
    }
    return new QWidget;
}

QWidget *HomeSearchPage::buildChips() {
    if (recentNames_.isEmpty())
        return noneText();
    auto *chips = new QWidget;
    chips->setObjectName(QStringLiteral("recentChips"));
    auto *wl = new WrapLayout(10, 10, chips);
    wl->setContentsMargins(10, 0, 10, 10);
    for (int i = 0; i < recentNames_.size(); ++i) {
        // The tap handler keeps the text rather than the index, so a chip still searches for its
        // own text after saveRecentName has moved the names around.
        const QString text = recentNames_[i];
        // One line in the chip's width; the whole text is its tooltip.
        const QString shown =
            QFontMetricsF(fontFor(TextStyle{.fontSize = 13}, chips->font())).elidedText(text, Qt::ElideRight, kChipWidth - 14);
        // The text was cut to fit 60 - 14 = 46 px. The selection compares the whole text, so two
        // long names that look alike once cut are not both shown as chosen.
        auto *chip = selectButton({.text = shown,
                                   .selected = text == chosenRecent_,
                                   .onPressed = [this, text] { tapChip(text); },
                                   .width = kChipWidth,
                                   .height = 30});
        chip->setObjectName(QStringLiteral("recentChip%1").arg(i));
        chip->setToolTip(text);
        wl->addWidget(chip);
    }
    return chips;
}

QWidget *HomeSearchPage::buildRecentItem(int index) {
    // With no recent items rebuildRows still adds one row with index 0, which is out of range here
    // and becomes "无".
    if (index < 0 || index >= recentItems_.size())
        return noneText();
    const Json &item = recentItems_[index];
    // Two lines: the group's name between markers, then code and name. Key 仓库, code "01" and name
    // "Main" give "┋仓库┋", a line break and "01Main".
    auto *text = new SuperRichText({MarkerText{kMarker, TST::miniPrimaryBold()}},
                                   kMarker + textOf(item, "key") + kMarker + QLatin1Char('\n') + hitText(item),
                                   {.style = TST::detail(), .maxLines = 2, .overflow = TextOverflow::ellipsis});
    auto *button = new TapBox(text, {.onPressed = [this, index] { tapRecentItem(index); },
                                     .padding = Insets{15, 4, 10, 4}});
    button->setObjectName(QStringLiteral("recentItem%1").arg(index));
    return button;
}

QWidget *HomeSearchPage::buildTitle(const QString &group) {
    auto *title = padded(textView(group, TST::labelBold()), QMargins(10, 10, 10, 4));
    title->setObjectName(QStringLiteral("groupTitle"));
    return title;
}

QWidget *HomeSearchPage::buildHit(const QString &group, int index) {
    const auto it = result_.find(group.toStdString());
    // If the group or index is no longer in result_, hit is null and hitText turns it into an
    // empty line.
    const Json hit = it != result_.end() && it->is_array() && index < int(it->size()) ? (*it)[size_t(index)] : Json();
    auto *text = new SuperRichText({MarkerText{kMarker, TST::smallPrimaryBold()}}, markedText(hitText(hit), highlight()),
                                   {.style = TST::hint(), .maxLines = 1, .overflow = TextOverflow::ellipsis,
                                    .softWrap = false});
    auto *row = new TapBox(text, {.onPressed = [this, group, index] { tapHit(group, index); },
                                  .padding = Insets{15, 5, 10, 5}});
    row->setObjectName(QStringLiteral("hitRow"));
    row->setProperty("group", group);
    row->setProperty("index", index);
    return row;
}

// Keeps the newest first and without duplicates: saving "c" into a, b, c gives c, a, b. Past
// kMaxRecent the oldest drop off. An empty text is not saved, which is the case for a hit reached
// through a chip.
void HomeSearchPage::saveRecentName(const QString &text) {
    if (text.isEmpty())
        return;
    recentNames_.removeAll(text);
    recentNames_.prepend(text);
    while (recentNames_.size() > kMaxRecent)
        recentNames_.removeLast();
    SpUtil::putStringList(kNames, recentNames_);
}

void HomeSearchPage::tapHit(const QString &group, int index) {
    // The row holds only a group name and an index, and result_ may have been replaced since it
    // was built, so both are checked again.
    const auto it = result_.find(group.toStdString());
    if (it == result_.end() || !it->is_array() || index < 0 || index >= int(it->size()))
        return;
    // A copy, because "key" is added below and result_ should keep the hit as it came.
    Json hit = (*it)[size_t(index)];
    if (!hit.is_object())
        return;
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    saveRecentName(searchCtrl_->text());
    // The hit carries its group's name from here on: goModule chooses its branch by "key", and a
    // stored recent item has no group around it to supply the name. It must be set before saving.
    hit["key"] = group.toStdString();
    SpUtil::saveRecentMap(hit, recentItems_);
    if (ENV::isDesktopApp)
        ModalRoute::closeOwn(this);
    detach(goModule(std::move(hit)));
}

void HomeSearchPage::tapRecentItem(int index) {
    if (index < 0 || index >= recentItems_.size())
        return;
    // The stored hit already has its "key", so it goes to goModule as it is. Unlike tapHit, this
    // saves nothing, and the order of the recent items stays. The copy is taken before the page is
    // told to close.
    Json hit = recentItems_[index];
    if (ENV::isDesktopApp)
        ModalRoute::closeOwn(this);
    detach(goModule(std::move(hit)));
}

void HomeSearchPage::tapChip(const QString &text) {
    // A second tap on the chosen chip takes the choice back. It is cleared before loadData, which
    // rebuilds the rows at once for an empty text and would otherwise draw the chip as still
    // chosen.
    if (chosenRecent_ == text) {
        chosenRecent_.clear();
        (void)loadData(QString());
        return;
    }
    // Set before the rebuild and the search, since the chip's state, the sections shown and
    // highlight() all depend on it. A chip searches straight away, without the timer.
    chosenRecent_ = text;
    rebuildRows(); // the chip shows chosen and "最近访问" goes at once
    (void)loadData(text);
}

void HomeSearchPage::clearRecentNames() {
    recentNames_.clear();
    SpUtil::putStringList(kNames, recentNames_);
    rebuildRows();
}

void HomeSearchPage::clearRecentItems() {
    SpUtil::clearRecentObject();
    recentItems_.clear();
    rebuildRows();
}

// Opens the screen for a hit by its "key"; a name that matches no branch opens nothing. On desktop
// the page has been told to close before this runs, so the body works on its own copy of the hit
// and uses no members. Keep it that way across the co_awaits.
QCoro::Task<> HomeSearchPage::goModule(Json hit) {
    const QString key = textOf(hit, "key");
    const int id = intOf(hit, "id");
    Routes &routes = Routes::inst();
    const bool phone = !ENV::isDesktopApp; // the phone layout opens its pages over this one
    if (key == QStringLiteral("单据")) {
        if (phone) {
            LoadingDialog::showToast(QString::fromUtf8(FormRoutes::kLoadingBill));
            auto opening = routes.toNamed(QStringLiteral("BillInfoPage"),
                                          Json{{"typeId", intOf(hit, "type_id")}, {"billId", id}});
            co_await opening;
            co_return;
        }
        // The editor's opening shows "正在加载单据信息..." itself.
        GoBillArgs args{.billId = id};
        auto opening = FormRoutes::goBillForm(intOf(hit, "type_id"), std::move(args));
        co_await opening;
    } else if (key == QStringLiteral("功能模块")) {
        // A module may list several forms: the first is its own, as the menu opens it.
        const QString name = textOf(hit, phone ? "page_names" : "form_names").split(QLatin1Char(',')).value(0).trimmed();
        // Missing or null arguments become a default RouteArgs, so the route is not handed a JSON
        // null.
        const auto it = hit.find("arguments");
        const RouteArgs arguments = it != hit.end() && !it->is_null() ? RouteArgs(*it) : RouteArgs();
        auto opening = routes.toNamed(name, arguments);
        co_await opening;
    } else if (key == QStringLiteral("帮助文档")) {
        const QString video = textOf(hit, "video");
        if (!video.isEmpty())
            detach(routes.to(new HelpVideoPage(video, textOf(hit, "title"))));
    } else if (key == QStringLiteral("库存")) {
        if (!ENV::isDesktopApp) {
            detach(routes.to(new StockQueryInfoPage(id, 0)));
            co_return;
        }
        auto opening = StockQueryInfoForm::open(id, 0);
        co_await opening;
    } else if (key == QStringLiteral("货品")) {
        detach(GoodsInfoPage::open({.id = id}));
    } else if (key == QStringLiteral("货品分类")) {
        // Opens the whole list of categories; the hit's id is not passed on.
        auto opening = routes.toNamed(phone ? QStringLiteral("GoodsClassListPage") : QStringLiteral("GoodsClassListForm"));
        co_await opening;
    } else if (key == QStringLiteral("往来单位")) {
        const int type = intOf(hit, "type");
        // Type 0 opens a supplier and type 1 a customer; another value opens nothing. The info
        // pages take a full record, so it is loaded by id first, and nothing opens if it is not
        // found.
        if (type == 0) {
            // A local of the coroutine, so it lives in the frame until the awaited load has
            // finished.
            SupplierListModel model;
            SupplierLoadArgs args{.id = id};
            auto loading = model.loadList(1, std::move(args));
            const QList<SupplierData> found = co_await loading;
            if (!found.isEmpty())
                detach(routes.to(new SupplierInfoPage(found.first(), true)));
        } else if (type == 1) {
            auto loading = CustInfoModel::loadCustomerInfo(id);
            const std::optional<CustomerData> customer = co_await loading;
            if (customer)
                detach(routes.to(new CustomerInfoPage(*customer, true)));
        }
    } else if (key == QStringLiteral("客户地址")) {
        // The hit's id goes to the customer lookup, so it has to be the customer's, and the
        // customer's page is what opens.
        auto loading = CustInfoModel::loadCustomerInfo(id);
        const std::optional<CustomerData> customer = co_await loading;
        if (customer)
            detach(routes.to(new CustomerInfoPage(*customer, true)));
        else
            Toast::show(QStringLiteral("没有找到"));
    } else if (key == QStringLiteral("仓库")) {
        // The list is narrowed to the one id, so its first entry is the warehouse that was tapped.
        WhseListArgs args{.id = id};
        auto loading = WarehouseModel::loadList(std::move(args));
        const QList<WhseData> found = co_await loading;
        if (found.isEmpty())
            Toast::show(QStringLiteral("没有找到"));
        else
            detach(WarehouseInfoPage::open(found.first()));
    } else if (key == QStringLiteral("单位规格")) {
        LoadUnitArgs args{.unitId = id};
        auto loading = UnitModel::loadList(1, std::move(args));
        const QList<UnitData> found = co_await loading;
        if (!found.isEmpty())
            detach(UnitInfoPage::open(InfoAction::EDIT, found.first()));
    } else if (key == QStringLiteral("辅助属性")) {
        auto loading = AttrModel::loadAttrType(1, 1, id);
        const QList<AttrTypeData> found = co_await loading;
        if (!found.isEmpty())
            detach(AttrInfoPage::open(InfoAction::EDIT, found.first()));
    } else if (key == QStringLiteral("颜色") || key == QStringLiteral("尺码")) {
        // Colours and sizes share one path; the type picks the groups to load, the kind of page
        // and its name, so the three agree.
        const int type = key == QStringLiteral("颜色") ? SkuModel::kColor : SkuModel::kSize;
        auto loading = SkuModel::loadGroupList(1, 1, type, id);
        const QList<SkuGroupData> found = co_await loading;
        if (!found.isEmpty())
            detach(SkuInfoPage::open(found.first(), InfoAction::EDIT, type, SkuType::nameOf(type)));
    } else if (key == QStringLiteral("科目")) {
        // The parent is the code without its last two characters; a code that
        // short has none and is an inner subject too.
        const QString code = textOf(hit, "code");
        // Code 100201 gives parent 1002 and code 1002 gives 10, both 结算账户. Code 2202 gives 22,
        // which has no list, and code 10 gives an empty parent; both end in the toast below.
        const QString parCode = code.size() >= 2 ? code.left(code.size() - 2) : QString();
        const QString title = code.size() >= 2 ? subjectTitle(parCode) : QString();
        if (title.isEmpty()) {
            Toast::show(QStringLiteral("内部科目不能打开"));
            co_return;
        }
        if (phone) {
            auto opening = routes.toNamed(QStringLiteral("SubjectListPage"),
                                          Json{{"title", title.toStdString()}, {"parCode", parCode.toStdString()}});
            co_await opening;
            co_return;
        }
        // The list opens under the hit's parent; the module (its right and tab
        // title) is the one of that kind of subject, which lists only the top code.
        const RouteBuilder builder = Routes::routesList.value(QStringLiteral("/SubjectListForm"));
        // A name missing from the route table gives an empty builder, so this test must come
        // before the call.
        if (!builder) {
            Toast::show(QString::fromUtf8(FormRoutes::kNotFound));
            co_return;
        }
        QWidget *screen = nullptr;
        // The builder rejects unsuitable arguments by throwing. No tab has been opened by then, so
        // returning is enough.
        try {
            screen = builder(Json{{"title", title.toStdString()}, {"parCode", parCode.toStdString()}});
        } catch (const RouteArgumentError &) {
            co_return;
        }
        // For code 100201 the screen was built with parent 1002, while the tab is given only the
        // title 结算账户.
        auto opening = FormRoutes::newTab(screen, QStringLiteral("SubjectListForm"),
                                          {.arguments = Json{{"title", title.toStdString()}}});
        co_await opening;
    } else if (key == QStringLiteral("店铺")) {
        // As with the categories, the full list opens and the hit's id is not used.
        auto opening = routes.toNamed(phone ? QStringLiteral("ShopListPage") : QStringLiteral("ShopListForm"));
        co_await opening;
    }
}
