#pragma once

#include "util/media.h"
#include "widgets/media/load_image.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class ExIconButton;
class ImageCell;

// The pickers below work on the caller's records in place: a pick fills the
// record with the chosen local file, a delete empties its path. The records
// must outlive the views. Nothing is uploaded here.

// A record holds a picture when its path is set or it has bytes.
bool holdsPicture(const ImgData &img);
// How a record is drawn: a local file or bytes as they are, only a stored
// object through the delivery host with `style`.
LoadImageArgs pictureArgs(const ImgData &img, const QString &style);

// Sets what a picture view shows, only when that changes (a local file is
// read anew each time).
void setPicture(LoadImage *view, LoadImageArgs args);

// Where a picture is taken from in the phone layout.
enum class PickSource { camera, gallery };

struct SelectImageArgs {
    QWidget *title = nullptr; // label in front of the picture
    double titleWidth = 80;
    double width = 80; // of the thumbnail
    double height = 80;
    bool showChange = false; // "更换" at the row's end
    std::function<void()> onDelete;
    std::function<void(const ImgData &)> onChanged; // after a pick
    QWidget *placeholder = nullptr; // shown without a picture; none: the grey add icon
    std::optional<double> maxWidth;  // largest width of a picked picture
    std::optional<QString> urlSuffix; // none: ImageUtils::kThumb200
    bool canPreview = false;          // a tap on the thumbnail opens the viewer
};

// One picture as a thumbnail, with a delete badge, "更换" and a preview.
class SelectImage : public QWidget {
    Q_OBJECT
public:
    SelectImage(ImgData *image, SelectImageArgs args, QWidget *parent = nullptr);

    // Shows the record as it is now.
    void refresh();
    // Step one of a pick: at once on the desktop, else a menu of the sources.
    QCoro::Task<> openPickMenu();

    LoadImage *thumbnail() const { return thumbnail_; }
    QWidget *emptyView() const { return empty_; } // the placeholder or the add icon
    ExIconButton *deleteBadge() const { return badge_; }
    ExIconButton *changeButton() const { return change_; }

    // How far the badge reaches above the thumbnail.
    static constexpr int kBadgeSize = 26;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> pick(PickSource source);
    QCoro::Task<> askDelete();
    void placeBadge();

    ImgData *image_;
    SelectImageArgs args_;
    LoadImage *thumbnail_ = nullptr;
    QWidget *empty_ = nullptr;
    QWidget *badgeSlot_ = nullptr;
    ExIconButton *badge_ = nullptr;
    ExIconButton *change_ = nullptr;
    bool busy_ = false;
};

// One picture across the full width; a tap on it (or on the empty add icon)
// picks another, the delete button empties it at once.
class SelectFullWidthImage : public QWidget {
    Q_OBJECT
public:
    explicit SelectFullWidthImage(ImgData *image, QWidget *parent = nullptr);

    void refresh();
    LoadImage *picture() const { return picture_; }
    ExIconButton *emptyView() const { return empty_; }
    QWidget *deleteButton() const { return delete_; }

    static constexpr int kOverhang = 12; // of the delete button over the picture's corner
    static constexpr int kMaxSide = 1280;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> pick();
    void place();

    ImgData *image_;
    LoadImage *picture_ = nullptr;
    ExIconButton *empty_ = nullptr;
    QWidget *delete_ = nullptr;
    bool busy_ = false;
};

// A wrapping row of small photos with an add button while fewer than
// kMaxShown are shown, a delete badge on each and a paging viewer.
class SelectImageList : public QWidget {
    Q_OBJECT
public:
    SelectImageList(QList<ImgData> *photos, bool readOnly, QWidget *parent = nullptr);

    static constexpr int kMaxShown = 6;
    static constexpr int kThumb = 34;

    void refresh();
    // Indexes into the caller's list of the photos shown, in list order.
    QList<int> shownIndexes() const;
    // The thumbnail and the badge of the i-th photo shown.
    LoadImage *thumbnail(int shown) const;
    QWidget *deleteBadge(int shown) const;
    ExIconButton *addButton() const { return add_; }

private:
    QCoro::Task<> add();
    ImageCell *cell(int shown);

    QList<ImgData> *photos_;
    bool readOnly_;
    QList<ImageCell *> cells_; // kept and reused: a cell never goes while its badge is pressed
    QWidget *addBox_ = nullptr;
    ExIconButton *add_ = nullptr;
    bool busy_ = false;
};
