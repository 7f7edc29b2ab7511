#pragma once

#include "entity/base/owner_entity.h"
#include "util/state_page/info_page_state.h"

#include <optional>
#include <qcoro/qcorotask.h>

class TextController;
class StatusBar;

// "业务员详情": a salesman made on the spot from a bill's salesman picker (a
// name, a telephone, a status). Closes with the created staff record.
class OwnerPage : public InfoPageState {
    Q_OBJECT
public:
    explicit OwnerPage(QWidget *parent = nullptr);

    // Shows the page; the created record, none when left without one.
    static QCoro::Task<std::optional<OwnerData>> open();

    TextController *nameCtrl() const { return name_; }
    TextController *telCtrl() const { return tel_; }
    bool status() const { return status_; }
    void setStatus(bool on);
    QWidget *nameInput() const { return nameInput_; }
    StatusBar *statusBar() const { return statusBar_; }

    QCoro::Task<> save();

protected:
    QString title() override { return QStringLiteral("业务员详情"); }
    QWidget *buildBody() override;
    QList<QWidget *> buildHeaderActions() override;
    void onSaveInfo() override;

private:
    TextController *name_;
    TextController *tel_;
    bool status_ = true;
    bool saving_ = false;
    QWidget *nameInput_ = nullptr;
    StatusBar *statusBar_ = nullptr;
};
