#pragma once

#include "util/media.h"
#include "widgets/button/pressable.h"

#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class LoadImage;

struct LogoButtonArgs {
    double width = 0;  // required
    double height = 0; // required
    bool editable = false;
};

// The signed-in firm's logo, round. Where editable, a tap picks a picture
// that becomes the firm's logo in the object store and on the server.
class LogoButton : public Pressable {
    Q_OBJECT
public:
    explicit LogoButton(LogoButtonArgs args, QWidget *parent = nullptr);

    // Reads the firm's logo again (another button may have changed it).
    void rebuild();

    const LogoButtonArgs &args() const { return args_; }
    const ImgData &image() const { return image_; }
    const std::optional<QString> &status() const { return status_; }
    // The text drawn while the firm has no logo.
    QString placeholderText() const;
    // The picture view while the firm has a logo, else none.
    LoadImage *picture() const { return picture_; }
    bool isSaving() const { return saving_; }

    // The tap of an editable button. The new picture is stored first, then made
    // the firm's logo, and only then is the old one removed; on any failure the
    // old logo stays and nothing of it is removed.
    QCoro::Task<> pickLogo();

    QSize sizeHint() const override;

    static constexpr const char *kWait = "请稍后";
    static constexpr const char *kFolder = "firm";
    static constexpr int kMaxWidth = 640;

protected:
    void paintEvent(QPaintEvent *) override;
    bool canPress() const override { return args_.editable; }
    bool hasClick() const override { return true; }
    void click() override { (void)pickLogo(); }

private:
    LogoButtonArgs args_;
    ImgData image_;
    std::optional<QString> status_;
    LoadImage *picture_ = nullptr;
    bool saving_ = false;
};
