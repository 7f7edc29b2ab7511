/*
 * Wraps one titled check box, its caption below the box, and turns a press into a call of the
 * owner's action, which gets no value. By the time that call runs the box has already flipped its
 * own copy, so value() returns the new state. An owner that wants another state calls setValue(),
 * which reports nothing back.
 */
#include "widgets/button/select_all_widget.h"

#include "util/theme.h"
#include "widgets/button/switch_button.h"
#include "widgets/text/super_rich_text.h"

#include <QVBoxLayout>

SelectAllWidget::SelectAllWidget(bool value, std::function<void()> onPressed, QWidget *parent)
    : QWidget(parent), onPressed_(std::move(onPressed)) {
    setObjectName(QStringLiteral("selectAll"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    box_ = new ExCheckBox({.value = value,
                           .onChanged =
                               [this](bool) {
                                   // The owner decides the value: the box shows what it is given.
                                   if (onPressed_)
                                       onPressed_();
                               },
                           .title = textView(QStringLiteral("全选"), TST::detail()),
                           .style = ButtonInfoStyle::CIT});
    l->addWidget(box_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

bool SelectAllWidget::value() const { return box_->value(); }

void SelectAllWidget::setValue(bool value) { box_->setValue(value); }
