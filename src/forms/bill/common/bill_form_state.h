#pragma once

#include "forms/bill/common/bill_form_providers.h"
#include "model/bill/bill_list_item.h"
#include "model/bill/bill_model.h"
#include "util/text_style.h"
#include "widgets/routes/form_routes.h"
#include "widgets/routes/form_tab_host.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class BillHeadStateImage;
class ExIconButton;
class FormGridController;
class QVBoxLayout;

// The common state of the desktop bill forms: the form's own bill model, its
// grid controllers and the head and footer notifiers; the frame of a bill tab
// (title, code, business date, the four tool buttons, the status stamp, then
// the head, body, footer and buttons of the subclass); loading or starting the
// bill; what follows a save, a rollback or a delete; stepping through the
// previous/next list; and the guard against leaving unsaved input.
//
// A subclass builds its own parts in its constructor and then calls start().
class BillFormState : public QWidget, public TabLeaveGuard {
    Q_OBJECT
public:
    explicit BillFormState(BillFormArgs args, QWidget *parent = nullptr);
    ~BillFormState() override;

    BM bm;
    QList<BillListItem> nextBillList;
    FormGridController *gridController;
    FormGridController *gridController2;
    BillHeadProvider headProvider;
    BillFooterProvider footerProvider;

    const BillFormArgs &formArgs() const { return args_; }
    // Loads ended so far, read or failed (callers that wait on the form).
    int loadCount() const { return loadCount_; }

    // Starts a new bill (no id) or reads the stored one; false when it could
    // not be read (the tab has closed then).
    virtual QCoro::Task<bool> loadBillData(std::optional<int> billId, int typeId, std::optional<int> tpId = {});
    // After a successful save, rollback or delete: close, view, continue or
    // open the bill centre; `onSavedBill` hears 1, 0 or 2.
    QCoro::Task<> saveBillOkProcess(std::optional<int> billId, std::function<void(int)> onSavedBill);
    // True when the form may be left; asks when the bill holds unsaved changes.
    QCoro::Task<bool> isExit() override;

    // "打印": the bill's print preview as a maximised window.
    void printBill();

    // The tool buttons: config, previous, next and history.
    enum Tool { config, previous, next, history };
    ExIconButton *toolButton(Tool tool) const;
    BillHeadStateImage *stateImage() const { return stamp_; }
    QWidget *headPanel() const { return head_; }
    QWidget *buttonRow() const { return buttons_; }

    static constexpr const char *kLeaveQuestion = "确认放弃录入的数据，退出单据吗？";
    static constexpr const char *kLoadFailed = "单据加载失败";

protected:
    // Lays the frame out and runs initData; called once at the end of the
    // subclass's constructor.
    void start();
    virtual void initData() = 0;
    virtual QList<QWidget *> billHeaders() = 0;
    virtual QWidget *billBody() = 0;
    virtual QList<QWidget *> billFooter() = 0;
    virtual QList<QWidget *> billButton() = 0;
    // What "存为草稿" of the leave question runs; true when the bill was saved.
    virtual QCoro::Task<bool> saveDraft();
    // Everything drawn from the bill again: the head, the buttons and, in
    // the subclass, the body's modes.
    virtual void redraw();
    // Opens the bill centre of this form's type as a new tab.
    void openBillCentre();
    // The grid edits while the bill is editable and only selects otherwise,
    // also when it was laid out after the bill had loaded.
    void followEditable(FormGridController *controller);
    // "改为草稿": the right, the question and the service's rollback; true when done.
    QCoro::Task<bool> rollbackAsked();
    // An action button of the bill's button row, 120 × 34, with its hover hint.
    static ExIconButton *actionButton(const QString &caption, std::function<void()> press, QColor fill,
                                      const TextStyle &style, const QString &tooltip = QString());

    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    QCoro::Task<> openNextBill(int billId, int typeId);
    QCoro::Task<bool> rebuildGrids(int typeId);
    void stepList(int step);
    void refreshHead();
    void placeStamp();
    QWidget *buildTitleRow();

    BillFormArgs args_;
    QVBoxLayout *column_ = nullptr;
    QWidget *head_ = nullptr;
    QWidget *titleRow_ = nullptr;
    QWidget *buttons_ = nullptr;
    BillHeadStateImage *stamp_ = nullptr;
    QList<ExIconButton *> tools_;
    bool stepping_ = false;
    int loadCount_ = 0;
};
