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

QWidget *heading(const QString &text) {
    return textView(text, {.fontSize = 13.6, .fontWeight = 700, .color = ThemeColor::text()});
}

std::optional<QDateTime> dayStart(const QDate &d) { return QDateTime(d, QTime(0, 0, 0)); }
std::optional<QDateTime> dayEnd(const QDate &d) { return QDateTime(d, QTime(23, 59, 59)); }

} // namespace
} // namespace customer_list_filter

CustomerListFilter::CustomerListFilter(CustomerListDrawerData *drawerData, QWidget *parent)
    : QWidget(parent), drawerData_(drawerData) {
    using namespace customer_list_filter;
    setObjectName(QStringLiteral("CustomerListFilter"));
    for (int i = 0; i < 10; ++i)
        bounds_.append(new TextController(QString(), this));
    // The list's values first: an early apply keeps them.
    const CustomerListDrawerData &d = *drawerData_;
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
    rebuild();
    initFilter();
}

QCoro::Task<> CustomerListFilter::initFilter() {
    QPointer<CustomerListFilter> self(this);
    auto loadedGroups = co_await CustLabelModel::loadLabelGroupList();
    if (!self)
        co_return;
    groups = std::move(loadedGroups);
    loaded_ = true;
    rebuild();
}

ExButton *CustomerListFilter::tag(const QString &section, const QString &text) const {
    QWidget *box = body_->findChild<QWidget *>(QStringLiteral("section:") + section);
    return box ? box->findChild<ExButton *>(text) : nullptr;
}

void CustomerListFilter::toggle(QList<int> &ids, int id) {
    if (ids.contains(id)) {
        ids.removeAll(id);
    } else if (ids.size() >= kMaxChosen) {
        Toast::show(QStringLiteral("最多选择10个"));
        return;
    } else {
        ids.append(id);
    }
    rebuild();
}

void CustomerListFilter::rebuild() {
    using namespace customer_list_filter;
    tp_pages::clearRows(rows_);
    const char *titles[] = {"欠款范围", "累计交易金额", "累计交易笔数", "未交易天数", "折扣范围"};
    for (int i = 0; i < 5; ++i)
        rows_->addWidget(new ScopeEditor({.title = heading(QString::fromUtf8(titles[i])),
                                          .minCtrl = bounds_[2 * i],
                                          .maxCtrl = bounds_[2 * i + 1]}));
    auto section = [this](const QString &title, const QList<std::pair<int, QString>> &items,
                          std::function<bool(int)> selected, std::function<void(int)> onPress) {
        rows_->addWidget(heading(title));
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("section:") + title);
        auto *wrap = new WrapLayout(8, 8, box);
        wrap->setContentsMargins(0, 2, 0, 8);
        for (const auto &[id, text] : items) {
            ExButton *b = selectButton({.text = text, .selected = selected(id), .onPressed = [onPress, id] { onPress(id); }});
            b->setObjectName(text);
            wrap->addWidget(b);
        }
        rows_->addWidget(box);
    };
    section(QStringLiteral("状态"), {{0, QStringLiteral("停用")}, {1, QStringLiteral("启用")}, {2, QStringLiteral("全部")}},
            [this](int v) { return v == status; },
            [this](int v) {
                status = v;
                rebuild();
            });
    QList<std::pair<int, QString>> levels;
    for (const auto &l : Firm::priceLevelList)
        levels.append({l.id.get(), l.name.get()});
    section(QStringLiteral("报价类型"), levels, [this](int id) { return levelIds.contains(id); },
            [this](int id) { toggle(levelIds, id); });
    for (const auto &g : std::as_const(groups)) {
        QList<std::pair<int, QString>> labels;
        for (const auto &l : g.labelList.value_or(QList<LabelGroupDataLabelList>()))
            labels.append({l.id.value_or(0), l.name.value_or(QString())});
        section(g.typeName.value_or(QString()), labels, [this](int id) { return labelIds.contains(id); },
                [this](int id) { toggle(labelIds, id); });
    }
    auto dates = [this](const QString &title, const std::optional<QDateTime> &from, const std::optional<QDateTime> &to,
                        bool birthday) {
        rows_->addWidget(heading(title));
        auto *range = new DateRangeSelector({.begin = from,
                                             .end = to,
                                             .onChanged = [this, birthday](const DateRange &r) {
                                                 birthday ? setBirthdays(r.start, r.end) : setCreated(r.start, r.end);
                                             },
                                             .onClear = [this, birthday] {
                                                 if (birthday)
                                                     minBirthday = maxBirthday = std::nullopt;
                                                 else
                                                     minDate = maxDate = std::nullopt;
                                             },
                                             .separator = textView(QStringLiteral("  至  "), {.fontSize = 13, .color = ThemeColor::text()})});
        range->setObjectName(title);
        rows_->addWidget(range);
    };
    dates(QStringLiteral("创建时间"), minDate, maxDate, false);
    dates(QStringLiteral("客户生日"), minBirthday, maxBirthday, true);
    rows_->addStretch();
}

void CustomerListFilter::setCreated(const QDate &from, const QDate &to) {
    minDate = customer_list_filter::dayStart(from);
    maxDate = customer_list_filter::dayEnd(to);
}

void CustomerListFilter::setBirthdays(const QDate &from, const QDate &to) {
    minBirthday = customer_list_filter::dayStart(from);
    maxBirthday = customer_list_filter::dayEnd(to);
}

void CustomerListFilter::clearFilter() {
    for (TextController *c : bounds_)
        c->setText(QString());
    status = 2;
    labelIds.clear();
    levelIds.clear();
    minDate = maxDate = minBirthday = maxBirthday = std::nullopt;
}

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
