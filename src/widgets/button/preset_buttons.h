#pragma once

#include "widgets/button/ex_icon_button.h"
#include "widgets/dashed_container.h"
#include "widgets/grid/mosra_grid/model/mosra_row.h"

#include <QList>
#include <QPixmap>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class FormGridController;
class ExButton;
class ExIcon;

// "新增" with the add icon on the deep primary colour (list form toolbars).
class AddBaseButton : public ExIconButton {
    Q_OBJECT
public:
    explicit AddBaseButton(std::function<void()> onPressed, QWidget *parent = nullptr);
    static ExIconButtonArgs argsFor(std::function<void()> onPressed);
};

struct PrintReportArgs {
    FormGridController *controller = nullptr; // required
    QString title;
    QStringList subtitles;
    // Header lines that change with each load are read at the press.
    std::function<QStringList()> subtitlesBuilder;
    std::function<QList<MosraRowPtr>()> rowsBuilder; // rows are never copied: shared
};

// What the report print form is handed: with no rows it prints the grid's.
struct PrintReportRequest {
    FormGridController *controller = nullptr;
    QString title;
    QStringList subtitles;
    std::optional<QList<MosraRowPtr>> rows;
};

// "打印" with the print icon: loads the pages of the grid not loaded yet (a
// box shows the rows so far and "停止" gives up the print), then opens the
// report print form as a maximised floating window over the whole report.
class PrintReportButton : public ExIconButton {
    Q_OBJECT
public:
    explicit PrintReportButton(PrintReportArgs args, QWidget *parent = nullptr);

    // The print layer installs the maker of its report print form.
    using FormMaker = std::function<QWidget *(const PrintReportRequest &)>;
    static void setFormMaker(FormMaker maker);

    static constexpr const char *kLoadingName = "printLoading";
    static constexpr const char *kStopName = "printLoadingStop";

private:
    QCoro::Task<> print();
    // Loads page after page until the grid has them all; false when stopped, gone
    // or when a page failed.
    QCoro::Task<bool> loadRemaining();
    PrintReportArgs args_;
    bool printing_ = false;
};

struct SelectButtonArgs {
    QString text;
    bool selected = false;
    std::function<void()> onPressed;
    std::function<void()> onLongPress;
    double width = 90;
    double height = 35;
};

// A rounded tag, filled with the deep primary colour when selected.
ExButton *selectButton(SelectButtonArgs args, QWidget *parent = nullptr);

struct SelectIconButtonArgs {
    QString text;             // shown in the selection's colour when no content is given
    QWidget *content = nullptr;
    bool selected = false;
    std::function<void()> onPressed;
    std::optional<double> height;
};

// A content button, filled with the primary colour when selected.
ExIconButton *selectIconButton(SelectIconButtonArgs args, QWidget *parent = nullptr);

struct DashedButtonArgs {
    std::function<void()> onPressed;
    QWidget *title = nullptr; // none: the add icon
    std::optional<double> height;
    std::optional<Qt::Alignment> alignment;
    Insets margin;
};

// A title, or the add icon, inside a grey dashed border.
class DashedButton : public QWidget {
    Q_OBJECT
public:
    explicit DashedButton(DashedButtonArgs args, QWidget *parent = nullptr);
    ExIconButton *button() const { return button_; }
    DashedContainer *border() const { return border_; }

private:
    ExIconButton *button_;
    DashedContainer *border_;
};

// A pill-shaped prompt with the search icon at its right end.
class SearchButton : public QWidget {
    Q_OBJECT
public:
    SearchButton(const QString &title, std::function<void()> onPressed, QWidget *parent = nullptr);
    ExButton *button() const { return button_; }

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    ExButton *button_;
    ExIcon *icon_;
};

struct ExImageButtonArgs {
    QString asset; // "assets/images/home/…png"
    QWidget *title = nullptr;
    double size = 30;
    std::function<void()> onPressed;
    bool enabled = true;
};

// An asset picture over a title; grey and inert when disabled.
class ExImageButton : public ExIconButton {
    Q_OBJECT
public:
    explicit ExImageButton(ExImageButtonArgs args, QWidget *parent = nullptr);
    // The picture as drawn: tinted grey when disabled.
    QPixmap picture() const { return picture_; }
    // An asset from the resources, else from the file beside the program.
    static QPixmap loadAsset(const QString &path);
    static QPixmap tinted(const QPixmap &pixmap, const QColor &color);

private:
    QPixmap picture_;
};

// Decrease and increase buttons around a value (print font size).
class AddDecItem : public QWidget {
    Q_OBJECT
public:
    AddDecItem(QWidget *value, std::function<void()> onIncrease, std::function<void()> onDecrease,
               QWidget *parent = nullptr);
    ExIconButton *decreaseButton() const { return dec_; }
    ExIconButton *increaseButton() const { return inc_; }

private:
    ExIconButton *dec_;
    ExIconButton *inc_;
};

// A straight line of width 1.
struct DrawLine {
    QPointF from, to;
    QColor color;
    void paint(QPainter &p) const;
};

struct CornerSlashArgs {
    double width = 80;
    double height = 60;
    double inset = 10;
    QColor color = KitColor::secondaryText();
    std::function<void()> onTopRight;   // adds a price level
    std::function<void()> onBottomLeft; // adds a unit spec
};

// The corner cell of the unit × price-level grid: a diagonal and two add buttons.
class CornerSlash : public QWidget {
    Q_OBJECT
public:
    explicit CornerSlash(CornerSlashArgs args, QWidget *parent = nullptr);
    DrawLine line() const;
    ExIconButton *topRightButton() const { return topRight_; }
    ExIconButton *bottomLeftButton() const { return bottomLeft_; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    CornerSlashArgs args_;
    ExIconButton *topRight_;
    ExIconButton *bottomLeft_;
};

// A dotted "add" tile of edge `size`; it has no tap of its own.
class DottedAddWidget : public QWidget {
    Q_OBJECT
public:
    explicit DottedAddWidget(double size, QWidget *parent = nullptr);
};
