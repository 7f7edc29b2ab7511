/*
 * Shows one partner's statement: a sort button, date and search filters, four summary figures, the
 * bills in groups, and two buttons to export or share. The bills, figures and load state live in a
 * StatementClass object that the page owns; each filter or sort change starts a load on it, and
 * its started and changed signals make the page redraw from it. Neighbouring bills with the same
 * group key form a run, drawn as one rounded block under a header. The first load starts at the
 * first show, further pages when the list reaches its end or does not fill its viewport.
 */
#include "pages/report/statement/statement_detail_page.h"

#include "forms/filter_page_parts.h"
#include "pages/base/tp/tp_page_parts.h"
#include "pages/report/statement/statement_list_page.h"
#include "util/date_utils.h"
#include "util/firm.h"
#include "util/num_util.h"
#include "util/pub_function.h"
#include "util/sp_util.h"
#include "util/state_page/frame_parts.h"
#include "util/state_page/list_page_state.h"
#include "util/statement_theme.h"
#include "util/theme.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/switch_button.h"
#include "widgets/dialog/input_dialog.h"
#include "widgets/dialog/loading_dialog.h"
#include "widgets/editor/date_selector.h"
#include "widgets/list/lazy_list.h"
#include "widgets/list/list_accessories.h"
#include "widgets/list/pull_refresh.h"
#include "widgets/list/list_sheet.h"
#include "widgets/list/tap_box.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/mouse_keyboard_control.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace statement_detail_page {
namespace {

constexpr int kStmtDetailSearchIcon = 59260;
constexpr int kStmtDetailSortIcon = 59189;
constexpr int kStmtDetailShareIcon = 59045;
constexpr double kStmtDetailRadius = 9;

// True for type ids 13 to 16, both ends included; a bill without a type is not one. It decides the
// colour of the bill's heading and what its goods lines show.
bool stmtDetailMoneyType(std::optional<int> typeId) { return typeId && *typeId >= 13 && *typeId <= 16; }

// Gives an empty name when the id is missing, is not in the firm's list, or has an entry without a
// name, so callers can join the result into a text without a test.
QString stmtDetailTypeName(std::optional<int> typeId) {
    if (!typeId)
        return QString();
    const auto it = Firm::billConfigList.constFind(*typeId);
    return it == Firm::billConfigList.constEnd() ? QString() : it->typeName.value_or(QString());
}

// Four cells sharing the width 4 : 3 : 3 : 3 whatever their content.
QHBoxLayout *stmtDetailColumns(QWidget *box, const QList<QWidget *> &cells, Insets padding) {
    // Built on the box itself, which thereby becomes the parent of every cell. The padding is cut
    // to whole pixels.
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(int(padding.left), int(padding.top), int(padding.right), int(padding.bottom));
    row->setSpacing(4);
    static const int kShares[] = {4, 3, 3, 3};
    for (int i = 0; i < cells.size(); ++i) {
        // A null cell stands for an empty column: a blank widget takes its place, because leaving
        // it out would move the later cells into the wrong columns.
        QWidget *cell = cells[i] ? cells[i] : new QWidget;
        // Only with the cell's own width ignored do the shares alone decide. Of 260 pixels left
        // after margins and spacing, the first cell gets 4/13 = 80 and the others 60 each. The
        // vertical policy is kept as it was.
        cell->setSizePolicy(QSizePolicy::Ignored, cell->sizePolicy().verticalPolicy());
        row->addWidget(cell, kShares[i % 4]);
    }
    return row;
}

// A value over its label, centred (or at the start).
QWidget *stmtDetailFigure(const QString &value, const TextStyle &valueStyle, const QString &label,
                          const TextStyle &labelStyle, Qt::Alignment align = Qt::AlignHCenter) {
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    auto *v = new SuperRichText({}, value, {.style = valueStyle, .textAlign = align, .maxLines = 1,
                                            .overflow = TextOverflow::ellipsis});
    // buildSummary finds the two texts by these names, so a change here has to be made there too.
    v->setObjectName(QStringLiteral("value"));
    auto *l = new SuperRichText({}, label, {.style = labelStyle, .textAlign = align, .maxLines = 1});
    l->setObjectName(QStringLiteral("label"));
    col->addWidget(v);
    col->addWidget(l);
    return box;
}

QWidget *stmtDetailLine() {
    auto *line = new QWidget;
    line->setObjectName(QStringLiteral("divider"));
    line->setFixedHeight(1);
    fillBackground(line, ThemeColor::divider());
    return line;
}

} // namespace
} // namespace statement_detail_page

using namespace statement_detail_page;

// A missing id or name is passed on as 0 or an empty text, a missing type as -1. The statement
// object is a child of the page and is freed with it.
StatementDetailPage::StatementDetailPage(const StatementListData &partner, bool fromTpInfo, QWidget *parent)
    : QWidget(parent), stm_(new StatementClass(partner.id.value_or(0), partner.name.value_or(QString()), this)),
      type_(partner.type.value_or(-1)), fromTpInfo_(fromTpInfo) {
    setObjectName(QStringLiteral("StatementDetailPage"));
    // Type 1 gets the words for receiving, type 0 those for paying; any other type keeps the
    // labels StatementClass starts with. They are set before the first syncHead, which puts them
    // into the summary.
    if (type_ == 1) {
        stm_->payLabel = QStringLiteral("收款");
        stm_->dueLabel = QStringLiteral("应收");
    } else if (type_ == 0) {
        stm_->payLabel = QStringLiteral("付款");
        stm_->dueLabel = QStringLiteral("应付");
    }
    tp_pages::fillWith(this, ThemeColor::scaffoldBackground());
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(buildAppBar());
    page->addWidget(buildFilterRow());
    page->addWidget(buildSummary());

    list_ = new LazyList([this](int row) { return buildRow(row); }, {.padding = Insets{10, 0, 10, 10}});
    list_->setObjectName(QStringLiteral("billList"));
    // Starts out spinning, since the page opens with no bills and a load still to come.
    footer_ = new ListFooter({.loading = true, .showCount = false});
    list_->setFooter(footer_);
    pull_ = new PullRefresh(list_, [this] { (void)reload({.refresh = true}); });
    page->addWidget(new MouseKeyboardScroll(list_, list_->verticalScrollBar(),
                                            {.scrollStep = 50, .keyTypes = {KeyType::Page}}),
                    1);
    page->addWidget(buildBottom());

    // Three signals drive the list: its own end asks for more bills, the start of a load brings
    // rows and footer in line, and a change in the data also refreshes the summary and filters.
    connect(list_, &LazyList::reachedEnd, this, [this] { listenScroll(); });
    connect(stm_, &StatementClass::started, this, [this] { syncList(); });
    connect(stm_, &StatementClass::changed, this, [this] {
        syncHead();
        syncList();
        // A short first page leaves nothing to scroll: the next one comes by itself.
        QTimer::singleShot(0, this, [this] {
            // Runs in the next turn of the event loop, when the new rows can have been laid out
            // and their height means something. A page that still does not fill the viewport asks
            // again after its own change signal, until the list is full or there are no more
            // bills. After a failed load it stops, or it would repeat the request without end.
            if (!stm_->noMore() && !stm_->loading() && !stm_->lastFailed
                && list_->contentHeight() <= list_->viewport()->height())
                listenScroll();
        });
    });
    // Fills the labels, dates and footer from the statement's starting values, so the page is not
    // blank before its first load.
    syncHead();
    syncList();
}

// ---- Views

QWidget *StatementDetailPage::buildAppBar() {
    title_ = new SuperRichText({}, stm_->name, {.style = TST::contentBold(), .maxLines = 1,
                                                .overflow = TextOverflow::ellipsis});
    title_->setObjectName(QStringLiteral("title"));
    // Has to exist before syncSortButton runs, because that adds the button to this bar's layout.
    bar_ = buildListTitleBar(title_, true, {});
    bar_->layout()->setAlignment(title_, Qt::AlignVCenter);
    syncSortButton();
    return bar_;
}

// Swaps the sort button for a new one carrying the title of the current sort. It serves both for
// the first button and after each choice; the new one goes to the end of the bar.
void StatementDetailPage::syncSortButton() {
    // Relies on the title bar having a horizontal layout; another kind would make this cast
    // invalid.
    auto *row = static_cast<QHBoxLayout *>(bar_->layout());
    if (sort_) {
        row->removeWidget(sort_);
        // Taken out of the layout now but deleted later, so an event the old button is still
        // handling can finish.
        sort_->deleteLater();
    }
    QPointer<StatementDetailPage> self(this);
    // The index is used without a range check, so sortIndex must stay within sortOptions().
    const StatementSortOption &chosen = StatementClass::sortOptions()[stm_->sortIndex];
    sort_ = statement_pages::sortButton(this, kStmtDetailSortIcon, textView(chosen.title, TST::body()),
                                        ButtonInfoStyle::RTI, [self] {
                                            if (self) {
                                                auto sorting = self->openSort();
                                                Q_UNUSED(sorting);
                                            }
                                        });
    row->addWidget(sort_);
}

QWidget *StatementDetailPage::buildFilterRow() {
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("filterRow"));
    fillBackground(box, ThemeColor::card());
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(10, 4, 10, 4);
    row->setSpacing(4);
    QPointer<StatementDetailPage> self(this);
    // A new start date is written to the stored settings before the reload, so it outlives this
    // page. The end date below applies to this statement only and is not stored.
    start_ = new DateSelector({.date = stm_->startTime, .onChanged = [self](const QDateTime &d) {
                                   if (!self)
                                       return;
                                   // The device's start for every statement from now on.
                                   SpUtil::putString(QString::fromLatin1(StatementClass::kStartKey), timeToStr(d));
                                   (void)self->reload({.refresh = true, .startDate = d});
                               }});
    start_->setObjectName(QStringLiteral("startDate"));
    end_ = new DateSelector({.date = stm_->endDate, .onChanged = [self](const QDateTime &d) {
                                 if (self)
                                     (void)self->reload({.refresh = true, .endDate = d});
                             }});
    end_->setObjectName(QStringLiteral("endDate"));
    // Starts with an empty text; syncHead later looks for the text inside this button and puts the
    // search words there.
    search_ = new ExIconButton({.icon = kStmtDetailSearchIcon,
                                .text = textView(QString(), TST::caption()),
                                .onPressed = filter_page::afterPress(this, [self] {
                                    if (self) {
                                        auto searching = self->openSearch();
                                        Q_UNUSED(searching);
                                    }
                                }),
                                .infoStyle = ButtonInfoStyle::RTI,
                                .iconSize = 18,
                                .color = ThemeColor::text(),
                                .alignment = Qt::AlignRight | Qt::AlignVCenter});
    search_->setObjectName(QStringLiteral("searchButton"));
    // Takes whatever width the dates and the check box leave. Since its own width is ignored, long
    // search words cannot push the others out of the row.
    search_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Ticking the box loads the bills again with the new setting instead of only redrawing those
    // at hand.
    goods_ = new ExCheckBox({.value = stm_->hasGoods, .onChanged = [self](bool on) {
                                 if (self)
                                     (void)self->reload({.refresh = true, .hasGoods = on});
                             },
                             .title = textView(QStringLiteral("明细"), TST::detail())});
    goods_->setObjectName(QStringLiteral("goodsBox"));
    row->addWidget(start_);
    row->addWidget(textView(QStringLiteral("~"), TST::body()));
    row->addWidget(end_);
    row->addWidget(search_, 1);
    row->addWidget(goods_);
    return box;
}

// Lays out four empty figures and keeps pointers to their texts; syncHead fills them by position.
// It appends to those lists, so it may run only once per page.
QWidget *StatementDetailPage::buildSummary() {
    auto *card = new QWidget;
    auto *cells = new QWidget;
    QList<QWidget *> figures;
    for (int i = 0; i < 4; ++i) {
        // The first figure stands at the left, over the text column of the bills; the rest are
        // centred like the amounts below them.
        QWidget *f = stmtDetailFigure(QString(), TST::bodyBold(), QString(), TST::note(),
                                      i == 0 ? Qt::AlignLeft : Qt::AlignHCenter);
        summaryValues_ << f->findChild<SuperRichText *>(QStringLiteral("value"));
        summaryLabels_ << f->findChild<SuperRichText *>(QStringLiteral("label"));
        figures << f;
    }
    stmtDetailColumns(cells, figures, Insets::symmetric(12, 10));
    summary_ = new DecoratedBox(cells, {.decoration = {.color = ThemeColor::card(), .radius = Radii::all(9)},
                                        .margin = Insets{10, 10, 10, 10}});
    summary_->setObjectName(QStringLiteral("summaryCard"));
    auto *l = new QVBoxLayout(card);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(summary_);
    return card;
}

QWidget *StatementDetailPage::buildBottom() {
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("bottomRow"));
    fillBackground(box, ThemeColor::card());
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(10);
    QPointer<StatementDetailPage> self(this);
    // The handlers here go through a guarded pointer and work on the statement object directly, so
    // neither button touches the list or the filters.
    export_ = new ExButton({.text = QStringLiteral("分享对账单"),
                            .textStyle = {.fontSize = 14.2, .color = StatementColor::exportText()},
                            .color = StatementColor::exportFill(),
                            .borderColor = StatementColor::exportText(),
                            .onPressed = [self] {
                                if (self)
                                    (void)self->stm_->exportExcel();
                            },
                            .height = 40});
    export_->setObjectName(QStringLiteral("exportButton"));
    share_ = new ExIconButton({.icon = kStmtDetailShareIcon,
                               .text = textView(QStringLiteral(" 分享对账单"), TST::onPrimary()),
                               .onPressed = [self] {
                                   if (self)
                                       self->stm_->shareWechat();
                               },
                               .infoStyle = ButtonInfoStyle::RIT,
                               .iconSize = 18,
                               .color = QColor(Qt::white),
                               .height = 34,
                               .backgroundColor = RGB::deepPrimary,
                               .borderRadius = Radii::all(6)});
    share_->setObjectName(QStringLiteral("shareButton"));
    // The two buttons are of different classes, so both are cast to QWidget for the loop. With
    // their own width ignored and equal stretch, each takes half the row.
    for (QWidget *b : {static_cast<QWidget *>(export_), static_cast<QWidget *>(share_)}) {
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        row->addWidget(b, 1);
    }
    return box;
}

void StatementDetailPage::syncHead() {
    // Same order as the labels below and the cells made in buildSummary; moving an entry in one
    // list means moving it in the other. For a partner of type 1 the second and third labels read
    // 本期应收 and 本期收款.
    const QList<std::optional<double>> values{stm_->prevDebt, stm_->currTotal, stm_->currMoney, stm_->currDebt};
    const QStringList labels{QStringLiteral("上期欠款"), QStringLiteral("本期") + stm_->dueLabel,
                             QStringLiteral("本期") + stm_->payLabel, QStringLiteral("累计欠款")};
    for (int i = 0; i < 4; ++i) {
        summaryValues_[i]->setText(roundToTotal(values[i]));
        summaryLabels_[i]->setText(labels[i]);
    }
    // The filters are set from the statement and not from the last input, so they also follow
    // values that a load has changed, as when pressBill switches the goods lines on.
    start_->setDate(stm_->startTime);
    end_->setDate(stm_->endDate);
    goods_->setValue(stm_->hasGoods);
    if (auto *t = search_->findChild<SuperRichText *>())
        t->setText(searchText_ + u' ');
}

// ---- The list

bool StatementDetailPage::startsRun(int index) const {
    // Compares only with the bill before. Keys A, A, B, A start runs at 0, 2 and 3: the last A is
    // a run of its own. Two missing keys count as equal, and index must be within the list.
    return index == 0 || stm_->billList[index].groupKey != stm_->billList[index - 1].groupKey;
}

bool StatementDetailPage::endsRun(int index) const {
    // The last loaded bill ends its run for the time being; once another page is appended the
    // answer for it can change. With keys A, A, B, A the runs end at 1, 2 and 3.
    return index + 1 >= stm_->billList.size() || startsRun(index + 1);
}

// Brings the list widget in line with the loaded bills, either from scratch or by adding rows at
// the end. shownResets_ and shownCount_ remember what the widget last showed, so a call with
// nothing new leaves its rows alone.
void StatementDetailPage::syncList() {
    const int n = int(stm_->billList.size());
    // The count alone cannot tell a reload from no change, as 20 bills may be replaced by 20
    // others. The reset counter catches that, and a shrunken list is rebuilt in any case.
    if (stm_->resets != shownResets_ || n < shownCount_) {
        shownResets_ = stm_->resets;
        list_->reset(n);
    } else if (n != shownCount_) {
        // Going from 20 bills to 40 keeps the built rows and redoes only row 19, whose rounded
        // bottom and missing divider are wrong if bill 20 has the same key.
        const int before = shownCount_;
        list_->setRowCount(n);
        // The last bill shown may now go on into the new page's run.
        if (before > 0)
            list_->refreshRow(before - 1);
    }
    shownCount_ = n;
    // The footer only spins while more may come: no count line to keep up to date.
    if (footer_->isVisibleTo(list_) != !stm_->noMore()) {
        // The test above asks for visibility relative to the list, because plain visibility is
        // also false while the whole page is hidden and the footer would then be switched
        // needlessly.
        footer_->setVisible(!stm_->noMore());
        footer_->setState(stm_->noMore(), true, 0);
        list_->setRowCount(n);
    }
}

QWidget *StatementDetailPage::billRow(int index) const { return list_->rowWidget(index); }

QWidget *StatementDetailPage::buildRow(int index) {
    // A row number outside the loaded bills gets an empty widget, so everything below may index
    // the list freely.
    if (index < 0 || index >= stm_->billList.size())
        return new QWidget;
    const StatementDetailDataBillList &bill = stm_->billList[index];
    const bool first = startsRun(index), last = endsRun(index);
    auto *row = new QWidget;
    auto *col = new QVBoxLayout(row);
    // Only the first bill of a run has a gap above it; the others sit flush so that the run looks
    // like one block.
    col->setContentsMargins(0, first ? 10 : 0, 0, 0);
    col->setSpacing(0);
    // Bills without a group key still form a run with rounded ends, only without a header.
    if (first && !bill.groupKey.value_or(QString()).isEmpty())
        col->addWidget(buildHeader(bill));
    col->addWidget(buildCard(index, first, last));
    return row;
}

// The sums are those carried by the bill itself, not added up from the loaded rows, so they do not
// depend on how much of the group has been loaded. The paired marks enclose the two amounts, which
// buildHeader shows in bold.
QString StatementDetailPage::groupMoneyText(const StatementDetailDataBillList &bill, const QString &payLabel) {
    return QStringLiteral("金额：┋") + roundToTotal(bill.sumFinalTotal) + QStringLiteral("┋  ") + payLabel
           + QStringLiteral("：┋") + roundToTotal(bill.sumCashMoney) + u'┋';
}

QString StatementDetailPage::groupDebtText(const StatementDetailDataBillList &bill) {
    // Group total less group payments, a missing sum counting as 0: 500 and 320 leave 180.
    const double debt = NumUtil::subtract(bill.sumFinalTotal.value_or(0), bill.sumCashMoney.value_or(0));
    return QStringLiteral("欠款：┋") + roundToTotal(debt, {.sign = true}) + u'┋';
}

double StatementDetailPage::billDebt(const StatementDetailDataBillList &bill) {
    // A missing amount counts as 0, so a bill with no total and 200 paid gives -200.
    return NumUtil::subtract(bill.finalTotal.value_or(0), bill.cashMoney.value_or(0));
}

QWidget *StatementDetailPage::buildHeader(const StatementDetailDataBillList &bill) {
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("groupHeader"));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(4, 0, 4, 6);
    col->setSpacing(2);
    auto *title = textView(bill.groupKey.value_or(QString()), TST::smallPrimaryBold());
    title->setObjectName(QStringLiteral("groupTitle"));
    col->addWidget(title);
    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    // A copy of the note style with only the weight changed, so the amounts differ from the words
    // around them in nothing else.
    TextStyle bold = TST::note();
    bold.fontWeight = 700;
    auto *money = new SuperRichText({MarkerText{QStringLiteral("┋"), bold}}, groupMoneyText(bill, stm_->payLabel),
                                    {.style = TST::note(), .maxLines = 1});
    money->setObjectName(QStringLiteral("groupMoney"));
    // The same sum as in groupDebtText, which returns only text. The style needs the number
    // itself, so a change to one formula has to be made in both.
    const double debt = NumUtil::subtract(bill.sumFinalTotal.value_or(0), bill.sumCashMoney.value_or(0));
    auto *owed = new SuperRichText({MarkerText{QStringLiteral("┋"), StatementStyle::debt(debt)}}, groupDebtText(bill),
                                   {.style = TST::note(), .textAlign = Qt::AlignRight, .maxLines = 1});
    owed->setObjectName(QStringLiteral("groupDebt"));
    // The amounts take all spare width, which pushes the debt to the right edge at its own width.
    line->addWidget(money, 1);
    line->addWidget(owed);
    col->addLayout(line);
    return box;
}

// Builds one bill as a pressable card: heading and remarks at the left, three figures beside them,
// and the goods lines below when they are switched on. first and last tell its place in the run
// and decide corners and dividers.
QWidget *StatementDetailPage::buildCard(int index, bool first, bool last) {
    const StatementDetailDataBillList &bill = stm_->billList[index];
    auto *inner = new QWidget;
    auto *col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // Between two bills of a run: a divider, unless goods lines separate them.
    if (!first && !stm_->hasGoods)
        col->addWidget(stmtDetailLine());

    const bool money = stmtDetailMoneyType(bill.typeId);
    TextStyle typeStyle = TST::normalPrimaryBold();
    if (money)
        typeStyle.color = StatementColor::moneyBill();
    auto *left = new QWidget;
    auto *lines = new QVBoxLayout(left);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(1);
    // Three lines: type name, code and date. The name keeps the larger type style, while code and
    // date are each enclosed in their own pair of marks and shown fine. Missing parts leave their
    // line empty, so the heading keeps its height.
    auto *head = new SuperRichText({MarkerText{QStringLiteral("┋"), StatementStyle::fine()}},
                                   stmtDetailTypeName(bill.typeId) + QStringLiteral("\n┋")
                                       + bill.code.value_or(QString()) + QStringLiteral("┋\n┋")
                                       + bill.date.value_or(QString()) + u'┋',
                                   {.style = typeStyle});
    head->setObjectName(QStringLiteral("billHead"));
    lines->addWidget(head);
    // The second item becomes the object name. A missing text counts as empty and is skipped, so
    // it is read further down only when it holds a value.
    for (const auto &[text, name] : {std::pair{bill.comment, "comment"}, std::pair{bill.summary, "summary"}}) {
        if (text.value_or(QString()).isEmpty())
            continue;
        auto *t = new SuperRichText({}, *text, {.style = StatementStyle::fine()});
        t->setObjectName(QLatin1String(name));
        lines->addWidget(t);
    }
    const double finalTotal = bill.finalTotal.value_or(0), cash = bill.cashMoney.value_or(0);
    // A zero amount leaves its column blank instead of showing 0, and the same goes for the
    // payment below. The debt is shown whatever its value: a bill of 300 with nothing paid reads
    // 300, blank, 300.
    QWidget *total = finalTotal == 0 ? nullptr
                                     : stmtDetailFigure(roundToTotal(finalTotal), TST::bodyBold(),
                                                        QStringLiteral("金额"), TST::caption());
    if (total)
        total->setObjectName(QStringLiteral("totalCell"));
    QWidget *paid = cash == 0 ? nullptr
                              : stmtDetailFigure(roundToTotal(cash), TST::bodyBold(), stm_->payLabel, TST::caption());
    if (paid)
        paid->setObjectName(QStringLiteral("cashCell"));
    const double debt = billDebt(bill);
    QWidget *owed = stmtDetailFigure(roundToTotal(debt, {.sign = true}), StatementStyle::debt(debt),
                                     QStringLiteral("欠款"), TST::caption());
    owed->setObjectName(QStringLiteral("debtCell"));
    auto *columns = new QWidget;
    // Same helper and side padding as the summary card, so the figures stand beneath the summary's
    // columns.
    stmtDetailColumns(columns, {left, total, paid, owed}, Insets::symmetric(12, 10));
    col->addWidget(columns);

    if (stm_->hasGoods && !bill.detail.isEmpty()) {
        auto *goods = new QWidget;
        goods->setObjectName(QStringLiteral("goodsLines"));
        auto *gl = new QVBoxLayout(goods);
        gl->setContentsMargins(0, 0, 0, 6);
        gl->setSpacing(2);
        for (const StatementDetailDataBillListDetail &line : bill.detail)
            gl->addWidget(buildGoodsLine(bill, line));
        col->addWidget(goods);
    }
    // With goods lines on, the divider closes every bill but the last of its run; with them off,
    // it opens every bill but the first. Either way there is just one between two bills.
    if (stm_->hasGoods && !last)
        col->addWidget(stmtDetailLine());

    // Only the ends of a run are rounded: the first bill at the top, the last at the bottom, and a
    // bill that is both at all four corners.
    Radii radius;
    if (first)
        radius.topLeft = radius.topRight = kStmtDetailRadius;
    if (last)
        radius.bottomLeft = radius.bottomRight = kStmtDetailRadius;
    QPointer<StatementDetailPage> self(this);
    // The id is kept beside the index because after a reload the same index can belong to another
    // bill. The press counts only when both still match; the reference to the bill must not be
    // captured, since a reload can leave it dangling.
    const int id = bill.id.value_or(0);
    auto *card = new TapBox(inner, {.onPressed = [self, index, id] {
                                        // The list may have been reloaded under the press.
                                        if (self && index < self->stm_->billList.size()
                                            && self->stm_->billList[index].id.value_or(0) == id)
                                            self->pressBill(index);
                                    },
                                    .color = ThemeColor::card(),
                                    .radius = radius,
                                    .shadeColor = ThemeColor::listItemOverlay()});
    card->setObjectName(QStringLiteral("billCard"));
    // Each new card is handed to the pull helper, as cards are built while scrolling and not all
    // at once; without a helper the card is still complete.
    if (pull_)
        pull_->watch(card);
    return card;
}

QWidget *StatementDetailPage::buildGoodsLine(const StatementDetailDataBillList &bill,
                                             const StatementDetailDataBillListDetail &line) {
    const bool money = stmtDetailMoneyType(bill.typeId);
    // Goods lines of money bills show the name alone, others the code directly followed by the
    // name.
    const QString nameText = money ? line.name.value_or(QString())
                                   : line.code.value_or(QString()) + line.name.value_or(QString());
    auto *name = new SuperRichText({}, nameText, {.style = TST::caption(), .maxLines = 2,
                                                  .overflow = TextOverflow::ellipsis});
    name->setObjectName(QStringLiteral("goodsName"));
    const double qty = line.qty.value_or(0);
    QWidget *qtyCell = nullptr;
    // A quantity of zero leaves the column blank. On a money bill a quantity other than zero makes
    // a cell too, but one with an empty text.
    if (qty != 0) {
        const QString text = money ? QString() : QStringLiteral("x ┋") + roundToQty(qty) + u'┋';
        qtyCell = new SuperRichText({MarkerText{QStringLiteral("┋"), TST::caption()}}, text,
                                    {.style = TST::caption(), .textAlign = Qt::AlignRight, .maxLines = 1});
        qtyCell->setObjectName(QStringLiteral("goodsQty"));
    }
    QWidget *cashCell = nullptr;
    if (line.cash.value_or(0) != 0) {
        cashCell = new SuperRichText({}, roundToTotal(line.cash), {.style = TST::detail(), .textAlign = Qt::AlignHCenter,
                                                                   .maxLines = 1});
        cashCell->setObjectName(QStringLiteral("goodsCash"));
    }
    // Unlike quantity and cash, the total is shown even when it is zero or missing.
    const double total = line.total.value_or(0);
    auto *totalCell = new SuperRichText({}, roundToTotal(total, {.sign = true}),
                                        {.style = StatementStyle::debt(total, 12, 12, 400),
                                         .textAlign = Qt::AlignHCenter, .maxLines = 1});
    totalCell->setObjectName(QStringLiteral("goodsTotal"));
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("goodsLine"));
    // Shares the 4 : 3 : 3 : 3 columns and side padding of the bill above, so the figures stay in
    // line; only the vertical padding is dropped to keep the lines close.
    stmtDetailColumns(box, {name, qtyCell, cashCell, totalCell}, Insets::symmetric(12, 0));
    return box;
}

// ---- Actions

void StatementDetailPage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    if (started_)
        return;
    // Set before the load, so showing the page again keeps the bills and filters it had.
    started_ = true;
    (void)reload({.refresh = true});
}

void StatementDetailPage::listenScroll() {
    // Guards both callers, the end of the list and the check for a short page, so neither can ask
    // while a load is running or after the last page.
    if (!stm_->noMore() && !stm_->loading())
        (void)loadMore();
}

// Hands the arguments to the statement object and waits. The new data reaches the page through the
// changed signal, not from here, so nothing of the page is touched after the wait and no guard is
// needed.
QCoro::Task<> StatementDetailPage::reload(StatementLoadArgs args) {
    auto loading = stm_->loadBillList(std::move(args));
    co_await loading;
}

QCoro::Task<> StatementDetailPage::loadMore() {
    // Called without arguments, thus without refresh, which makes it go on from the bills already
    // loaded.
    auto loading = stm_->loadBillList();
    co_await loading;
}

// Expects a valid index; the card's press handler has checked it against the list.
void StatementDetailPage::pressBill(int index) {
    const StatementDetailDataBillList &bill = stm_->billList[index];
    // When the page was opened with fromTpInfo set, a press does not open the bill but loads the
    // list again with goods lines on.
    if (fromTpInfo_) {
        (void)reload({.refresh = true, .hasGoods = true});
        return;
    }
    // The bill screen ends the notice once it stands.
    LoadingDialog::showToast(QStringLiteral("正在加载单据信息..."));
    // The ids are copied into the arguments before the page is left, so a later change of the list
    // does not matter. Missing ids go along as 0.
    nlohmann::ordered_json arguments{{"typeId", bill.typeId.value_or(0)}, {"billId", bill.id.value_or(0)}};
    (void)Routes::inst().toNamed(QStringLiteral("BillInfoPage"), std::move(arguments));
}

// Shows the sort sheet, waits for a choice and then stores it, redraws the button and loads again,
// in that order.
QCoro::Task<> StatementDetailPage::openSort() {
    QPointer<StatementDetailPage> self(this);
    const int current = stm_->sortIndex;
    const bool ascending = stm_->ascending;
    // The sheet drops from just below the button.
    const double offset = sort_->mapTo(window(), QPoint(0, sort_->height())).y();
    statement_pages::SortSheetArgs sheet{.current = current,
                                         .ascending = ascending,
                                         .offset = offset,
                                         .backColor = ThemeColor::scaffoldBackground(),
                                         .look = {.title = StatementColor::chosenTitle(),
                                                  .mark = StatementColor::chosenMark(),
                                                  .idle = KitColor::idleIcon()}};
    for (const StatementSortOption &o : StatementClass::sortOptions())
        sheet.options.append({o.title, o.tips});
    auto choosing = statement_pages::showSortSheet(std::move(sheet));
    const std::optional<int> chosen = co_await choosing;
    // The page may have been closed while the sheet was up, and a sheet dismissed without a choice
    // returns nothing. In both cases sort and list stay as they are.
    if (!self || !chosen)
        co_return;
    // Must come before syncSortButton, which reads the title from the sort now stored.
    stm_->setSortType(*chosen);
    syncSortButton();
    StatementLoadArgs again{.refresh = true};
    auto reloading = reload(std::move(again));
    co_await reloading;
}

// Asks for search words, starting from the last ones, and loads the bills that match. A cancel is
// not a way to leave things as they were: it empties the words and loads again as well.
QCoro::Task<> StatementDetailPage::openSearch() {
    QPointer<StatementDetailPage> self(this);
    auto *title = new SuperRichText({}, QStringLiteral("请输入单据编号，备注，往来单位名称等查找"),
                                    {.style = TST::content(), .textAlign = Qt::AlignHCenter});
    InputDialogArgs args{.iniValue = searchText_};
    auto asking = showInputDialog(title, std::move(args));
    const std::optional<QString> typed = co_await asking;
    // Only the page itself is tested here, not the answer, because an empty answer has a meaning
    // of its own.
    if (!self)
        co_return;
    // A cancelled search clears the search.
    searchText_ = typed.value_or(QString());
    // Puts the new words on the search button at once, without waiting for the reply.
    syncHead();
    // The words are handed over even when empty, as they are after a cancel.
    StatementLoadArgs searched{.refresh = true, .q = searchText_};
    auto reloading = reload(std::move(searched));
    co_await reloading;
}
