/*
 * Builds a one-line search box and turns its text changes into calls of onSearch. Each change goes
 * through changed(), which keeps the text and starts the delay timer; when that fires, the kept
 * text is reported. An emptied box doesn't wait: its empty text is reported straight from
 * changed().
 */
#include "widgets/editor/search_editor.h"

#include "widgets/editor/text_editor.h"
#include "widgets/ex_icon.h"
#include "widgets/layout/flex_list.h"
#include "util/theme.h"


SearchEditor::SearchEditor(SearchEditorArgs args, QWidget *parent)
    : QWidget(parent), args_(std::move(args)), controller_(new TextController(QString(), this)) {
    // changed() has already reported an empty text, so the timer stays silent for it. With "ab"
    // typed and cleared within 300 ms, onSearch gets "" once and never "ab".
    connect(&searchDelay_, &DelayTimer::timeout, this, [this] {
        if (!typedText_.isEmpty() && args_.onSearch)
            args_.onSearch(typedText_);
    });
    auto *icon = new FlexList({new ExIcon(59260, {.color = KitColor::secondaryText(), .size = 20})},
                              {.axis = FlexAxis::row, .mainSize = MainAxisSize::min, .padding = Insets{6, 0, 6, 0}});
    // The clear button empties the box through the change callback, which
    // reports the empty text at once (one report, not two).
    editor_ = new TextEditor({.autoSelection = true,
                              .showClear = true,
                              .height = 32,
                              .width = args_.width,
                              .controller = controller_,
                              .textInputAction = TextInputAction::next,
                              .onChanged = [this](const QString &t) { changed(t); },
                              .borderRadius = Radii::all(30),
                              .borderColor = ThemeColor::outline(),
                              .contentPadding = Insets::all(4),
                              .hintText = args_.hint,
                              .textAlign = Qt::AlignLeft,
                              .maxLines = 1,
                              .prefix = icon,
                              .hoverColor = KitColor::fieldHover()});
    auto *l = new FlexLayout(FlexAxis::row, this);
    l->setContentsMargins(10, 0, 10, 0);
    l->addWidget(editor_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SearchEditor::changed(const QString &text) {
    // A lone space is dropped before typedText_ is touched, so it neither starts the timer nor
    // replaces the text of a wait that is running.
    if (text == QStringLiteral(" "))
        return;
    typedText_ = text;
    searchDelay_.start();
    if (text.isEmpty() && args_.onSearch)
        args_.onSearch(QString());
}
