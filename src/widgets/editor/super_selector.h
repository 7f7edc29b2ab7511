#pragma once

#include "util/delay_timer.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

class LazyList;
class ListFooter;
class TextController;
class TextEditor;

struct SuperSelectorArgs {
    using Map = nlohmann::ordered_json;
    int pageSize = 30;
    QString title;                        // the screen's title, shown in its bar
    QString storageKey;                   // preference key of the recent records; + "_searchStr" the recent searches
    int maxRecent = 9;                    // recent records kept, and recent searches
    QString listUrl;                      // the list endpoint, relative to the server
    QString idField = QStringLiteral("id");
    QString nameField = QStringLiteral("name"); // shown on a recent record's chip
    bool autoLoad = true;
    std::function<void(const Map &record)> onSelected; // given: the screen stays open
    std::function<void(const Map &record)> onLongPress;
    std::optional<Map> extraQuery;        // sent with every request
    std::function<QWidget *(const Map &record, const QString &searchText)> itemBuilder;
    bool showRecent = true;
};

// `text` with every place of `searched` between "┋" markers (case ignored).
QString markSearched(const QString &text, const QString &searched);
// A row of a selector's list: a leading text (code or telephone) and the name,
// at most two lines, the typed text marked bold in the warning colour.
QWidget *selectorRow(const QString &lead, const QString &name, const QString &searched);

// A screen that finds one server record by typing, scanning or from the
// recent picks: it pages through one list endpoint with the typed text, and
// closes with the picked record (the row as the server sent it) unless
// `onSelected` takes it. Recent picks and searches persist per storage key.
class SuperSelector : public QWidget {
    Q_OBJECT
public:
    using Map = nlohmann::ordered_json;
    static constexpr int kSearchDelayMs = 200;

    explicit SuperSelector(SuperSelectorArgs args, QWidget *parent = nullptr);
    ~SuperSelector() override;

    // Loads the next page, or with `reset` page 1 again (whatever load runs:
    // the reply of an older load is dropped). `searchStr` becomes the search text.
    QCoro::Task<> getList(bool reset, std::optional<QString> searchStr = std::nullopt);

    const QList<Map> &items() const { return items_; }
    int page() const { return page_; }
    bool isLastPage() const { return isLastPage_; }
    bool isLoading() const { return loading_; }
    QString searchText() const { return searchText_; }
    const QList<Map> &recentList() const { return recentList_; }
    const QStringList &recentSearches() const { return recentSearches_; }

    TextEditor *searchField() const { return field_; }
    LazyList *list() const { return list_; }
    ListFooter *footer() const { return footer_; }
    QWidget *recentBlock() const { return recents_; }

private:
    void typed(const QString &text);
    QCoro::Task<> scan();
    void pickRow(int index);
    void choose(const Map &record);
    void saveRecent(const Map &record, const QString &searchText);
    QCoro::Task<> pickRecent(Map record);
    void pickRecentSearch(const QString &text);
    void storeRecents();
    void rebuildRecents();
    void showItems(bool rebuild);
    QWidget *buildRow(int index);

    SuperSelectorArgs args_;
    QList<Map> items_;
    int page_ = 0;
    bool isLastPage_ = false;
    bool loading_ = false;
    QString searchText_;
    QList<Map> recentList_;
    QStringList recentSearches_;
    // Only the last change of a quick run of keys searches.
    DelayTimer searchDelay_{kSearchDelayMs};
    QString typedText_;
    int generation_ = 0;

    TextController *controller_;
    TextEditor *field_;
    QWidget *recents_;
    LazyList *list_;
    ListFooter *footer_;
};
