#pragma once

#include "widgets/editor/text_editor.h"
#include "widgets/layout/flex_layout.h"

#include <QWidget>
#include <any>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class ExIconButton;

struct InputDialogArgs {
    bool autoSelection = true;
    bool continueInput = false; // stay open after each entry
    CrossAxisAlignment crossAxisAlignment = CrossAxisAlignment::center;
    std::optional<int> decimalPlaces;
    bool enableMinus = false;
    QString iniValue;
    std::optional<QList<InputFormatter>> inputFormatters;
    std::optional<KeyboardType> keyboardType;
    int maxLength = 20;
    int maxLines = 1;
    std::function<void(const QString &)> onOk; // told the text of each entry
    QWidget *subTitle = nullptr;
    Qt::Alignment textAlign = Qt::AlignHCenter;
};

// Asks for one value: the text after OK or Enter, none after the cancel
// button (with `continueInput` it only closes that way). Neither the barrier
// nor Esc closes it.
QCoro::Task<std::optional<QString>> showInputDialog(QWidget *title, InputDialogArgs args = {});

struct InputContinueArgs {
    std::optional<int> maxLength; // none: no limit
    Qt::Alignment textAlign = Qt::AlignHCenter;
};

// Enters several names in a row: "连续新增" and Enter hand the text to
// `onInput` and empty the field; "新增" hands it over and closes with it.
QCoro::Task<std::optional<QString>> showInputDialogContinue(std::function<void(const QString &)> onInput,
                                                           QWidget *title, InputContinueArgs args = {});

struct InputDialogViewArgs {
    QString title;
    std::function<QCoro::Task<std::any>(QString)> onOk; // its answer becomes the result
    bool hideTitle = false;
};

// A card 360 wide that creates something from one name through `onOk` and
// closes its route with what `onOk` answered.
class InputDialog : public QWidget {
    Q_OBJECT
public:
    explicit InputDialog(InputDialogViewArgs args, QWidget *parent = nullptr);
    TextEditor *editor() const { return editor_; }
    QWidget *okButton() const { return ok_; }
    QWidget *cancelButton() const { return cancel_; }

protected:
    void mousePressEvent(QMouseEvent *e) override;

private:
    QCoro::Task<> confirm();
    InputDialogViewArgs args_;
    TextController *controller_;
    TextEditor *editor_;
    QWidget *ok_;
    QWidget *cancel_;
};
