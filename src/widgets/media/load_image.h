#pragma once

#include "util/pub_class.h"
#include "widgets/paint/box_decoration.h"

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class QPainterPath;
class QVariantAnimation;

// How a picture fills its view.
enum class BoxFit { cover, contain, fitWidth, fitHeight };

struct LoadImageArgs {
    QString path; // as ImgData.path: object name or web address, file path, asset name
    ImgSource source = ImgSource::net;
    std::optional<QByteArray> bytes; // for ImgSource::bytes
    std::optional<double> width;     // none: unbounded
    std::optional<double> height;    // none: unbounded
    BoxFit fit = BoxFit::cover;
    QString format = QStringLiteral("png"); // extension of an asset picture
    QString style;                          // processing suffix for pictures of the store
    bool holder = true;                     // nothing to show: the placeholder (true) or no room (false)
    std::optional<double> radius;           // corners clipped to it when given
    std::optional<Radii> corners;           // corners one by one, over `radius`
    Insets padding;
    bool preview = false; // hovering shows a large preview
    QString holderName;   // the placeholder asset; "": the goods placeholder of the look
    double opacity = 1;   // the whole view drawn at this opacity
};

// The picture view of every screen.
class LoadImage : public QWidget {
    Q_OBJECT
public:
    // What the view shows at the moment.
    enum class Shown { nothing, placeholder, picture, failedBox };

    explicit LoadImage(LoadImageArgs args, QWidget *parent = nullptr);
    ~LoadImage() override;

    void setArgs(LoadImageArgs args);
    const LoadImageArgs &args() const { return args_; }

    Shown shown() const { return shown_; }
    // The picture shown (or about to fade in); null otherwise.
    const QImage &picture() const { return picture_; }
    // The address asked of the delivery host; empty for other sources.
    const QString &url() const { return url_; }
    // The hover preview on screen (its card), if this view opened it.
    QWidget *previewCard() const { return previewCard_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The placeholder picture of the current look ("none_goods", dark: "none_goods_dark").
    static QImage placeholder();
    // A picture of the program's resources, kept after its first reading.
    static QImage assetImage(const QString &name, const QString &format = QStringLiteral("png"));

Q_SIGNALS:
    void shownChanged(Shown shown);

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openPreview();
    void closePreview();
    void rebuild();
    void show_(Shown shown, const QImage &image);
    QImage holderImage() const;
    void netFinished(const QString &url, const QImage &image);
    QSizeF contentSize() const;

    LoadImageArgs args_;
    Shown shown_ = Shown::nothing;
    QImage picture_;
    QString url_;
    QPixmap scaled_;
    QVariantAnimation *fade_ = nullptr;
    double opacity_ = 1;
    QPointer<QWidget> previewCard_;
    bool pointerInPreview_ = false;
};

// One of the program's own pictures: "assets/images/" + name + "." + format.
struct LoadAssetImageArgs {
    QString name;
    std::optional<double> width;
    std::optional<double> height;
    BoxFit fit = BoxFit::contain;
    QString format = QStringLiteral("png");
};

class LoadAssetImage : public QWidget {
    Q_OBJECT
public:
    explicit LoadAssetImage(LoadAssetImageArgs args, QWidget *parent = nullptr);
    const QImage &picture() const { return picture_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    LoadAssetImageArgs args_;
    QImage picture_;
    QPixmap scaled_;
};

// Draws `image` into `box` as `fit` says, clipped to the box (and to `radius`).
// `cache` keeps the scaled copy between paints of the same size.
void paintPicture(QPainter &painter, const QRectF &box, const QImage &image, BoxFit fit,
                  std::optional<double> radius, QPixmap *cache = nullptr);
// The same, clipped to `clip`.
void paintPicture(QPainter &painter, const QRectF &box, const QImage &image, BoxFit fit, const QPainterPath &clip,
                  QPixmap *cache = nullptr);
// The size a picture of `natural` size takes with the given bounds (either may be unbounded).
QSizeF fittedSize(QSizeF natural, std::optional<double> width, std::optional<double> height);
