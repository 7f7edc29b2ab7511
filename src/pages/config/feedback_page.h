/*
 * Gives the page two text editors, a picture picker and a submit control, reached through
 * accessors that return null until those widgets have been assigned. The accessors hand out the
 * page's own pointers, so a caller gets the live widgets and not copies. submitFeedback is a
 * coroutine, so a caller can await its end.
 */
#pragma once

#include "util/media.h"
#include "util/state_page/info_page_state.h"

class ItemEditor;
class SelectImage;
class TextController;

// "意见反馈": a written opinion to the service, with one optional picture and
// an optional way to be contacted.
class FeedBackPage : public InfoPageState {
    Q_OBJECT
public:
    explicit FeedBackPage(QWidget *parent = nullptr);

    static constexpr const char *kTitle = "意见反馈";

    ItemEditor *contentEditor() const { return content_; }
    ItemEditor *contactEditor() const { return contact_; }
    SelectImage *picturePicker() const { return picker_; }
    QWidget *submitButton() const { return submit_; }

    QCoro::Task<> submitFeedback();

protected:
    QString title() override { return QString::fromUtf8(kTitle); }
    QWidget *buildBody() override;
    QList<QWidget *> buildHeaderActions() override;

private:
    ImgData picture_;
    TextController *contentCtrl_;
    TextController *contactCtrl_;
    ItemEditor *content_ = nullptr;
    ItemEditor *contact_ = nullptr;
    SelectImage *picker_ = nullptr;
    QWidget *submit_ = nullptr;
    bool sending_ = false;
};
