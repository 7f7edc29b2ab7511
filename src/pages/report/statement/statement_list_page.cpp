/*
 * Shows the customer statement list, with a sort and filter row above cards that open a customer's
 * statement. Sorting and filtering both change the shared model first and then call
 * loadListData(true), so the reload works with the new criteria. The search goes round the list:
 * it picks a customer on a selector page and opens the statement directly. Sheets and pages are
 * awaited in coroutines, which hold the page through a QPointer because it may be destroyed during
 * the wait. The statement_pages functions at the top build the sort button, the sort lines and the
 * sheet from their arguments alone, without touching the page.
 */
#include "pages/report/statement/statement_list_page.h"

#include "forms/filter_page_parts.h"
#include "pages/base/tp/tp_page_parts.h"
#include "pages/report/statement/statement_detail_page.h"
#include "pages/report/statement/statement_filter.h"
#include "util/date_utils.h"
#include "util/pub_function.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/editor/super_selector.h"
#include "widgets/layout/flex_list.h"
#include "widgets/list/list_sheet.h"
#include "widgets/list/tap_box.h"
#include "widgets/routes/routes.h"
#include "widgets/text/money_text.h"
#include "widgets/text/super_rich_text.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace statement_list_page {
namespace {

constexpr int kStmtPageSearchIcon = 59260;
constexpr int kStmtPageAscIcon = 59377;
constexpr int kStmtPageDescIcon = 59378;
constexpr int kStmtPageFilterIcon = 0xE61F;

// The head row above the list: a press on it takes the focus from the editors.
class StmtPageHeadRow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // focusWidget is null when nothing in the application has the focus, hence the test. The press
    // still goes on to QWidget, whose default handling ignores it and lets the parent see it.
    void mousePressEvent(QMouseEvent *e) override {
        if (QWidget *f = QApplication::focusWidget())
            f->clearFocus();
        QWidget::mousePressEvent(e);
    }
};

} // namespace
} // namespace statement_list_page

using namespace statement_list_page;

// The arguments come by value so that they live in the coroutine through the wait, and the builder
// captures a copy of its own for lines built later. The result is an index into args.options, or
// empty when nothing was chosen.
QCoro::Task<std::optional<int>> statement_pages::showSortSheet(SortSheetArgs args) {
    const int n = int(args.options.size());
    ListSheetArgs sheet{.backColor = args.backColor,
                        .builder = [args](int i) {
                            // The line whose index equals args.current is the marked one; a
                            // current outside the options marks none.
                            return sortLine(args.options[i].first, args.options[i].second, i == args.current,
                                            args.ascending, args.look);
                        },
                        .itemCount = n,
                        .offsetHeight = args.offset,
                        .padding = Insets{},
                        .position = SheetPosition::top};
    auto choosing = showListSheet(std::move(sheet));
    co_return co_await choosing;
}

// The button and its text are made without a parent, so the caller has to put the button in a
// layout or otherwise own it.
ExIconButton *statement_pages::sortButton(QObject *owner, int icon, QWidget *text, ButtonInfoStyle style,
                                          std::function<void()> open) {
    auto *button = new ExIconButton({.icon = icon,
                                     .text = text,
                                     .onPressed = filter_page::afterPress(owner, std::move(open)),
                                     .infoStyle = style,
                                     .iconSize = 16,
                                     .color = ThemeColor::text()});
    button->setObjectName(QStringLiteral("sortButton"));
    return button;
}

QWidget *statement_pages::sortLine(const QString &title, const QString &tips, bool current, bool ascending,
                                   const SortLineLook &look) {
    auto *left = new QWidget;
    auto *col = new QVBoxLayout(left);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    TextStyle titleStyle = TST::body();
    if (current)
        titleStyle.color = look.title;
    col->addWidget(textView(title, titleStyle));
    col->addWidget(textView(tips, TST::caption()));
    const QColor mark = current ? look.mark : look.idle;
    auto *flip = new ExIconButton({.icon = current && ascending ? kStmtPageAscIcon : kStmtPageDescIcon,
                                   .text = textView(QStringLiteral("点击反序"), {.fontSize = 11, .color = mark}),
                                   .infoStyle = ButtonInfoStyle::RTI,
                                   .iconSize = 16,
                                   .color = mark});
    // The mark is an ExIconButton used for its looks and has no press handler. Letting the mouse
    // through gives a tap on it to the line beneath, so the whole line works as one target.
    flip->setAttribute(Qt::WA_TransparentForMouseEvents);
    flip->setObjectName(QStringLiteral("sortFlip"));
    // The flexes give the spare width to the texts, while the mark keeps its own width.
    auto *line = new FlexList({left, flip}, FlexListArgs{.axis = FlexAxis::row,
                                                         .mainAlignment = MainAxisAlignment::spaceBetween,
                                                         .padding = Insets::symmetric(15, 0),
                                                         .height = 60,
                                                         .flexes = {1, 0}});
    line->setObjectName(QStringLiteral("sortLine"));
    return line;
}

StatementListPage::StatementListPage(QWidget *parent) : ListPageState<StatementListData>(parent) {
    setObjectName(QStringLiteral("StatementListPage"));
    tp_pages::fillWith(this, ThemeColor::scaffoldBackground());
    // loadPageData asks the model for kPageSize rows, so the base class has to count in pages of
    // the same size.
    pageSize = kPageSize;
    // The same 1 is passed by loadPageData and set on the partner in openSearch; the three have to
    // agree.
    model.tpType = 1;
    listPadding = Insets{10, 0, 10, 10};
}

// value() yields a default entry for an index outside the list, so the text then falls back to the
// bare suffix instead of reading out of bounds.
QString StatementListPage::sortText() const {
    return StatementListModel::sortTypeList().value(model.sortTypeIndex()).title + QStringLiteral(" 排序");
}

// The ┋ signs fence the parts that buildListItem shows in the marker style. With billCount 3 the
// text begins 累计交易：┋3┋ 单, and the 3 stands out; the total is fenced the same way. A missing count
// or total is shown as zero.
QString StatementListPage::tradeText(const StatementListData &row) {
    return QStringLiteral("累计交易：┋") + QString::number(row.billCount.value_or(0)) + QStringLiteral("┋ 单 ┋")
           + roundToTotal(row.billTotal.value_or(0)) + QStringLiteral("┋ 元");
}

// Gives an empty string when readTime gets no time out of accountTime; otherwise the elapsed time
// is fenced with ┋ as in tradeText.
QString StatementListPage::recentText(const StatementListData &row) {
    const std::optional<QDateTime> at = readTime(row.accountTime);
    if (!at)
        return QString();
    return QStringLiteral("最近交易：┋") + TimeUtils::pastFormat(*at) + u'┋';
}

QWidget *StatementListPage::title() { return textView(QStringLiteral("客户对账"), TST::contentBold()); }

QList<QWidget *> StatementListPage::buildHeaderActions() {
    QPointer<StatementListPage> self(this);
    search_ = new ExIconButton({.icon = kStmtPageSearchIcon, .text = nullptr, .onPressed = [self] {
                                    if (self) {
                                        // A QCoro task starts running when called and carries on
                                        // after its Task object is gone, so the handler can drop
                                        // it without waiting. The named variable and Q_UNUSED just
                                        // keep the compiler quiet about the result.
                                        auto searching = self->openSearch();
                                        Q_UNUSED(searching);
                                    }
                                },
                                .color = ThemeColor::text(),
                                .width = 55});
    search_->setObjectName(QStringLiteral("searchButton"));
    return {search_};
}

// The row reads sort button, stretch, filter button. The stretch and filter are added here, and
// syncSortButton then puts the sort button in front, so it has to run after head_ has its layout.
QWidget *StatementListPage::buildListHead() {
    head_ = new StmtPageHeadRow;
    head_->setObjectName(QStringLiteral("statementHead"));
    auto *row = new QHBoxLayout(head_);
    row->setContentsMargins(10, 4, 10, 4);
    QPointer<StatementListPage> self(this);
    filter_ = new ExIconButton({.icon = kStmtPageFilterIcon,
                                .text = textView(QStringLiteral("筛选"), TST::detail()),
                                .onPressed = [self] {
                                    if (self) {
                                        auto filtering = self->openFilter();
                                        Q_UNUSED(filtering);
                                    }
                                },
                                .infoStyle = ButtonInfoStyle::RIT,
                                .iconSize = 16,
                                .color = ThemeColor::text(),
                                .width = 80});
    filter_->setObjectName(QStringLiteral("filterButton"));
    row->addStretch();
    row->addWidget(filter_);
    syncSortButton();
    return head_;
}

// Swaps in a new sort button because both its icon and its text depend on the model. Call it after
// each change of sort type or direction. It needs head_ to exist, and the cast relies on
// buildListHead giving it a QHBoxLayout.
void StatementListPage::syncSortButton() {
    auto *row = static_cast<QHBoxLayout *>(head_->layout());
    // Null on the first call, from buildListHead, when there is nothing to replace.
    if (sort_) {
        row->removeWidget(sort_);
        // Deletion waits for the event loop, so the old button is still whole if its own press is
        // being handled further up the stack.
        sort_->deleteLater();
    }
    QPointer<StatementListPage> self(this);
    sort_ = statement_pages::sortButton(this, model.ascending ? kStmtPageAscIcon : kStmtPageDescIcon,
                                        textView(sortText(), TST::detail()), ButtonInfoStyle::RIT, [self] {
                                            if (self) {
                                                auto sorting = self->openSort();
                                                Q_UNUSED(sorting);
                                            }
                                        });
    // Index 0 keeps the button left of the stretch, where the old one stood.
    row->insertWidget(0, sort_);
}

// Shows the sort sheet with the present choice marked, then applies the chosen index, refreshes
// the button and reloads. The sheet's arguments are a snapshot taken before the wait.
QCoro::Task<> StatementListPage::openSort() {
    QPointer<StatementListPage> self(this);
    const int current = model.sortTypeIndex();
    const bool ascending = model.ascending;
    // The sheet drops from just below the head row.
    const double offset = head_->mapTo(head_->window(), QPoint(0, head_->height())).y() - 4;
    statement_pages::SortSheetArgs sheet{.current = current,
                                         .ascending = ascending,
                                         .offset = offset,
                                         .backColor = ThemeColor::secondaryHeader(),
                                         .look = {.title = KitColor::accent(), .mark = KitColor::accent(),
                                                  .idle = KitColor::idleIcon()}};
    // Options keep the order of sortTypeList, so the index that comes back can go to
    // setSortTypeIndex unconverted.
    for (const StatementSortType &entry : StatementListModel::sortTypeList())
        sheet.options.append({entry.title, entry.tips});
    auto choosing = statement_pages::showSortSheet(std::move(sheet));
    const std::optional<int> chosen = co_await choosing;
    // self has to be tested after the wait and before any member is used, as the page may be gone
    // by then. A sheet closed without a choice leaves sorting and list as they were.
    if (!self || !chosen)
        co_return;
    // The index is passed on even when it is the current one. The direction is not set here; the
    // button reads whatever model.ascending holds after this call.
    model.setSortTypeIndex(*chosen);
    // Done before the load so that the head shows the new order while the rows are still on their
    // way.
    syncSortButton();
    co_await loadListData(true);
}

QCoro::Task<> StatementListPage::openFilter() {
    QPointer<StatementListPage> self(this);
    // The panel works on this page's own model through a pointer, so the page must stay alive
    // while the panel is open. By the time a true result arrives, doFilter has already stored the
    // new criteria.
    auto showing = showDrawerDialog<bool>(new StatementFilter(&model));
    const std::optional<bool> result = co_await showing;
    // Only a confirm or a clear reloads; the close button gives nothing.
    if (self && result && *result)
        co_await loadListData(true);
}

// Opens the statement of a customer picked from the selector page. The list's model, criteria and
// rows are left untouched.
QCoro::Task<> StatementListPage::openSearch() {
    QPointer<StatementListPage> self(this);
    // The selector pages and remembers on its own terms: its 20 rows per request are independent
    // of kPageSize, and recent searches go under their own storage key.
    auto *selector = new SuperSelector({.pageSize = 20,
                                        .storageKey = QStringLiteral("SearchCustomer"),
                                        .maxRecent = 9,
                                        .listUrl = QStringLiteral("base/customer/list"),
                                        .idField = QStringLiteral("id"),
                                        .nameField = QStringLiteral("name"),
                                        .itemBuilder = [](const nlohmann::ordered_json &row, const QString &q) {
                                            return selectorRow(filter_page::jsonText(row, "tel"),
                                                               filter_page::jsonText(row, "name"), q);
                                        }});
    selector->setObjectName(QStringLiteral("customerSelector"));
    selector->setWindowTitle(QStringLiteral("客户列表"));
    auto picking = Routes::inst().to(selector);
    const std::any result = co_await picking;
    // The pointer form of any_cast gives null instead of throwing, so coming back with no pick, or
    // with some other type, ends quietly at the next test.
    const auto *picked = std::any_cast<nlohmann::ordered_json>(&result);
    if (!self || !picked || !picked->is_object())
        co_return;
    // The selector's JSON is not a statement row, so just id, name and type are filled in. Totals,
    // debt and last trade time keep their defaults, and the detail page must manage without them.
    StatementListData partner;
    // The id is taken only when it is a JSON integer; one sent as text, such as "12", is not
    // converted and partner.id keeps its default.
    if (const auto it = picked->find("id"); it != picked->end() && it->is_number_integer())
        partner.id = it->get<int>();
    partner.name = filter_page::jsonText(*picked, "name");
    partner.type = 1;
    (void)Routes::inst().to(new StatementDetailPage(partner));
}

// Supplies one page of rows to the base class. An empty optional from the model is handed on
// unchanged, distinct from a page with no rows.
QCoro::Task<std::optional<QList<StatementListData>>> StatementListPage::loadPageData(int p) {
    auto loading = model.loadList(p, kPageSize, 1);
    co_return co_await loading;
}

// Wraps the card in a tappable box. The handler keeps the index and not the row, so it reads
// dataList as it stands at the press. The bounds test covers a list that has shrunk since: a box
// built for index 12 does nothing once 5 rows are left.
QWidget *StatementListPage::buildItem(int index) {
    QPointer<StatementListPage> self(this);
    auto *box = new TapBox(buildListItem(index, dataList[index]), {.onPressed = [self, index] {
                                                                        if (self && index < self->dataList.size())
                                                                            self->onPressedItem(self->dataList[index]);
                                                                    },
                                                                    .margin = Insets{0, 10, 0, 0},
                                                                    .color = ThemeColor::card(),
                                                                    .radius = Radii::all(9),
                                                                    .shadeColor = itemOverlayColor});
    box->setObjectName(QStringLiteral("statementCard"));
    return box;
}

// Builds the card's content: name, trade summary and last trade on the left, debt on the right.
// The left column takes the spare width, and a name too long for its one line is cut with an
// ellipsis.
QWidget *StatementListPage::buildListItem(int index, const StatementListData &row) {
    Q_UNUSED(index);
    auto *left = new QWidget;
    auto *col = new QVBoxLayout(left);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *name = new SuperRichText({}, row.name.value_or(QString()),
                                   {.style = TST::bodyBold(), .maxLines = 1, .overflow = TextOverflow::ellipsis});
    name->setObjectName(QStringLiteral("name"));
    col->addWidget(name);
    col->addSpacing(5);
    // One marker serves both texts below; its sign has to be the ┋ that tradeText and recentText
    // write.
    const MarkerText marked{QStringLiteral("┋"), TST::smallPrimary()};
    auto *trade = new SuperRichText({marked}, tradeText(row), {.style = TST::caption()});
    trade->setObjectName(QStringLiteral("trade"));
    col->addWidget(trade);
    // Without a last trade time the line is left out altogether, so such a card is shorter than
    // its neighbours.
    if (row.accountTime) {
        auto *recent = new SuperRichText({marked}, recentText(row), {.style = TST::caption()});
        recent->setObjectName(QStringLiteral("recent"));
        col->addWidget(recent);
    }
    // A missing debt is shown as 0, in the same way as missing trade figures.
    auto *debt = new TotalText({.title = QStringLiteral("欠款："),
                                .titleStyle = TST::caption(),
                                .total = row.debt.value_or(0),
                                .style = {.fontSize = 14.2, .fontWeight = 700, .color = KitColor::accent()}});
    debt->setObjectName(QStringLiteral("debt"));
    auto *card = new FlexList({left, debt}, FlexListArgs{.axis = FlexAxis::row,
                                                         .mainAlignment = MainAxisAlignment::spaceBetween,
                                                         .padding = Insets::all(12),
                                                         .flexes = {1, 0}});
    return card;
}

// Opens the statement for the tapped row, leaving fromTpInfo at its default of false, since the
// visit does not come from the partner's own page. Nothing is awaited, so the list does not reload
// when the user returns.
void StatementListPage::onPressedItem(const StatementListData &row) {
    (void)Routes::inst().to(new StatementDetailPage(row));
}
