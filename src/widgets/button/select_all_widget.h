#pragma once

#include <QWidget>
#include <functional>

class ExCheckBox;

// "全选" under a round check box; a press on either runs the action, and the
// owner gives the box its value on redraw.
class SelectAllWidget : public QWidget {
    Q_OBJECT
public:
    SelectAllWidget(bool value, std::function<void()> onPressed, QWidget *parent = nullptr);

    bool value() const;
    void setValue(bool value);
    ExCheckBox *checkBox() const { return box_; }

private:
    ExCheckBox *box_;
    std::function<void()> onPressed_;
};
