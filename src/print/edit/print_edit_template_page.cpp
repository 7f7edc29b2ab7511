/*
 * Shows a print template as rows on a paper preview, and lets the user insert or edit rows, switch
 * the paper, and set the name and bill types. The rows live in the shared PrintModel, so row edits
 * take effect there at once, while the name and bill types stay in this window until save hands
 * them over. PrintModel::changed leads to rebuildPreview, which refreshes the existing row views
 * or builds the whole column anew. Presses on rows and insert buttons go through goSelectPageType,
 * which opens the editor for the row's type or asks for a kind first. The coroutines keep a
 * QPointer to the window and test it after waiting, because the window may be closed meanwhile.
 */
#include "print/edit/print_edit_template_page.h"

#include "model/print/print_model.h"
#include "print/edit/print_edit_field_page.h"
#include "print/edit/print_edit_image_page.h"
#include "print/edit/print_edit_table_page.h"
#include "print/edit/print_edit_parts.h"
#include "print/print_widgets.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/state_page/frame_parts.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dashed_container.h"
#include "widgets/dialog/bill_type_dialog.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/input_dialog.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/click_item.h"
#include "widgets/ex_icon.h"
#include "widgets/list/context_menu.h"
#include "widgets/list/data_list_sheet.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kInsertIcon = 59104;
constexpr int kPaperIcon = 58951;

QWidget *hline(QWidget *parent = nullptr) {
    auto *w = new QWidget(parent);
    w->setFixedHeight(1);
    fillBackground(w, ThemeColor::divider());
    return w;
}

// One kind of a new row in the sheet: title and hint on the left, its example on the right.
QWidget *kindEntry(QWidget *sheet, int kind, const QString &title, const QString &hint, QWidget *example) {
    auto *content = new QWidget;
    auto *l = new QHBoxLayout(content);
    l->setContentsMargins(10, 10, 10, 10);
    auto *texts = new QWidget;
    auto *tl = new QVBoxLayout(texts);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->addWidget(textView(title, TST::contentBold()));
    auto *h = textView(hint, TST::caption());
    tl->addWidget(h);
    tl->addStretch();
    l->addWidget(texts, 1);
    l->addWidget(example);
    // Pressing the entry closes the sheet with `kind` as its result. The result must be an int,
    // because addRow waits on showBottomScrollSheet<int>, and the numbers must match the branches
    // there: 0 text, 1 table, otherwise image.
    auto *b = new ExIconButton({.text = content,
                                .onPressed = [sheet, kind] { ModalRoute::closeOwn(sheet, kind); },
                                .padding = Insets{},
                                .fillContent = true});
    b->setObjectName(QStringLiteral("rowKind%1").arg(kind));
    return b;
}

// One label per entry of `lines`, so an empty string still adds a label and serves as a spacer.
// `firstBold` touches only the entry at index 0.
QWidget *exampleCard(const QStringList &lines, bool firstBold) {
    auto *card = new QWidget;
    fillBackground(card, ThemeColor::card());
    auto *l = new QVBoxLayout(card);
    l->setContentsMargins(6, 6, 6, 6);
    l->setSpacing(0);
    for (int i = 0; i < lines.size(); ++i) {
        // The style is fetched afresh for each line, so the bold weight of the first one does not
        // carry over to the rest.
        TextStyle s = TST::caption();
        s.color = ThemeColor::text();
        if (firstBold && i == 0)
            s.fontWeight = 700;
        l->addWidget(textView(lines[i], s));
    }
    return card;
}

} // namespace

// The template to edit must already be in PrintModel::printTemplate, since both the rows and the
// starting name and types are read from it here. `billTypeId` is the type the user came from; save
// uses it to warn when the template does not cover it.
PrintEditTemplatePage::PrintEditTemplatePage(int billTypeId, QWidget *parent) : QWidget(parent), billTypeId_(billTypeId) {
    setObjectName(QStringLiteral("PrintEditTemplatePage"));
    PrintModel &m = PrintModel::instance();
    // Started but not waited for: the constructor goes on at once, and the two group lists fill
    // when the load ends. The row editors get pointers to those lists, so an editor can be opened
    // before they are filled.
    loadPrtFieldList();
    m.buildTemplateRowList();
    const PrtTemplateData &t = m.printTemplate.data;
    name_ = t.name.value_or(QString());
    // The types are stored as comma-separated text, so "1,3" becomes the ids 1 and 3. An empty
    // text skips setTypes and leaves typeIds_ and typeNames_ as they started.
    if (!t.billTypeId.isEmpty()) {
        QList<int> ids;
        for (const QString &part : t.billTypeId.split(u','))
            ids.append(int(strToInt(part)));
        setTypes(ids);
    }

    fillBackground(this, ThemeColor::scaffoldBackground());
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Title bar: close, the title that drags the window, save.
    auto *bar = new QWidget;
    fillBackground(bar, ThemeColor::appBar());
    bar->setFixedHeight(45);
    auto *bl = new QHBoxLayout(bar);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(0);
    close_ = new ExIconButton({.icon = 59123, .onPressed = [this] { ModalRoute::closeOwn(this); },
                               .padding = Insets::symmetric(10, 4), .tooltip = QStringLiteral("关闭")});
    close_->setObjectName(QStringLiteral("closeEditor"));
    bl->addWidget(close_);
    auto *title = print_edit::alignedText(QStringLiteral("模板编辑"), TST::headline(), Qt::AlignCenter);
    bl->addWidget(new MouseMovedTitle(title), 1);
    save_ = new ExIconButton({.icon = 58906,
                              .text = textView(QStringLiteral("保存"), {.fontSize = 13}),
                              .onPressed = [this] { save(); },
                              .padding = Insets::symmetric(10, 4)});
    save_->setObjectName(QStringLiteral("saveTemplate"));
    bl->addWidget(save_);
    root->addWidget(bar);

    // An empty place for the paper bar, which rebuildPreview replaces inside it. It must exist
    // before the first rebuildPreview call below.
    markBox_ = new QVBoxLayout;
    markBox_->setContentsMargins(0, 0, 0, 0);
    root->addLayout(markBox_);
    auto *hint = print_edit::alignedText(QStringLiteral("左侧加号可插入新行，点击行可编辑内容"), TST::caption(), Qt::AlignHCenter);
    root->addWidget(hint);

    // The paper lies on a dark band, scrolling sideways when it is wider.
    auto *band = new QWidget;
    fillBackground(band, PrintColor::paperBand());
    auto *bandL = new QVBoxLayout(band);
    bandL->setContentsMargins(0, 5, 0, 5);
    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("templatePreview"));
    scroll_->setFrameShape(QFrame::NoFrame);
    // Resizable lets the column grow to the height of the viewport, while its fixed width keeps it
    // as wide as the paper. A narrower paper is then centred and a wider one scrolls.
    scroll_->setWidgetResizable(true);
    scroll_->setAlignment(Qt::AlignHCenter);
    // The scroll area and its viewport both stay unpainted, so the dark band shows on either side
    // of the paper.
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll_->viewport()->setAutoFillBackground(false);
    bandL->addWidget(scroll_);
    root->addWidget(band, 1);

    auto *items = new QWidget;
    fillBackground(items, ThemeColor::card());
    itemsBox_ = new QVBoxLayout(items);
    itemsBox_->setContentsMargins(0, 0, 0, 0);
    itemsBox_->setSpacing(0);
    root->addWidget(items);

    // The model is a singleton that outlives this window; naming `this` as the context drops the
    // connection when the window is destroyed. The first drawing is called directly, as no signal
    // is due yet.
    connect(&m, &PrintModel::changed, this, [this] { rebuildPreview(); });
    rebuildPreview();
    rebuildItems();
}

// A type missing from the configuration, or one without a name, is shown by its number, so an
// unknown id 7 reads "7".
QString PrintEditTemplatePage::billTypeName(int typeId) {
    const auto it = Firm::billConfigList.constFind(typeId);
    if (it == Firm::billConfigList.cend() || !it->typeName)
        return QString::number(typeId);
    return *it->typeName;
}

// Sets the ids and their display text together, so the two cannot drift apart. An empty list reads
// as "全部" (all), and save likewise asks no question about the current type when the list is empty.
void PrintEditTemplatePage::setTypes(const QList<int> &ids) {
    typeIds_ = ids;
    QStringList names;
    for (int id : ids)
        names.append(billTypeName(id));
    typeNames_ = ids.isEmpty() ? QStringLiteral("全部") : names.join(u',');
}

// ---- Catalogue

QCoro::Task<> PrintEditTemplatePage::loadPrtFieldList() {
    // The load may end after the window has closed, so `self` is tested before a member is
    // touched.
    QPointer<PrintEditTemplatePage> self(this);
    auto loading = PrintModel::instance().loadFieldList();
    QList<PrtFieldData> list = co_await loading;
    if (!self)
        co_return;
    // Counts only the loads that ended while the window was still there.
    ++fieldLoads_;
    buildFieldList(list);
}

void PrintEditTemplatePage::buildFieldList(const QList<PrtFieldData> &list) {
    fieldList_ = list;
    // The row editors hold these two lists: they are filled, never replaced.
    textGroups_.clear();
    // Both lists are emptied before sorting the groups again, so a second load does not double
    // them.
    tableGroups_.clear();
    for (const PrtFieldData &g : fieldList_) {
        // The first field decides for its whole group: if its tabField is true the group goes to
        // the table editor, otherwise to the text editor. A group without fields counts as a text
        // group.
        const bool table = !g.fieldList.isEmpty() && g.fieldList.first().tabField.value_or(false);
        (table ? tableGroups_ : textGroups_).append(g);
    }
}

// ---- The screen

void PrintEditTemplatePage::rebuildPreview() {
    PrintModel &m = PrintModel::instance();
    const double width = m.previewWidth;
    // A template without a page width reads 0mm. The text is also compared with the last one
    // drawn, so a change of paper width leads to a full rebuild.
    const QString paperText = QStringLiteral(" 纸张选择:%1mm ").arg(m.printTemplate.data.pageWidth.value_or(0));
    // A snapshot of what the column depends on: row pointer, order and image. Replacing a row
    // object, moving a row or choosing another image makes it differ from the last one.
    QList<Shown> shown;
    for (const PrintRowPtr &r : m.templateRowList)
        shown.append({r, r->templateRow->data.rowOrder.value_or(0), r->templateRow->data.rowImage.value_or(QString())});
    // The same rows on the same paper and as high: only their cells changed.
    bool sameHeights = true;
    for (PrintRowWidget *v : rowViews_)
        sameHeights = sameHeights && (v->image() || v->height() == int(PrintRowWidget::lineHeight(*v->row())));
    // With nothing structural changed the views redraw themselves, which keeps the buttons and the
    // scroll position. Testing column_ makes sure that this shortcut is not taken before a column
    // has been built.
    if (shown == shown_ && sameHeights && width == shownWidth_ && paperText == shownPaper_ && column_) {
        for (PrintRowWidget *v : rowViews_)
            v->refresh();
        return;
    }
    shown_ = shown;
    shownWidth_ = width;
    shownPaper_ = paperText;
    // These pointers belong to the old column, which is deleted further down, so they are dropped
    // before new views are added.
    rowViews_.clear();

    // The paper bar: a dimension line as wide as the paper, the paper button in its middle.
    if (mark_)
        mark_->deleteLater();
    auto *label = new QWidget;
    auto *ll = new QHBoxLayout(label);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(0);
    ll->addWidget(textView(paperText, {.fontSize = 13, .color = RGB::primary}));
    ll->addWidget(new ExIcon(kPaperIcon, {.color = RGB::primary, .size = 18}));
    // The button is filled with the page's background colour so that it covers the dimension line
    // behind it, leaving the line visible only on its two sides.
    paper_ = new ExIconButton({.text = label, .onPressed = [this] { choosePaper(); }, .padding = Insets::symmetric(2, 0),
                               .backgroundColor = ThemeColor::scaffoldBackground()});
    paper_->setObjectName(QStringLiteral("paperButton"));
    auto *centre = new QWidget;
    auto *cl = new QHBoxLayout(centre);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->addWidget(paper_, 0, Qt::AlignCenter);
    auto *mark = new LinePainterView(MarkPainter{.length = width, .padding = Insets{0, 4, 0, 4}, .color = KitColor::thinLine()},
                                     centre);
    mark->setObjectName(QStringLiteral("paperMark"));
    mark->setFixedHeight(25);
    mark_ = mark;
    markBox_->addWidget(mark_);

    // The rows, each after its insert button, then one insert button more.
    inserts_.clear();
    rowButtons_.clear();
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("paperColumn"));
    // Rounded up, so a paper width of 272.4 gives 273 pixels; cutting it off would leave the
    // column narrower than its rows.
    column->setFixedWidth(int(std::ceil(width)));
    column->setAutoFillBackground(true);
    // Plain white rather than a theme colour, so the preview looks like paper under any theme.
    QPalette white = column->palette();
    white.setColor(QPalette::Window, Qt::white);
    column->setPalette(white);
    auto *l = new QVBoxLayout(column);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    // Adds one insert button that asks for a new row at `rowOrder`; the missing index tells
    // goSelectPageType that no existing row is meant. The object names count up from insertRow0
    // because inserts_ was cleared above.
    auto insertButton = [this, l](int rowOrder) {
        auto *b = new ExIconButton({.icon = kInsertIcon,
                                    .onPressed = [this, rowOrder] { goSelectPageType(std::nullopt, rowOrder); },
                                    .padding = Insets{2, 0, 0, 0},
                                    .iconPadding = Insets{},
                                    .iconSize = 18,
                                    .color = KitColor::secondaryText(),
                                    .alignment = Qt::AlignLeft | Qt::AlignVCenter});
        b->setObjectName(QStringLiteral("insertRow%1").arg(inserts_.size()));
        inserts_.append(b);
        l->addWidget(b, 0, Qt::AlignLeft);
    };
    const QList<PrintRowPtr> rows = m.templateRowList;
    for (int i = 0; i < rows.size(); ++i) {
        const PrintRowPtr &row = rows[i];
        // The button above a row carries that row's own order. Rows with the orders 1, 2 and 3 get
        // buttons for 1, 2 and 3, and the one below the last row asks for 4.
        insertButton(int(row->templateRow->data.rowOrder.value_or(0)));
        const bool table = row->templateRow->rowType() == QLatin1String("table");
        auto *view = new PrintRowWidget(row, false);
        rowViews_.append(view);
        const int order = int(row->templateRow->data.rowOrder.value_or(0));
        // The index and order are fixed when the button is built, so they hold only until the row
        // list changes. The column has to be rebuilt after an insertion or removal, or a press
        // could open a different row.
        auto *b = new ExIconButton({.text = view,
                                    .onPressed = [this, i, order] { goSelectPageType(i, order); },
                                    .padding = Insets{0, 5, 0, 5},
                                    .backgroundColor = table ? RGB::lightPrimary : QColor(Qt::white),
                                    .fillContent = true});
        b->setObjectName(QStringLiteral("templateRow%1").arg(i));
        rowButtons_.append(b);
        l->addWidget(b);
    }
    // Below the last row the order is one higher than that row's; with no rows at all it is 0, and
    // this is then the only insert button.
    insertButton(rows.isEmpty() ? 0 : int(rows.last()->templateRow->data.rowOrder.value_or(0)) + 1);
    l->addStretch();
    // The old column is taken out first because setWidget would delete it on the spot. deleteLater
    // waits for the event loop, so a rebuild may start from a handler of one of the old buttons.
    if (QWidget *old = scroll_->takeWidget())
        old->deleteLater();
    scroll_->setWidget(column);
    column_ = column;
}

void PrintEditTemplatePage::rebuildItems() {
    // takeAt hands over the layout item but not its widget, so the two are freed separately. The
    // widget goes later, as it may still be handling the tap that led here.
    while (QLayoutItem *it = itemsBox_->takeAt(0)) {
        if (it->widget())
            it->widget()->deleteLater();
        delete it;
    }
    // Both items receive their values when constructed, so editName and editBillTypes call
    // rebuildItems after a change. An empty name is passed as no value instead of as an empty
    // text.
    nameItem_ = new ClickItem({.onTap = [this] { editName(); },
                               .title = QStringLiteral("模板名称"),
                               .value = name_.isEmpty() ? std::nullopt : std::optional<QString>(name_),
                               .hint = QStringLiteral("请输入"),
                               .height = 45,
                               .titleStyle = {.fontSize = 13},
                               .titleWidth = 140});
    nameItem_->setObjectName(QStringLiteral("templateName"));
    typeItem_ = new ClickItem({.onTap = [this] { editBillTypes(); },
                               .title = QStringLiteral("适用单据类型"),
                               .value = typeNames_.isEmpty() ? std::nullopt : std::optional<QString>(typeNames_),
                               .textAlign = Qt::AlignRight,
                               .maxLines = 2,
                               .hint = QStringLiteral("请选择"),
                               .height = 45,
                               .titleStyle = {.fontSize = 13},
                               .valueStyle = TextStyle{.fontSize = 12, .color = RGB::primary},
                               .titleWidth = 140});
    typeItem_->setObjectName(QStringLiteral("templateBillTypes"));
    itemsBox_->addWidget(nameItem_);
    itemsBox_->addWidget(hline());
    itemsBox_->addWidget(typeItem_);
}

// ---- Paper

void PrintEditTemplatePage::choosePaper() {
    // The menu can outlast this call, so the builder and the entries hold a guarded pointer
    // instead of `this`.
    QPointer<PrintEditTemplatePage> self(this);
    auto builder = [self]() {
        QList<QWidget *> entries;
        for (int i = 0; i < PAGE_TYPES.size(); ++i) {
            auto *entry = new ExIconButton({.text = textView(PAGE_TYPES[i].title, {.fontSize = 13, .color = ThemeColor::text()}),
                                            .padding = Insets::symmetric(8, 0),
                                            .alignment = Qt::AlignLeft | Qt::AlignVCenter,
                                            .height = 48,
                                            .fillContent = true});
            entry->setObjectName(QStringLiteral("paperEntry%1").arg(i));
            // Set after construction because the handler needs the entry itself to find and close
            // its menu. `i` is the position in PAGE_TYPES, which is what setPaper expects.
            entry->setOnPressed([self, entry, i] {
                closeContextMenu(entry);
                if (self)
                    self->setPaper(i);
            });
            entries.append(entry);
        }
        return entries;
    };
    showContextMenu(builder, paper_, paper_->mapToGlobal(paper_->rect().bottomLeft()), {.width = 180});
}

void PrintEditTemplatePage::setPaper(int index) {
    PrintModel &m = PrintModel::instance();
    // The page is switched first, so that the rows below are laid out for the new paper and not
    // the old one.
    m.setPrintPage(index);
    // The rows are laid out again as they stand: rows inserted or deleted
    // since opening stay so.
    for (const PrintRowPtr &line : m.templateRowList) {
        // An image row is not laid out from text cells, so its cells are left alone.
        if (line->templateRow->rowType() == QLatin1String("image"))
            continue;
        QList<PrintCell> cells;
        // A field that has a title shows it, even if the title is an empty text; only a field
        // without one falls back to its value.
        for (const PrintFieldPtr &f : line->templateRow->fields)
            cells << PrintCell(f->title ? *f->title : fieldValue(*f), f);
        line->cells = m.buildRowData(cells, *line);
    }
    // Runs after all the cells are replaced, and the signal comes last, so that rebuildPreview
    // reads the finished rows.
    m.buildPrintRowList();
    Q_EMIT m.changed();
}

// ---- Name and bill types

QCoro::Task<> PrintEditTemplatePage::editName() {
    QPointer<PrintEditTemplatePage> self(this);
    auto *title = print_edit::alignedText(QStringLiteral("请输入模板名称"), {.fontSize = 14.2, .color = ThemeColor::text()}, Qt::AlignHCenter);
    InputDialogArgs args{.iniValue = name_};
    auto asking = showInputDialog(title, std::move(args));
    const std::optional<QString> typed = co_await asking;
    // Cancelling gives no value and keeps the old name, whereas confirming an empty text does set
    // an empty name.
    if (!self || !typed)
        co_return;
    name_ = *typed;
    rebuildItems();
}

QCoro::Task<> PrintEditTemplatePage::editBillTypes() {
    QPointer<PrintEditTemplatePage> self(this);
    auto choosing = showSelectBillTypeDialog(typeIds_);
    const std::optional<QList<int>> chosen = co_await choosing;
    if (!self || !chosen)
        co_return;
    // An empty choice is refused and the earlier types stay, because setTypes would show an empty
    // list as "全部" (all).
    if (chosen->isEmpty()) {
        TipsArgs tips{.content = QStringLiteral("至少要选择一个单据类型！")};
        auto telling = showTipsDialog(std::move(tips));
        co_await telling;
        co_return;
    }
    setTypes(*chosen);
    rebuildItems();
}

// ---- Rows

QCoro::Task<> PrintEditTemplatePage::goSelectPageType(std::optional<int> index, int rowOrder) {
    QPointer<PrintEditTemplatePage> self(this);
    PrintModel &m = PrintModel::instance();
    if (!index) {
        co_await addRow(rowOrder);
        co_return;
    }
    // The index was fixed when the row button was built, so it is checked against the list as it
    // is now.
    if (*index < 0 || *index >= m.templateRowList.size())
        co_return;
    // Kept by value across the wait: the row is looked up again by this pointer afterwards, since
    // its index may have changed while the editor was open.
    const PrintRowPtr row = m.templateRowList[*index];
    const QString type = row->templateRow->rowType();
    QWidget *editor = nullptr;
    ToArgs to{.barrierDismissible = true};
    if (type == QLatin1String("text")) {
        editor = new PrintEditFieldPage(&textGroups_, row, rowOrder);
        to.width = PrintEditFieldPage::kWidth;
    } else if (type == QLatin1String("table")) {
        editor = new PrintEditTablePage(&tableGroups_, row, rowOrder);
        to.width = PrintEditTablePage::kWidth;
    } else if (type == QLatin1String("image")) {
        editor = new PrintEditImagePage(row, rowOrder);
        to.width = PrintEditImagePage::kWidth;
    } else {
        co_return;
    }
    // Leaves 80 pixels of this window's height free but never goes below 400: a height of 900
    // gives 820, and one of 450 gives 400.
    to.height = std::max(400, height() - 80);
    auto opening = Routes::inst().to(editor, to);
    const std::any result = co_await opening;
    if (!self)
        co_return;
    // The pointer form of any_cast yields null instead of throwing when the result holds something
    // else, so an editor closed without a row changes nothing here.
    if (const PrintRowPtr *edited = std::any_cast<PrintRowPtr>(&result); edited && *edited) {
        // If the row is no longer in the list, indexOf gives -1 and the edited row is not put
        // back.
        const qsizetype at = m.templateRowList.indexOf(row);
        if (at >= 0)
            m.templateRowList[at] = *edited;
    }
    if (type == QLatin1String("image")) {
        // The height check in rebuildPreview passes over images, so a resized picture alone would
        // go unnoticed. Emptying the snapshot makes it differ from any list that has rows, which
        // forces the full rebuild.
        shown_.clear();
        rebuildPreview();
    }
}

// Offers the kinds of row in a bottom sheet, then opens the matching editor for a new row at
// `rowOrder`. Dismissing the sheet gives no kind and ends it there.
QCoro::Task<> PrintEditTemplatePage::addRow(int rowOrder) {
    QPointer<PrintEditTemplatePage> self(this);
    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("rowKinds"));
    auto *l = new QVBoxLayout(sheet);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(kindEntry(sheet, 0, QStringLiteral("文字行"), QStringLiteral("添加小票标题、地址及联系方式等信息，"),
                           exampleCard({QStringLiteral("              销售单"), QStringLiteral("客户：某某公司"),
                                        QStringLiteral("--------------------------"),
                                        QStringLiteral("联系地址：xx市xx街xx号...")},
                                       true)));
    l->addWidget(hline());
    l->addWidget(kindEntry(sheet, 1, QStringLiteral("表格体"), QStringLiteral("添加货品列表，收款列表，费用列表等"),
                           exampleCard({QStringLiteral("货品名      数量     单价     金额"),
                                        QStringLiteral("001货品      2        10.0     20.0"),
                                        QStringLiteral("002货品      5         2.0      10.0"), QString(),
                                        QStringLiteral("现金：200 元"), QStringLiteral("微信：100 元")},
                                       false)));
    l->addWidget(hline());
    auto *icons = new QWidget;
    fillBackground(icons, ThemeColor::card());
    auto *il = new QHBoxLayout(icons);
    il->setContentsMargins(6, 6, 6, 6);
    il->addWidget(new ExIcon(58994, {.size = 30}));
    il->addWidget(new ExIcon(58995, {.size = 30}));
    l->addWidget(kindEntry(sheet, 2, QStringLiteral("图片"), QStringLiteral("添加你的logo，推广二维码，收款码等"), icons));

    auto asking = showBottomScrollSheet<int>(sheet);
    const std::optional<int> kind = co_await asking;
    if (!self || !kind)
        co_return;
    // The editors are the same ones goSelectPageType opens for an existing row; here the row
    // argument is null because there is none yet.
    QWidget *editor = nullptr;
    ToArgs to{.barrierDismissible = true};
    if (*kind == 0) {
        editor = new PrintEditFieldPage(&textGroups_, nullptr, rowOrder);
        to.width = PrintEditFieldPage::kWidth;
    } else if (*kind == 1) {
        editor = new PrintEditTablePage(&tableGroups_, nullptr, rowOrder);
        to.width = PrintEditTablePage::kWidth;
    } else {
        editor = new PrintEditImagePage(nullptr, rowOrder);
        to.width = PrintEditImagePage::kWidth;
    }
    to.height = std::max(400, height() - 80);
    // Not waited for: the editor puts its new row into the model itself.
    (void)Routes::inst().to(editor, to);
}

// ---- Saving

QCoro::Task<> PrintEditTemplatePage::save() {
    QPointer<PrintEditTemplatePage> self(this);
    PrintModel &m = PrintModel::instance();
    // Ignores a further press while a save is under way. The flag is set only after the checks and
    // the question below, so a refused save does not leave it on.
    if (saving_)
        co_return;
    if (m.templateRowList.isEmpty()) {
        Toast::show(QStringLiteral("打印模板为空，无法保存！"));
        co_return;
    }
    // Printed, such a row would run past the paper's edge.
    if (const int wide = m.templateRowPastPaper(); wide >= 0) {
        Toast::show(QStringLiteral("第%1行比%2mm纸张宽，无法保存！请减少该行的列数或选择更宽的纸张")
                        .arg(wide + 1)
                        .arg(m.printTemplate.data.pageWidth.value_or(0)));
        co_return;
    }
    // Asked only when the template is limited to certain types and the current one is not among
    // them. The text names the first chosen type as the place to find the template afterwards,
    // which is why the list must not be empty.
    if (!typeIds_.isEmpty() && !typeIds_.contains(billTypeId_)) {
        const QString question = QStringLiteral("打印模板没有包含当前单据类型【") + billTypeName(billTypeId_)
                               + QStringLiteral("】，确认继续吗？\n如果保存后，请到") + billTypeName(typeIds_.first())
                               + QStringLiteral("中去查看打印模板");
        ConfirmArgs args{.textAlign = Qt::AlignLeft};
        auto asking = showConfirmDialog(question, std::move(args));
        const bool yes = co_await asking;
        if (!self || !yes)
            co_return;
    }
    saving_ = true;
    auto saving = m.saveTemplate(name_, typeIds_);
    const int code = co_await saving;
    if (!self)
        co_return;
    saving_ = false;
    // A code of zero or more closes the window and is passed on as its result. A negative one
    // leaves the window open with its edits, and since saving_ is already reset the user can try
    // again.
    if (code >= 0) {
        ModalRoute::closeOwn(this, code);
        co_return;
    }
    // The model's own reason is shown if it gave one, otherwise a general message.
    Toast::show(m.saveFailure.isEmpty() ? QStringLiteral("打印模板保存失败！") : m.saveFailure);
}
