#pragma once

#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class BM;
class ExIconButton;

// What the user does next after a new bill was saved: its code, the save's
// tips and warnings, and four buttons that close the dialog with a code:
// 1 view the bill, 3 a new bill, 4 the bill centre, 5 leave.
class BillSaveOkWidget : public QWidget {
    Q_OBJECT
public:
    explicit BillSaveOkWidget(const BM &bm, QWidget *parent = nullptr);

    enum Result { view = 1, next = 3, billCentre = 4, leave = 5 };
    // The button that answers `result`.
    ExIconButton *button(Result result) const;
    // Shows the panel under "提示" over the window; Esc answers as 退出, a press beside it does nothing.
    static QCoro::Task<std::optional<int>> ask(const BM &bm);
};
