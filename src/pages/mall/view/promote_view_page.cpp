/*
 * Builds and runs one editor page for three kinds of promotion block, the differences being held
 * in a PromoteViewTable that each subclass fills. The choice lives in settings_, a JSON map, and
 * the grid size in homeData_; tile text and preview are derived from these two and rebuilt after a
 * change. A tap on the tile runs pickScheme(), which loads the schemes, shows them in a sheet and
 * hands the pick to take(). save() reads the same two members, sends them and closes the page. The
 * work is done in coroutines, so each holds a QPointer to the page and checks it after a wait
 * before touching members.
 */
#include "pages/mall/view/promote_view_page.h"

#include "forms/form_stand_ins.h"
#include "forms/login/login_parts.h"
#include "forms/mall/promote_list_form.h"
#include "model/mall_model.h"
#include "pages/mall/promote/coupon_info_page.h"
#include "pages/mall/widgets/mall_previews.h"
#include "util/env.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/number_editor.h"
#include "widgets/list/list_sheet.h"
#include "widgets/list/tap_box.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace promote_view_page {
namespace {

using Json = nlohmann::ordered_json;
constexpr int kSchemeTileIcon = 0xE70C;

// A missing key, a null and a value of another type all give an empty string, so callers can read
// half-filled records without checking first.
QString schemeTextAt(const Json &map, const char *key) {
    const auto it = map.find(key);
    return it != map.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// A stored date-time shown as its day.
QString schemeDayAt(const Json &map, const char *key) { return schemeTextAt(map, key).left(10); }

int schemeIntAt(const Json &map, const char *key, int absent) {
    const auto it = map.find(key);
    return it != map.end() && it->is_number_integer() ? it->get<int>() : absent;
}

QWidget *schemeCard(QWidget *content) {
    BoxDecoration look;
    look.color = ThemeColor::card();
    look.radius = Radii::all(9);
    return new DecoratedBox(content, {.decoration = look, .padding = Insets::symmetric(0, 6)});
}

// The stretch between text and editor pushes the editor to the right edge, so the two stepper rows
// line up whatever the length of their text.
QWidget *schemeStepperRow(const QString &text, ScopeIntEditor *editor) {
    auto *w = new QWidget;
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(12, 6, 12, 6);
    h->addWidget(textView(text, TST::body()), 0, Qt::AlignVCenter);
    h->addStretch();
    h->addWidget(editor, 0, Qt::AlignVCenter);
    return w;
}

// Turns a typed list into JSON maps, so that the page can treat the three entity kinds alike. The
// task is taken by value: it then lives in this coroutine's frame and outlasts the caller's
// temporary while the answer is awaited.
template <class Row>
QCoro::Task<QList<Json>> schemeMaps(QCoro::Task<QList<Row>> loading) {
    const QList<Row> rows = co_await std::move(loading);
    QList<Json> out;
    for (const Row &r : rows)
        out << r.toJson();
    co_return out;
}

} // namespace
} // namespace promote_view_page

using namespace promote_view_page;

// block_ keeps the block as it was passed in, while homeData_ is the working copy the steppers
// write to. Without a block the grid starts at 2 columns by 1 row.
PromoteViewPage::PromoteViewPage(PromoteViewTable table, Json settings, std::optional<MallHomeData> block, QWidget *parent)
    : InfoPageState(parent), table_(std::move(table)), settings_(std::move(settings)), block_(std::move(block)) {
    setObjectName(table_.screen);
    if (block_) {
        homeData_ = *block_;
    } else {
        homeData_.goodsCols = 2;
        homeData_.goodsRows = 1;
    }
    // Later code writes with settings_[key], which throws on an array or a plain value, so
    // anything but an object is replaced by an empty one. An empty object reads as "no scheme
    // linked".
    if (!settings_.is_object())
        settings_ = Json::object();
}

QList<QWidget *> PromoteViewPage::buildHeaderActions() {
    const QPointer<PromoteViewPage> self(this);
    // The callback holds a QPointer instead of a bare this, so a press that arrives after the page
    // is destroyed does nothing.
    return promote_fields::saveActions(this, [self] {
        if (self)
            (void)self->save();
    }, save_);
}

QWidget *PromoteViewPage::buildBody() {
    const QPointer<PromoteViewPage> self(this);
    auto *tileContent = new QWidget;
    auto *th = new QHBoxLayout(tileContent);
    th->setContentsMargins(12, 10, 8, 10);
    tileText_ = new SuperRichText({}, QString(), {.style = TST::body()});
    tileText_->setObjectName(QStringLiteral("schemeText"));
    // The text and the arrow below let the mouse through, so that a press anywhere on the row
    // reaches the TapBox around them.
    tileText_->setAttribute(Qt::WA_TransparentForMouseEvents);
    th->addWidget(tileText_, 1, Qt::AlignVCenter);
    auto *forward = new ExIconButton({.icon = kSchemeTileIcon, .text = nullptr, .iconSize = 20, .color = ThemeColor::hint()});
    forward->setAttribute(Qt::WA_TransparentForMouseEvents);
    th->addWidget(forward, 0, Qt::AlignVCenter);
    auto *tile = new TapBox(tileContent, {.onPressed =
                                              [self] {
                                                  if (self)
                                                      (void)self->pickScheme();
                                              },
                                          .radius = Radii::all(9)});
    tile->setObjectName(QStringLiteral("schemeTile"));
    tile_ = tile;

    // Makes both editors; the columns flag picks which count of homeData_ a change is written to.
    // Only the preview is refilled, because the tile text doesn't depend on the counts.
    const auto stepper = [self](int value, int max, bool columns) {
        auto *e = new ScopeIntEditor({.onChanged =
                                          [self, columns](int v) {
                                              if (!self)
                                                  return;
                                              (columns ? self->homeData_.goodsCols : self->homeData_.goodsRows) = v;
                                              self->fillPreview();
                                          },
                                      .value = value,
                                      .color = KitColor::accent(),
                                      .max = max,
                                      .style = TST::body().merged({.color = KitColor::accent()})});
        return e;
    };
    // The opening value is brought into the editor's range: no stored count opens at 2, a stored 5
    // opens at 3 and a stored 0 at 1. Rows work the same way with 1 to 6 and a default of 1.
    cols_ = stepper(std::clamp(homeData_.goodsCols.value_or(2), 1, 3), 3, true);
    cols_->setObjectName(QStringLiteral("colsEditor"));
    rows_ = stepper(std::clamp(homeData_.goodsRows.value_or(1), 1, 6), 6, false);
    rows_->setObjectName(QStringLiteral("rowsEditor"));
    QWidget *colsRow = schemeStepperRow(QStringLiteral("货品显示列数"), cols_);
    QWidget *rowsRow = schemeStepperRow(QStringLiteral("货品显示行数"), rows_);

    // This container stays for the life of the body and only its content is swapped by
    // fillPreview(), so a pointer from preview() remains valid across changes.
    preview_ = new QWidget;
    preview_->setObjectName(QStringLiteral("promotePreview"));
    previewBox_ = new QVBoxLayout(preview_);
    previewBox_->setContentsMargins(0, 0, 0, 0);

    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(10, 10, 10, 20);
    col->setSpacing(10);
    // With oneCard the tile and both steppers share a card without gaps. Otherwise they get two
    // cards, and the 10 pixel spacing of the outer column separates them.
    if (table_.oneCard) {
        auto *inner = new QWidget;
        auto *il = new QVBoxLayout(inner);
        il->setContentsMargins(0, 0, 0, 0);
        il->setSpacing(0);
        il->addWidget(tile);
        il->addWidget(colsRow);
        il->addWidget(rowsRow);
        col->addWidget(schemeCard(inner));
        col->addWidget(textView(QStringLiteral("效果预览"), TST::caption()));
    } else {
        col->addWidget(schemeCard(tile));
        auto *steps = new QWidget;
        auto *sl = new QVBoxLayout(steps);
        sl->setContentsMargins(0, 0, 0, 0);
        sl->setSpacing(0);
        sl->addWidget(colsRow);
        sl->addWidget(rowsRow);
        col->addWidget(schemeCard(steps));
    }
    if (table_.oneCard) {
        // The stretch under the preview takes the spare height, which keeps the cards and the
        // preview together at the top.
        col->addWidget(preview_, 0, Qt::AlignHCenter);
        col->addStretch();
    } else {
        // the preview takes the rest of the height and scrolls by itself
        auto *scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("previewScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        // The holder follows the width of the viewport, which is what lets the preview be centred
        // in it. Left at its own size, it would sit at the left edge.
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *holder = new QWidget;
        auto *hl = new QVBoxLayout(holder);
        hl->setContentsMargins(0, 0, 0, 0);
        hl->addWidget(preview_, 0, Qt::AlignHCenter);
        hl->addStretch();
        scroll->setWidget(holder);
        scroll->viewport()->setAutoFillBackground(false);
        // This has to come after setWidget(), because QScrollArea switches the background filling
        // of its widget on at that point and the page colour would be covered.
        holder->setAutoFillBackground(false);
        scroll->setMinimumHeight(200);
        col->addWidget(scroll, 1);
    }
    // The first fill comes last, since redraw() needs both tileText_ and previewBox_ to exist.
    redraw();
    return body;
}

// Brings tile and preview in line with settings_. Before buildBody() has run there is no tile, and
// the call does nothing.
void PromoteViewPage::redraw() {
    if (!tileText_)
        return;
    // The contains() test comes first because settings_["id"] on a missing key would insert a null
    // entry. With an id the tile shows two lines, such as "Spring" over "2024-05-01~2024-05-31"
    // for a begin_date of "2024-05-01 00:00:00".
    if (!settings_.contains("id") || settings_["id"].is_null())
        tileText_->setText(table_.tileText);
    else
        tileText_->setText(schemeTextAt(settings_, "name") + QLatin1Char('\n') + schemeDayAt(settings_, "begin_date")
                           + QStringLiteral("~") + schemeDayAt(settings_, "end_date"));
    fillPreview();
}

// Replaces the preview widget with a new one made from the current state, instead of updating it
// in place. Called alone when a stepper changes, and through redraw() when the scheme changes.
void PromoteViewPage::fillPreview() {
    if (!previewBox_)
        return;
    // takeAt() passes the layout item to the caller but not the widget in it, so both are disposed
    // of separately. The widget is hidden at once because deleteLater() leaves it alive until the
    // event loop runs, and it would show beside its successor.
    while (QLayoutItem *item = previewBox_->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // The status of a scheme picked on this page goes before the one in the record. If neither is
    // there the preview gets 0.
    MallPromoteArgs args{.beginDate = schemeTextAt(settings_, "begin_date"),
                         .endDate = schemeTextAt(settings_, "end_date"),
                         .status = pickedStatus_.value_or(schemeIntAt(settings_, "status", 0)),
                         .name = schemeTextAt(settings_, "name"),
                         .columns = homeData_.goodsCols.value_or(2),
                         .rows = homeData_.goodsRows.value_or(1),
                         .placeholders = true};
    // A missing goods_list, or one that isn't an array, leaves the goods empty.
    const auto goods = settings_.find("goods_list");
    if (goods != settings_.end() && goods->is_array())
        for (const Json &g : *goods)
            args.goods << g;
    previewBox_->addWidget(new MallPromoteWidget(std::move(args)));
}

// With showsStatus, a scheme whose status isn't 1 is marked as stopped, and a missing status
// counts as 0. A stopped "Spring" becomes "Spring(已停用)", followed on the next line by "┋2024-05-01
// ~ 2024-05-31┋".
QString PromoteViewPage::rowText(const Json &scheme) const {
    QString name = schemeTextAt(scheme, "name");
    if (table_.showsStatus && schemeIntAt(scheme, "status", 0) != 1)
        name += QStringLiteral("(已停用)");
    return name + QStringLiteral("\n┋") + schemeDayAt(scheme, "begin_date") + QStringLiteral(" ~ ") + schemeDayAt(scheme, "end_date")
         + QStringLiteral("┋");
}

// The index must lie within schemes_, as at() doesn't accept others; the sheet gets its item count
// from the same list. The ┋ given to the rich text with the caption style is the marker that
// rowText() puts around the dates.
QWidget *PromoteViewPage::sheetRow(int index) const {
    const Json &scheme = schemes_.at(index);
    TextStyle base = TST::body();
    if (table_.showsStatus)
        base = schemeIntAt(scheme, "status", 0) == 1 ? TST::labelBold() : TST::tip();
    auto *t = new SuperRichText({{QStringLiteral("┋"), TST::caption()}}, rowText(scheme), {.style = base});
    t->setObjectName(QStringLiteral("schemeRow"));
    auto *row = new QWidget;
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(16, 8, 16, 8);
    l->addWidget(t);
    return row;
}

// Makes a scheme the linked one, whether it was picked from the sheet or just created. Nothing is
// sent until save().
void PromoteViewPage::take(const Json &scheme) {
    // A key the scheme lacks is stored as null, so no value of the previous scheme stays behind.
    // The contains() test is needed because reading a missing key of a const map is undefined.
    for (const char *key : {"id", "name", "begin_date", "end_date"})
        settings_[key] = scheme.contains(key) ? scheme[key] : Json();
    // The record keeps its own status; the preview shows whether the picked
    // scheme is on, or a running scheme would show as stopped.
    pickedStatus_ = schemeIntAt(scheme, "status", 0);
    // The redraw waits for the next turn of the event loop. With the page as context object, the
    // timer is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] { redraw(); });
}

QCoro::Task<> PromoteViewPage::pickScheme() {
    // A second tap while the list is still loading is ignored, so only one request runs and only
    // one sheet opens from it.
    if (loading_)
        co_return;
    const QPointer<PromoteViewPage> self(this);
    // Asked once while the editor is open; an empty answer is asked again next time.
    if (schemes_.isEmpty() && table_.loadSchemes) {
        loading_ = true;
        // The guard is tied to the page pointer as well as the flag, because the page may be gone
        // when the wait ends. Its scope closes before the sheet opens, so loading_ covers the
        // request and not the choosing.
        login_parts::BusyReset<PromoteViewPage> reset{self, &PromoteViewPage::loading_};
        auto loading = table_.loadSchemes();
        // The answer goes into a local first: schemes_ may be touched only once the page is known
        // to exist.
        QList<Json> rows = co_await std::move(loading);
        if (!self)
            co_return;
        schemes_ = std::move(rows);
    }
    ListSheetArgs args{.builder = [self](int i) -> QWidget * { return self ? self->sheetRow(i) : nullptr; },
                       .itemCount = int(schemes_.size()),
                       .position = SheetPosition::bottom};
    if (!ENV::isDesktopApp && !table_.addEditor.isEmpty())
        args.onAdd = [self] {
            if (self)
                (void)self->addScheme();
        };
    auto picking = showListSheet(std::move(args));
    const std::optional<int> picked = co_await std::move(picking);
    // The index is checked against the list again after the wait, and no pick leaves the linked
    // scheme as it was.
    if (!self || !picked || *picked < 0 || *picked >= self->schemes_.size())
        co_return;
    self->take(self->schemes_.at(*picked));
}

QCoro::Task<> PromoteViewPage::addScheme() {
    const QPointer<PromoteViewPage> self(this);
    // The open sheet has to be remembered before the new page is shown, since the topmost route
    // may be a different one afterwards. The QPointer turns null if the sheet goes away in the
    // meantime.
    const QPointer<ModalRoute> sheet(ModalRoute::top());
    auto editing = Routes::inst().to(FormStandIns::promoteInfoPage(table_.addEditor, std::nullopt));
    const std::any result = co_await std::move(editing);
    if (!self)
        co_return;
    const std::optional<FormRecord> saved = PromoteListForm::savedRecord(result);
    // Leaving the form without a saved record changes nothing here, and the sheet stays open for
    // another choice.
    if (!saved)
        co_return;
    self->take(*saved);
    if (self->table_.addClosesSheet && sheet)
        sheet->close();
}

QCoro::Task<> PromoteViewPage::save() {
    if (saving_)
        co_return;
    // Runs before saving_ is set, so a refused attempt doesn't block the next one. An id that
    // take() stored as null is refused here too.
    if (!settings_.contains("id") || !settings_["id"].is_number_integer()) {
        Toast::show(QStringLiteral("请先选择促销方案"));
        co_return;
    }
    const QPointer<PromoteViewPage> self(this);
    saving_ = true;
    login_parts::BusyReset<PromoteViewPage> reset{self, &PromoteViewPage::saving_};
    // A new block has no id yet and sends home_id as null.
    const std::optional<int> homeId = block_ ? block_->id : std::nullopt;
    Json body{{"home_id", homeId ? Json(*homeId) : Json()},
              {"id", settings_["id"]},
              {"goods_cols", homeData_.goodsCols.value_or(2)},
              {"goods_rows", homeData_.goodsRows.value_or(1)}};
    // An existing block is updated with PUT and a new one created with POST, both on the same
    // path. homeData_.id was copied from the block in the constructor and isn't changed on this
    // page.
    auto sending = promote_fields::send(homeData_.id ? Method::PUT : Method::POST, table_.savePath, std::move(body));
    // After a failed request the page stays open with the choices intact, so the user can save
    // again.
    if (!co_await std::move(sending) || !self)
        co_return;
    Toast::show(QStringLiteral("保存成功！"));
    Routes::inst().back(true);
}

// ---- the three kinds ----

LimitViewPage::LimitViewPage(const MallLimitEntity &settings, std::optional<MallHomeData> block, QWidget *parent)
    : PromoteViewPage({.screen = QStringLiteral("LimitViewPage"),
                       .title = QStringLiteral("限时折扣"),
                       .tileText = QStringLiteral("选择限时折扣方案"),
                       .savePath = QStringLiteral("mall/limit/widget_info"),
                       .loadSchemes = [] { return schemeMaps(MallModel::getLimitList(1, 100)); },
                       .showsStatus = true,
                       .addEditor = QStringLiteral("LimitInfoPage")},
                      settings.toJson(), std::move(block), parent) {}

// Rebuilds the entity from the map, so the result includes the scheme picked so far, saved or not.
MallLimitEntity LimitViewPage::settings() const { return MallLimitEntity::fromJson(settingsMap()); }

// Reach schemes use the single-card layout, and the sheet stays open after a new scheme has been
// added from it.
ReachViewPage::ReachViewPage(const MallReachEntity &settings, std::optional<MallHomeData> block, QWidget *parent)
    : PromoteViewPage({.screen = QStringLiteral("ReachViewPage"),
                       .title = QStringLiteral("满额促销"),
                       .tileText = QStringLiteral("选择满额促销方案"),
                       .savePath = QStringLiteral("mall/reach/widget_info"),
                       .loadSchemes = [] { return schemeMaps(MallModel::getReachList(1, 100)); },
                       .oneCard = true,
                       .addEditor = QStringLiteral("ReachInfoPage"),
                       .addClosesSheet = false},
                      settings.toJson(), std::move(block), parent) {}

MallReachEntity ReachViewPage::settings() const { return MallReachEntity::fromJson(settingsMap()); }

// Special schemes leave showsStatus and oneCard off: the rows in the sheet have no stopped mark,
// and the page uses two cards with a scrolling preview.
SpecialViewPage::SpecialViewPage(const MallSpecialEntity &settings, std::optional<MallHomeData> block, QWidget *parent)
    : PromoteViewPage({.screen = QStringLiteral("SpecialViewPage"),
                       .title = QStringLiteral("特价促销"),
                       .tileText = QStringLiteral("选择特价促销方案"),
                       .savePath = QStringLiteral("mall/special/widget_info"),
                       .loadSchemes = [] { return schemeMaps(MallModel::getSpecialList(1, 100)); },
                       .addEditor = QStringLiteral("SpecialInfoPage")},
                      settings.toJson(), std::move(block), parent) {}

MallSpecialEntity SpecialViewPage::settings() const { return MallSpecialEntity::fromJson(settingsMap()); }
