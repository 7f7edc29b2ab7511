/*
 * Shows price tracking in two grids stacked in one place: a goods list, and a detail grid with one
 * row per spec. The chosen partner, the chosen goods and the goods the form was opened with decide
 * which grid is up, and the first two also go into the detail query. Handlers change that state
 * first, then reload the detail and rebuild the head and stack, because the loaders read the
 * members when they run. Pickers, fetches and the edit dialog are awaited, and a guarded pointer
 * to the form is checked after each wait before members are touched.
 */
#include "forms/report/price/price_track_form.h"

#include "model/goods_list_model.h"
#include "model/price_track_model.h"
#include "model/tp_model.h"
#include "pages/report/price/price_track_edit_page.h"
#include "util/date_utils.h"
#include "util/firm.h"
#include "util/theme.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/editor/click_item.h"
#include "widgets/editor/super_selector.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid.h"
#include "widgets/layout/flex_list.h"
#include "widgets/routes/routes.h"
#include "widgets/tabBar/text_tab_bar.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace price_track_form {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kDescIcon = 59378;

// Without a loaded firm config figures get two decimals. The result is fixed when a column is
// made, so a later change of the setting reaches only columns built after it.
int places(bool discount) {
    if (!Firm::config)
        return 2;
    return discount ? *Firm::config->decimalDiscount : *Firm::config->decimalPrice;
}

// Titles hold Chinese text and are decoded as UTF-8, while field keys are plain ASCII. Reading a
// title as Latin-1 would garble it.
MosraColumnPtr textColumn(const char *field, const char *title, double width) {
    return MosraColumn::make({.title = QString::fromUtf8(title), .field = QLatin1String(field), .width = width});
}

// A figure with the firm's price (or discount) places, zero shown empty, no sign.
MosraColumnPtr priceFigureColumn(const char *field, const char *title, double width, bool discount = false) {
    return MosraColumn::make({.title = QString::fromUtf8(title),
                              .field = QLatin1String(field),
                              .type = MosraColumnType::decimal({.decimalPoint = places(discount), .emptyZero = true}),
                              .width = width,
                              .textAlign = MosraColumnTextAlign::right});
}

FormGridColumns listColumns() {
    auto cols = std::make_shared<QList<MosraColumnPtr>>();
    cols->append(MosraColumn::make({.title = QStringLiteral("图"),
                                    .field = QStringLiteral("goods_photo"),
                                    .type = MosraColumnType::image(),
                                    .width = 35,
                                    .minWidth = 35,
                                    .cellPadding = QMarginsF(),
                                    .enableColumnDrag = false,
                                    .enableSorting = false,
                                    .print = false}));
    *cols << textColumn("goods_code", "货号", 120) << textColumn("goods_name", "名称", 360)
          << priceFigureColumn("pur_price", "最近进价", 120) << priceFigureColumn("sale_price", "最近售价", 120);
    return cols;
}

FormGridColumns detailColumns() {
    auto cols = std::make_shared<QList<MosraColumnPtr>>();
    // This column has no value in the records. Its field name is what the cell tap handler in the
    // constructor compares with, so the two must change together.
    auto edit = textColumn("edit_track_price", "修改", 100);
    edit->formatter = [](const MosraCell &) -> QVariant { return QStringLiteral("修改跟踪价"); };
    // The painter draws the words itself to make them look like a link; the formatter above gives
    // the same text as the cell's value. Keep both strings equal.
    edit->cellPainter = [](QPainter &p, const QRectF &box, const MosraColumnRendererContext &) {
        const TextStyle style = TST::smallPrimary();
        p.setFont(fontFor(style, p.font()));
        p.setPen(style.color.value_or(RGB::primary));
        p.drawText(box, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("修改跟踪价"));
    };
    edit->enableSorting = false;
    auto time = textColumn("update_time", "时间", 80);
    // A time that cannot be read leaves the cell empty.
    time->formatter = [](const MosraCell &cell) -> QVariant {
        const std::optional<QDateTime> at = readTime(cell.value().toString());
        return at ? TimeUtils::pastFormat(*at) : QString();
    };
    *cols << textColumn("goods_code", "货号", 100) << textColumn("goods_name", "名称", 200)
          << textColumn("tp_name", "往来单位", 200) << textColumn("spec_name", "规格", 120)
          << textColumn("level_name", "报价类型", 80) << priceFigureColumn("final_price", "最近价格", 100)
          << priceFigureColumn("discount", "最近折扣", 100, true) << edit << time;
    return cols;
}

// Reads a whole number however the cell carries it. 12 and "12" both give 12, 12.9 is cut to 12,
// while "12.5", null, a boolean or a missing key give none.
std::optional<int> intIn(const FormRecord &r, const char *key) {
    const auto it = r.find(key);
    if (it == r.end())
        return std::nullopt;
    // Integers are taken first because is_number() is true for them as well, and the way through
    // double is meant for fractions.
    if (it->is_number_integer())
        return it->get<int>();
    if (it->is_number())
        return int(it->get<double>());
    if (it->is_string()) {
        bool ok = false;
        const int v = QString::fromStdString(it->get<std::string>()).toInt(&ok);
        return ok ? std::optional<int>(v) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

// A searching picker of a list; the picked row's map, or none.
QCoro::Task<std::optional<nlohmann::ordered_json>> pickRecord(QString title, QString storageKey, QString url, const char *lead) {
    // The item builder gets its own copy of the key, so it does not depend on the caller's pointer
    // while the selector is open.
    const std::string leadKey = lead;
    auto *selector = new SuperSelector({.pageSize = 20,
                                        .storageKey = std::move(storageKey),
                                        .maxRecent = 9,
                                        .listUrl = std::move(url),
                                        .itemBuilder = [leadKey](const Json &row, const QString &q) {
                                            // A missing or non-string field shows as empty text; a
                                            // plain get on null or a number would throw.
                                            const auto text = [&row](const char *key) {
                                                const auto it = row.find(key);
                                                return it != row.end() && it->is_string()
                                                           ? QString::fromStdString(it->get<std::string>())
                                                           : QString();
                                            };
                                            QWidget *item = selectorRow(text(leadKey.c_str()), text("name"), q);
                                            if (leadKey != "code")
                                                return item;
                                            // goods rows stand 3 apart
                                            return static_cast<QWidget *>(new FlexList(
                                                {item}, FlexListArgs{.axis = FlexAxis::column,
                                                                     .padding = Insets{0, 0, 0, 3}}));
                                        }});
    selector->setWindowTitle(title);
    auto picking = Routes::inst().to(selector);
    const std::any result = co_await picking;
    // The pointer form of any_cast gives null for an empty result or another type instead of
    // throwing, so closing the picker without a choice ends as none.
    const Json *picked = std::any_cast<Json>(&result);
    if (!picked || !picked->is_object())
        co_return std::nullopt;
    co_return *picked;
}

} // namespace price_track_form

using namespace price_track_form;

// The position in this list is the menu's index and also sortIndex_, and the key is sent with the
// list query. Reordering entries therefore changes what a stored index means, and index 0 must
// stay the default the menu starts with.
const QList<PriceTrackForm::SortOption> &PriceTrackForm::sortOptions() {
    static const QList<SortOption> options{
        {QStringLiteral("更新时间"), QStringLiteral("按商品更新价格时间排序"), QStringLiteral("update_time")},
        {QStringLiteral("进价"), QStringLiteral("按商品最近进价进行排序"), QStringLiteral("pur_price")},
        {QStringLiteral("售价"), QStringLiteral("按商品最近售价进行排序"), QStringLiteral("sale_price")},
    };
    return options;
}

// Builds from the head down: sort menu, pickers, detail grid, stack, and then the frame's own grid
// inside the stack's first page. rebuild() comes last because it needs the stack with both of its
// pages.
PriceTrackForm::PriceTrackForm(std::optional<int> goodsId, QWidget *parent)
    : ReportFrame(QStringLiteral("价格跟踪"), QStringLiteral("用于跟踪货品对客户的最近售价和最近进价。"), parent),
      goodsId_(goodsId), detailCtrl_(new FormGridController(this)) {
    // The callbacks below hold this guarded pointer, not a bare this, so one that fires after the
    // form is gone does nothing.
    QPointer<PriceTrackForm> self(this);
    QStringList titles;
    for (const SortOption &o : sortOptions())
        titles << o.title + QStringLiteral("排序");
    sortMenu_ = new MenuButton({.icon = kDescIcon,
                                .texts = titles,
                                .selectIndex = 0,
                                .onSelected =
                                    [self](int i) {
                                        if (self)
                                            self->chooseSort(i);
                                    }});
    addToHead(sortMenu_);
    // the gap, not the title, gives way to the print button
    head()->setStretch(0, 0);
    head()->addStretch(1);
    pickers_ = new QHBoxLayout;
    pickers_->setSpacing(10);
    addToHead(pickers_);
    rebuildPickers();

    // The detail grid is the screen's own: prices do not add up, its rows are the records' specs.
    FormGridArgs detail{.columns = detailColumns(),
                        .mode = MosraGridMode::select,
                        .controller = detailCtrl_,
                        .loadData = [self](int page, int pageSize) -> QCoro::Task<QList<FormRecord>> {
                            // The loader must return a task even when the form is gone, so a small
                            // coroutine without captures is called on the spot to yield an empty
                            // page.
                            if (!self)
                                return []() -> QCoro::Task<QList<FormRecord>> { co_return {}; }();
                            return self->loadDetail(page, pageSize);
                        },
                        .pageSize = kPageSize,
                        .actions = {ActionColumn::number},
                        .showSum = false,
                        .saveConfigKey = QString::fromLatin1(kDetailLayoutKey),
                        .onRowDoubleTap = [self](const MosraRowPtr &row, int, const MosraColumnPtr &) {
                            if (self)
                                (void)self->editTrackPrice(row);
                        },
                        .onRefreshed = [self] {
                            if (self)
                                ReportFrame::fitFigures(self->detail_, {QStringLiteral("goods_code")});
                        }};
    // Reacts to the edit column only; taps on other cells are left alone.
    detail.onCellTap = [self](const MosraGridOnCellTapEvent &e) {
        if (!self || !e.cell || !e.cell->hasColumn() || e.cell->column().field != QLatin1String("edit_track_price"))
            return;
        // The event gives a reference to the row, but the editor needs the row pointer, so the
        // grid's rows are searched for the one at the same address.
        const QList<MosraRowPtr> rows = self->detailCtrl_->rows();
        for (const MosraRowPtr &r : rows)
            if (r.get() == &e.cell->row()) {
                (void)self->editTrackPrice(r);
                return;
            }
    };
    detail_ = new FormGrid(std::move(detail), this);
    auto *area = new QWidget(this);
    stack_ = new QStackedLayout(area);
    stack_->setContentsMargins(10, 10, 10, 10);
    auto *listPage = new QWidget(area);
    auto *listBox = new QVBoxLayout(listPage);
    listBox->setContentsMargins(0, 0, 0, 0);
    // The order of adding sets the stack's indexes: 0 is the goods list and 1 the detail, as
    // rebuild() expects.
    stack_->addWidget(listPage);
    stack_->addWidget(detail_);
    column()->addWidget(area, 1);
    build({.columns = listColumns(),
           .query = pagesOf(this, &PriceTrackForm::loadList),
           .layoutKey = QString::fromLatin1(kLayoutKey),
           .pageSize = kPageSize,
           .wholeFields = {QStringLiteral("goods_code")},
           .totalRow = false,
           .onOpenRow = [self](const MosraRowPtr &row) {
               if (self)
                   (void)self->openGoodsRow(row);
           },
           .place = listBox});
    // A form opened for a goods starts on the detail page although goods_ is still empty;
    // loadDetail() fills it in.
    rebuild();
}

void PriceTrackForm::reload() {
    ReportFrame::reload();
    reloadDetail();
}

// goodsId_ is not changed after construction, so a form opened for a goods stays on the detail
// even when both pickers are cleared.
bool PriceTrackForm::showsGoodsList() const { return !tp_ && !goods_ && !goodsId_; }

void PriceTrackForm::rebuild() {
    stack_->setCurrentIndex(showsGoodsList() ? 0 : 1);
    rebuildPickers();
}

// Values and clear buttons are handed over when an item is created, so each change of partner or
// goods replaces both items. Pointers got earlier from partnerItem() or goodsItem() must not be
// kept across a rebuild.
void PriceTrackForm::rebuildPickers() {
    QPointer<PriceTrackForm> self(this);
    clearLayout(pickers_);
    partnerItem_ = new ClickItem({.onTap = [self] { if (self) (void)self->goSelectTp(); },
                                  .onClear = [self] { if (self) self->clearTp(); },
                                  .title = QStringLiteral("往来单位："),
                                  .value = tp_ ? tp_->name : std::nullopt,
                                  .titleStyle = TST::body(),
                                  .titleWidth = 90,
                                  .showClear = tp_.has_value()});
    partnerItem_->setFixedWidth(300);
    goodsItem_ = new ClickItem({.onTap = [self] { if (self) (void)self->goSelectGoods(); },
                                .onClear = [self] { if (self) self->clearGoods(); },
                                .title = QStringLiteral("货品："),
                                .value = goods_ ? goods_->name : std::nullopt,
                                .titleStyle = TST::body(),
                                .titleWidth = 50,
                                .showClear = goods_.has_value()});
    goodsItem_->setFixedWidth(300);
    pickers_->addWidget(partnerItem_);
    pickers_->addWidget(goodsItem_);
}

void PriceTrackForm::reloadDetail() {
    // the last result's count is not the next one's
    if (MosraGrid *view = detail_->grid())
        view->clearWholeResult();
    // The load is not awaited. Callers go on at once and usually rebuild the head before the new
    // rows are in.
    auto reloading = detailCtrl_->buildGridData(true);
    Q_UNUSED(reloading);
}

// Choosing the current entry again turns the order, and another entry starts descending. From the
// initial 0 descending, picking 0 gives ascending, and picking 1 then gives 1 descending. An index
// outside the options is ignored, which keeps the lookup in loadList() in range.
void PriceTrackForm::chooseSort(int index) {
    if (index < 0 || index >= sortOptions().size())
        return;
    // Must run before sortIndex_ is overwritten, since it compares with the old choice; the other
    // way round every pick would look like a repeat.
    asc_ = index == sortIndex_ ? !asc_ : false;
    sortIndex_ = index;
    rebuild();
    if (!tp_ && !goods_) {
        // The qualified call bypasses this class's override, so only the goods list is loaded
        // again and not the detail too.
        ReportFrame::reload();
    } else {
        reloadDetail();
    }
}

QCoro::Task<QList<FormRecord>> PriceTrackForm::loadList(int page, int pageSize) {
    QPointer<PriceTrackForm> self(this);
    // Order and key are read here, at the moment of the query, so they have to be set before a
    // reload is started.
    auto loading = PriceTrackModel::loadListPage(page, pageSize, asc_, sortOptions()[sortIndex_].key);
    const ReportPage<PriceTrackListData> reply = co_await loading;
    QList<FormRecord> rows;
    if (!self)
        co_return rows;
    // The size of the whole result is taken from the first page; later pages leave it as it is.
    if (page == 1 && reply.count)
        setWhole({}, *reply.count);
    for (const PriceTrackListData &r : reply.rows)
        rows << r.toJson();
    co_return rows;
}

// Fetches one page of records and spreads each into a row per spec. A record without specs gives
// no row at all.
QCoro::Task<QList<FormRecord>> PriceTrackForm::loadDetail(int page, int pageSize) {
    QPointer<PriceTrackForm> self(this);
    QList<FormRecord> rows;
    // Runs on the first load of a form opened for a goods, and again after clearGoods() has
    // emptied goods_. The goods must be there before the query, which takes its id from goods_.
    if (goodsId_ && !goods_) {
        auto fetching = GoodsListModel::getGoodsInfo(*goodsId_);
        std::optional<GoodsInfoData> found = co_await fetching;
        if (!self)
            co_return rows;
        if (found) {
            goods_ = std::move(found);
            // Lets the goods picker show the name that has just arrived.
            rebuild();
        }
    }
    const std::optional<int> goodsId = goods_ ? goods_->id : std::nullopt;
    auto loading = PriceTrackModel::loadDetailPage(goodsId, page, pageSize, tp_);
    const ReportPage<PriceTrackDetailData> reply = co_await loading;
    if (!self)
        co_return rows;
    const QList<PriceTrackDetailData> &records = reply.rows;
    if (page == 1 && reply.count)
        if (MosraGrid *view = detail_->grid())
            view->setWholeResult({}, *reply.count);
    for (const PriceTrackDetailData &record : records) {
        const FormRecord whole = record.toJson();
        for (const PriceTrackDetailDataDetail &d : record.detail) {
            // Each row starts as a copy of the whole record, because editTrackPrice() later reads
            // the goods, the partner and the list of specs back from a single row.
            FormRecord row = whole;
            const FormRecord spec = d.toJson();
            // A field the spec lacks is written as null, so that a field of the same name in the
            // record cannot pass for the spec's own.
            for (const char *key : {"spec_id", "spec_name", "final_price", "discount"})
                row[key] = spec.contains(key) ? spec[key] : FormRecord();
            rows << std::move(row);
        }
    }
    // the last page is judged by the records, not by the rows they expand into
    detailCtrl_->setPageRecords(int(records.size()));
    co_return rows;
}

// Closing the picker without a choice leaves the current partner. A chosen goods stays too, so
// both then narrow the detail.
QCoro::Task<> PriceTrackForm::goSelectTp() {
    QPointer<PriceTrackForm> self(this);
    auto picking = pickRecord(QStringLiteral("往来单位"), QStringLiteral("SearchTp"), QStringLiteral("base/tp/list"), "tel");
    const std::optional<Json> picked = co_await picking;
    if (!self || !picked)
        co_return;
    // Set before the reload, because loadDetail() passes tp_ on to its query.
    tp_ = TpData::fromJson(*picked);
    reloadDetail();
    rebuild();
}

QCoro::Task<> PriceTrackForm::goSelectGoods() {
    QPointer<PriceTrackForm> self(this);
    auto picking = pickRecord(QStringLiteral("商品列表"), QStringLiteral("SearchGoods"), QStringLiteral("base/goods/list"), "code");
    const std::optional<Json> picked = co_await picking;
    if (!self || !picked)
        co_return;
    goods_ = GoodsInfoData::fromJson(*picked);
    reloadDetail();
    rebuild();
}

// If a goods is still chosen the detail stays up, now for all partners of the query; with nothing
// chosen rebuild() goes back to the goods list.
void PriceTrackForm::clearTp() {
    tp_.reset();
    reloadDetail();
    rebuild();
}

// In a form opened for a goods, the reload fetches that goods again, so the picker returns to it
// and does not stay empty.
void PriceTrackForm::clearGoods() {
    goods_.reset();
    reloadDetail();
    rebuild();
}

// The row is taken by value so that the coroutine holds its own pointer while it waits.
QCoro::Task<> PriceTrackForm::openGoodsRow(MosraRowPtr row) {
    QPointer<PriceTrackForm> self(this);
    if (!row)
        co_return;
    const std::optional<int> id = intIn(gridRowMap(*row), "goods_id");
    if (!id)
        co_return;
    // The full goods is fetched before any state changes, so when it is not found the list simply
    // stays as it was.
    auto fetching = GoodsListModel::getGoodsInfo(*id);
    std::optional<GoodsInfoData> found = co_await fetching;
    if (!self || !found)
        co_return;
    goods_ = std::move(found);
    rebuild();
    reloadDetail();
}

// Opens the price editor for the row's goods and partner, from the edit cell or a double click.
// Nothing happens when either id is missing or the partner cannot be loaded.
QCoro::Task<> PriceTrackForm::editTrackPrice(MosraRowPtr row) {
    QPointer<PriceTrackForm> self(this);
    if (!row)
        co_return;
    FormRecord map = gridRowMap(*row);
    // the record's spec rows ride in their hidden cell as JSON text
    if (const auto d = map.find("detail"); d != map.end() && d->is_string()) {
        // Parsing is told not to throw: broken text gives a discarded value, which is no array and
        // is replaced by an empty one, so fromJson() meets a list.
        FormRecord parsed = FormRecord::parse(d->get<std::string>(), nullptr, false);
        *d = parsed.is_array() ? std::move(parsed) : FormRecord::array();
    }
    const std::optional<int> goodsId = intIn(map, "goods_id");
    const std::optional<int> tpId = intIn(map, "tp_id");
    if (!goodsId || !tpId)
        co_return;
    auto loading = TpModel::loadTp(*tpId);
    std::optional<TpData> tp = co_await loading;
    if (!self || !tp)
        co_return;
    // The row's partner becomes the chosen one, so the picker shows it and the reload after a save
    // asks for that partner.
    tp_ = tp;
    rebuild();
    PriceTrackDetailData record = PriceTrackDetailData::fromJson(map);
    auto *page = new PriceTrackEditPage(std::move(record), *tp, *goodsId);
    // the page tells of its save; the dialog then counts as saved however it closes
    auto saved = std::make_shared<bool>(false);
    // The page is the connection's context, so the link ends with it. The flag is shared because
    // the handler and this coroutine both hold it.
    connect(page, &PriceTrackEditPage::savedPrices, page, [saved] { *saved = true; });
    ScaffoldDialogArgs frame{.title = QStringLiteral("修改跟踪价"), .width = 700};
    auto showing = showScaffoldDialog<bool>(page, std::move(frame));
    const std::optional<bool> result = co_await showing;
    if (!self)
        co_return;
    // Either sign of a save is enough to load again; closing without one leaves the rows as they
    // are.
    if (result.value_or(false) || *saved)
        reloadDetail();
}
