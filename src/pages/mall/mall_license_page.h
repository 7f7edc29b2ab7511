#pragma once

#include "entity/other/firm_license_entity.h"
#include "util/media.h"
#include "util/state_page/info_page_state.h"

#include <QList>

class CheckBoxList;
class SelectImage;
class TextController;
class QVBoxLayout;

// "提交营业资质材料": the merchant's documents for online payment. Submitting
// (flag true) checks every field, uploads the three pictures and posts the
// record, closing with true; viewing (flag false) shows what is on file, inert.
class MallLicensePage : public InfoPageState {
    Q_OBJECT
public:
    explicit MallLicensePage(bool submit, QWidget *parent = nullptr);

    bool submitMode() const { return submit_; }
    int subjectType() const { return type_; }
    bool submitting() const { return submitting_; }
    bool loaded() const { return loaded_; }
    const ImgData &picture(int i) const { return images_[i]; }
    SelectImage *picker(int i) const { return pickers_.value(i); }
    // bank code, bank, branch, contact name, mobile, e-mail
    TextController *field(int i) const { return fields_[i]; }
    QWidget *wideButton() const { return wide_; }
    QWidget *submitButton() const { return submitButton_; }
    QWidget *notice() const { return notice_; }
    QWidget *body() const { return body_; }

    QCoro::Task<> submit();

protected:
    QString title() override { return QStringLiteral("提交营业资质材料"); }
    QCoro::Task<> loadData() override;
    QWidget *buildBody() override;
    QList<QWidget *> buildHeaderActions() override;
    void onSaveInfo() override { (void)submit(); }

private:
    void redraw();
    QWidget *buildRows();

    bool submit_;
    int type_ = 0;
    bool submitting_ = false;
    bool loaded_ = false;
    ImgData images_[3];
    QList<SelectImage *> pickers_;
    TextController *fields_[6];
    FirmLicenseData record_;
    QVBoxLayout *rows_ = nullptr;
    QWidget *body_ = nullptr;
    QWidget *wide_ = nullptr;
    QWidget *submitButton_ = nullptr;
    QWidget *notice_ = nullptr;
};
