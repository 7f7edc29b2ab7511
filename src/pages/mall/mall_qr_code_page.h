#pragma once

#include "entity/base/owner_entity.h"
#include "util/state_page/info_page_state.h"

#include <QList>
#include <optional>

class ClickItem;
class LoadImage;
class QVBoxLayout;

// "商城推广码": the mini-program code of the shop's home page, made by the
// service, optionally crediting a salesman, with the firm's logo over its
// centre; "分享" saves it as a picture. Only the answer to the latest code
// request is shown, so a late answer never credits the wrong salesman.
class MallQrCodePage : public InfoPageState {
    Q_OBJECT
public:
    explicit MallQrCodePage(QWidget *parent = nullptr);

    static constexpr int kCaptureSide = 296;
    static constexpr double kPixelRatio = 2;

    const std::optional<QString> &codeName() const { return codeName_; }
    bool imageLoading() const { return imageLoading_; }
    const OwnerData &salesman() const { return salesman_; }
    const QList<OwnerData> &salesmen() const { return salesmen_; }
    // The area rendered into the shared picture (none before a code exists).
    QWidget *captureArea() const { return capture_; }
    LoadImage *codeImage() const { return image_; }
    QWidget *salesmanRow() const;
    QWidget *shareButton() const { return share_; }
    // The page path a code asks for with the current salesman.
    QString pagePath() const;

    QCoro::Task<> makeCode();
    QCoro::Task<> chooseSalesman();
    QCoro::Task<> share();

protected:
    QString title() override { return QStringLiteral("商城推广码"); }
    QCoro::Task<> loadData() override;
    QWidget *buildBody() override;
    QList<QWidget *> buildHeaderActions() override;

private:
    void redraw();
    QWidget *buildCodeArea();

    std::optional<QString> codeName_;
    bool imageLoading_ = true;
    OwnerData salesman_;
    QList<OwnerData> salesmen_;
    int generation_ = 0;
    QVBoxLayout *rows_ = nullptr;
    QWidget *capture_ = nullptr;
    LoadImage *image_ = nullptr;
    QWidget *share_ = nullptr;
};
