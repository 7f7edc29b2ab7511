#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class ExIconButton;
class SuperRichText;
struct TextStyle;

// What the row editors share: their title bar, their tool buttons and the
// text dialog they ask with.
namespace print_edit {

// A text in one style, aligned in its box.
SuperRichText *alignedText(const QString &text, const TextStyle &style, Qt::Alignment align);

// A draggable title with one confirm icon at the right.
QWidget *titleBar(const QString &title, std::function<void()> onConfirm, ExIconButton **confirm, double iconSize = 24);

// A 35 × 35 icon button known by its tooltip.
ExIconButton *toolButton(int icon, double iconSize, const QString &tooltip, std::function<void()> onPressed);

// A text field in a confirm dialog, 300 wide: 180 high with up to 8 lines,
// else one line 50 high. The text after "确定"; none after "放弃" or any
// other close, so a cancelled edit changes nothing.
QCoro::Task<std::optional<QString>> inputText(QString initial = QString(), bool multiLine = false,
                                              std::optional<int> maxLength = std::nullopt);

} // namespace print_edit
