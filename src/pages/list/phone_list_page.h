#pragma once

#include "util/state_page/list_page_state.h"
#include "widgets/routes/route_args.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

class PhoneListPage;
class PullRefresh;
class SuperRichText;
class TextEditor;

// A row as the desktop grid holds it: its record's map.
using PhoneListRow = nlohmann::ordered_json;

// One page of rows and, where the reply carries them, its figures over the whole result.
struct PhoneListReply {
    QList<PhoneListRow> rows;
    std::optional<PhoneListRow> totals;
};

// A text or figure of a card or of the total line: the row's key (or the
// totals' key), its label and how it reads.
struct PhoneListField {
    const char *key = "";
    const char *label = "";
    // 's' text, 'n' whole number, 'q' quantity, 'p' price, 't' amount, 'c' cost amount (masked without the right)
    char kind = 's';
    std::function<QString(const PhoneListRow &)> text{}; // its own text instead of the key's
};

// What one list of the shared phone list is: its request, its cards, its
// total and what a tap opens.
struct PhoneListKind {
    const char *route = "";
    std::function<QString(const RouteArgs &)> title;
    // Reads the arguments the list needs; a missing or wrong one throws as the route table's readers do.
    std::function<void(const RouteArgs &)> check{};
    QString searchHint = QStringLiteral("输入名称查找");
    int pageSize = 20; // 0: one load gives the whole list
    bool searchSent = true; // false: the request takes no search, the rows are narrowed here
    int periodDays = 0; // a report over the last days up to today; 0: no period
    std::function<QCoro::Task<std::optional<PhoneListReply>>(PhoneListPage *page, int p)> load;
    const char *titleKey = "name";
    QList<PhoneListField> lines{};   // small texts under the title
    QList<PhoneListField> figures{}; // labelled figures of the card
    QList<PhoneListField> totals{};  // of the reply's totals; without them, summed over the rows
    // Opens a row's record or bill; true when it changed something and the list reloads.
    std::function<QCoro::Task<bool>(PhoneListPage *page, PhoneListRow row)> open{};
    // What {"addFlag": true} starts once the list shows: a new record; true when one was saved.
    std::function<QCoro::Task<bool>(PhoneListPage *page)> add{};
};

// The phone screen of every list that has no phone screen of its own: a
// search field, the report's period, the total of the whole result and a
// paged list of cards; pulled down it reloads, a card opens its record.
class PhoneListPage : public ListPageState<PhoneListRow> {
    Q_OBJECT
public:
    PhoneListPage(const PhoneListKind &kind, RouteArgs args, QWidget *parent = nullptr);

    const PhoneListKind &kind() const { return kind_; }
    QString listName() const { return QString::fromLatin1(kind_.route); }
    const RouteArgs &args() const { return args_; }
    QString search() const { return search_; }
    QDateTime begin() const { return begin_; }
    QDateTime end() const { return end_; }

    TextEditor *searchEditor() const { return editor_; }
    SuperRichText *totalView() const { return total_; }
    // A card's texts as shown, for the readers of the screen.
    static QString fieldText(const PhoneListField &field, const PhoneListRow &row);

    void reload();
    // The rows shown: those loaded that the search keeps (a list whose request takes no search is narrowed here).
    int rowCount() const override;
    const PhoneListRow &shownRow(int index) const;

protected:
    QWidget *title() override;
    QWidget *listContainer(QWidget *list) override;
    QCoro::Task<std::optional<QList<PhoneListRow>>> loadPageData(int page) override;
    QWidget *buildItem(int index) override;
    QWidget *buildListItem(int index, const PhoneListRow &row) override;
    void onPressedItem(const PhoneListRow &row) override;
    QCoro::Task<> initialData() override;
    void clearRows() override;

private:
    QCoro::Task<> openRow(PhoneListRow row);
    void searchFor(const QString &text);
    bool matches(const PhoneListRow &row) const;
    const QList<int> &shown() const;
    void syncTotal();

    const PhoneListKind &kind_;
    RouteArgs args_;
    QString search_;
    QDateTime begin_, end_;
    std::optional<PhoneListRow> totals_;
    // Positions in dataList of the rows shown, for the loaded count and search they were made for.
    mutable QList<int> shown_;
    mutable qsizetype shownFor_ = -1;
    mutable int shownGeneration_ = -1;
    int generation_ = 0;
    TextEditor *editor_ = nullptr;
    SuperRichText *total_ = nullptr;
    PullRefresh *pull_ = nullptr;
    bool addStarted_ = false;
};
