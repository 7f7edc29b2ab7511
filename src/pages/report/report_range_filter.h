#pragma once

#include <QDateTime>
#include <QWidget>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

class ClickItem;
class DateRangeSelector;
class ExButton;
class ExIconButton;
class QScrollArea;
class ScopeEditor;
class TextController;

// A group of tags of a report filter (attribute values, customer labels) under its heading.
struct ReportFilterTags {
    QString title;
    QList<std::pair<int, QString>> tags; // id, name
};

// The body the goods and customer report filters share, on copies of the
// report's filter: partner, staff and warehouse pickers, the quantity and amount
// ranges, the period and groups of tags of which at most `maxTags` are chosen.
// Confirm and "清除筛选" write the report's filter and close with true (the
// subclass says how); the close icon closes with nothing.
class ReportRangeFilter : public QWidget {
    Q_OBJECT
public:
    ExIconButton *closeButton() const { return close_; }
    ExIconButton *clearButton() const { return clear_; }
    ExIconButton *confirmButton() const { return confirm_; }
    ClickItem *item(const QString &title) const;
    ScopeEditor *range(const QString &title) const;
    DateRangeSelector *dates() const;
    // A tag's button under its group's heading.
    ExButton *tag(const QString &group, const QString &name) const;
    // The tag groups asked for (loaded or failed).
    bool isLoaded() const { return loaded_; }

    // The page's copies.
    TextController *minQty, *maxQty, *minTotal, *maxTotal;
    QList<int> tagIds;
    std::optional<QDateTime> startTime, endTime;
    std::optional<nlohmann::ordered_json> tp, whse, owner;

    virtual void confirm() = 0;
    virtual void clearFilter() = 0;
    // A chosen tag leaves; another joins while fewer than `maxTags` are chosen, else the toast.
    void tapTag(int id);
    QCoro::Task<> pickPartner();
    QCoro::Task<> pickOwner();
    QCoro::Task<> pickWarehouse();

protected:
    ReportRangeFilter(int maxTags, QString tooManyTags, QWidget *parent);
    // The subclass's constructor calls it once its copies are filled: shows them, then loads the tags.
    void start();
    virtual QCoro::Task<QList<ReportFilterTags>> loadTags() = 0;

private:
    QCoro::Task<> startLoading();
    QCoro::Task<std::optional<nlohmann::ordered_json>> pick(QString storageKey, QString title, QString url,
                                                            const char *lead);
    void rebuild();
    QWidget *buildBody();

    int maxTags_;
    QString tooManyTags_;
    QList<ReportFilterTags> groups_;
    ExIconButton *close_ = nullptr;
    ExIconButton *clear_ = nullptr;
    ExIconButton *confirm_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    bool loaded_ = false;
};
