/*
 * Builds the dialogs around Excel exchange as plain widget trees and hands them to the shared
 * dialog functions. The three functions in ExcelDialogs are coroutines: each builds its body,
 * shows it, and resumes when the dialog's task ends. Buttons close the dialog through
 * ModalRoute::closeOwn, naming a widget inside it. The import dialog hands its answer back through
 * a shared path rather than the dialog's own bool. BlockingProgress works the other way round:
 * open() returns at once, and the caller drives the box with setProgress() and must end it with
 * close().
 */
#include "widgets/dialog/excel_dialogs.h"

#include "util/firm.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/grid/mosra_grid/model/mosra_column.h"
#include "widgets/grid/mosra_grid/model/mosra_column_type.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid.h"
#include "widgets/layout/flex_list.h"
#include "widgets/text/super_rich_text.h"

#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

namespace excel_dialogs {

// Shared look of the filled buttons here. Callers whose handler needs the button's own pointer
// pass an empty handler first and set the real one afterwards.
ExIconButton *button(const QString &text, const QColor &fill, std::function<void()> onPressed) {
    auto *b = new ExIconButton({.text = textView(text, TST::onPrimary()),
                                .padding = Insets::symmetric(12, 4),
                                .height = 36,
                                .backgroundColor = fill,
                                .borderRadius = Radii::all(4)});
    b->setOnPressed(std::move(onPressed));
    return b;
}

// The example grid of the import dialog: what the columns A to G hold.
MosraGrid *exampleGrid() {
    // The untitled first column holds the row number, so sheet column A is index 1 here and G is
    // index 7.
    QList<MosraColumnPtr> columns{MosraColumn::make({.title = QString(), .field = QStringLiteral("no"), .width = 40,
                                                     .minWidth = 40})};
    const QList<std::pair<QString, QString>> titled{
        {QStringLiteral("A-货号"), QStringLiteral("code")},    {QStringLiteral("B-名称"), QStringLiteral("name")},
        {QStringLiteral("C-规格"), QStringLiteral("spec_name")}, {QStringLiteral("D-颜色"), QStringLiteral("color_name")},
        {QStringLiteral("E-尺码"), QStringLiteral("size_name")}, {QStringLiteral("F-数量"), QStringLiteral("sku_qty")}};
    for (const auto &[title, field] : titled)
        columns.append(MosraColumn::make({.title = title, .field = field, .readOnly = true, .width = 90, .minWidth = 60}));
    // Prices follow the firm's decimal places; without a firm config the example falls back to 2.
    const int places = Firm::config ? *Firm::config->decimalPrice : 2;
    columns.append(MosraColumn::make({.title = QStringLiteral("G-价格"),
                                      .field = QStringLiteral("sku_price"),
                                      .type = MosraColumnType::decimal({.decimalPoint = places, .emptyZero = true}),
                                      .readOnly = true,
                                      .width = 90,
                                      .minWidth = 60}));
    // Each row needs one entry per column, eight in all, because the loop below indexes the row by
    // column number. An added column needs an entry in each row too.
    const QList<QStringList> rows{{"1", "0001", "商品名称1", "件", "", "", "1", "100"},
                                  {"2", "0002", "商品名称2", "80MM", "", "", "2", "200"},
                                  {"3", "0003", "商品名称3", "件", "红色", "XL", "2", "153"},
                                  {"4", "0004", "商品名称4", "件", "红色", "XXL", "1", "153"}};
    QList<MosraRowPtr> gridRows;
    for (const QStringList &r : rows) {
        QList<std::pair<QString, QVariant>> cells;
        // Only the last column, the price, becomes a number, since its column type is decimal:
        // "100" is stored as 100.0, while the quantity "1" stays text.
        for (int i = 0; i < columns.size(); ++i)
            cells.append({columns[i]->field, i == columns.size() - 1 ? QVariant(r[i].toDouble()) : QVariant(r[i])});
        gridRows.append(MosraRow::create(cells));
    }
    // The form grids' look, so that it follows the dark look too.
    auto *grid = new MosraGrid(MosraGridArgs{.columns = columns, .rows = gridRows,
                                             .configuration = FormGrid::configuration(false)});
    grid->setFixedHeight(180);
    return grid;
}

} // namespace excel_dialogs

// The arguments are taken by value because a coroutine keeps its parameters in its frame; a
// reference could dangle once the function suspends.
QCoro::Task<> ExcelDialogs::showUploadOutcome(UploadOutcomeArgs args) {
    using namespace excel_dialogs;
    auto *body = new QWidget;
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(24, 20, 24, 20);
    v->setSpacing(12);
    v->addWidget(textView(args.summary, {.fontSize = 14.2, .color = ThemeColor::text()}));
    // The failure text and the buttons belong together: with an empty failure the dialog shows
    // just the summary, with no button at all.
    if (!args.failure.isEmpty()) {
        v->addWidget(textView(args.failure, {.fontSize = 14.2, .color = ExcelColor::refused()}));
        auto *row = new QHBoxLayout;
        row->setSpacing(16);
        row->addStretch(1);
        if (!args.backText.isEmpty()) {
            auto *back = new ExIconButton({.text = textView(args.backText, {.fontSize = 14.2, .color = ThemeColor::text()}),
                                           .padding = Insets::symmetric(12, 4),
                                           .height = 36,
                                           .outlineColor = ThemeColor::outline(),
                                           .borderRadius = Radii::all(4)});
            back->setOnPressed([back] { ModalRoute::closeOwn(back); });
            row->addWidget(back);
        }
        // A copy for the press handler, so that it does not depend on the lifetime of args.
        auto onSave = args.onSave;
        // A press runs onSave and does nothing else here; unlike the back button it does not close
        // the dialog. An empty onSave makes the press do nothing.
        row->addWidget(button(args.saveText, RGB::primary, [onSave] {
            if (onSave)
                onSave();
        }));
        row->addStretch(1);
        v->addSpacing(4);
        v->addLayout(row);
    }
    body->setFixedWidth(480);
    TipsArgs tips{.textWidget = body};
    auto showing = showTipsDialog(std::move(tips));
    co_await showing;
}

// The result is the path that accept agreed to, or none when the dialog closes without one. accept
// is called without a test for empty, so the caller must pass a real function.
QCoro::Task<std::optional<QString>> ExcelDialogs::showBillImportDialog(std::function<bool(const QString &)> accept) {
    using namespace excel_dialogs;
    auto *body = new QWidget;
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(20, 16, 20, 16);
    v->setSpacing(10);
    v->addWidget(textView(QStringLiteral("导入提示"), {.fontSize = 15, .fontWeight = 700, .color = ThemeColor::text()}));
    v->addWidget(textView(QStringLiteral("1、打开excel编辑软件\n2、按下图示例填写你要导入的数据，第A列填写货号，B列填写名称等。不能错乱。"),
                          {.fontSize = 13.6, .color = ThemeColor::text()}));
    v->addWidget(exampleGrid());
    v->addWidget(textView(QStringLiteral("3、货号或名称列必须填写内容，其他列系统会按照默认进行处理，货号或名称必须在货品资料中存在\n4、货品如果没有颜色尺码等可以不填。如果有多个规格/颜色/尺码，则需明确填写\n5、excel最好不超过1000行记录，上传你的excel文件。"),
                          {.fontSize = 13.6, .color = ThemeColor::text()}));
    // Shared between this coroutine, which reads it at the end, and the upload handler, which
    // fills it. It stays empty until a file has been accepted.
    auto path = std::make_shared<std::optional<QString>>();
    auto *giveUp = new ExIconButton({.text = textView(QStringLiteral("放弃"), {.fontSize = 14.2, .color = ThemeColor::text()}),
                                     .padding = Insets::symmetric(12, 4),
                                     .height = 36,
                                     .outlineColor = ThemeColor::outline(),
                                     .borderRadius = Radii::all(4)});
    giveUp->setOnPressed([giveUp] { ModalRoute::closeOwn(giveUp, false); });
    // The file picker is awaited, and the body may be gone by the time it answers; the guard turns
    // null in that case.
    QPointer<QWidget> guard(body);
    auto *upload = button(QStringLiteral("上传Excel文件"), ExcelColor::upload(), [] {});
    upload->setOnPressed([guard, path, accept] {
        // The captures are passed on as parameters on purpose. A coroutine copies its parameters
        // into its frame, whereas captures stay in the lambda object, and this temporary one is
        // gone after the first suspension.
        [](QPointer<QWidget> guard, std::shared_ptr<std::optional<QString>> path,
           std::function<bool(const QString &)> accept) -> QCoro::Task<> {
            OpenFilesArgs ask{.kind = FileKind::any};
            auto picking = UiService::openFiles(std::move(ask));
            const QStringList chosen = co_await picking;
            // A cancelled picker gives an empty list: the dialog stays open and the user can press
            // upload again. If the dialog has gone, accept is not even asked.
            if (!guard || chosen.isEmpty())
                co_return;
            // Only the first chosen file counts, even if several come back.
            if (!accept(chosen.first()))
                co_return; // told by a toast; another try
            *path = chosen.first();
            // The path must be stored before this call, because closing lets the outer coroutine
            // go on and read it.
            ModalRoute::closeOwn(guard, true);
        }(guard, path, accept);
    });
    auto *buttons = new FlexList({giveUp, sizedBox(16, 0), upload}, FlexListArgs{.mainAlignment = MainAxisAlignment::end});
    v->addWidget(buttons);
    body->setFixedWidth(720);
    // A press on the barrier must not throw the instructions away; the dialog is left through its
    // buttons.
    CustomDialogArgs args{.barrierDismissible = false};
    auto showing = showCustomDialog<bool>(body, args);
    co_await showing;
    // The bool the dialog closed with is not looked at; the path alone tells acceptance from
    // giving up.
    co_return *path;
}

// Shows the summary text with one line per failure below it. The scroll area is there even when
// the failure list is empty.
QCoro::Task<> ExcelDialogs::showImportSummary(ImportSummaryArgs args) {
    auto *body = new QWidget;
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(20, 16, 20, 16);
    v->setSpacing(10);
    const TextStyle marked{.fontSize = 14.2, .fontWeight = 700, .color = ExcelColor::refused()};
    v->addWidget(new SuperRichText({MarkerText{QStringLiteral("┋"), marked}}, args.text,
                                   {.style = TextStyle{.fontSize = 14.2, .color = ThemeColor::text()}}));
    auto *list = new QWidget;
    auto *lv = new QVBoxLayout(list);
    lv->setContentsMargins(0, 0, 0, 0);
    for (const QString &f : args.failures)
        lv->addWidget(textView(f, {.fontSize = 13.6, .color = ThemeColor::error()}));
    // The stretch takes the spare height, so a few failures sit together at the top instead of
    // spreading over the area.
    lv->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidget(list);
    // The list follows the width of the viewport rather than keeping its own size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setObjectName(QStringLiteral("excelImportFailures"));
    scroll->viewport()->setAutoFillBackground(false);
    // This has to come after setWidget, which turns the list's background filling on. Without it
    // the list would paint its own background over the dialog's.
    list->setAutoFillBackground(false);
    // The area keeps between 120 and 320 pixels, so a long list scrolls instead of stretching the
    // dialog.
    scroll->setMinimumHeight(120);
    scroll->setMaximumHeight(320);
    v->addWidget(scroll, 1);
    // The handler closes the route by way of the button itself, so it can be set only once the
    // button exists.
    auto *ok = excel_dialogs::button(QStringLiteral("知道了"), RGB::primary, [] {});
    ok->setOnPressed([ok] { ModalRoute::closeOwn(ok, true); });
    v->addWidget(ok, 0, Qt::AlignHCenter);
    body->setFixedWidth(560);
    ScaffoldDialogArgs dialog{.height = 420, .title = args.title, .width = 560};
    auto showing = showScaffoldDialog<bool>(body, dialog);
    co_await showing;
}

BlockingProgress::BlockingProgress(const QString &text, int maximum)
    : bar_(new QProgressBar(this)), label_(new QLabel(text, this)) {
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(24, 20, 24, 20);
    v->setSpacing(12);
    // QProgressBar treats a range of 0 to 0 as a busy indicator, so the maximum is raised to at
    // least 1: an import of 0 lines shows an empty bar.
    bar_->setRange(0, qMax(1, maximum));
    bar_->setValue(0);
    bar_->setTextVisible(false);
    label_->setStyleSheet(QString());
    QPalette p = label_->palette();
    p.setColor(QPalette::WindowText, ThemeColor::text());
    label_->setPalette(p);
    v->addWidget(label_);
    v->addWidget(bar_);
    setFixedWidth(360);
}

BlockingProgress *BlockingProgress::open(const QString &text, int maximum) {
    auto *box = new BlockingProgress(text, maximum);
    CustomDialogArgs args{.barrierDismissible = false};
    // The task is dropped, not awaited: QCoro coroutines start at once and run on without their
    // Task object, so the caller can get on with its work while the box shows.
    auto showing = showCustomDialog<bool>(box, args);
    Q_UNUSED(showing);
    return box;
}

void BlockingProgress::setProgress(int value, int maximum, const QString &text) {
    // The range goes first because QProgressBar ignores a value outside its current range. The
    // value is then clamped: 7 of 5 shows as 5, and 3 of 0 gives the range 0 to 1 with the bar at
    // 1.
    bar_->setRange(0, qMax(1, maximum));
    bar_->setValue(qBound(0, value, qMax(1, maximum)));
    label_->setText(text);
}

// The false is a mere closing value; open() dropped the task that would have delivered it.
void BlockingProgress::close() { ModalRoute::closeOwn(this, false); }
