#pragma once

#include "model/bill/subject_model.h"
#include "util/state_page/info_page_state.h"

#include <QString>
#include <any>
#include <optional>
#include <qcoro/qcorotask.h>

class TextController;

// Adds a subject under a parent code, or gives one a new name. Closes with the
// saved SubjectItem, or with nothing when left without saving.
class SubjectInfoPage : public InfoPageState {
    Q_OBJECT
public:
    explicit SubjectInfoPage(std::optional<SubjectItem> item, QString parCode, QWidget *parent = nullptr);

    SubjectModel model;
    const std::optional<SubjectItem> &item() const { return item_; }
    const QString &parCode() const { return parCode_; }
    TextController *nameCtrl() const { return name_; }
    QWidget *nameInput() const { return nameInput_; }
    // What the code row shows: the item's code, "---" while adding.
    QString codeText() const;

    QCoro::Task<> save();

    // The size of the floating window that adds a subject.
    static constexpr double kAddWidth = 300;
    static constexpr double kAddHeight = 200;

protected:
    QString title() override { return QStringLiteral("科目详情"); }
    QCoro::Task<> loadData() override;
    QWidget *buildBody() override;
    void onSaveInfo() override;

private:
    void close(std::any result);

    std::optional<SubjectItem> item_;
    QString parCode_;
    TextController *name_;
    QWidget *nameInput_ = nullptr;
    bool saving_ = false;
};
