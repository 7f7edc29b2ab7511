#pragma once

#include "util/delay_timer.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

class ExIconButton;
class LazyList;
class OverlayEntrySheet;
class TextController;
class TextEditor;

struct ComboSelectorArgs {
    using Map = nlohmann::ordered_json;
    QWidget *title = nullptr;     // the label in front of the field
    std::optional<QString> value; // the current record's name
    QString subField;             // key of a row's second line
    // One page of matching records; none: no more pages.
    std::function<QCoro::Task<std::optional<QList<Map>>>(int page, int pageSize, QString searchText)> loader;
    std::function<void(const Map &record)> onSelected;
    // Given: a last row "没找到？ " hands it the field's text.
    std::function<QCoro::Task<>(QString text)> onNotFound;
    std::function<void()> onClear; // the field's text became empty
};

// The one-line field of a bill head that picks a record from a server list:
// typing, the drop-down button or arrow-down open a list under the field,
// loaded 40 rows a page with the typed text, its matches marked. The newest
// opening wins: a reply to an older load is dropped.
class ComboSelector : public QWidget {
    Q_OBJECT
public:
    using Map = nlohmann::ordered_json;
    static constexpr int kPageSize = 40;
    static constexpr int kRowHeight = 40;
    static constexpr int kSearchDelayMs = 300;

    explicit ComboSelector(ComboSelectorArgs args, QWidget *parent = nullptr);
    ~ComboSelector() override;

    // The caller's value after a rebuild: shown when it differs from the text.
    void setValue(std::optional<QString> value);

    // Loads page 1 with the search text and opens the list under the field.
    QCoro::Task<> showComboList();
    // One page; with `reset` from page 1. False when a newer load overtook it.
    QCoro::Task<bool> loadPage(bool reset);

    // Height of the list box with `items` rows when `room` is left below its top.
    static int listHeight(int items, int room);

    bool isListShown() const;
    // The open list's content (inside the pop-up card), or none.
    QWidget *dropDown() const;
    LazyList *list() const;
    const QList<Map> &items() const { return items_; }
    int page() const { return page_; }
    bool isLastPage() const { return isLastPage_; }
    QString searchText() const { return searchText_; }
    TextEditor *editor() const { return editor_; }
    // The row Enter in the field takes: the first match of a typed search; −1 none.
    int highlighted() const { return highlighted_; }
    ExIconButton *dropButton() const { return button_; }
    void closeList();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void typed(const QString &text);
    void choose(int index);
    QCoro::Task<> notFound();
    QWidget *buildRow(int index);
    void focusDropDown(bool firstRow);
    void moveFocus(int step);

    ComboSelectorArgs args_;
    TextController *controller_;
    TextEditor *editor_;
    QWidget *fieldRow_;
    ExIconButton *button_;
    QList<Map> items_;
    int page_ = 1;
    bool isLastPage_ = false;
    bool loading_ = false;
    QString searchText_;
    // Every change restarts it, so a search typed before the field was emptied never fires.
    DelayTimer searchDelay_{kSearchDelayMs};
    QString typedText_;
    int generation_ = 0;
    int keyboardInset_ = 0;
    bool focusOnOpen_ = false;
    int highlighted_ = -1;
    // Enter came before the typed search's list: take its first match then.
    bool chooseOnOpen_ = false;
    OverlayEntrySheet *overlay_;
    QPointer<QWidget> dropDown_;
    QPointer<LazyList> list_;
};
