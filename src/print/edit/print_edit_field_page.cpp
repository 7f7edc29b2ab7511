/*
 * Builds the window that edits one text row of a print template. A strip paints the row's fields,
 * the tool bar formats the selected one, and the catalogue and special buttons add more. Strip and
 * page share the same row through row_, so a change is made in place and redraw() then brings the
 * strip, the badges and the catalogue in line with it. save() lays the cells out from the fields
 * and hands the row to PrintModel. Steps that ask the user something are coroutines, which check
 * that the window still exists before they go on.
 */
#include "print/edit/print_edit_field_page.h"

#include "model/print/print_model.h"
#include "print/edit/print_edit_parts.h"
#include "print/print_widgets.h"
#include "util/pub_function.h"
#include "util/state_page/frame_parts.h"
#include "util/theme.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/dashed_container.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/layout/wrap_layout.h"
#include "widgets/text/super_rich_text.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr double kBadge = 18;
// How far the badge sticks out of the button's corner. badged() reserves this room and
// rebuildCatalogue() takes it off the gaps, so the two must use the same value.
constexpr double kBadgeOut = 7;

// Returns the first field with this id, or null. Fields that carry no id never match.
PrintFieldPtr fieldWithId(const PrintTemplateRow &row, qint64 id) {
    for (const PrintFieldPtr &f : row.fields)
        if (f->fieldId && *f->fieldId == id)
            return f;
    return nullptr;
}

// The field's place in the row, a round badge over a catalogue button's top-left corner.
class Badge : public QWidget {
public:
    Badge(QString text, QWidget *parent) : QWidget(parent), text_(std::move(text)) {
        setFixedSize(int(kBadge), int(kBadge));
        // The badge covers a corner of the button, so presses on it have to pass through to the
        // button.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    const QString &text() const { return text_; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(RGB::primary);
        const QRectF disc(0, 0, kBadge, kBadge);
        p.drawEllipse(disc);
        QFont f;
        setFontPx(f, 11, false);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(disc, Qt::AlignCenter, text_);
    }

private:
    QString text_;
};

// A catalogue button with room for its badge 7 outside its corner.
QWidget *badged(ExButton *button, const QString &badge) {
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(int(kBadgeOut), int(kBadgeOut), 0, 0);
    l->addWidget(button);
    // The badge is a child of the box but not in its layout, so it stays at the box's top-left
    // corner. With a size of 18 and a margin of 7 it overlaps the button by 11 pixels, and raise()
    // puts it on top.
    if (!badge.isEmpty())
        (new Badge(badge, box))->raise();
    return box;
}

} // namespace

// ---- FieldStrip

FieldStrip::FieldStrip(PrintRowPtr row, std::function<void(int)> onCell, QWidget *parent)
    : QWidget(parent), row_(std::move(row)), onCell_(std::move(onCell)) {
    setMinimumHeight(60);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The repeat style is tested first and wins over the type. A catalogue field shows its own text,
// or its title if that is empty, with six dashes in place of a value: "Name：" becomes
// "Name：------".
QString FieldStrip::cellText(const PrtTemplateDataRowField &f, int maxCharLength) {
    if (f.style == PrintStyle::repeat)
        return repeatChar(2 * maxCharLength, fieldValue(f));
    if (f.type == QLatin1String("field")) {
        const QString ex = f.exValue.value_or(QString());
        return (ex.isEmpty() ? f.title.value_or(QString()) : ex) + QStringLiteral("------");
    }
    return fieldValue(f);
}

QList<QRect> FieldStrip::cellRects() const {
    QList<QRect> out;
    const QList<PrintFieldPtr> &fields = row_->templateRow->fields;
    // A missing, zero or negative weight counts as 1, so no field loses its cell. In a strip 400
    // wide, the weights 1, 2 and 1 give widths of 100, 200 and 100.
    qint64 sum = 0;
    for (const PrintFieldPtr &f : fields)
        sum += std::max<qint64>(1, f->flexValue.value_or(1));
    double x = 0;
    for (const PrintFieldPtr &f : fields) {
        const double w = sum ? width() * double(std::max<qint64>(1, f->flexValue.value_or(1))) / double(sum) : 0;
        // Only the rectangles are rounded, while x keeps its fraction, so rounding errors don't
        // build up from cell to cell.
        out.append(QRectF(x, 0, w, height()).toRect());
        x += w;
    }
    return out;
}

void FieldStrip::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QList<PrintFieldPtr> &fields = row_->templateRow->fields;
    const QList<QRect> rects = cellRects();
    const int maxChars = PrintModel::instance().maxCharLength;
    for (int i = 0; i < fields.size(); ++i) {
        const PrtTemplateDataRowField &f = *fields[i];
        // Selection goes by the field object, not by its position, so it stays with the field when
        // the order changes.
        const bool selected = fields[i] == row_->templateRow->selectField;
        const QRect r = rects[i];
        p.save();
        p.setClipRect(r);
        // A catalogue field without its own text shows its title, and a different font setting and
        // colour mark it as not yet filled.
        const bool unset = f.type == QLatin1String("field") && f.exValue.value_or(QString()).isEmpty();
        QFont font = printFont(12, !unset);
        p.setFont(font);
        p.setPen(selected ? RGB::primary : (unset ? PrintColor::unsetTitle() : ThemeColor::text()));
        const qint64 align = f.align.value_or(0);
        const Qt::Alignment h = align == 1 ? Qt::AlignHCenter : align == 2 ? Qt::AlignRight : Qt::AlignLeft;
        // The stored width and height are extra multiples: 0 means normal size, and 1 gives a
        // scale of 2, which is double size.
        const double sx = f.width.value_or(0) + 1, sy = f.height.value_or(0) + 1;
        // Scaled about the alignment point.
        const double ax = align == 1 ? r.center().x() : align == 2 ? r.right() : r.left();
        const double ay = r.center().y();
        p.translate(ax, ay);
        p.scale(sx, sy);
        // Dividing by the scale makes the box fill exactly the cell again once it is painted. A
        // left-aligned cell at x 100 with width 200 and scale 2 gets a box from 0 to 100, which
        // lands on 100 to 300.
        const QRectF textBox((r.left() - ax) / sx, (r.top() - ay) / sy, r.width() / sx, r.height() / sy);
        // A repeated character must run on in one line and be cut off by the clip rectangle;
        // wrapped, it would fill the cell with several lines.
        const bool oneLine = f.style == PrintStyle::repeat;
        p.drawText(textBox, int(h | Qt::AlignVCenter) | (oneLine ? 0 : int(Qt::TextWrapAnywhere)),
                   cellText(f, maxChars));
        p.restore();
        // Drawn after restore(), so that the text's scale doesn't thicken the frame. The half
        // pixel inwards keeps the line within the cell.
        if (selected) {
            p.setPen(QPen(RGB::primary, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }
}

void FieldStrip::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton)
        return;
    // The same rectangles as in painting, so a press meets the cell the user sees. An empty row
    // has none, and the press does nothing.
    const QList<QRect> rects = cellRects();
    for (int i = 0; i < rects.size(); ++i)
        if (rects[i].contains(e->position().toPoint())) {
            if (onCell_)
                onCell_(i);
            return;
        }
}

// ---- PrintEditFieldPage

PrintEditFieldPage::PrintEditFieldPage(QList<PrtFieldData> *groups, PrintRowPtr row, int rowOrder, QWidget *parent)
    : QWidget(parent), groups_(groups), row_(std::move(row)), isNew_(!row_) {
    setObjectName(QStringLiteral("PrintEditFieldPage"));
    // A null row asks for a new one. isNew_ was set from row_ before this, so save() can still
    // tell the two cases apart; that relies on row_ being declared ahead of isNew_.
    if (!row_) {
        row_ = std::make_shared<PrintRow>();
        row_->templateRow->data.rowType = QStringLiteral("text");
    }
    // Also set on an existing row: the caller's order replaces the one it had.
    row_->templateRow->data.rowOrder = rowOrder;
    fillBackground(this, ThemeColor::scaffoldBackground());

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(print_edit::titleBar(QStringLiteral("打印文本编辑"), [this] { save(); }, &confirm_));
    auto *hintBox = new QWidget;
    auto *hl = new QVBoxLayout(hintBox);
    hl->setContentsMargins(10, 5, 10, 5);
    hl->addWidget(textView(QStringLiteral("请在下部按序点选字段, 长按可编辑."), TST::note()));
    root->addWidget(hintBox);

    auto *stripBox = new QWidget;
    auto *sl = new QVBoxLayout(stripBox);
    sl->setContentsMargins(10, 0, 10, 0);
    strip_ = new FieldStrip(row_, [this](int i) { tapCell(i); });
    strip_->setObjectName(QStringLiteral("fieldStrip"));
    fillBackground(strip_, ThemeColor::card());
    sl->addWidget(strip_);
    auto *emptyText = print_edit::alignedText(QStringLiteral("空"), TST::hint(), Qt::AlignCenter);
    empty_ = new DashedContainer(emptyText, {.color = KitColor::dashedLine()});
    empty_->setFixedHeight(60);
    empty_->setObjectName(QStringLiteral("emptyRow"));
    sl->addWidget(empty_);
    root->addWidget(stripBox);

    // The tool bar.
    struct Tool {
        int icon;
        double size;
        const char *tip;
        std::function<void()> act;
    };
    // row_ is not replaced after this point, so the tools can hold a plain pointer to the row.
    PrintRow *r = row_.get();
    const QList<Tool> tools{
        {59249, 20, "删除上面选择的字段，最后删除整行", [this] { deleteField(); }},
        {58889, 20, "对上面选择的字符拉高一倍", [r] { r->toggleSelectFieldDoubleHeight(); }},
        {58890, 20, "对上面选择的字符拉宽一倍", [r] { r->toggleSelectFieldDoubleWidth(); }},
        {59286, 18, "选择字符居左显示", [r] { r->setSelectFieldAlign(0); }},
        {59287, 18, "选择字符居中显示", [r] { r->setSelectFieldAlign(1); }},
        {59285, 18, "选择字符居右显示", [r] { r->setSelectFieldAlign(2); }},
        {58946, 18, "存在多个字段的情况下，将上面选择字段前移一个位置", [r] { r->moveSelectField(true); }},
        {58947, 18, "存在多个字段的情况下，将上面选择字段后移一个位置", [r] { r->moveSelectField(false); }},
        {58888, 20, "存在多个字段的情况下，将选择字段宽度比减少", [r] { r->setSelectFiledWide(false); }},
        {58887, 20, "存在多个字段的情况下，将选择字段宽度比增加", [r] { r->setSelectFiledWide(true); }},
        {58999, 20, "字段内容文本过长，截断处理", [r] { r->setSelectFieldWrap(WrapType::cut); }},
        {58998, 20, "字段内容文本过长，自动换行处理", [r] { r->setSelectFieldWrap(WrapType::wrap); }},
    };
    auto *bar = new QWidget;
    auto *wl = new WrapLayout(0, 5, bar);
    wl->setContentsMargins(10, 10, 10, 10);
    for (int i = 0; i < tools.size(); ++i) {
        const Tool &t = tools[i];
        // Copied out of the list, because tools is gone when the constructor ends. The first tool
        // gets no redraw() here: deleteField() may wait for an answer or close the window, so it
        // redraws by itself.
        std::function<void()> act = t.act;
        auto *b = print_edit::toolButton(t.icon, t.size, QString::fromUtf8(t.tip), i == 0 ? act : [this, act] {
            act();
            redraw();
        });
        b->setObjectName(QStringLiteral("fieldTool%1").arg(i + 1));
        tools_.append(b);
        wl->addWidget(b);
    }
    root->addWidget(bar);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *body = new QWidget;
    auto *bl = new QVBoxLayout(body);
    bl->setContentsMargins(10, 0, 10, 20);
    bl->setSpacing(8);
    bl->addWidget(textView(QStringLiteral("特殊"), TST::bodyBold()));
    auto *specials = new QWidget;
    auto *spl = new WrapLayout(15, 10, specials);
    spl->setContentsMargins(0, 0, 0, 0);
    // The position in this list is the kind that addSpecial() switches on, so the two must keep
    // the same order.
    const QStringList names{QStringLiteral("空白项"), QStringLiteral("横线---"), QStringLiteral("横线━━"), QStringLiteral("文字")};
    for (int i = 0; i < names.size(); ++i) {
        auto *b = new ExIconButton({.text = textView(names[i], {.fontSize = 12, .color = ThemeColor::text()}),
                                    .onPressed = [this, i] { addSpecial(i); },
                                    .padding = Insets{},
                                    .width = 90,
                                    .height = 35,
                                    .backgroundColor = ThemeColor::canvas(),
                                    .borderRadius = Radii::all(4),
                                    .tooltip = i == 0 ? QStringLiteral("添加一个空白占位区域") : QString()});
        b->setObjectName(QStringLiteral("special%1").arg(i));
        specials_.append(b);
        spl->addWidget(b);
    }
    bl->addWidget(specials);
    // The catalogue has a layout of its own, so that rebuildCatalogue() can swap it without
    // touching the special items above.
    catalogueBox_ = new QVBoxLayout;
    catalogueBox_->setContentsMargins(0, 0, 0, 0);
    bl->addLayout(catalogueBox_);
    bl->addStretch();
    scroll->setWidget(body);
    root->addWidget(scroll, 1);
    redraw();
}

ExIconButton *PrintEditFieldPage::toolButton(const QString &tooltip) const {
    for (ExIconButton *b : tools_)
        if (b->args().tooltip == tooltip)
            return b;
    return nullptr;
}

// Null for an unknown id. The button lives until the next redraw(), which makes new ones, so the
// pointer should not be kept.
ExButton *PrintEditFieldPage::catalogueButton(qint64 fieldId) const { return fieldButtons_.value(fieldId); }
QString PrintEditFieldPage::badgeOf(qint64 fieldId) const { return badges_.value(fieldId); }

// Has to follow each change to the row's fields, since nothing here watches the row. The strip and
// the empty box trade places depending on whether there are fields.
void PrintEditFieldPage::redraw() {
    const bool empty = row_->templateRow->fields.isEmpty();
    strip_->setVisible(!empty);
    empty_->setVisible(empty);
    strip_->update();
    rebuildCatalogue();
}

// Builds all groups again instead of a single button, because one change can move several badges:
// when the first of three fields goes, 2 and 3 become 1 and 2.
void PrintEditFieldPage::rebuildCatalogue() {
    // The press that led here may come from a button in this very catalogue, so the old widget
    // must live until its handler has returned.
    if (catalogue_) {
        catalogue_->hide();
        catalogue_->deleteLater();
    }
    fieldButtons_.clear();
    badges_.clear();
    catalogue_ = new QWidget;
    auto *l = new QVBoxLayout(catalogue_);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    const PrintTemplateRow &row = *row_->templateRow;
    for (const PrtFieldData &g : *groups_) {
        l->addWidget(textView(g.typeName.value_or(QString()), TST::bodyBold()));
        auto *wrap = new QWidget;
        // The gap is 10 minus the 7 that each box already reserves for its badge, so the visible
        // buttons still stand 10 apart.
        auto *wl = new WrapLayout(10 - int(kBadgeOut), 10 - int(kBadgeOut), wrap);
        wl->setContentsMargins(0, 0, 0, 0);
        for (const PrtFieldDataFieldList &f : g.fieldList) {
            const qint64 id = f.id.value_or(-1);
            const PrintFieldPtr chosen = fieldWithId(row, id);
            QString badge;
            // The place counts from 1 and includes special items: a catalogue field that follows
            // one blank item gets badge 2.
            if (chosen)
                badge = QString::number(row.fields.indexOf(chosen) + 1);
            // The handler holds its own copy of f. addCatalogueField() takes it by reference, and
            // the copy stays valid during the call because the old button is deleted later.
            auto *b = selectButton({.text = f.title.value_or(QString()),
                                    .selected = bool(chosen),
                                    .onPressed = [this, f] { addCatalogueField(f); },
                                    .width = 100});
            b->setObjectName(QStringLiteral("catalogue%1").arg(id));
            fieldButtons_.insert(id, b);
            if (!badge.isEmpty())
                badges_.insert(id, badge);
            wl->addWidget(badged(b, badge));
        }
        l->addWidget(wrap);
    }
    catalogueBox_->insertWidget(0, catalogue_);
}

// Works as a switch: a field already in the row is taken out, any other is added. A new one gets
// its title and a full-width colon as editable text, so "Name" starts as "Name：".
void PrintEditFieldPage::addCatalogueField(const PrtFieldDataFieldList &f) {
    const qint64 id = f.id.value_or(-1);
    if (const PrintFieldPtr chosen = fieldWithId(*row_->templateRow, id)) {
        row_->removeField(chosen);
    } else {
        const QString title = f.title.value_or(QString());
        row_->addField(QStringLiteral("field"),
                       {.align = 0, .exValue = title + QStringLiteral("："), .field = f, .style = f.style.value_or(QString()),
                        .value = title});
    }
    redraw();
}

void PrintEditFieldPage::addSpecial(int kind) {
    switch (kind) {
    case 0:
        row_->addField(QStringLiteral("text"), {.style = PrintStyle::plain});
        break;
    case 1:
        // For both lines the value is the character to repeat, not the finished line; cellText()
        // makes the run from it when painting.
        row_->addField(QStringLiteral("text"), {.align = 1, .style = PrintStyle::repeat, .value = QStringLiteral("-")});
        break;
    case 2:
        row_->addField(QStringLiteral("text"), {.align = 1, .style = PrintStyle::repeat, .value = QStringLiteral("━")});
        break;
    default:
        // Returns without redraw() because nothing has been added yet; addText() redraws once the
        // user has answered.
        addText();
        return;
    }
    redraw();
}

QCoro::Task<> PrintEditFieldPage::addText() {
    QPointer<PrintEditFieldPage> self(this);
    auto asking = print_edit::inputText(QString(), true);
    const std::optional<QString> typed = co_await asking;
    // Cancelled and empty input both add nothing. The window is tested first, as row_ must not be
    // touched after it is gone.
    if (!self || !typed || typed->isEmpty())
        co_return;
    row_->addField(QStringLiteral("text"), {.style = PrintStyle::plain, .value = *typed});
    redraw();
}

void PrintEditFieldPage::tapCell(int index) {
    PrintTemplateRow &row = *row_->templateRow;
    if (index < 0 || index >= row.fields.size())
        return;
    const PrintFieldPtr f = row.fields[index];
    // The first press just selects, so that a field can be picked for the tool bar without opening
    // the input.
    if (row.selectField != f) {
        row.selectField = f;
        redraw();
        return;
    }
    editCell(f);
}

// The field is passed by value, so the coroutine shares ownership and the field stays alive while
// the question is open.
QCoro::Task<> PrintEditFieldPage::editCell(PrintFieldPtr field) {
    QPointer<PrintEditFieldPage> self(this);
    if (field->type == QLatin1String("field")) {
        const QString ex = field->exValue.value_or(QString());
        // The input starts with what the strip shows, without the dashes.
        auto asking = print_edit::inputText(ex.isEmpty() ? field->title.value_or(QString()) : ex, false);
        const std::optional<QString> typed = co_await asking;
        if (!self || !typed)
            co_return;
        // An empty answer is accepted here: the strip then falls back to the title and marks the
        // field as unset.
        field->exValue = *typed;
    } else {
        auto asking = print_edit::inputText(fieldValue(*field), true);
        const std::optional<QString> typed = co_await asking;
        if (!self || !typed)
            co_return;
        // The value is held twice, in the field and in the cell that points to it, so both have to
        // be changed.
        field->value = *typed;
        // The cell shows what it holds.
        for (PrintCell &c : row_->cells)
            if (c.field == field)
                c.value = *typed;
    }
    // The edit writes straight into the field, so the row has to be marked as changed by hand.
    row_->changed = true;
    redraw();
}

QCoro::Task<> PrintEditFieldPage::deleteField() {
    QPointer<PrintEditFieldPage> self(this);
    // As long as the row has cells, a press removes a field without asking. Once none are left,
    // the same button offers to delete the whole row.
    if (!row_->cells.isEmpty()) {
        row_->removeField();
        redraw();
        co_return;
    }
    auto asking = showConfirmDialog(QStringLiteral("确认删除本行模板吗？"));
    const bool yes = co_await asking;
    if (!self || !yes)
        co_return;
    PrintModel::instance().deletePrintRow(row_);
    // Closing comes last, after the model has let go of the row, because the window may not
    // outlive it.
    ModalRoute::closeOwn(this);
}

void PrintEditFieldPage::save() {
    PrintModel &m = PrintModel::instance();
    // The cells from the fields, as the editor rows are laid out.
    QList<PrintCell> cells;
    // What counts is whether a title is set, not whether it has text: an empty title still wins
    // over the value.
    for (const PrintFieldPtr &f : row_->templateRow->fields)
        cells << PrintCell(f->title ? *f->title : fieldValue(*f), f);
    if (isNew_) {
        row_->templateRow->data.rowType = QStringLiteral("text");
        // Makes room before the insert, while the loop can't yet meet the new row and move it too.
        // For a new row at order 2, rows 0 and 1 stay, and 2 and 3 become 3 and 4.
        const qint64 order = row_->templateRow->data.rowOrder.value_or(0);
        for (const PrintRowPtr &other : m.templateRowList)
            if (other->templateRow->data.rowOrder.value_or(0) >= order)
                other->templateRow->data.rowOrder = other->templateRow->data.rowOrder.value_or(0) + 1;
        m.insertTemplateRow(cells, row_);
    } else {
        // An existing row keeps its place among the others, so no other order changes; it gets the
        // new cells before the model lays it out again.
        row_->cells = cells;
        m.editTemplateRow(row_);
    }
    ModalRoute::closeOwn(this);
}
