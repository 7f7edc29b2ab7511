/*
 * Shows a filter form under a fixed bar of buttons and collects choices in the object's own public
 * members, which the subclass's confirm() and clearFilter() deal with. The form is disposable:
 * buildBody() makes it from those members, and after a pick or a tag tap rebuild() swaps in a new
 * one, so a change has to reach the members before the rebuild. start() shows the form without
 * tags first, and a second build adds the tag groups once loadTags() has answered. Pickers and
 * loading are coroutines that may outlive the widget, so each checks a QPointer after its await
 * before touching a member.
 */
#include "pages/report/report_range_filter.h"

#include "util/state_page/frame_parts.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/click_item.h"
#include "widgets/editor/date_selector.h"
#include "widgets/editor/number_editor.h"
#include "widgets/editor/super_selector.h"
#include "widgets/editor/text_editor.h"
#include "widgets/layout/flex_list.h"
#include "widgets/layout/wrap_layout.h"
#include "widgets/routes/form_routes.h"
#include "widgets/text/super_rich_text.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace report_range_filter {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kCloseIcon = 0xE7BA;
constexpr int kClearIcon = 0xE74C;
constexpr int kConfirmIcon = 0xE61A;
constexpr int kBodyWidth = 380;

// Reads one field of a picked row as display text. No row, a row that is not an object, a missing
// key and a JSON null all give a null QString; a string comes back without quotes, and other
// values as their JSON text, so a code stored as the number 12 reads "12".
QString textIn(const std::optional<Json> &row, const char *key) {
    if (!row || !row->is_object())
        return QString();
    const auto it = row->find(key);
    if (it == row->end() || it->is_null())
        return QString();
    return it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
}

QWidget *heading(const QString &text) {
    return textView(text, {.fontSize = 13.6, .fontWeight = 700, .color = ThemeColor::text()});
}

} // namespace
} // namespace report_range_filter

using namespace report_range_filter;

// The four text controllers belong to this widget and not to the form, so typed amounts survive
// each rebuild. No form is made here: the subclass has yet to fill its copies, and loadTags() is
// pure virtual at this level. Until start() runs, the scroll area therefore holds no widget.
ReportRangeFilter::ReportRangeFilter(int maxTags, QString tooManyTags, QWidget *parent)
    : QWidget(parent), minQty(new TextController(QString(), this)), maxQty(new TextController(QString(), this)),
      minTotal(new TextController(QString(), this)), maxTotal(new TextController(QString(), this)),
      maxTags_(maxTags), tooManyTags_(std::move(tooManyTags)) {
    fillBackground(this, ThemeColor::drawer());
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    close_ = new ExIconButton({.icon = kCloseIcon, .text = nullptr, .onPressed = [this] { ModalRoute::closeOwn(this); },
                               .iconSize = 20, .color = ThemeColor::text(), .tooltip = QStringLiteral("关闭")});
    clear_ = new ExIconButton({.icon = kClearIcon,
                               .text = textView(QStringLiteral("清除筛选"), TST::body()),
                               .onPressed = [this] { clearFilter(); },
                               .infoStyle = ButtonInfoStyle::RIT,
                               .iconSize = 22,
                               .color = ThemeColor::text()});
    confirm_ = new ExIconButton({.icon = kConfirmIcon, .text = nullptr, .onPressed = [this] { confirm(); },
                                 .iconSize = 26, .color = RGB::primary, .tooltip = QStringLiteral("确定")});
    auto *bar = new FlexList({close_, clear_, confirm_}, FlexListArgs{.axis = FlexAxis::row,
                                                                      .mainAlignment = MainAxisAlignment::spaceBetween,
                                                                      .padding = Insets{10, 15, 10, 10}});
    root->addWidget(new MouseMovedTitle(bar));
    scroll_ = new QScrollArea;
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->verticalScrollBar()->setSingleStep(50);
    // The stretch gives the scroll area the remaining height, so the bar stays in place while the
    // form scrolls.
    root->addWidget(scroll_, 1);
}

void ReportRangeFilter::start() {
    rebuild();
    // A QCoro task runs at once up to its first suspension and goes on after its Task object is
    // destroyed, so the handle can be dropped. This also means loadTags() is called while the
    // subclass's constructor is still running: members it reads must be set before start(), and an
    // override in a class derived further would not be reached.
    auto loading = startLoading();
    Q_UNUSED(loading);
}

QCoro::Task<> ReportRangeFilter::startLoading() {
    QPointer<ReportRangeFilter> self(this);
    auto loading = loadTags();
    QList<ReportFilterTags> groups = co_await loading;
    // The panel may have been closed during the load; from here on members may be touched only if
    // it still exists.
    if (!self)
        co_return;
    groups_ = std::move(groups);
    // Set for an empty answer too, so it tells that loading has ended and not that there are tags.
    loaded_ = true;
    rebuild();
}

void ReportRangeFilter::rebuild() {
    // Read before the swap, because the new form would otherwise lose the reader's place.
    // QScrollBar clamps the value on the way back: 400 put on a bar that ends at 250 gives 250.
    const int at = scroll_->verticalScrollBar()->value();
    scroll_->setWidget(buildBody()); // the old body goes with its replacement
    scroll_->verticalScrollBar()->setValue(at);
}

QWidget *ReportRangeFilter::buildBody() {
    QPointer<ReportRangeFilter> self(this);
    // A tap rebuilds the body that holds its button: after the handler returns.
    const auto later = [self](std::function<void(ReportRangeFilter *)> fn) {
        return [self, fn = std::move(fn)] {
            QMetaObject::invokeMethod(
                self.data(),
                [self, fn] {
                    if (self) {
                        // The change comes first, since the rebuild draws from the members that fn
                        // has just altered.
                        fn(self);
                        self->rebuild();
                    }
                },
                Qt::QueuedConnection);
        };
    };
    QList<QWidget *> column;
    const auto row = [&](const QString &title, const std::optional<Json> &value,
                         std::function<void(ReportRangeFilter *)> tap, std::function<void()> clear) {
        const QString name = textIn(value, "name");
        // A picked row without a name still passes an empty text as its value, while nothing
        // picked passes nullopt, so the two cases stay distinct.
        auto *item = new ClickItem({.onTap = [self, tap] { if (self) tap(self); },
                                    .onClear = std::move(clear),
                                    .title = title,
                                    .value = value ? std::optional<QString>(name) : std::nullopt,
                                    .height = 50,
                                    .titleStyle = TST::bodyBold(),
                                    .showClear = bool(clear) && value.has_value()});
        // The title doubles as the key by which item() finds the row, so changing a title changes
        // the lookup as well.
        item->setObjectName(title);
        column << item;
    };
    // The three pick handlers are not wrapped in `later`: each picker rebuilds the form itself,
    // and only when a row was picked.
    row(QStringLiteral("往来单位"), tp, [](ReportRangeFilter *p) { p->pickPartner(); },
        later([](ReportRangeFilter *p) { p->tp.reset(); }));
    row(QStringLiteral("业务员"), owner, [](ReportRangeFilter *p) { p->pickOwner(); }, {});
    row(QStringLiteral("仓库"), whse, [](ReportRangeFilter *p) { p->pickWarehouse(); }, {});
    const auto scope = [&](const QString &title, TextController *lo, TextController *hi) {
        auto *editor = new ScopeEditor({.title = textView(title, TST::bodyBold()), .minCtrl = lo, .maxCtrl = hi});
        editor->setObjectName(title);
        column << editor;
    };
    scope(QStringLiteral("数量范围"), minQty, maxQty);
    scope(QStringLiteral("金额范围"), minTotal, maxTotal);

    column << heading(QStringLiteral("日期范围"));
    auto *dates = new DateRangeSelector(
        {.begin = startTime,
         .end = endTime,
         .onChanged =
             [self](const DateRange &r) {
                 if (!self)
                     return;
                 // Whole days become moments: 3 May to 5 May is kept as 3 May 00:00:00 to 5 May
                 // 23:59:59, so the last day counts too. No rebuild follows, as the selector is
                 // the one that reported the change.
                 self->startTime = QDateTime(r.start, QTime(0, 0, 0));
                 self->endTime = QDateTime(r.end, QTime(23, 59, 59));
             },
         .onClear =
             [self] {
                 // Both ends go together, so clearing cannot leave a period with one open end.
                 if (self)
                     self->startTime = self->endTime = std::nullopt;
             },
         .style = TextStyle{.fontSize = 12, .color = ThemeColor::text()},
         .separator = textView(QStringLiteral("  至  "), {.fontSize = 12, .color = ThemeColor::text()})});
    dates->setObjectName(QStringLiteral("日期范围"));
    column << dates;

    for (const ReportFilterTags &group : groups_) {
        column << heading(group.title);
        auto *box = new QWidget;
        // The prefixed name lets tag() search inside one group, so that groups may hold tags of
        // the same name.
        box->setObjectName(QStringLiteral("tags:") + group.title);
        auto *wrap = new WrapLayout(10, 10, box);
        wrap->setContentsMargins(0, 5, 0, 10);
        for (const auto &[id, name] : group.tags) {
            // The selected look is fixed when the button is built, which is why a tap has to go
            // through `later` and its rebuild. The id is captured by value because the loop
            // variable is gone by then.
            ExButton *b = selectButton({.text = name,
                                        .selected = tagIds.contains(id),
                                        .onPressed = later([id](ReportRangeFilter *p) { p->tapTag(id); })});
            b->setObjectName(name);
            wrap->addWidget(b);
        }
        column << box;
    }
    column << sizedBox(0, 50);
    auto *body = new FlexList(column, FlexListArgs{.axis = FlexAxis::column,
                                                   .mainSize = MainAxisSize::min,
                                                   .crossAlignment = CrossAxisAlignment::start,
                                                   .padding = Insets::all(10)});
    // Entries are aligned to the start of the column, so this common minimum keeps short ones from
    // shrinking to their content.
    for (QWidget *w : column)
        w->setMinimumWidth(kBodyWidth);
    return body;
}

// Gives null before start() or for an unknown title. The pointer is good only until the next
// rebuild, which deletes the form; the same holds for range(), dates() and tag().
ClickItem *ReportRangeFilter::item(const QString &title) const {
    QWidget *body = scroll_->widget();
    return body ? body->findChild<ClickItem *>(title) : nullptr;
}

ScopeEditor *ReportRangeFilter::range(const QString &title) const {
    QWidget *body = scroll_->widget();
    return body ? body->findChild<ScopeEditor *>(title) : nullptr;
}

// Searched by type alone, which is enough while the form holds a single date selector.
DateRangeSelector *ReportRangeFilter::dates() const {
    QWidget *body = scroll_->widget();
    return body ? body->findChild<DateRangeSelector *>() : nullptr;
}

ExButton *ReportRangeFilter::tag(const QString &group, const QString &name) const {
    QWidget *body = scroll_->widget();
    QWidget *box = body ? body->findChild<QWidget *>(QStringLiteral("tags:") + group) : nullptr;
    return box ? box->findChild<ExButton *>(name) : nullptr;
}

void ReportRangeFilter::tapTag(int id) {
    // Removal is tried before the limit is checked, so a chosen tag can be dropped even when the
    // limit is reached. With a limit of 3 and 4, 7, 9 chosen, tapping 7 leaves 4, 9; tapping 5
    // makes 4, 9, 5; tapping 2 then only shows the toast.
    if (tagIds.removeAll(id))
        return;
    if (tagIds.size() >= maxTags_) {
        Toast::show(tooManyTags_);
        return;
    }
    tagIds << id;
}

// Opens a selector and waits for its row. The strings are taken by value so that they live in the
// coroutine frame, but `lead` is a bare pointer kept by the item builder and must outlive the
// selector; the callers pass literals. No member is used here, so the callers' own check after the
// await is enough.
QCoro::Task<std::optional<nlohmann::ordered_json>> ReportRangeFilter::pick(QString storageKey, QString title,
                                                                           QString url, const char *lead) {
    auto *selector = new SuperSelector({.pageSize = 30,
                                        .storageKey = std::move(storageKey),
                                        .maxRecent = 9,
                                        .listUrl = std::move(url),
                                        .itemBuilder = [lead](const Json &row, const QString &q) {
                                            return selectorRow(textIn(row, lead), textIn(row, "name"), q);
                                        }});
    selector->setWindowTitle(title);
    auto picking = FormRoutes::inst().to(selector);
    const std::any result = co_await picking;
    // The pointer form of any_cast yields null for an empty result or another type instead of
    // throwing, so closing without a choice ends as nullopt.
    const Json *picked = std::any_cast<Json>(&result);
    if (!picked || !picked->is_object())
        co_return std::nullopt;
    co_return *picked;
}

QCoro::Task<> ReportRangeFilter::pickPartner() {
    QPointer<ReportRangeFilter> self(this);
    auto picking = pick(QStringLiteral("SearchTp"), QStringLiteral("往来单位"), QStringLiteral("base/tp/list"), "tel");
    std::optional<Json> picked = co_await picking;
    // Without a pick the earlier partner stays as it was.
    if (!self || !picked)
        co_return;
    tp = std::move(picked);
    rebuild();
}

QCoro::Task<> ReportRangeFilter::pickOwner() {
    QPointer<ReportRangeFilter> self(this);
    // Staff rows lead with their code, where partner rows lead with the phone number.
    auto picking = pick(QStringLiteral("SearchOwner"), QStringLiteral("业务员列表"), QStringLiteral("base/owner/list"),
                        "code");
    std::optional<Json> picked = co_await picking;
    if (!self || !picked)
        co_return;
    owner = std::move(picked);
    rebuild();
}

QCoro::Task<> ReportRangeFilter::pickWarehouse() {
    QPointer<ReportRangeFilter> self(this);
    auto picking = pick(QStringLiteral("SearchWarehouse"), QStringLiteral("仓库列表"),
                        QStringLiteral("base/warehouse/list"), "code");
    std::optional<Json> picked = co_await picking;
    if (!self || !picked)
        co_return;
    // Stored before rebuild(), which reads the name shown in the row from this member.
    whse = std::move(picked);
    rebuild();
}
