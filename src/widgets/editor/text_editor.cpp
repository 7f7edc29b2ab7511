/*
 * Wraps a one-line or multi-line Qt field in a decorated box with filters, a length limit and a
 * clear button. A user's edit lands in the field first; userEdited filters it against the
 * controller's text, writes a corrected text back, then stores it in the controller and tells the
 * callbacks. Text set on the controller from outside goes the other way, straight into the field.
 * The syncing_ flag marks the editor's own writes so that neither direction sets off the other. An
 * event filter on the field follows focus, taps and keys.
 */
#include "widgets/editor/text_editor.h"

#include "widgets/button/ex_icon_button.h"
#include "widgets/layout/flex_layout.h"
#include "widgets/layout/flex_list.h"
#include "widgets/text/super_rich_text.h"
#include "util/theme.h"
#include "util/toast.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <cmath>
#include <utility>

namespace {
// Characters as the user sees them (a surrogate pair or a combined mark is one).
QList<qsizetype> graphemeEnds(const QString &s) {
    // Holds the end offset of each character in UTF-16 units, so its size is the character count.
    // An "a" followed by one surrogate pair gives {1, 3}.
    QList<qsizetype> ends;
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, s);
    f.toStart();
    // toNextBoundary returns -1 once the end is passed, which stops the loop; an empty string
    // gives an empty list.
    for (qsizetype p = f.toNextBoundary(); p > 0; p = f.toNextBoundary())
        ends.append(p);
    return ends;
}

// Whether `now` is `before` with text put in at one place and nothing removed.
bool isInsertion(const QString &before, const QString &now) {
    qsizetype p = 0;
    while (p < before.size() && p < now.size() && before[p] == now[p])
        ++p;
    // The common tail may not overlap the common head found above. For "aa" to "aaa" the head
    // takes 2, the tail 0, and 2 equals the old size, so it is an insertion. For "abc" to "axc"
    // head and tail give 1 + 1, short of 3, so something was replaced.
    qsizetype q = 0;
    while (q < before.size() - p && q < now.size() - p && before[before.size() - 1 - q] == now[now.size() - 1 - q])
        ++q;
    return p + q == before.size();
}

// Needs a maxLength of at least 1, as it indexes the end before it; both callers check that first.
// Cutting at a character's end keeps surrogate pairs whole.
QString truncated(const QString &s, int maxLength) {
    const auto ends = graphemeEnds(s);
    return ends.size() <= maxLength ? s : s.left(ends[maxLength - 1]);
}
} // namespace

InputFormatter allowFormatter(const QRegularExpression &re) {
    return [re](const QString &, const QString &newText) {
        QString out;
        // All matches are joined and the rest is dropped; no match gives an empty text. An
        // expression anchored with ^ can match only once, so everything after that match goes too.
        for (auto it = re.globalMatch(newText); it.hasNext();)
            out += it.next().captured(0);
        return out;
    };
}

InputFormatter dateMaskFormatter() {
    return [](const QString &, const QString &typed) {
        QString digits;
        for (QChar ch : typed)
            if (ch.isDigit() && digits.size() < 8)
                digits.append(ch);
        QString out;
        for (int i = 0; i < digits.size(); ++i) {
            // A dash comes with the digit after it: "2024" stays as it is and "20240" becomes
            // "2024-0". Deleting that digit therefore takes the dash away as well, and the user
            // never gets stuck on it.
            if (i == 4 || i == 6)
                out.append(QLatin1Char('-'));
            out.append(digits[i]);
        }
        return out;
    };
}

InputFormatter decimalFormatter(std::optional<int> decimalPlaces, bool enableMinus) {
    // At least one digit must come before the point. With two places "12.345" is cut to "12.34",
    // while ".5" matches nothing and leaves an empty text.
    const QString number = QStringLiteral("[0-9]+(\\.)?[0-9]{0,%1}").arg(decimalPlaces.value_or(4));
    // The minus is the first key of a negative number, so it stays on its own.
    if (enableMinus)
        return allowFormatter(QRegularExpression(QStringLiteral("^(-?") + number + QStringLiteral("|-)")));
    const InputFormatter allow = allowFormatter(QRegularExpression(QStringLiteral("^") + number));
    return [allow](const QString &oldText, const QString &newText) {
        // Refused out loud, the text left as it was: dropped quietly it turned -3 into 3.
        if (newText.startsWith(QLatin1Char('-')) && !oldText.startsWith(QLatin1Char('-'))) {
            Toast::show(QStringLiteral("不允许输入负数!"));
            return allow(oldText, oldText);
        }
        return allow(oldText, newText);
    };
}

// An equal text sends no signal, which also ends any round trip between listeners that set each
// other. The new text is stored before the signal, so a slot that calls text() reads the new
// value.
void TextController::setText(const QString &text) {
    if (text == text_)
        return;
    text_ = text;
    Q_EMIT textChanged(text_);
}

TextEditor::TextEditor(TextEditorArgs args, QWidget *parent)
    : QWidget(parent), args_(std::move(args)), showClear_(args_.showClear) {
    // A controller passed in stays with its owner, and iniValue is then ignored. One made here is
    // a child of the editor and goes with it.
    controller_ = args_.controller ? args_.controller : new TextController(args_.iniValue.value_or(QString()), this);

    // A given list replaces the numeric filter even on a decimal keyboard, and an empty list means
    // no filter at all.
    if (args_.inputFormatters)
        formatters_ = *args_.inputFormatters;
    else if (args_.keyboardType == KeyboardType::decimal)
        formatters_ = {decimalFormatter(args_.decimalPlaces, args_.enableMinus.value_or(false))};

    // The builder sets area_ or field_, and input(), sizeHint() and linesHeight() choose between
    // the two, so it must run before any of them is used.
    QWidget *input = args_.maxLines > 1 || args_.expands ? buildArea() : buildLine();
    input->setFont(fontFor(args_.style.value_or(TextStyle{}), input->font()));
    QPalette pal = input->palette();
    // The field paints no background of its own, so the fill and hover colour drawn by paintEvent
    // show through.
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, args_.style && args_.style->color ? *args_.style->color : ThemeColor::text());
    pal.setColor(QPalette::PlaceholderText, args_.hintStyle && args_.hintStyle->color ? *args_.hintStyle->color : ThemeColor::hint());
    input->setPalette(pal);
    input->setAttribute(Qt::WA_MacShowFocusRect, false);
    if (args_.enabled)
        input->setEnabled(*args_.enabled);
    input->installEventFilter(this);

    clear_ = new ExIconButton({.icon = 59136, .text = nullptr, .onPressed = [this] { clearText(); },
                               .padding = Insets{5, 0, 5, 0}, .iconSize = 20, .color = ThemeColor::hint(),
                               .borderRadius = Radii::all(20)});
    clear_->setMaximumWidth(50);
    clear_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    clear_->hide();

    auto *row = new FlexLayout(FlexAxis::row, this);
    // The layout keeps clear of all three insets, while paintEvent draws the box inside the margin
    // alone; padding and content padding thus lie within the outline.
    row->setContentsMargins((args_.margin.value_or(Insets{}) + args_.padding.value_or(Insets{}) + args_.contentPadding).margins());
    if (args_.prefix) {
        args_.prefix->setMaximumWidth(50);
        row->addWidget(args_.prefix);
    }
    input->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (area_ && !args_.expands)
        // Centred in the box, never taller than its lines.
        area_->setMaximumHeight(linesHeight());
    row->addWidget(input, 1);
    row->addWidget(clear_);

    const QSize hint = sizeHint();
    if (args_.height)
        setFixedHeight(hint.height());
    if (args_.width)
        setFixedWidth(hint.width());
    setSizePolicy(args_.width ? QSizePolicy::Fixed : QSizePolicy::Expanding,
                  args_.height ? QSizePolicy::Fixed : QSizePolicy::Preferred);
    setAttribute(Qt::WA_Hover);

    // Reached with work to do when someone else sets the controller's text. The text goes to the
    // field without filters or onChanged. Having the editor as context drops the connection when
    // it is destroyed, even if a shared controller lives on.
    connect(controller_, &TextController::textChanged, this, [this](const QString &t) {
        if (syncing_ || fieldText() == t)
            return;
        setFieldText(t);
        refreshClear();
    });
}

namespace {
// Qt hides the hint of a centred field while it has the focus; a search box
// keeps saying what it searches until something is typed.
class HintLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void paintEvent(QPaintEvent *e) override {
        QLineEdit::paintEvent(e);
        // Draws in just the case the base class leaves out: focused, empty and centred. In any
        // other case the hint would be painted twice or over the text.
        if (!hasFocus() || !text().isEmpty() || placeholderText().isEmpty() || !(alignment() & Qt::AlignHCenter))
            return;
        QPainter p(this);
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(rect(), Qt::AlignCenter, placeholderText());
    }
};
} // namespace

QWidget *TextEditor::buildLine() {
    field_ = new HintLineEdit(this);
    field_->setFrame(false);
    field_->setText(controller_->text());
    field_->setPlaceholderText(args_.hintText);
    field_->setAlignment((args_.textAlign & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    if (args_.obscureText)
        field_->setEchoMode(QLineEdit::Password);
    field_->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;lineedit-password-character:8226;}"));
    // textEdited comes from the user's edits and not from setText, so the one-line field needs no
    // syncing_ guard here.
    connect(field_, &QLineEdit::textEdited, this, &TextEditor::userEdited);
    connect(field_, &QLineEdit::returnPressed, this, &TextEditor::submit);
    return field_;
}

QWidget *TextEditor::buildArea() {
    area_ = new QPlainTextEdit(this);
    area_->setFrameShape(QFrame::NoFrame);
    // Tab leaves the area instead of typing a tab character; submit() relies on this when it sends
    // a Tab to move the focus.
    area_->setTabChangesFocus(true);
    area_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area_->setPlaceholderText(args_.hintText);
    // The default margin would add to the text's height and make linesHeight() too small for its
    // lines.
    area_->document()->setDocumentMargin(0);
    QTextOption option = area_->document()->defaultTextOption();
    option.setAlignment(args_.textAlign & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    area_->document()->setDefaultTextOption(option);
    area_->setStyleSheet(QStringLiteral("QPlainTextEdit{background:transparent;}"));
    area_->viewport()->setAutoFillBackground(false);
    // Mouse presses in a scroll area go to its viewport, so the filter must sit there too for
    // onTap to run.
    area_->viewport()->installEventFilter(this);
    syncing_ = true;
    area_->setPlainText(controller_->text());
    syncing_ = false;
    // Typing, pasting, dropping and undo all end here; the filters judge the
    // whole new text, as for the one-line field.
    connect(area_, &QPlainTextEdit::textChanged, this, [this] {
        // Unlike textEdited, this signal also follows setPlainText, so the editor's own writes
        // must be skipped or they would be filtered as typing.
        if (!syncing_)
            userEdited(area_->toPlainText());
    });
    return area_;
}

int TextEditor::linesHeight() const {
    const QFontMetricsF fm(area_ ? area_->font() : field_->font());
    // The style's height multiplies the font's line spacing. With a spacing of 16, a height of 1.5
    // and three lines this gives 72, and 74 with the two spare pixels.
    const double line = fm.lineSpacing() * args_.style.value_or(TextStyle{}).height.value_or(1.0);
    return int(std::ceil(line * std::max(1, args_.maxLines))) + 2;
}

QWidget *TextEditor::input() const { return area_ ? static_cast<QWidget *>(area_) : field_; }

bool TextEditor::enterStartsLine() const {
    return area_ && args_.keyboardType.value_or(KeyboardType::multiline) == KeyboardType::multiline;
}

QString TextEditor::fieldText() const { return area_ ? area_->toPlainText() : field_->text(); }

void TextEditor::setFieldText(const QString &text) {
    if (!area_) {
        field_->setText(text);
        return;
    }
    // setPlainText puts the cursor at the start, so it is moved to the end; a caller that wants
    // another place sets it afterwards.
    syncing_ = true;
    area_->setPlainText(text);
    area_->moveCursor(QTextCursor::End);
    syncing_ = false;
}

int TextEditor::cursorPosition() const { return area_ ? area_->textCursor().position() : field_->cursorPosition(); }

void TextEditor::setCursorPosition(int pos) {
    if (!area_) {
        field_->setCursorPosition(pos);
        return;
    }
    QTextCursor c = area_->textCursor();
    // QTextCursor refuses a position outside the document, so it is brought into range first.
    c.setPosition(std::clamp(pos, 0, int(area_->toPlainText().size())));
    area_->setTextCursor(c);
}

void TextEditor::selectAllText() {
    if (area_)
        area_->selectAll();
    else
        field_->selectAll();
}

QString TextEditor::text() const { return controller_->text(); }

QSize TextEditor::sizeHint() const {
    const Insets outer = args_.margin.value_or(Insets{});
    const Insets inner = outer + args_.padding.value_or(Insets{}) + args_.contentPadding;
    const int content = area_ ? linesHeight() : field_->sizeHint().height();
    // A given height is that of the box alone and the margin comes on top: 40 with 10 above and
    // below makes 60. Without one, the content grows by all three insets.
    const int h = args_.height ? int(std::lround(*args_.height + outer.height())) : content + int(inner.height());
    const int w = args_.width ? int(std::lround(*args_.width + outer.width())) : 120;
    return QSize(w, h);
}

// Each filter gets the output of the one before it, but the same old text. An empty function in
// the list is skipped.
QString TextEditor::filtered(const QString &oldText, const QString &newText) const {
    QString t = newText;
    for (const auto &f : formatters_)
        if (f)
            t = f(oldText, t);
    // A limit of zero or less counts as none.
    if (args_.maxLength && *args_.maxLength > 0) {
        const int max = *args_.maxLength;
        // A full field refuses text added at the cursor; text put in place of
        // a selection is cut at the limit instead.
        if (graphemeEnds(t).size() > max)
            t = graphemeEnds(oldText).size() == max && isInsertion(oldText, t) ? oldText : truncated(t, max);
    }
    return t;
}

void TextEditor::userEdited(const QString &text) {
    const QString old = controller_->text();
    const QString t = filtered(old, text);
    // Taken out as it is read, so one key's snapshot serves one edit at most and a later paste
    // from the menu does not find it again.
    const std::optional<KeySelection> before = std::exchange(beforeKey_, std::nullopt);
    if (t == old && text != old && field_ && before) {
        // A refused key changes nothing, not even the selection it would have typed over.
        setFieldText(old);
        // A start of -1 means there was no selection, and the range must still fit the old text;
        // otherwise just the cursor is put back.
        if (before->start >= 0 && before->start + before->length <= old.size())
            field_->setSelection(before->start, before->length);
        else
            field_->setCursorPosition(std::min(before->cursor, int(old.size())));
        return;
    }
    if (t != text) {
        // Must be read before setFieldText moves the cursor. It shifts by as much as the filters
        // changed the length: "20240" with the cursor at 5 becomes "2024-0", and 5 - (5 - 6) puts
        // it at 6.
        const int cursor = std::min(int(t.size()), cursorPosition() - int(text.size() - t.size()));
        setFieldText(t);
        setCursorPosition(std::max(0, cursor));
    }
    // The filters undid the edit, so the field is already put right and no callback hears of it.
    if (t == old)
        return;
    afterChange(t);
}

void TextEditor::pasteText(const QString &text) {
    const QString old = controller_->text();
    QString t = text;
    for (const auto &f : formatters_)
        if (f)
            t = f(old, t);
    // Cut at the limit without the full-field rule of filtered(), since the whole text is
    // replaced. With a limit of 3, "xabc" pasted over "abc" gives "xab"; filtered() would take it
    // for an insertion and keep "abc".
    if (args_.maxLength && *args_.maxLength > 0)
        t = truncated(t, *args_.maxLength);
    setFieldText(t);
    if (t != old)
        afterChange(t);
}

void TextEditor::afterChange(const QString &text) {
    syncing_ = true;
    controller_->setText(text);
    // Lowered before onChanged runs, so a callback that sets the controller's text still reaches
    // the field.
    syncing_ = false;
    if (args_.onChanged)
        args_.onChanged(text);
    // A single space counts as empty here. Without args_.showClear the flag keeps its initial
    // false and the button stays hidden.
    if (args_.showClear)
        showClear_ = !(text.isEmpty() || text == QStringLiteral(" "));
    refreshClear();
}

bool TextEditor::clearButtonShown() const { return showClear_ && focused_ && !controller_->text().isEmpty(); }

void TextEditor::refreshClear() {
    clear_->setVisible(clearButtonShown());
    update();
}

void TextEditor::clearText() {
    syncing_ = true;
    controller_->setText(QString());
    syncing_ = false;
    // The controller was emptied under syncing_, so its slot did not touch the field and it is
    // emptied here. The filters are not asked; onChanged hears the empty text before onClear runs.
    setFieldText(QString());
    refreshClear();
    if (args_.onChanged)
        args_.onChanged(QString());
    if (args_.onClear)
        args_.onClear();
}

void TextEditor::submit() {
    // A given onEditingComplete takes the place of dropping the focus. When the focus is dropped
    // here, the FocusOut arrives at once, so onBlur runs before onSubmitted.
    if (args_.onEditingComplete)
        args_.onEditingComplete();
    else if (args_.textInputAction == TextInputAction::done)
        input()->clearFocus();
    if (args_.onSubmitted)
        args_.onSubmitted(controller_->text());
    if (args_.textInputAction == TextInputAction::next) {
        // A made-up Tab lets Qt's own focus order choose the next widget. sendEvent delivers it
        // before returning, so the event can live on the stack.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(input(), &tab);
    }
}

bool TextEditor::eventFilter(QObject *watched, QEvent *event) {
    QWidget *in = input();
    // The event kind first: the area may be half destroyed when its viewport still reports.
    if (event->type() == QEvent::MouseButtonPress && area_ && watched == area_->viewport()) {
        if (args_.onTap)
            args_.onTap();
    } else if (watched == in) {
        switch (event->type()) {
        case QEvent::FocusIn:
            // Set before refreshClear, which reads it to decide on the button.
            focused_ = true;
            refreshClear();
            if (args_.onFocus)
                args_.onFocus();
            if (args_.autoSelection) {
                selectAllText();
                // A click that gave the focus would place the cursor after us.
                QTimer::singleShot(0, this, [this] {
                    // The focus may have moved on before the timer fires, and then nothing is
                    // selected.
                    if (input()->hasFocus())
                        selectAllText();
                });
            }
            break;
        case QEvent::FocusOut:
            focused_ = false;
            refreshClear();
            if (args_.onBlur)
                args_.onBlur(controller_->text());
            break;
        case QEvent::MouseButtonPress:
            if (args_.onTap)
                args_.onTap();
            break;
        case QEvent::KeyPress:
            // The filter sees the key before the field does, so this is still the selection the
            // key would type over. userEdited restores it if the key is refused.
            if (field_)
                beforeKey_ = KeySelection{field_->selectionStart(), int(field_->selectedText().size()),
                                          field_->cursorPosition()};
            if (area_) {
                auto *k = static_cast<QKeyEvent *>(event);
                // QPlainTextEdit has no returnPressed signal, so Enter is caught here, and
                // returning true keeps the line break out of the text.
                if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !enterStartsLine()) {
                    submit();
                    return true;
                }
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TextEditor::showEvent(QShowEvent *) {
    if (args_.autofocus && !autofocusDone_) {
        // Only the first show takes the focus; hiding and showing the editor again leaves it where
        // it is.
        autofocusDone_ = true;
        // Put off until the event loop runs again, when the show event has been dealt with.
        QTimer::singleShot(0, this, [this] { input()->setFocus(Qt::OtherFocusReason); });
    }
}

void TextEditor::enterEvent(QEnterEvent *) {
    hovered_ = true;
    update();
}

void TextEditor::leaveEvent(QEvent *) {
    hovered_ = false;
    update();
}

void TextEditor::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const QRectF box = args_.margin.value_or(Insets{}).shrink(QRectF(rect()));
    BoxDecoration d;
    d.radius = args_.borderRadius.value_or(Radii::all(5));
    d.color = args_.fillColor;
    if (args_.borderColor)
        d.border = BorderSide{*args_.borderColor, 1};
    d.paint(p, box);
    // The hover colour goes over the fill with the same corners; a box without a fill, or with a
    // disabled field, does not react to the mouse.
    if (hovered_ && args_.fillColor && input()->isEnabled()) {
        BoxDecoration h;
        h.radius = d.radius;
        h.color = args_.hoverColor;
        h.paint(p, box);
    }
}

TextInputTile::TextInputTile(TextInputTileArgs args, QWidget *parent) : QWidget(parent) {
    auto *title = new SuperRichText({MarkerText{QStringLiteral("┋"), {.fontSize = 13, .fontWeight = 700}}},
                                    QStringLiteral("┋") + args.title + QStringLiteral("┋") + args.subTitle,
                                    SuperRichTextArgs{.style = TST::caption()});
    QWidget *body;
    // Without a value there is just an add icon and editor() stays null, so callers must check it.
    // An empty string is still a value and gets an editor.
    if (!args.value) {
        body = new ExIconButton({.icon = 58914, .text = nullptr});
    } else {
        // If a controller is passed, the text shown comes from it and not from the value.
        editor_ = new TextEditor({.height = 40, .iniValue = args.value, .controller = args.controller,
                                  .onChanged = [](const QString &) {}, .padding = args.padding,
                                  .margin = Insets{0, 10, 0, 10}, .fillColor = ThemeColor::canvas(),
                                  .borderRadius = Radii::all(5), .style = args.style});
        body = editor_;
    }
    auto *l = new FlexLayout(FlexAxis::column, this);
    l->setContentsMargins(0, 10, 0, 10);
    l->setCrossAlignment(CrossAxisAlignment::start);
    l->addWidget(title);
    l->addWidget(body);
}
