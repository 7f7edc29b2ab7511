#pragma once

#include "entity/base/label_group_entity.h"
#include "model/cust_list_model.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class ExButton;
class ExIconButton;
class QVBoxLayout;
class TextController;

// The rows the partner filters share (the customer list's and the statements'):
// ranges, choice sections, status, price levels and a date range. A section's
// box is named "section:" + its title, each of its buttons by its text.
namespace tp_filter_rows {
QWidget *heading(const QString &text);
// One range editor per title over the bounds 2i (low) and 2i + 1 (high).
void addRanges(QVBoxLayout *rows, const QStringList &titles, const QList<TextController *> &bounds);
void addChoices(QVBoxLayout *rows, const QString &title, const QList<std::pair<int, QString>> &items,
                std::function<bool(int)> selected, std::function<void(int)> onPress);
// "状态": 停用 (0), 启用 (1), 全部 (2).
void addStatus(QVBoxLayout *rows, int status, std::function<void(int)> onPress);
// "报价类型": the firm's price levels.
void addLevels(QVBoxLayout *rows, const QList<int> &chosen, std::function<void(int)> onPress);
// A chosen id leaves; another joins while fewer than 10 are chosen, else the
// toast "最多选择10个". True when the list changed.
bool toggleChosen(QList<int> &ids, int id);
// A date range named `title`: a picked range arrives as its two days.
void addDates(QVBoxLayout *rows, const QString &title, const std::optional<QDateTime> &from,
              const std::optional<QDateTime> &to, std::function<void(const QDate &, const QDate &)> onChanged,
              std::function<void()> onClear);
// 00:00:00 and 23:59:59 of a day.
std::optional<QDateTime> dayStart(const QDate &d);
std::optional<QDateTime> dayEnd(const QDate &d);
} // namespace tp_filter_rows

// The customer list's filter on its own controls: the list's values are
// copied in at once and written back only when applied or cleared (the
// dialog then closes with true; its close button closes without a result).
class CustomerListFilter : public QWidget {
    Q_OBJECT
public:
    explicit CustomerListFilter(CustomerListDrawerData *drawerData, QWidget *parent = nullptr);

    static constexpr int kMaxChosen = 10;

    // The ten bounds in the order debt, total, bill count, recent days, discount (low, high).
    QList<TextController *> bounds() const { return bounds_; }
    int status = 2;
    QList<int> labelIds;
    QList<int> levelIds;
    std::optional<QDateTime> minDate, maxDate, minBirthday, maxBirthday;
    QList<LabelGroupData> groups;
    bool loaded() const { return loaded_; }

    ExButton *tag(const QString &section, const QString &text) const;
    ExIconButton *closeButton() const { return close_; }
    ExButton *clearButton() const { return clear_; }
    ExIconButton *applyButton() const { return apply_; }

    void doFilter();
    void clearFilter();
    void setCreated(const QDate &from, const QDate &to);
    void setBirthdays(const QDate &from, const QDate &to);

private:
    QCoro::Task<> initFilter();
    void rebuild();
    void toggle(QList<int> &ids, int id);

    CustomerListDrawerData *drawerData_;
    QList<TextController *> bounds_;
    bool loaded_ = false;
    QWidget *body_ = nullptr;
    QVBoxLayout *rows_ = nullptr;
    ExIconButton *close_ = nullptr;
    ExButton *clear_ = nullptr;
    ExIconButton *apply_ = nullptr;
};
