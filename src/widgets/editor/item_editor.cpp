/*
 * Builds form rows that pair a label with a value, and supplies the border lines such rows can
 * draw. The editable row is put together once in its constructor, which passes the caller's
 * options and callbacks on to a text editor; the read-only row shows two texts. The border reports
 * the room its lines need and paints them within that same room, so a row that uses both keeps its
 * content clear of the lines.
 */
#include "widgets/editor/item_editor.h"

#include "widgets/flex_layout.h"
#include "widgets/text/super_rich_text.h"
#include "util/theme.h"

#include <QPainter>
#include <cmath>

// An absent side takes no room: a border with just a bottom line of width 1 gives 0, 0, 0, 1.
Insets RowBorder::insets() const {
    auto w = [](const std::optional<BorderSide> &s) { return s ? s->width : 0.0; };
    return {w(left), w(top), w(right), w(bottom)};
}

// Each line is a filled band lying wholly inside r, as wide as insets() reserves for it. With r at
// 0,0 and 100 by 40, a bottom line of width 1 fills y from 39 to 40. The left and right bands come
// last and run the full height, so they cover the corners.
void RowBorder::paint(QPainter &p, const QRectF &r) const {
    auto fill = [&p](const std::optional<BorderSide> &s, const QRectF &band) {
        if (s && s->width > 0)
            p.fillRect(band, s->color);
    };
    fill(top, QRectF(r.left(), r.top(), r.width(), top ? top->width : 0));
    fill(bottom, QRectF(r.left(), r.bottom() - (bottom ? bottom->width : 0), r.width(), bottom ? bottom->width : 0));
    fill(left, QRectF(r.left(), r.top(), left ? left->width : 0, r.height()));
    fill(right, QRectF(r.right() - (right ? right->width : 0), r.top(), right ? right->width : 0, r.height()));
}

ItemEditor::ItemEditor(ItemEditorArgs args, QWidget *parent) : QWidget(parent) {
    titleBox_ = new QWidget;
    auto *titles = new FlexLayout(FlexAxis::column, titleBox_);
    titles->setCrossAlignment(CrossAxisAlignment::start);
    titles->setMainAlignment(MainAxisAlignment::center);
    if (args.title)
        titles->addWidget(args.title);
    if (args.subtitle)
        titles->addWidget(args.subtitle);
    // A fixed width makes the fields line up in stacked rows that use the same titleWidth, however
    // long their labels are.
    titleBox_->setFixedWidth(int(std::lround(args.titleWidth)));

    TextStyle style = args.style.value_or(TextStyle{});
    style.height = 1.5;
    // A local copy for the onClear lambda to capture: args ends with the constructor, while the
    // lambda lives on in the editor. Without a controller the lambda does nothing.
    TextController *controller = args.controller;
    editor_ = new TextEditor({.autoSelection = true,
                              .onBlur = std::move(args.onBlur),
                              .showClear = args.showClear,
                              .height = args.height,
                              .iniValue = args.iniValue,
                              .controller = controller,
                              .onClear = [controller] {
                                  if (controller)
                                      controller->setText(QString());
                              },
                              .onSubmitted = std::move(args.onSubmitted),
                              .textInputAction = args.textInputAction,
                              .onChanged = std::move(args.onChanged),
                              .decimalPlaces = args.decimalPlaces,
                              .enableMinus = false,
                              .fillColor = args.fillColor,
                              .borderColor = args.borderColor,
                              .contentPadding = Insets::all(4),
                              .hintText = args.hintText,
                              .keyboardType = args.keyboardType,
                              .style = style,
                              .textAlign = args.textAlign,
                              .autofocus = args.autofocus,
                              .maxLines = args.expands ? 1 : args.maxLines,
                              .maxLength = args.maxLength,
                              .expands = args.expands});

    if (args.expands)
        editor_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto *row = new FlexLayout(FlexAxis::row, this);
    // The row has no box of its own between margin and padding, so both become one contents
    // margin: 4 and 10 on a side give 14.
    row->setContentsMargins((args.margin.value_or(Insets{}) + args.padding).margins());
    // An expanding field can be much taller than the label, so the label then stays at the top
    // instead of the middle.
    row->setCrossAlignment(args.expands ? CrossAxisAlignment::start : CrossAxisAlignment::center);
    row->addWidget(titleBox_);
    row->addWidget(editor_, 1);
    if (args.suffix)
        row->addWidget(args.suffix);
    setSizePolicy(QSizePolicy::Expanding, args.expands ? QSizePolicy::Expanding : QSizePolicy::Preferred);
}

ItemText::ItemText(ItemTextArgs args, QWidget *parent) : QWidget(parent) {
    auto *row = new FlexLayout(FlexAxis::row, this);
    row->setContentsMargins(args.padding.margins());
    row->addWidget(textView(args.title, TST::label()));
    auto *value = textView(args.value, TST::labelBold());
    value->setObjectName(QStringLiteral("itemTextValue"));
    // The value's own width is ignored, so a long text cannot widen the row; it gets what the
    // title leaves.
    value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(value, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}
