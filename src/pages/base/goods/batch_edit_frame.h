#pragma once

#include "entity/base/goods_list_entity.h"
#include "util/state_page/info_page_state.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

class CheckBoxList;
class GoodsListModel;
class QVBoxLayout;

// What one bulk-edit page sends and says.
struct BatchEditTexts {
    QString path;      // POSTed with the goods list's query
    int limit = 100;   // above it the prompt says the edit may be slow
    QString shortNoun; // "个货品, "
    QString longNoun;  // "个货品, 可能比较慢, "
    QString toast;     // after a success
};

// The frame of the goods list's bulk-edit pages: takes the ticked goods of the
// list model once, asks with their count, sends the page's body with the list's
// query (no time limit) under a waiting box, and closes with true after a reply
// the service accepted. A save asked for while one runs is ignored.
class BatchEditFrame : public InfoPageState {
    Q_OBJECT
public:
    static constexpr int kPreviewCount = 20;

    BatchEditFrame(GoodsListModel *model, BatchEditTexts texts, QWidget *parent = nullptr);

    // The page of a menu entry ("BatchEditName" …); none for an unknown name.
    static BatchEditFrame *create(const QString &name, GoodsListModel *model);
    // The page in a floating window: true when it saved.
    static QCoro::Task<bool> open(BatchEditFrame *page);
    // The colour new values are shown in.
    static QColor newValueColor();

    const QList<GoodsListData> &chosen() const { return chosen_; }
    // The first goods of the chosen ones that the page previews.
    QList<GoodsListData> previewGoods() const { return chosen_.mid(0, kPreviewCount); }
    // "你选择了N个货品, 确认进行批量修改吗？"
    QString prompt() const;
    bool saving() const { return saving_; }
    const BatchEditTexts &texts() const { return texts_; }

    // The request's body, keys in the page's order.
    virtual nlohmann::ordered_json requestBody() const = 0;
    // Brings what the page shows up to date with its state.
    virtual void refresh() {}

protected:
    // The "修改目标" row: one of `items` ticked, `onPick` told of each new choice.
    static CheckBoxList *targetChoice(const QStringList &items, int index, std::function<void(int)> onPick);
    QCoro::Task<> initData() override;
    QWidget *buildBody() override;
    void onSaveInfo() override;

    // The page's own part of the body, built once.
    virtual QWidget *buildContent() = 0;
    // Checked before asking; false stops the save (the page said why).
    virtual bool checkBeforeAsk() { return true; }
    // True: refusals come back as a tips dialog instead of the toast.
    virtual bool failureAsTips() const { return false; }

    nlohmann::ordered_json editAll() const;
    nlohmann::ordered_json idList() const;
    GoodsListModel *model() const { return model_; }
    void setTitle(const QString &text);
    // A column of lines that `setLines` replaces.
    static QWidget *linesBox(const QString &name);
    static void setLines(QWidget *box, const QList<QWidget *> &lines);
    // A view inside margins of its own (text views paint over theirs).
    static QWidget *padded(QWidget *w, const QMargins &margins);
    // A heading over a preview.
    static QWidget *heading(const QString &text);
    // A band with a grey title.
    static QWidget *band(const QString &title);

private:
    QCoro::Task<> save();

    GoodsListModel *model_;
    BatchEditTexts texts_;
    QList<GoodsListData> chosen_;
    bool saving_ = false;
};
