#pragma once

#include "util/text_style.h"
#include "widgets/button/pressable.h"
#include "widgets/paint/box_decoration.h"
#include "widgets/layout/flex_list.h"

#include <QString>
#include <QWidget>
#include <optional>

class ExIconButton;
class LoadImage;
class SuperRichText;
struct GoodsListData;

struct GoodsImageWidgetArgs {
    std::optional<QString> url; // object name, or a whole web address
    double size = 0;            // required: width and height
    Radii borderRadius = Radii::all(5);
    bool noPreview = false; // no tap action
    QString suffix = QStringLiteral("?imageMogr2/crop/200x200/gravity/center");
};

// A goods photo of the store, square with rounded corners, the goods
// placeholder without one; a tap opens it full size.
class GoodsImageWidget : public Pressable {
    Q_OBJECT
public:
    explicit GoodsImageWidget(GoodsImageWidgetArgs args, QWidget *parent = nullptr);
    LoadImage *image() const { return image_; }
    // The address the full-size viewer opens; "" when a tap does nothing.
    QString previewUrl() const;

protected:
    bool canPress() const override { return !previewUrl().isEmpty(); }
    bool hasClick() const override { return true; }
    void click() override;

private:
    GoodsImageWidgetArgs args_;
    LoadImage *image_;
};

struct GoodsPriceWidgetArgs {
    std::optional<double> price; // none: "未定价"
    QString prefix;              // before the "￥" of the price
    std::optional<double> oldPrice;
    QString oldPrefix;
    std::optional<TextStyle> style; // none: TST::miniPrimary()
};

// A price, after a struck-through old price when there is one.
class GoodsPriceWidget : public FlexList {
    Q_OBJECT
public:
    explicit GoodsPriceWidget(GoodsPriceWidgetArgs args, QWidget *parent = nullptr);
    // The old price (none when not shown) and the price.
    SuperRichText *oldPriceText() const;
    SuperRichText *priceText() const;
};

struct GoodsColumnWidgetArgs {
    std::optional<QString> photo;
    QString name;
    std::optional<double> price; // none: no price line
    double size = 0;             // required: width of the card, height of the photo
    TextStyle nameStyle;         // required, with a font size
    std::optional<Insets> margin;
    double radius = 0; // required
};

// The goods card of a storefront grid: photo, name and price on the card colour.
class GoodsColumnWidget : public FlexList {
    Q_OBJECT
public:
    explicit GoodsColumnWidget(GoodsColumnWidgetArgs args, QWidget *parent = nullptr);
    GoodsImageWidget *photo() const;
    SuperRichText *nameText() const;
    GoodsPriceWidget *priceView() const; // none without a price
};

// The three-line caption of a goods row in the goods multi-picker.
class GoodsCaptionWidget : public FlexList {
    Q_OBJECT
public:
    explicit GoodsCaptionWidget(const GoodsListData &goods, QWidget *parent = nullptr);
    SuperRichText *titleText() const { return title_; }
    SuperRichText *stockText() const { return stock_; }
    // The age of the goods ("3天前创建"); none when its creation time is unknown.
    ExIconButton *ageButton() const { return age_; }
    // "已停用", none for an active goods.
    SuperRichText *stoppedText() const { return stopped_; }

private:
    SuperRichText *title_ = nullptr;
    SuperRichText *stock_ = nullptr;
    ExIconButton *age_ = nullptr;
    SuperRichText *stopped_ = nullptr;
};

struct CodeNameWidgetArgs {
    QString code; // required
    std::optional<QString> name;
    std::optional<QString> unitName; // none or "": no unit line
};

// Code and name in bold, the unit under them (goods sales list).
class CodeNameWidget : public FlexList {
    Q_OBJECT
public:
    explicit CodeNameWidget(CodeNameWidgetArgs args, QWidget *parent = nullptr);
    SuperRichText *titleText() const;
    SuperRichText *unitText() const; // none without a unit
};
