#pragma once

#include "util/delay_timer.h"

#include <QString>
#include <QWidget>
#include <functional>

class TextEditor;
class TextController;

struct SearchEditorArgs {
    std::function<void(const QString &)> onSearch; // "" means no filter
    double width = 200;
    QString hint = QStringLiteral("输入名称，编号，电话等查找");
};

// The rounded search box of the list forms: asks for a search once typing
// has paused for 300 ms; reports an emptied box at once.
class SearchEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDelayMs = 300;

    explicit SearchEditor(SearchEditorArgs args, QWidget *parent = nullptr);
    TextEditor *editor() const { return editor_; }
    int pendingCount() const { return searchDelay_.isActive() ? 1 : 0; }

private:
    void changed(const QString &text);
    SearchEditorArgs args_;
    TextController *controller_;
    TextEditor *editor_;
    // Only the last change of a burst asks for a search.
    DelayTimer searchDelay_{kDelayMs};
    QString typedText_;
};
