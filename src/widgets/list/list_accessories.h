#pragma once

#include "util/text_style.h"

#include <QWidget>
#include <optional>

class QLabel;
class SuperRichText;

struct ListFooterArgs {
    bool noMore = false;
    bool loading = false;
    int length = 0;
    bool showCount = true;
    QWidget *child = nullptr; // shown in place of the count line
    std::optional<TextStyle> style; // none: TST::hint()
    double spinnerSize = 20;
    double height = 120;
};

// The last row of a paged list: "加载中..." with a spinner while a page loads
// and more may follow; otherwise the count line "全部共N条数据" (or `child`),
// or nothing at all when `showCount` is false.
class ListFooter : public QWidget {
    Q_OBJECT
public:
    explicit ListFooter(ListFooterArgs args = {}, QWidget *parent = nullptr);

    // Shows new flags and count (the footer rebuilds on the loading notifier).
    void setState(bool noMore, bool loading, int length);
    const ListFooterArgs &args() const { return args_; }

    bool showsLoading() const { return args_.loading && !args_.noMore; }
    // The text shown: "加载中...", the count line, or empty.
    QString text() const;

private:
    void rebuild();
    ListFooterArgs args_;
};

// The placeholder of an empty list: a large grey icon above the title.
class EmptyListWidget : public QWidget {
    Q_OBJECT
public:
    // `title` none: the text "没有数据" in TST::tip().
    explicit EmptyListWidget(QWidget *title = nullptr, QWidget *parent = nullptr);
    QWidget *title() const { return title_; }

    static constexpr int kIcon = 59277;

private:
    QWidget *title_;
};
