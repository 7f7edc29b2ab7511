#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

class LazyList;
class DelayTimer;
class TextController;
class TextEditor;

// The global search: one text finds the firm's bills, modules, help entries
// and records on the server, shown grouped by kind with the text marked; a
// tap opens the hit's screen. It remembers the texts that led to an opened
// hit ("最近搜索") and the hits opened ("最近访问").
class HomeSearchPage : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    explicit HomeSearchPage(const QString &initialText = QString(), QWidget *parent = nullptr);
    ~HomeSearchPage() override;

    static constexpr int kSearchDelayMs = 200;
    static constexpr int kShownNames = 10; // recent texts read on opening
    static constexpr int kMaxRecent = 20;  // stored of either history

    TextEditor *field() const { return field_; }
    LazyList *list() const { return list_; }
    const QStringList &recentNames() const { return recentNames_; }
    const QList<Json> &recentItems() const { return recentItems_; }
    // The groups shown, in the reply's order.
    const QStringList &groupNames() const { return groups_; }
    const Json &result() const { return result_; }
    const QString &chosenRecent() const { return chosenRecent_; }
    bool autofocus() const { return autofocus_; }
    // The text the hits are marked with: the field's, else the chosen recent text.
    QString highlight() const;

    // Searches `text` (a blank text empties the result at once). Only the reply
    // to the latest call is shown.
    QCoro::Task<> loadData(QString text);
    // A search reply becomes the shown groups, in its key order.
    void showResult(Json groups);
    void saveRecentName(const QString &text);
    // Taps of the page, as its rows and buttons make them.
    void tapHit(const QString &group, int index);
    void tapChip(const QString &text);
    void tapRecentItem(int index);
    void clearRecentNames();
    void clearRecentItems();

    // Opens the screen of a hit (the search window already gone on the desktop).
    static QCoro::Task<> goModule(Json hit);
    // `text` with every occurrence of `mark` between "┋" markers.
    static QString markedText(const QString &text, const QString &mark);
    // "code" then "name" of a hit, each left out when missing.
    static QString hitText(const Json &hit);

private:
    struct Row {
        enum Kind { namesTitle, chips, itemsTitle, item, title, hit } kind;
        int group = 0;
        int index = 0;
    };
    void typed(const QString &text);
    void rebuildRows();
    QWidget *buildRow(int row);
    QWidget *buildChips();
    QWidget *buildRecentItem(int index);
    QWidget *buildTitle(const QString &group);
    QWidget *buildHit(const QString &group, int index);

    TextController *searchCtrl_;
    TextEditor *field_;
    LazyList *list_;
    DelayTimer *debounce_;
    QString pendingText_;
    QStringList recentNames_;
    QList<Json> recentItems_;
    bool autofocus_ = true;
    Json result_ = Json::object();
    QStringList groups_;
    QString chosenRecent_;
    int generation_ = 0;
    bool showsRecent_ = true;
    QList<Row> rows_;
};
