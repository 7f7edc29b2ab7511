/*
 * Edits a table row of the print template: its columns, their order, look and titles, with an
 * example above the controls. An edit changes row_ and has PrintModel lay out the example again;
 * the model's changed signal runs redraw(), which rebuilds the style boxes, the preview and the
 * tools. The catalogue of fields follows a signal of its own: provider_ is refilled from the
 * model's lists, and rebuildCatalogue() marks the fields in use. The layout therefore has to come
 * before the refill. Renaming writes into the field groups passed in by pointer.
 */
#include "print/edit/print_edit_table_page.h"

#include "model/print/print_model.h"
#include "print/edit/print_edit_parts.h"
#include "print/print_widgets.h"
#include "util/state_page/frame_parts.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/button/switch_button.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/input_dialog.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/layout/wrap_layout.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {


// Tells whether a column may be pivoted, which decides if rebuildTools() offers that tool. An
// unset key matches none of the names.
bool isSpecKey(const std::optional<QString> &key) {
    return key == QLatin1String("spec_name") || key == QLatin1String("color_name") || key == QLatin1String("size_name");
}

} // namespace

// ---- SelectFieldListProvider

void SelectFieldListProvider::setFieldList(const QList<PrintFieldPtr> &levelFields, const QList<PrintFieldPtr> &tableFields,
                                           bool refresh) {
    // Table fields go in front, so a search that stops at the first match finds them before the
    // level fields.
    fieldList.clear();
    fieldList << tableFields << levelFields;
    // Without a refresh the catalogue is not told, and the caller has to rebuild it, as the
    // constructor and _updateTitleName() do.
    if (refresh)
        Q_EMIT changed();
}

// ---- PrintEditTablePage

PrintEditTablePage::PrintEditTablePage(QList<PrtFieldData> *groups, PrintRowPtr row, int rowOrder, QWidget *parent)
    : QWidget(parent), groups_(groups), row_(std::move(row)), isNew_(!row_) {
    setObjectName(QStringLiteral("PrintEditTablePage"));
    // A null row asks for a new table, which confirm() later inserts into the template instead of
    // editing one in place.
    if (!row_)
        row_ = std::make_shared<PrintRow>();
    row_->templateRow->data.rowOrder = rowOrder;
    PrintModel &m = PrintModel::instance();
    // The example is laid out first and the model's field lists are read after it, the same order
    // as after an edit.
    m.buildExampleTable(row_, false);
    provider_.setFieldList(m.levelFields, m.tableFields);
    fillBackground(this, ThemeColor::scaffoldBackground());

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(print_edit::titleBar(QStringLiteral("打印表格编辑"), [this] { confirm(); }, &confirm_));

    stylesRow_ = new QWidget;
    auto *sr = new QHBoxLayout(stylesRow_);
    sr->setContentsMargins(10, 5, 10, 5);
    sr->setSpacing(20);
    root->addWidget(stylesRow_);

    auto *previewBox = new QWidget;
    auto *pl = new QVBoxLayout(previewBox);
    pl->setContentsMargins(10, 0, 10, 0);
    preview_ = new QScrollArea;
    preview_->setObjectName(QStringLiteral("tablePreview"));
    preview_->setFrameShape(QFrame::NoFrame);
    preview_->setFixedHeight(220);
    preview_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The scroll area must not resize the column, which keeps the width redraw() takes from the
    // model; a wider table scrolls.
    preview_->setWidgetResizable(false);
    preview_->setAutoFillBackground(true);
    // The example stands on white in dark mode too. The viewport covers the scroll area, so it
    // gets the same palette.
    QPalette white = preview_->palette();
    white.setColor(QPalette::Window, Qt::white);
    preview_->setPalette(white);
    preview_->viewport()->setPalette(white);
    preview_->viewport()->setAutoFillBackground(true);
    pl->addWidget(preview_);
    root->addWidget(previewBox);

    toolBar_ = new QWidget;
    toolLayout_ = new WrapLayout(0, 5, toolBar_);
    toolLayout_->setContentsMargins(10, 10, 10, 10);
    root->addWidget(toolBar_);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *body = new QWidget;
    catalogueBox_ = new QVBoxLayout(body);
    catalogueBox_->setContentsMargins(10, 0, 10, 20);
    // The stretch stays last and keeps the catalogue at the top; rebuildCatalogue() inserts in
    // front of it.
    catalogueBox_->addStretch();
    scroll->setWidget(body);
    root->addWidget(scroll, 1);

    // With the page as context the connection ends when the page is destroyed, while the model
    // lives on.
    connect(&m, &PrintModel::changed, this, [this] { redraw(); });
    connect(&provider_, &SelectFieldListProvider::changed, this, [this] { rebuildCatalogue(); });
    // Both parts are built once by hand, since the calls above came before the signals were
    // connected.
    redraw();
    rebuildCatalogue();
}

// Finds a tool by its tooltip. The result is null when the tool is not offered for the current
// style or selection.
ExIconButton *PrintEditTablePage::toolButton(const QString &tooltip) const {
    for (ExIconButton *b : tools_)
        if (b->args().tooltip == tooltip)
            return b;
    return nullptr;
}

void PrintEditTablePage::relayOut(bool refresh) { PrintModel::instance().buildExampleTable(row_, refresh); }

// Stores the style as its number and lays the example out under it before the field lists are read
// back for the catalogue.
void PrintEditTablePage::setTableStyle(TableStyle style) {
    row_->templateRow->data.rowTableStyle = qint64(style);
    relayOut();
    provider_.setFieldList(PrintModel::instance().levelFields, PrintModel::instance().tableFields, true);
}

void PrintEditTablePage::redraw() {
    // The style boxes: the row's own ticked, in the primary colour.
    auto *sr = stylesRow_->layout();
    // The old boxes are deleted later and not at once, because this can run inside the press of
    // one of them.
    while (QLayoutItem *it = sr->takeAt(0)) {
        if (it->widget())
            it->widget()->deleteLater();
        delete it;
    }
    styles_.clear();
    struct Style {
        const char *title;
        TableStyle style;
        const char *tip;
    };
    const Style styles[] = {
        {"汇总风格", TableStyle::TOTAL, "一款货品就只占据一行，货品的规格颜色尺码等不显示，数量金额为汇总值"},
        {"明细风格", TableStyle::DETAIL, "一款货品按规格颜色等占据多行，每行显示规格的具体数量，金额等"},
        {"层叠风格", TableStyle::LEVEL, "货号、名称及合计数量等占据首部整行，下面几行显示货品的规格明细"},
    };
    const TableStyle current = row_->templateRow->tableStyle();
    for (const Style &s : styles) {
        const bool on = s.style == current;
        // A copy for the handler, which outlives the local array of styles.
        const TableStyle style = s.style;
        // The handler ignores the box's new tick and sets the style it stands for, so a press on
        // the ticked box cannot leave the table without a style.
        auto *box = new ExCheckBox({.value = on,
                                    .onChanged = [this, style](bool) { setTableStyle(style); },
                                    .title = textView(QString::fromUtf8(s.title),
                                                      {.fontSize = 13, .color = on ? RGB::primary : PrintColor::idleStyle()})});
        box->setToolTip(QString::fromUtf8(s.tip));
        box->setObjectName(QStringLiteral("tableStyle%1").arg(int(s.style)));
        styles_.append(box);
        static_cast<QHBoxLayout *>(sr)->addWidget(box);
    }
    static_cast<QHBoxLayout *>(sr)->addStretch();

    // The example lines, selectable: a press selects the column.
    PrintModel &m = PrintModel::instance();
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("tableLines"));
    auto *cl = new QVBoxLayout(column);
    cl->setContentsMargins(0, 5, 0, 5);
    cl->setSpacing(0);
    for (const PrintRowPtr &line : m.tableRowList)
        cl->addWidget(new PrintRowWidget(line, true));
    // Rounded up so that the last column is not cut: 302.4 gives 303.
    column->setFixedWidth(int(std::ceil(m.previewWidth)));
    // The scroll area does not size its widget, so the column has to take its height from its
    // lines here.
    column->adjustSize();
    // setWidget() would delete the old column at once. Taking it out first allows a later
    // deletion, which matters when a press inside that column led here.
    if (QWidget *old = preview_->takeWidget())
        old->deleteLater();
    preview_->setWidget(column);
    column_ = column;
    // Which tools are offered depends on the style, the border and the selection, so they are
    // rebuilt with each redraw.
    rebuildTools();
}

// Builds the tool bar afresh for the current state of the row. The old buttons are deleted later,
// since one of them may be the one just pressed.
void PrintEditTablePage::rebuildTools() {
    while (QLayoutItem *it = toolLayout_->takeAt(0)) {
        if (it->widget())
            it->widget()->deleteLater();
        delete it;
    }
    tools_.clear();
    PrintRow *r = row_.get();
    const PrintTemplateRow &row = *row_->templateRow;
    const TableStyle style = row.tableStyle();
    const PrintFieldPtr &sel = row.selectField;
    // Also true with nothing selected; an unset subEntity counts as empty.
    const bool noSub = !sel || sel->subEntity.value_or(QString()).isEmpty();
    struct Tool {
        int icon;
        const char *tip;
        bool shown;
        std::function<void()> act; // laid out again after it
        bool own = false;           // does its own redraw
    };
    // A tool that does not apply gets no button at all instead of a disabled one. The pivot tool,
    // for example, needs the detail style and a selected column with one of the three spec keys;
    // sel is tested before its key is read.
    const QList<Tool> tools{
        {59249, "删除框选列", true, [this] { deleteColumn(); }, true},
        {57898, "网格无边框", true, [r] { r->setTableBorder(TableBorderStyle::NONE); }},
        {57900, "网格横线边框", true, [r] { r->setTableBorder(TableBorderStyle::LINE); }},
        {57903, "网格部分边框", true, [r] { r->setTableBorder(TableBorderStyle::HEAD); }},
        {57896, "网格全边框", true, [r] { r->setTableBorder(TableBorderStyle::FULL); }},
        {58980, "显示/隐藏列头", style == TableStyle::TOTAL,
         [r] {
             // A stored row without the key prints no header: it counts as hidden.
             PrtTemplateDataRow &d = r->templateRow->data;
             // An unset flag counts as true, so the first press on such a row stores false and
             // shows the header.
             d.rowTableHideTitle = !d.rowTableHideTitle.value_or(true);
         }},
        {59286, "列文字居左", true, [r] { r->setSelectFieldAlign(0); }},
        {59287, "列文字居中", true, [r] { r->setSelectFieldAlign(1); }},
        {59285, "列文字居右", true, [r] { r->setSelectFieldAlign(2); }},
        {58946, "所选列前移", true, [r] { r->moveSelectField(true); }},
        {58947, "所选列后移", true, [r] { r->moveSelectField(false); }},
        {58888, "所选列变窄", true, [r] { r->setSelectFiledWide(false); }},
        {58887, "所选列变宽", true, [r] { r->setSelectFiledWide(true); }},
        {58999, "列文本超长截断", true, [r] { r->setSelectFieldWrap(WrapType::cut); }},
        {58998, "列文本超长换行", true, [r] { r->setSelectFieldWrap(WrapType::wrap); }},
        {57946, "列内容放置货品上部整行显示（例如货品名称很长时）", noSub,
         [r] { r->setSelectFieldWrap(WrapType::expand); }},
        {57944, "列内容放置到货品底部整行显示（例如备注，赠送等）",
         style != TableStyle::LEVEL && row.border() == TableBorderStyle::NONE,
         [r] { r->setSelectFieldWrap(WrapType::bottom); }},
        {59604, "列转行，例如颜色尺码横排显示", style == TableStyle::DETAIL && sel && isSpecKey(sel->key),
         [r] { r->toggleSelectFiledPivot(); }},
        {58889, "层叠风格货品首行倍高", style == TableStyle::LEVEL, [r] { r->toggleFirstRowHeight(); }},
        {58945, "修改列头名称", true, [this] { renameSelected(); }, true},
    };
    for (const Tool &t : tools) {
        if (!t.shown)
            continue;
        // Copied for the handler, because the list of tools is gone when the button is pressed.
        std::function<void()> act = t.act;
        // Tools marked as own may wait for a dialog, and laying out right after the call would
        // come before the answer. The others are laid out as soon as they have changed the row.
        auto *b = print_edit::toolButton(t.icon, 20, QString::fromUtf8(t.tip), t.own ? act : [this, act] {
            act();
            relayOut();
        });
        tools_.append(b);
        toolLayout_->addWidget(b);
    }
}

void PrintEditTablePage::rebuildCatalogue() {
    // The old catalogue is hidden at once, as it stays in the layout until its later deletion and
    // would take up room beside the new one.
    if (catalogue_) {
        catalogue_->hide();
        catalogue_->deleteLater();
    }
    fieldButtons_.clear();
    catalogue_ = new QWidget;
    auto *l = new QVBoxLayout(catalogue_);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    for (int g = 0; g < groups_->size(); ++g) {
        const PrtFieldData &group = (*groups_)[g];
        l->addWidget(textView(group.typeName.value_or(QString()), TST::bodyBold()));
        auto *wrap = new QWidget;
        auto *wl = new WrapLayout(10, 10, wrap);
        wl->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < group.fieldList.size(); ++i) {
            const PrtFieldDataFieldList &f = group.fieldList[i];
            bool chosen = false;
            // Fields are matched by id, and both sides need one: an entry without an id is never
            // marked as chosen.
            for (const PrintFieldPtr &c : provider_.fieldList)
                if (c->fieldId && f.id && *c->fieldId == *f.id) {
                    chosen = true;
                    break;
                }
            // The handlers keep the two indexes and not a reference, so they look the entry up at
            // the time of the press, after checking the bounds.
            auto *b = selectButton({.text = f.title.value_or(QString()),
                                    .selected = chosen,
                                    .onPressed = [this, g, i] { tapField(g, i); },
                                    .onLongPress = [this, g, i] { _updateTitleName(g, i); },
                                    .width = 100});
            b->setObjectName(QStringLiteral("catalogue%1").arg(f.id.value_or(-1)));
            fieldButtons_.insert(f.id.value_or(-1), b);
            wl->addWidget(b);
        }
        l->addWidget(wrap);
    }
    // Position 0 is in front of the stretch that the constructor added.
    catalogueBox_->insertWidget(0, catalogue_);
}

// Switches a catalogue field on or off: a field not yet in the table is added as a column, one
// already there is removed.
void PrintEditTablePage::tapField(int group, int field) {
    if (group >= groups_->size() || field >= (*groups_)[group].fieldList.size())
        return;
    const PrtFieldDataFieldList f = (*groups_)[group].fieldList[field];
    qsizetype at = -1;
    for (qsizetype k = 0; k < provider_.fieldList.size(); ++k)
        if (provider_.fieldList[k]->fieldId && f.id && *provider_.fieldList[k]->fieldId == *f.id) {
            at = k;
            break;
        }
    // provider_ mirrors the model's lists and not the row's own fields, so on a row without
    // columns a tap adds the field even if it is still listed.
    if (at < 0 || row_->templateRow->fields.isEmpty()) {
        const QString title = f.title.value_or(QString());
        // The title is stored both as the value and as exValue, left aligned to begin with.
        row_->addField(QStringLiteral("field"), {.align = 0, .exValue = title, .field = f, .value = title});
    } else {
        row_->removeField(provider_.fieldList[at]);
    }
    PrintModel &m = PrintModel::instance();
    relayOut();
    provider_.setFieldList(m.levelFields, m.tableFields, true);
}

// Renames a catalogue entry and the column made from it, if the row has one. A cancelled dialog
// changes neither.
QCoro::Task<> PrintEditTablePage::_updateTitleName(int group, int field) {
    QPointer<PrintEditTablePage> self(this);
    if (group >= groups_->size() || field >= (*groups_)[group].fieldList.size())
        co_return;
    auto *title = print_edit::alignedText(QStringLiteral("请输入新的名称"), {.fontSize = 14.2, .color = ThemeColor::text()}, Qt::AlignHCenter);
    InputDialogArgs args{.iniValue = (*groups_)[group].fieldList[field].title.value_or(QString()), .maxLength = 50};
    auto asking = showInputDialog(title, std::move(args));
    const std::optional<QString> typed = co_await asking;
    // The bounds are checked again because the shared groups may have changed while the dialog was
    // open.
    if (!self || !typed || group >= groups_->size() || field >= (*groups_)[group].fieldList.size())
        co_return;
    // A reference, so the new title lands in the shared groups and not in a copy.
    PrtFieldDataFieldList &f = (*groups_)[group].fieldList[field];
    f.title = *typed;
    // title and exValue change together, as confirm() builds the cells from title. The search
    // stops at the first column with this id.
    for (const PrintFieldPtr &c : row_->templateRow->fields)
        if (c->fieldId && f.id && *c->fieldId == *f.id) {
            c->title = *typed;
            c->exValue = *typed;
            break;
        }
    PrintModel &m = PrintModel::instance();
    // No refresh is asked of the model or of provider_ here; the page rebuilds both of its parts
    // itself in the next lines.
    relayOut(false);
    provider_.setFieldList(m.levelFields, m.tableFields);
    redraw();
    rebuildCatalogue();
}

// Finds the catalogue entry of the selected column and renames it through _updateTitleName(), the
// same way as a long press in the catalogue.
QCoro::Task<> PrintEditTablePage::renameSelected() {
    if (!row_->setSelectField())
        co_return;
    const PrintFieldPtr sel = row_->templateRow->selectField;
    for (int g = 0; g < groups_->size(); ++g)
        for (int i = 0; i < (*groups_)[g].fieldList.size(); ++i) {
            // Columns are traced back to the catalogue by id, and the first match ends the search.
            // If no entry matches, the toast below is shown.
            const auto &id = (*groups_)[g].fieldList[i].id;
            if (id && sel->fieldId && *id == *sel->fieldId) {
                co_await _updateTitleName(g, i);
                co_return;
            }
        }
    Toast::show(QStringLiteral("请先点选择列！"), {.position = ToastPosition::bottom()});
}

QCoro::Task<> PrintEditTablePage::deleteColumn() {
    QPointer<PrintEditTablePage> self(this);
    PrintModel &m = PrintModel::instance();
    // The column is taken out before any question is asked, so a refusal below keeps the table but
    // does not bring the column back.
    row_->removeField();
    // Asks as soon as at most one column is left: going from three to two asks nothing, going from
    // two to one does.
    if (row_->templateRow->fields.size() <= 1) {
        auto asking = showConfirmDialog(QStringLiteral("确认删除表格吗？"));
        const bool yes = co_await asking;
        // The page may have been closed during the question, and row_ would be gone with it.
        if (!self)
            co_return;
        if (yes) {
            // The row is emptied before the model deletes it, and the page closes without handing
            // it back.
            row_->cells.clear();
            row_->templateRow->fields.clear();
            row_->templateRow->selectField = nullptr;
            m.deletePrintRow(row_);
            ModalRoute::closeOwn(this);
            co_return;
        }
    }
    // Reached when enough columns are left or the table is kept; either way the example and the
    // catalogue have to follow the removal.
    relayOut();
    provider_.setFieldList(m.levelFields, m.tableFields, true);
}

// Writes the table into the template and closes with the row. A new table is inserted, an existing
// one has its cells replaced; in both cases the cells carry the column titles.
void PrintEditTablePage::confirm() {
    PrintModel &m = PrintModel::instance();
    PrintTemplateRow &row = *row_->templateRow;
    if (isNew_) {
        // A new table without columns is not inserted, though the page still closes.
        if (!row.fields.isEmpty()) {
            row.data.rowType = QStringLiteral("table");
            const qint64 order = row.data.rowOrder.value_or(0);
            // Makes room for the new row by moving those from its order on: with a new row at 1,
            // the orders 0, 1, 2 become 0, 2, 3.
            for (const PrintRowPtr &other : m.templateRowList)
                if (other->templateRow->data.rowOrder.value_or(0) >= order)
                    other->templateRow->data.rowOrder = other->templateRow->data.rowOrder.value_or(0) + 1;
            QList<PrintCell> cells;
            for (const PrintFieldPtr &f : row.fields)
                cells << PrintCell(f->title.value_or(QString()), f);
            m.insertTemplateRow(cells, row_);
        }
    } else {
        // The columns' titles, whatever the editor rows laid out of them before.
        QList<PrintCell> cells;
        for (const PrintFieldPtr &f : row.fields) {
            f->exValue = f->title.value_or(QString());
            cells << PrintCell(*f->exValue, f);
        }
        row_->cells = cells;
        m.editTemplateRow(row_);
    }
    ModalRoute::closeOwn(this, row_);
}
