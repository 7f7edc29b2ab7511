/*
 * Lays out one parcel's tracking record as a centred column and lets the user copy the parcel
 * number or ring the courier. The record is moved in at construction and read from the page's own
 * copy, both while buildBody makes the widgets and later when a button is pressed. Absent text
 * fields pass through textOf and show as nothing after their label. The delivery state instead
 * goes through stateText, which turns a number held as text into a label.
 */
#include "pages/bill/info/courier_info_page.h"

#include "util/bill_list_theme.h"
#include "util/image_utils.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/layout/flex_list.h"
#include "widgets/text/super_rich_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUrl>

namespace courier_info_page {
namespace {

constexpr int kCopyIcon = 57677;

// The position in the list is the delivery state itself, so the entries must keep their order and
// a new state can only be appended. The list is built on the first call and then shared, which is
// why a reference to it can be returned.
const QStringList &stateTable() {
    static const QStringList table{QStringLiteral("快递揽件"), QStringLiteral("在途中"), QStringLiteral("正在派件"),
                                   QStringLiteral("已签收"),   QStringLiteral("派送失败"), QStringLiteral("疑难减"),
                                   QStringLiteral("退件签收")};
    return table;
}

QString textOf(const std::optional<QString> &value) { return value.value_or(QString()); }

} // namespace
} // namespace courier_info_page

CourierInfoPage::CourierInfoPage(LogisticsData data, QWidget *parent) : InfoPageState(parent), data_(std::move(data)) {}

QString CourierInfoPage::stateText(const std::optional<QString> &deliveryStatus) {
    // Absent, "" and "-" read as 0; any other text must be a whole number of the table.
    const QString text = deliveryStatus.value_or(QString()).trimmed();
    if (text.isEmpty() || text == QLatin1String("-"))
        return courier_info_page::stateTable().first();
    bool ok = false;
    const int state = text.toInt(&ok);
    // ok has to be tested because toInt gives 0 on failure, which would otherwise pass as the
    // first state. "3" yields 已签收, while "7" equals the table size and "x" does not parse, so both
    // yield "".
    if (!ok || state < 0 || state >= courier_info_page::stateTable().size())
        return QString();
    return courier_info_page::stateTable().at(state);
}

QWidget *CourierInfoPage::buildBody() {
    using courier_info_page::textOf;
    const QColor text = ThemeColor::text();
    QList<QWidget *> column;
    column << textView(textOf(data_.expName), {.fontSize = 15, .fontWeight = 700, .color = text});
    copy_ = new ExIconButton({.icon = courier_info_page::kCopyIcon,
                              .text = nullptr,
                              .onPressed =
                                  [this] {
                                      QGuiApplication::clipboard()->setText(data_.number.value_or(QString()));
                                      Toast::show(QStringLiteral("已复制到剪贴板"));
                                  },
                              .iconSize = 16,
                              .color = RGB::primary,
                              .tooltip = QStringLiteral("复制")});
    column << new FlexList({textView(QStringLiteral("快递单号：") + textOf(data_.number), {.fontSize = 13.6, .color = text}),
                            copy_},
                           FlexListArgs{.axis = FlexAxis::row, .mainAlignment = MainAxisAlignment::center,
                                        .mainSize = MainAxisSize::min});
    state_ = textView(stateText(data_.deliverystatus), {.fontSize = 14.2, .fontWeight = 700, .color = BillListColor::green()});
    column << state_ << sizedBox(0, 6) << lineBox(Qt::Horizontal, ThemeColor::divider()) << sizedBox(0, 10);
    // The labels belong to the body being built; without the clear, a second build would append to
    // the pointers of the earlier one.
    steps_.clear();
    for (int i = 0; i < data_.list.size(); ++i) {
        const LogisticsDataList &step = data_.list[i];
        // The first entry of the list shares the green of the state line, the others take the
        // normal text colour. The list is shown in the order it came and is not sorted here.
        auto *status = textView(textOf(step.status), {.fontSize = 13, .color = i == 0 ? BillListColor::green() : text});
        status->setMaximumWidth(560);
        steps_ << status;
        column << status << textView(textOf(step.time), {.fontSize = 11, .color = ThemeColor::hint()}) << sizedBox(0, 10);
    }
    courier_ = new ExIconButton({.text = textView(QStringLiteral("快递员：") + textOf(data_.courier) + QStringLiteral(" 联系方式：")
                                                      + textOf(data_.courierPhone),
                                                  {.fontSize = 13, .color = RGB::primary}),
                                 .onPressed = [this] { callCourier(); },
                                 .alignment = Qt::AlignLeft});
    // These two lines stand at the left of the centred column.
    const auto leftAligned = [](QWidget *w) {
        // A row of infinite width fills the column, so its content starts at the left edge instead
        // of being centred.
        return new FlexList({w}, FlexListArgs{.axis = FlexAxis::row, .width = FlexList::infinity});
    };
    column << leftAligned(courier_);
    column << leftAligned(textView(QStringLiteral("更新时间：") + textOf(data_.updateTime), {.fontSize = 13, .color = text}));
    auto *body = new FlexList(column, FlexListArgs{.axis = FlexAxis::column,
                                                   .mainSize = MainAxisSize::min,
                                                   .padding = Insets::all(15)});
    return body;
}

void CourierInfoPage::callCourier() const {
    // Only what a telephone number needs reaches the address.
    QString number;
    // The button shows the phone text as it came, but spaces, brackets and letters are dropped
    // here: "010-12 (34)" becomes "010-1234". A missing phone, or one without such characters,
    // leaves number empty and nothing is launched.
    for (QChar c : data_.courierPhone.value_or(QString()))
        if (c.isDigit() || c == u'+' || c == u'-')
            number += c;
    if (number.isEmpty())
        return;
    ImageUtils::launchUrl(QUrl(QStringLiteral("tel:") + number));
}
