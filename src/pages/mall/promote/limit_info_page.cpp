/*
 * Edits one limited-time discount scheme and supplies the button, card and request helpers that
 * scheme editors share. The constructor sets up a new scheme and builds the form; given an id, it
 * locks the form and starts load(), which fills record_, the goods and the discount rows before
 * unlocking. Typing goes through typed() into discounts_, and save() checks those rows before
 * copying them to record_ and sending it. Rows and editors are matched by index, so a new
 * discounts_ list needs buildDiscounts() after it. load() and save() test a QPointer after each
 * wait, because the window may have closed meanwhile.
 */
#include "pages/mall/promote/limit_info_page.h"
#include "clock/clock.h"

#include "entity/mall/reach_info_entity.h"
#include "entity/mall/special_info_entity.h"
#include "network/dio_utils.h"
#include "pages/mall/promote/promote_rules.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/state_page/frame_parts.h"
#include "util/state_page/info_page_state.h"
#include "util/state_page/list_page_state.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/item_editor.h"
#include "widgets/editor/text_editor.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/text/super_rich_text.h"

#include <QDateTime>
#include <QScrollArea>
#include <QVBoxLayout>

// ---- what the scheme editors share ----

ExIconButton *promote_info::saveButton(std::function<void()> onPressed) {
    auto *save = new ExIconButton({.icon = InfoPageState::kSaveIcon,
                                   .text = textView(QStringLiteral("保存"), {.fontSize = 13, .color = ThemeColor::text()}),
                                   .onPressed = std::move(onPressed),
                                   .padding = Insets::symmetric(6, 2),
                                   .iconSize = 18,
                                   .color = ThemeColor::text()});
    save->setObjectName(QStringLiteral("schemeSave"));
    return save;
}

QWidget *promote_info::card(QWidget *content) {
    return new DecoratedBox(content, {.decoration = {.color = ThemeColor::card(), .radius = Radii::all(9)},
                                      .padding = Insets::symmetric(4, 8),
                                      .margin = Insets::all(10),
                                      .takesPresses = false});
}

QWidget *promote_info::divider() {
    auto *line = new QWidget;
    line->setFixedHeight(1);
    fillBackground(line, ThemeColor::divider());
    return line;
}

// Starting from an explicit array matters for an empty list: it is sent as [], while a
// default-made json value would be null.
nlohmann::ordered_json promote_info::idList(const QList<int> &ids) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (int id : ids)
        out.push_back(id);
    return out;
}

// The record and list are taken by value, so they live in the coroutine's frame and the caller may
// drop its own copies during the wait.
QCoro::Task<promote_info::Saved> promote_info::saveScheme(QString path, Opt<qint64> id, const char *key,
                                                          nlohmann::ordered_json record, const char *listKey,
                                                          nlohmann::ordered_json list) {
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    // A new scheme sends "id" as null instead of leaving the key out.
    body["id"] = id ? nlohmann::ordered_json(*id) : nlohmann::ordered_json();
    body[key] = std::move(record);
    body[listKey] = std::move(list);
    FetchArgs args{.method = Method::POST, .url = std::move(path), .postParam = std::move(body),
                   .getParam = QueryParams{}};
    if (id)
        args.method = Method::PUT;
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    Saved out;
    // Success needs both a good reply and code 0; a service refusal with another code leaves ok
    // false.
    out.ok = reply.ok() && reply.code == 0;
    // The known id is set first and replaced only by a whole number in an accepted reply. A PUT
    // for 12 without data gives 12; a POST answered with 57 gives 57.
    out.id = id;
    // A PUT answers no id: the scheme keeps its own.
    if (const nlohmann::ordered_json *data = replyData(reply); out.ok && data && data->is_number_integer())
        out.id = data->get<qint64>();
    co_return out;
}

template <class Data, class Entity>
QCoro::Task<std::optional<Data>> promote_info::loadScheme(QString path, qint64 id) {
    FetchArgs args{.url = std::move(path), .getParam = QueryParams{{QStringLiteral("id"), id}}};
    const auto reply = co_await DioUtils::instance().fetch<Entity>(std::move(args));
    co_return reply.payload();
}

// The template's body is in this file alone, so each pair of types used elsewhere needs an
// instantiation here, or the program will not link.
template QCoro::Task<std::optional<LimitInfoData>> promote_info::loadScheme<LimitInfoData, LimitInfoEntity>(QString, qint64);
template QCoro::Task<std::optional<ReachInfoData>> promote_info::loadScheme<ReachInfoData, ReachInfoEntity>(QString, qint64);
template QCoro::Task<std::optional<SpecialInfoData>>
promote_info::loadScheme<SpecialInfoData, SpecialInfoEntity>(QString, qint64);

// ---- LimitInfoPage ----

LimitInfoPage::LimitInfoPage(std::optional<qint64> id, QWidget *parent)
    : QWidget(parent), id_(id), rules_(new PromoteRules(record_, this)) {
    setObjectName(QStringLiteral("LimitInfoPage"));
    fillBackground(this, ThemeColor::scaffoldBackground());
    const QDate today = Clock::today();
    // 864000 seconds are ten days of 86400, so a page opened on 1 March passes 1 March and 11
    // March.
    rules_->startNew(today, QDateTime(today, Clock::now().time()).addSecs(864000).date());
    discounts_ = levelRows();

    QPointer<LimitInfoPage> self(this);
    // The callback holds a QPointer, so a press that arrives after the page is destroyed does
    // nothing.
    save_ = promote_info::saveButton([self] {
        if (self)
            (void)self->save();
    });
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto *title = new SuperRichText({}, QStringLiteral("限时折扣"), {.style = TST::title(), .textAlign = Qt::AlignCenter});
    title->setObjectName(QStringLiteral("infoTitle"));
    page->addWidget(buildListTitleBar(title, true, {save_}));

    form_ = new QWidget;
    auto *col = new QVBoxLayout(form_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    rows_ = new PromoteRuleRows(rules_, {.customers = false});
    col->addWidget(rows_);
    col->addSpacing(6);
    col->addWidget(promote_info::divider());
    auto *explain = new SuperRichText({MarkerText{QStringLiteral("┋"), TST::bodyBold()}}, QString::fromUtf8(kExplain),
                                      {.style = TST::caption(), .maxLines = 4});
    explain->setObjectName(QStringLiteral("discountExplain"));
    auto *explainBox = new QWidget;
    auto *el = new QVBoxLayout(explainBox);
    el->setContentsMargins(10, 10, 10, 6);
    el->addWidget(explain);
    col->addWidget(explainBox);
    discountBox_ = new QWidget;
    // Passing the box as parent installs the layout on it. buildDiscounts() takes that layout from
    // the box, so this must come before its first call.
    new QVBoxLayout(discountBox_);
    discountBox_->layout()->setContentsMargins(0, 0, 0, 0);
    discountBox_->layout()->setSpacing(0);
    col->addWidget(discountBox_);
    col->addStretch(1);
    buildDiscounts();

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget;
    auto *hl = new QVBoxLayout(holder);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->addWidget(promote_info::card(form_));
    // The stretch takes the spare height, which keeps the card at the top of a tall window.
    hl->addStretch(1);
    scroll->setWidget(holder);
    page->addWidget(scroll, 1);

    if (id_) {
        // Until the stored scheme is here the form shows nothing of it and saves nothing.
        loaded_ = false;
        // The save button sits in the title bar, outside form_, so it can still be pressed; save()
        // therefore checks loaded_ itself.
        form_->setEnabled(false);
        (void)load(*id_);
    }
}

// Builds fresh rows in the order of the firm's list, skipping type "P". Each starts at 1.0, the
// factor for the full price, so assigning the result to discounts_ discards typed values.
QList<LimitInfoDataDiscount> LimitInfoPage::levelRows() {
    QList<LimitInfoDataDiscount> rows;
    for (const PriceLevelData &level : Firm::priceLevelList) {
        if (level.type.get() == QLatin1String("P"))
            continue;
        LimitInfoDataDiscount row;
        row.levelName = level.name.get();
        row.levelId = level.id.get();
        row.discount = 1.0;
        rows.append(row);
    }
    return rows;
}

// The field shows tenths of the price: a stored 0.75 becomes 7.5 and 0.8 becomes 8, while 1.0 or
// no value leaves it empty. typed() does the reverse.
QString LimitInfoPage::discountText(std::optional<double> discount) {
    if (!discount || *discount == 1.0)
        return QString();
    return roundToTotal(*discount * 10);
}

// Editors already destroyed are left out, so a position in this list equals the row index only
// while all of them exist.
QList<TextEditor *> LimitInfoPage::discountEditors() const {
    QList<TextEditor *> out;
    for (const auto &e : editors_)
        if (e)
            out.append(e);
    return out;
}

// Replaces the editors with one for each entry of discounts_. It runs once for the new scheme and
// again when load() has put in the stored discounts.
void LimitInfoPage::buildDiscounts() {
    QLayout *l = discountBox_->layout();
    while (QLayoutItem *item = l->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // deleteLater() waits for the event loop, so the old row is hidden now to keep it from
            // showing beside the new ones.
            w->hide();
            w->deleteLater();
        }
        // takeAt() hands over the layout item, and deleting that item does not delete its widget;
        // hence the two separate deletions.
        delete item;
    }
    editors_.clear();
    QPointer<LimitInfoPage> self(this);
    const int places = Firm::config ? Firm::config->decimalDiscount.get() : 2;
    // Each editor captures its index by value. Reordering discounts_ without a rebuild would send
    // typed text to the wrong level.
    for (int i = 0; i < discounts_.size(); ++i) {
        const LimitInfoDataDiscount &row = discounts_[i];
        auto *editor = new ItemEditor({.title = textView(row.levelName.value_or(QString()), {.fontSize = 13.6, .color = ThemeColor::text()}),
                                       .hintText = QStringLiteral("输入"),
                                       .keyboardType = KeyboardType::decimal,
                                       .onChanged = [self, i](const QString &t) {
                                           if (self)
                                               self->typed(i, t);
                                       },
                                       .showClear = false,
                                       .suffix = textView(QStringLiteral(" 折"), TST::body()),
                                       .iniValue = discountText(row.discount),
                                       .decimalPlaces = places});
        editor->setObjectName(QStringLiteral("discount:") + row.levelName.value_or(QString()));
        editors_.append(editor->editor());
        l->addWidget(editor);
    }
}

// Turns the typed tenths into a price factor: "8" gives 0.8, "7.5" gives 0.75, and an emptied
// field gives 1.0.
void LimitInfoPage::typed(int row, const QString &text) {
    if (row < 0 || row >= discounts_.size())
        return;
    double value = 1.0;
    if (!text.isEmpty()) {
        // A text that cannot be read must not keep the 1.0 set above, or it would pass as "no
        // discount". The 0 fails the range check in save().
        try {
            value = strToDouble(text) / 10;
        } catch (...) {
            value = 0; // refused at save
        }
    }
    discounts_[row].discount = value;
}

QCoro::Task<> LimitInfoPage::load(qint64 id) {
    QPointer<LimitInfoPage> self(this);
    auto loading = promote_info::loadScheme<LimitInfoData, LimitInfoEntity>(QStringLiteral("mall/limit/info"), id);
    std::optional<LimitInfoData> got = co_await std::move(loading);
    // Without a stored scheme the form stays locked and loaded_ stays false, so save() only shows
    // its "not loaded" message.
    if (!self || !got)
        co_return;
    record_ = std::move(*got);
    // The rules are loaded after record_ is replaced and before the goods are fetched.
    rules_->load();
    auto goods = rules_->loadGoods(QStringLiteral("mall/limit/id_list"));
    co_await std::move(goods);
    if (!self)
        co_return;
    // The firm's levels now; a stored level no longer offered is dropped.
    discounts_ = levelRows();
    if (record_.discount)
        for (const auto &entry : *record_.discount) {
            // Stored discounts are matched by level id, not by position. A level the scheme does
            // not mention keeps 1.0, as does a stored entry without a discount.
            if (!entry || !entry->levelId)
                continue;
            for (LimitInfoDataDiscount &row : discounts_)
                if (row.levelId == entry->levelId)
                    row.discount = entry->discount.value_or(1.0);
        }
    // The editors take their text when they are made, so the stored discounts appear only after a
    // rebuild.
    buildDiscounts();
    // Set after the wait for the goods, so no save can go out while they are still being fetched.
    loaded_ = true;
    form_->setEnabled(true);
}

// The checks run before saving_ is set and before any request, so after a refusal the user can
// correct the form and press again.
QCoro::Task<> LimitInfoPage::save() {
    if (saving_)
        co_return;
    if (!loaded_) {
        Toast::show(QString::fromUtf8(promote_info::kNotLoaded));
        co_return;
    }
    // Scope 0 passes without a goods list; any other scope needs at least one entry.
    if (rules_->scope() != 0 && rules_->goodsList.isEmpty()) {
        Toast::show(QStringLiteral("货品不能为空！"));
        co_return;
    }
    if (record_.name.value_or(QString()).trimmed().isEmpty()) {
        Toast::show(QStringLiteral("活动名称不能为空!"));
        co_return;
    }
    // This comes before record_.toJson() below; a false result ends the save with nothing sent.
    if (!rules_->writeForSave())
        co_return;
    QList<Opt<LimitInfoDataDiscount>> sent;
    for (const LimitInfoDataDiscount &row : std::as_const(discounts_)) {
        const double d = row.discount.value_or(1.0);
        // Levels at full price are not sent: rows of 0.8, 1.0 and 0.75 send two. load() gives the
        // missing level 1.0 again.
        if (d == 1.0)
            continue;
        // 10 is the whole price: nothing free, nothing dearer.
        if (!(d > 0) || d > 1.0) {
            // A typed 12 is 1.2 and a typed 0 is 0, and both end here. Written as !(d > 0), the
            // test also stops a NaN.
            Toast::show(QStringLiteral("【") + row.levelName.value_or(QString()) + QStringLiteral("】折扣必须大于0，不能超过10"));
            co_return;
        }
        sent.append(row);
    }
    record_.discount = sent;

    QPointer<LimitInfoPage> self(this);
    // Set before the wait, so a second press returns at the top instead of posting the scheme
    // twice.
    saving_ = true;
    auto saving = promote_info::saveScheme(QStringLiteral("mall/limit/info"), record_.id, "limit", record_.toJson(),
                                           "goods_id_list", promote_info::idList(rules_->goodsToSend()));
    const promote_info::Saved saved = co_await std::move(saving);
    if (!self)
        co_return;
    // Cleared whatever the outcome, so after a failed save the page stays open for another try.
    saving_ = false;
    if (saved.ok)
        promote_info::closeSaved(this, record_, saved);
}
