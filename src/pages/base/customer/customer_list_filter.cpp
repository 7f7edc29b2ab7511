/*
 * Builds a filter panel for the customer list, plus row builders in tp_filter_rows that other
 * filters can use. The panel works on its own copies: the constructor copies the drawer data into
 * controllers and members, the rows change those copies, and doFilter writes them back and closes
 * the dialog. Choice buttons are drawn from the current values, so a changed choice calls rebuild,
 * which creates the rows again. The label groups arrive later through initFilter, and doFilter
 * refuses to apply until they have.
 */
#include "pages/base/customer/customer_list_filter.h"

#include "pages/base/tp/tp_page_parts.h"
#include "model/cust_label_model.h"
#include "util/firm.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/date_selector.h"
#include "widgets/editor/number_editor.h"
#include "widgets/editor/text_editor.h"
#include "widgets/text/super_rich_text.h"
#include "widgets/layout/wrap_layout.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace customer_list_filter {
namespace {

constexpr int kCloseIcon = 59322;
constexpr int kApplyIcon = 58906;

} // namespace
} // namespace customer_list_filter

namespace tp_filter_rows {

QWidget *heading(const QString &text) {
    return textView(text, {.fontSize = 13.6, .fontWeight = 700, .color = ThemeColor::text()});
}

// The pair makes a range that includes its last day: picking 1 March for both ends gives 00:00:00
// to 23:59:59 of that day, in local time.
std::optional<QDateTime> dayStart(const QDate &d) { return QDateTime(d, QTime(0, 0, 0)); }
std::optional<QDateTime> dayEnd(const QDate &d) { return QDateTime(d, QTime(23, 59, 59)); }

// Title i takes bounds 2i and 2i + 1, and a title without a full pair is left out. Five titles
// with ten bounds end on 8 and 9; with nine bounds the fifth title would need index 9, so the loop
// stops after four.
void addRanges(QVBoxLayout *rows, const QStringList &titles, const QList<TextController *> &bounds) {
    for (qsizetype i = 0; i < titles.size() && 2 * i + 1 < bounds.size(); ++i)
        rows->addWidget(new ScopeEditor({.title = heading(titles[i]), .minCtrl = bounds[2 * i], .maxCtrl = bounds[2 * i + 1]}));
}

// selected is asked once per button while the section is built, so a later change of the caller's
// state does not reach the button; the caller has to build the rows again after onPress changes
// something.
void addChoices(QVBoxLayout *rows, const QString &title, const QList<std::pair<int, QString>> &items,
                std::function<bool(int)> selected, std::function<void(int)> onPress) {
    rows->addWidget(heading(title));
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("section:") + title);
    auto *wrap = new WrapLayout(8, 8, box);
    wrap->setContentsMargins(0, 2, 0, 8);
    for (const auto &[id, text] : items) {
        ExButton *b = selectButton({.text = text, .selected = selected(id), .onPressed = [onPress, id] { onPress(id); }});
        b->setObjectName(text);
        wrap->addWidget(b);
    }
    rows->addWidget(box);
}

void addStatus(QVBoxLayout *rows, int status, std::function<void(int)> onPress) {
    addChoices(rows, QStringLiteral("状态"),
               {{0, QStringLiteral("停用")}, {1, QStringLiteral("启用")}, {2, QStringLiteral("全部")}},
               [status](int v) { return v == status; }, std::move(onPress));
}

void addLevels(QVBoxLayout *rows, const QList<int> &chosen, std::function<void(int)> onPress) {
    QList<std::pair<int, QString>> levels;
    for (const auto &l : Firm::priceLevelList)
        levels.append({l.id.get(), l.name.get()});
    addChoices(rows, QStringLiteral("报价类型"), levels, [chosen](int id) { return chosen.contains(id); },
               std::move(onPress));
}

// Removal is tested before the limit, so a full list can still shrink. With 9 ids a new one makes
// 10 and returns true; with 10 it is refused and the list stays as it was.
bool toggleChosen(QList<int> &ids, int id) {
    if (ids.contains(id)) {
        ids.removeAll(id);
        return true;
    }
    if (ids.size() >= CustomerListFilter::kMaxChosen) {
        Toast::show(QStringLiteral("最多选择10个"));
        return false;
    }
    ids.append(id);
    return true;
}

void addDates(QVBoxLayout *rows, const QString &title, const std::optional<QDateTime> &from,
              const std::optional<QDateTime> &to, std::function<void(const QDate &, const QDate &)> onChanged,
              std::function<void()> onClear) {
    rows->addWidget(heading(title));
    auto *range = new DateRangeSelector(
        {.begin = from,
         .end = to,
         .onChanged = [onChanged](const DateRange &r) { onChanged(r.start, r.end); },
         .onClear = std::move(onClear),
         .separator = textView(QStringLiteral("  至  "), {.fontSize = 13, .color = ThemeColor::text()})});
    range->setObjectName(title);
    rows->addWidget(range);
}

} // namespace tp_filter_rows

// drawerData is borrowed and kept as a pointer until doFilter writes through it, so it has to
// outlive the panel. The controllers are children of the panel and not of the rows, which lets
// them survive each rebuild.
CustomerListFilter::CustomerListFilter(CustomerListDrawerData *drawerData, QWidget *parent)
    : QWidget(parent), drawerData_(drawerData) {
    using namespace customer_list_filter;
    setObjectName(QStringLiteral("CustomerListFilter"));
    for (int i = 0; i < 10; ++i)
        bounds_.append(new TextController(QString(), this));
    // The list's values first: an early apply keeps them.
    const CustomerListDrawerData &d = *drawerData_;
    // The order fixes which bound each field gets: index 0 is minDebt, 5 is maxBillCount and 9 is
    // maxDiscount. The titles in rebuild and the array in doFilter follow the same order, and
    // changing one alone would move values into other fields.
    const QString *texts[] = {&d.minDebt, &d.maxDebt, &d.minTotal, &d.maxTotal, &d.minBillCount, &d.maxBillCount,
                              &d.minRecentDays, &d.maxRecentDays, &d.minDiscount, &d.maxDiscount};
    for (int i = 0; i < 10; ++i)
        bounds_[i]->setText(*texts[i]);
    status = d.status;
    labelIds = d.labelList;
    levelIds = d.levelList;
    minDate = d.minDate;
    maxDate = d.maxDate;
    minBirthday = d.minBirthday;
    maxBirthday = d.maxBirthday;

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto *head = new QHBoxLayout;
    head->setContentsMargins(10, 6, 10, 6);
    close_ = new ExIconButton({.icon = kCloseIcon, .text = nullptr, .onPressed = [this] { ModalRoute::closeOwn(this); },
                               .color = ThemeColor::hint()});
    close_->setObjectName(QStringLiteral("close"));
    head->addWidget(close_);
    head->addStretch();
    clear_ = new ExButton({.text = QStringLiteral("清除筛选"),
                           .textStyle = {.fontSize = 13.6, .color = RGB::primary},
                           .borderColor = RGB::primary,
                           .onPressed = [this] {
                               clearFilter();
                               doFilter();
                           },
                           .padding = Insets::symmetric(10, 4)});
    head->addWidget(clear_);
    apply_ = new ExIconButton({.icon = kApplyIcon,
                               .text = textView(QStringLiteral("确定"), {.fontSize = 13.6, .color = Qt::white}),
                               .onPressed = [this] { doFilter(); },
                               .color = Qt::white,
                               .backgroundColor = RGB::primary,
                               .borderRadius = Radii::all(6)});
    apply_->setObjectName(QStringLiteral("apply"));
    head->addWidget(apply_);
    root->addLayout(head);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    body_ = new QWidget;
    rows_ = new QVBoxLayout(body_);
    rows_->setContentsMargins(12, 6, 12, 12);
    rows_->setSpacing(6);
    scroll->setWidget(body_);
    root->addWidget(scroll, 1);
    // The first build shows the rows that need no label groups, so the panel can be filled in
    // while initFilter is still waiting for them.
    rebuild();
    initFilter();
}

QCoro::Task<> CustomerListFilter::initFilter() {
    // The panel can be closed while the request runs; the QPointer then turns null and the
    // coroutine ends before it touches a member.
    QPointer<CustomerListFilter> self(this);
    auto loadedGroups = co_await CustLabelModel::loadLabelGroupList();
    if (!self)
        co_return;
    groups = std::move(loadedGroups);
    loaded_ = true;
    rebuild();
}

// Gives null when the section is not built, as for a label group before loading ends, or when it
// holds no such button.
ExButton *CustomerListFilter::tag(const QString &section, const QString &text) const {
    QWidget *box = body_->findChild<QWidget *>(QStringLiteral("section:") + section);
    return box ? box->findChild<ExButton *>(text) : nullptr;
}

void CustomerListFilter::toggle(QList<int> &ids, int id) {
    if (tp_filter_rows::toggleChosen(ids, id))
        rebuild();
}

// The new range editors attach to the same controllers in bounds_, so typed text is kept although
// its editor is replaced.
void CustomerListFilter::rebuild() {
    using namespace tp_filter_rows;
    tp_pages::clearRows(rows_);
    addRanges(rows_, {QStringLiteral("欠款范围"), QStringLiteral("累计交易金额"), QStringLiteral("累计交易笔数"),
                      QStringLiteral("未交易天数"), QStringLiteral("折扣范围")},
              bounds_);
    addStatus(rows_, status, [this](int v) {
        status = v;
        rebuild();
    });
    addLevels(rows_, levelIds, [this](int id) { toggle(levelIds, id); });
    for (const auto &g : std::as_const(groups)) {
        QList<std::pair<int, QString>> labels;
        // A group without a label list still gets its heading with no buttons, and a label without
        // an id is handled as id 0.
        for (const auto &l : g.labelList.value_or(QList<LabelGroupDataLabelList>()))
            labels.append({l.id.value_or(0), l.name.value_or(QString())});
        addChoices(rows_, g.typeName.value_or(QString()), labels, [this](int id) { return labelIds.contains(id); },
                   [this](int id) { toggle(labelIds, id); });
    }
    addDates(rows_, QStringLiteral("创建时间"), minDate, maxDate,
             [this](const QDate &from, const QDate &to) { setCreated(from, to); },
             [this] { minDate = maxDate = std::nullopt; });
    addDates(rows_, QStringLiteral("客户生日"), minBirthday, maxBirthday,
             [this](const QDate &from, const QDate &to) { setBirthdays(from, to); },
             [this] { minBirthday = maxBirthday = std::nullopt; });
    rows_->addStretch();
}

void CustomerListFilter::setCreated(const QDate &from, const QDate &to) {
    minDate = tp_filter_rows::dayStart(from);
    maxDate = tp_filter_rows::dayEnd(to);
}

void CustomerListFilter::setBirthdays(const QDate &from, const QDate &to) {
    minBirthday = tp_filter_rows::dayStart(from);
    maxBirthday = tp_filter_rows::dayEnd(to);
}

// Resets only the panel's copies: status goes to 2, which is 全部, and the drawer data keeps its
// values until doFilter runs. That is why the clear button calls both, in this order.
void CustomerListFilter::clearFilter() {
    for (TextController *c : bounds_)
        c->setText(QString());
    status = 2;
    labelIds.clear();
    levelIds.clear();
    minDate = maxDate = minBirthday = maxBirthday = std::nullopt;
}

// Until the groups are loaded this shows a toast and leaves both the dialog and the drawer data
// unchanged.
void CustomerListFilter::doFilter() {
    if (!loaded_) {
        Toast::show(QStringLiteral("客户属性还在加载，请稍后"));
        return;
    }
    CustomerListDrawerData &d = *drawerData_;
    QString *texts[] = {&d.minDebt, &d.maxDebt, &d.minTotal, &d.maxTotal, &d.minBillCount, &d.maxBillCount,
                        &d.minRecentDays, &d.maxRecentDays, &d.minDiscount, &d.maxDiscount};
    for (int i = 0; i < 10; ++i)
        *texts[i] = bounds_[i]->text();
    d.status = status;
    d.labelList = labelIds;
    d.levelList = levelIds;
    d.minDate = minDate;
    d.maxDate = maxDate;
    d.minBirthday = minBirthday;
    d.maxBirthday = maxBirthday;
    ModalRoute::closeOwn(this, true);
}
