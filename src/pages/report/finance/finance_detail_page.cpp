/*
 * Lists the bookings behind one subject's total by filling in the hooks of ListPageState. The
 * subject, period and shop are fixed at construction and go unchanged into each request, so only
 * the page number differs from one loadPageData() call to the next. The head shows the name and
 * total handed in by the opener, the rows come from FinanceModel, and pressing a row leads to the
 * bill page. A missing subject code is handled twice, in initialData() and in loadPageData(), so
 * no request is sent without one.
 */
#include "pages/report/finance/finance_detail_page.h"

#include "model/finance_model.h"
#include "pages/base/tp/tp_page_parts.h"
#include "util/date_utils.h"
#include "util/finance_theme.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/theme.h"
#include "widgets/dialog/loading_dialog.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/layout/flex_list.h"
#include "widgets/shell/widget_routes.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace finance_detail_page {
namespace {

// Gives an empty text both for a type that is not configured and for one configured without a
// name, so the row is built with a blank label in either case.
QString ledgerPageTypeName(int typeId) {
    const auto it = Firm::billConfigList.constFind(typeId);
    return it == Firm::billConfigList.constEnd() ? QString() : it->typeName.value_or(QString());
}

// Both ends count: 13 and 16 are in, 12 and 17 are out. The result affects only the look of the
// type label in buildListItem().
bool ledgerPageIsMoneyBill(int typeId) { return typeId >= 13 && typeId <= 16; }

} // namespace
} // namespace finance_detail_page

using namespace finance_detail_page;

FinanceDetailPage::FinanceDetailPage(FinanceTotalData data, std::optional<QDateTime> startTime,
                                     std::optional<QDateTime> endTime, std::optional<int> shopId, QWidget *parent)
    : ListPageState<FinanceDetailData>(parent), data_(std::move(data)), startTime_(std::move(startTime)),
      endTime_(std::move(endTime)), shopId_(shopId) {
    setObjectName(QStringLiteral("FinanceDetailPage"));
    tp_pages::fillWith(this, ThemeColor::scaffoldBackground());
    // loadPageData() sends the same constant, so the base class and the request agree on how long
    // a full page is.
    pageSize = kPageSize;
}

// No title widget is supplied; the subject's name stands in the list head instead.
QWidget *FinanceDetailPage::title() { return nullptr; }

QWidget *FinanceDetailPage::buildListHead() {
    auto *head = new QWidget;
    head->setObjectName(QStringLiteral("ledgerHead"));
    auto *row = new QHBoxLayout(head);
    row->setContentsMargins(12, 8, 12, 8);
    auto *name = textView(data_.subjectName.value_or(QString()), TST::title());
    name->setObjectName(QStringLiteral("subjectName"));
    row->addWidget(name, 1);
    // This total is the one passed in by the opener and is not added up from the rows, so it stays
    // the same while further pages load.
    auto *total = new SuperRichText({MarkerText{QStringLiteral("┋"), TST::title()}},
                                    QStringLiteral("￥ ┋") + roundToTotal(data_.total.value_or(0)) + u'┋',
                                    {.style = TST::note()});
    total->setObjectName(QStringLiteral("subjectTotal"));
    row->addWidget(total);
    return head;
}

QCoro::Task<> FinanceDetailPage::initialData() {
    // Nothing can be booked on a subject without a code.
    if (data_.subjectCode.value_or(QString()).isEmpty())
        ModalRoute::closeOwn(this);
    // Makes the function a coroutine, as the base's signature asks, though nothing here is waited
    // for.
    co_return;
}

QCoro::Task<std::optional<QList<FinanceDetailData>>> FinanceDetailPage::loadPageData(int p) {
    const QString code = data_.subjectCode.value_or(QString());
    if (code.isEmpty())
        co_return QList<FinanceDetailData>();
    FinanceModel::DetailArgs args{.subjectCode = code,
                                  .page = p,
                                  .pageSize = kPageSize,
                                  .startTime = startTime_,
                                  .endTime = endTime_,
                                  .shopId = shopId_};
    auto loading = FinanceModel::getFinanceDetail(std::move(args));
    // The model's result is handed on untouched, so whatever it reports reaches the base class as
    // it is.
    co_return co_await loading;
}

QWidget *FinanceDetailPage::buildListItem(int index, const FinanceDetailData &row) {
    Q_UNUSED(index);
    const int type = row.billTypeId.value_or(0);
    auto *left = new QWidget;
    auto *col = new QVBoxLayout(left);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(3);
    TextStyle typeStyle{.fontSize = 13.6, .fontWeight = 700, .color = ThemeColor::text()};
    if (ledgerPageIsMoneyBill(type))
        typeStyle = {.fontSize = 13.6, .color = FinanceColor::moneyIn()};
    auto *typeText = textView(ledgerPageTypeName(type), typeStyle);
    typeText->setObjectName(QStringLiteral("billType"));
    col->addWidget(typeText);
    const QString when = readTimeStr(row.createTime, QStringLiteral("MM-dd HH:mm"));
    auto *where = textView(when + QStringLiteral("  ") + row.shopName.value_or(QString()), TST::caption());
    where->setObjectName(QStringLiteral("when"));
    col->addWidget(where);
    auto *comment = textView(row.comment.value_or(QString()), TST::caption());
    comment->setObjectName(QStringLiteral("comment"));
    col->addWidget(comment);

    const double total = row.total.value_or(0);
    // Zero is styled with the positive amounts; only a total below 0 takes the outgoing color and
    // the slightly larger size. A missing total counts as 0.
    const TextStyle amount = total >= 0 ? TextStyle{.fontSize = 13, .fontWeight = 700, .color = FinanceColor::phoneAmount()}
                                        : TextStyle{.fontSize = 13.6, .fontWeight = 700, .color = FinanceColor::moneyOut()};
    auto *money = new SuperRichText({MarkerText{QStringLiteral("┋"), amount}},
                                    QStringLiteral("￥ ┋") + roundToTotal(total, {.sign = true}) + u'┋',
                                    {.style = TST::caption()});
    money->setObjectName(QStringLiteral("amount"));
    // The flex values 1 and 0 give the spare width to the texts on the left, while the amount
    // keeps the width it needs.
    return new FlexList({left, money}, FlexListArgs{.axis = FlexAxis::row,
                                                    .mainAlignment = MainAxisAlignment::spaceBetween,
                                                    .padding = Insets::symmetric(12, 10),
                                                    .flexes = {1, 0}});
}

void FinanceDetailPage::onPressedItem(const FinanceDetailData &row) {
    LoadingDialog::showToast(QStringLiteral("正在加载单据信息..."));
    // The two keys are what the bill page is opened with; a row lacking its type or bill id passes
    // 0 in that place.
    WidgetRoutes::Json arguments{{"typeId", row.billTypeId.value_or(0)}, {"billId", row.billId.value_or(0)}};
    WidgetRoutes::toNamed(QStringLiteral("BillInfoPage"), arguments);
}
