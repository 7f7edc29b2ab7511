#pragma once

#include "widgets/paint/box_decoration.h"
#include "util/text_style.h"

#include <QPointer>
#include <QRegularExpression>
#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class ExIconButton;

enum class KeyboardType { text, multiline, number, decimal, phone, email };
enum class TextInputAction { next, done };

// Turns the text an edit would leave into the text the field takes.
using InputFormatter = std::function<QString(const QString &oldText, const QString &newText)>;
// Keeps only what the expression matches in the new text.
InputFormatter allowFormatter(const QRegularExpression &re);
// The app's numeric filter: leading digits (or a minus and digits with
// `enableMinus`), an optional point and at most `decimalPlaces` (4) digits.
InputFormatter decimalFormatter(std::optional<int> decimalPlaces, bool enableMinus);
// The date mask "9999-99-99": at most eight digits, the dashes put in as they are reached.
InputFormatter dateMaskFormatter();

// The text of a field, owned by whoever made it. Setting it directly is not
// an edit: no filter applies and no change callback runs.
class TextController : public QObject {
    Q_OBJECT
public:
    explicit TextController(const QString &text = QString(), QObject *parent = nullptr)
        : QObject(parent), text_(text) {}
    QString text() const { return text_; }
    void setText(const QString &text);

Q_SIGNALS:
    void textChanged(const QString &text);

private:
    QString text_;
};

struct TextEditorArgs {
    std::optional<TextStyle> hintStyle;
    bool autoSelection = true;
    std::function<void()> onFocus;
    std::function<void(const QString &)> onBlur;
    bool showClear = false;
    std::optional<double> height = 40; // of the box; none: as tall as `maxLines` lines
    std::optional<double> width;
    std::optional<QString> iniValue;
    TextController *controller = nullptr; // none: the editor makes its own
    std::function<void()> onClear;
    std::function<void(const QString &)> onSubmitted;
    TextInputAction textInputAction = TextInputAction::next;
    std::function<void(const QString &)> onChanged;
    std::optional<int> decimalPlaces;
    std::optional<bool> enableMinus;
    std::optional<Insets> padding;
    std::optional<Insets> margin;
    std::optional<QColor> fillColor;
    std::optional<Radii> borderRadius;
    std::optional<QColor> borderColor;
    Insets contentPadding = Insets::all(4);
    QString hintText = QStringLiteral("请输入");
    std::optional<KeyboardType> keyboardType;
    std::optional<TextStyle> style;
    Qt::Alignment textAlign = Qt::AlignLeft;
    bool autofocus = false;
    int maxLines = 1; // above 1: a multi-line field
    std::optional<int> maxLength;
    std::function<void()> onEditingComplete;
    std::optional<QList<InputFormatter>> inputFormatters;
    std::function<void()> onTap;
    std::optional<bool> enabled;
    bool expands = false; // a multi-line field that fills the box's height, without a line limit
    bool obscureText = false;
    QWidget *prefix = nullptr;
    QColor hoverColor = KitColor::fieldHover();
};

// The single text field of the app: a fixed box with the app's outline,
// fill and hint, a clear button, focus callbacks, focus moving on Enter, and
// the numeric filter for decimal keyboards. With `maxLines` above 1 it is a
// multi-line field under the same filters and length limit; Enter there
// starts a new line when the keyboard is the multi-line one (the default).
class TextEditor : public QWidget {
    Q_OBJECT
public:
    explicit TextEditor(TextEditorArgs args = {}, QWidget *parent = nullptr);

    // The one-line field (none when multi-line).
    QLineEdit *field() const { return field_; }
    // The multi-line field (none for one line).
    QPlainTextEdit *area() const { return area_; }
    // Whichever field the editor has: the one that takes the focus.
    QWidget *input() const;
    bool isMultiline() const { return area_ != nullptr; }
    // Whether Enter starts a new line rather than submitting.
    bool enterStartsLine() const;
    TextController *controller() const { return controller_; }
    QString text() const;
    bool hasFieldFocus() const { return focused_; }
    bool clearButtonShown() const;
    ExIconButton *clearButton() const { return clear_; }

    // The filters of typed text (given, or the numeric filter), in order.
    const QList<InputFormatter> &formatters() const { return formatters_; }
    // What an edit from `oldText` to `newText` leaves, after the filters and
    // the length limit.
    QString filtered(const QString &oldText, const QString &newText) const;
    // Puts pasted text in place of the whole text, through the same filters
    // and length limit as typing.
    void pasteText(const QString &text);

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void showEvent(QShowEvent *) override;

private:
    void userEdited(const QString &text);
    void afterChange(const QString &text);
    void submit();
    void clearText();
    void refreshClear();
    QString fieldText() const;
    void setFieldText(const QString &text);
    int cursorPosition() const;
    void setCursorPosition(int pos);
    void selectAllText();
    QWidget *buildLine();
    QWidget *buildArea();
    // Height of `maxLines` lines of the field's font.
    int linesHeight() const;

    TextEditorArgs args_;
    TextController *controller_;
    QLineEdit *field_ = nullptr;
    QPlainTextEdit *area_ = nullptr;
    ExIconButton *clear_;
    QList<InputFormatter> formatters_;
    bool focused_ = false;
    bool showClear_;
    bool hovered_ = false;
    bool autofocusDone_ = false;
    bool syncing_ = false;
    // The field's selection before the key being handled: a key the filter refuses leaves it as it was.
    struct KeySelection {
        int start = -1; // -1: no selection, only the cursor
        int length = 0;
        int cursor = 0;
    };
    std::optional<KeySelection> beforeKey_;
};

struct TextInputTileArgs {
    QString title;
    QString subTitle;
    std::optional<QString> value;
    std::optional<TextStyle> style;
    Insets padding = Insets::all(5);
    TextController *controller = nullptr;
};

// A titled tile around one editor (the storefront designer's title and note).
class TextInputTile : public QWidget {
    Q_OBJECT
public:
    explicit TextInputTile(TextInputTileArgs args, QWidget *parent = nullptr);
    TextEditor *editor() const { return editor_; }

private:
    TextEditor *editor_ = nullptr;
};
