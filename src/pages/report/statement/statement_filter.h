#pragma once

#include "model/statement_list_model.h"

#include <QWidget>

class ExButton;
class ExIconButton;
class QVBoxLayout;
class TextController;

// The statement list's filter over a copy of the model's criteria: written
// back by the confirm or the clear (the panel then closes with true); the
// close button closes it without a result and changes nothing.
class StatementFilter : public QWidget {
    Q_OBJECT
public:
    explicit StatementFilter(StatementListModel *model, QWidget *parent = nullptr);

    // The eight bounds: debt, trade amount, bill count, days without trade (low, high).
    QList<TextController *> bounds() const { return bounds_; }
    int status = 2;
    QList<int> levelIds;
    std::optional<QDateTime> minDate, maxDate;

    ExButton *tag(const QString &section, const QString &text) const;
    ExIconButton *closeButton() const { return close_; }
    ExIconButton *clearButton() const { return clear_; }
    ExIconButton *applyButton() const { return apply_; }

    void doFilter();
    void clearFilter();

private:
    void rebuild();

    StatementListModel *model_;
    QList<TextController *> bounds_;
    QWidget *body_ = nullptr;
    QVBoxLayout *rows_ = nullptr;
    ExIconButton *close_ = nullptr;
    ExIconButton *clear_ = nullptr;
    ExIconButton *apply_ = nullptr;
};
