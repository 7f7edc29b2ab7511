#pragma once

#include "entity/other/label_field_entity.h"
#include "entity/other/label_template_entity.h"
#include "util/theme.h"
#include "widgets/button/pressable.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class ExIconButton;
class LabelPrtWidget;
class LabelTemplatePage;
class QScrollArea;
class QVBoxLayout;
class SuperRichText;
class TapBox;

// The designer's own colours (kept here: theme.h rebuilds the whole tree).
namespace LabelDesignColor {
inline QColor ground() { return ThemeColor::pick(0xFFF3F3F3, 0xFF353535); }      // title bar and page
inline QColor labelGround() { return ThemeColor::pick(0xFFFFFFFF, 0xFF4E4E4E); } // the label, the panel, the add sheet
} // namespace LabelDesignColor

// The label drawn at a size, in logical pixels, and its pixels per millimetre.
struct LabelCanvasSize {
    double width = 0;
    double height = 0;
    double scale = 1;
    bool operator==(const LabelCanvasSize &) const = default;
};

// One element on the designer's label: a tap selects it (a second one edits
// its text), a drag moves it. While it is dragged its place stays empty and
// an orange copy follows the pointer.
class LabelElementItem : public Pressable {
    Q_OBJECT
public:
    LabelElementItem(LabelTemplatePage *page, int index, LabelPrtWidget *view, QWidget *parent);
    int index() const { return index_; }
    LabelPrtWidget *view() const { return view_; }
    bool isDragging() const { return ghost_ != nullptr; }

protected:
    bool hasClick() const override { return true; }
    bool canPress() const override { return !moved_; }
    void click() override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    LabelTemplatePage *page_;
    int index_;
    LabelPrtWidget *view_;
    QPointF pressGlobal_;
    bool holding_ = false;
    bool moved_ = false;
    QPointer<QWidget> ghost_;
};

// The settings of the designer's selected element, under its work area: it
// keeps nothing of its own and writes straight into that element.
class LabelElementPanel : public QWidget {
    Q_OBJECT
public:
    explicit LabelElementPanel(LabelTemplatePage *page, QWidget *parent = nullptr);

    // Built again when the selection or what the panel shows changed; a
    // slider's own moves leave it as it is.
    void refresh();
    static constexpr QRgb kInForce = 0xFFEEA300;

    // The five placement buttons: across, at its place, left, centre, right.
    QList<ExIconButton *> placeButtons() const { return place_; }
    ExIconButton *prefixButton() const { return prefix_; }
    ExIconButton *dataButton() const { return data_; }
    ExIconButton *pictureButton() const { return picture_; }
    ExIconButton *scanButton() const { return scan_; }
    QWidget *content() const { return content_; }

private:
    void build();
    QString shownState() const;

    LabelTemplatePage *page_;
    QVBoxLayout *box_;
    QWidget *content_ = nullptr;
    QString shown_;
    QList<ExIconButton *> place_;
    ExIconButton *prefix_ = nullptr;
    ExIconButton *data_ = nullptr;
    ExIconButton *picture_ = nullptr;
    ExIconButton *scan_ = nullptr;
};

// "货品标签编辑器": one label template enlarged with rulers for its width,
// height and gap, its elements added, dragged, set in the panel below and
// deleted, and the save. It works on its own copy of the template: the
// caller's record changes only by loading it again after the save, with which
// the window closes with true (nothing when closed otherwise).
class LabelTemplatePage : public QWidget {
    Q_OBJECT
public:
    explicit LabelTemplatePage(LabelTemplateData t, QWidget *parent = nullptr);
    ~LabelTemplatePage() override;

    // The drawn size of a w × h mm label in a body of formWidth × formHeight.
    static LabelCanvasSize templateSize(double w, double h, double formWidth, double formHeight);
    // The millimetres of a copy dropped with its top-left at `topLeft` from
    // the label's: rounded, then put back inside a width × height label.
    static QPoint dropPosition(QPointF topLeft, double scale, qint64 width, qint64 height);
    // What an element shows in the designer.
    static QString shownText(const LabelTemplateDataFields &e);

    void calcTemplateSize();
    QCoro::Task<> addLabel();
    QCoro::Task<> loadFieldList();
    QCoro::Task<> saveLabelTemplate();
    // A picture for a new element, or for element `index`.
    QCoro::Task<> _selectImage(std::optional<int> index = std::nullopt);
    QCoro::Task<> _inputTextPrefix(QString start);
    // The panel's data chooser and QR scan.
    QCoro::Task<> chooseData();
    QCoro::Task<> scanQrCode();

    const LabelTemplateData &templateData() const { return t_; }
    std::optional<int> selectedIndex() const { return selected_; }
    LabelTemplateDataFields *selectedElement();
    const LabelTemplateDataFields *selectedElement() const;
    void select(std::optional<int> index);
    // The work area and the panel drawn again from the template.
    void redraw();
    // Only the elements (a slider moving).
    void redrawElements();
    void tapElement(int index);
    void dropElement(int index, QPointF topLeftInLabel);

    const QList<LabelFieldData> &dataFields() const { return fields_; }
    int fieldLoads() const { return fieldLoads_; }
    double tempWidth() const { return size_.width; }
    double tempHeight() const { return size_.height; }
    double scale() const { return size_.scale; }
    double formWidth() const { return formWidth_; }
    double formHeight() const { return formHeight_; }
    // Stored pictures of deleted elements, removed from the store once a save is accepted.
    const QStringList &removedPictures() const { return removed_; }

    QWidget *labelView() const { return label_; }
    QWidget *body() const { return body_; }
    QList<LabelElementItem *> elementItems() const { return items_; }
    LabelElementPanel *panel() const { return panel_; }
    ExIconButton *saveButton() const { return save_; }
    ExIconButton *closeButton() const { return close_; }
    ExIconButton *addButton() const { return add_; }
    ExIconButton *deleteButton() const { return delete_; }
    TapBox *widthRuler() const { return widthRuler_; }
    TapBox *heightRuler() const { return heightRuler_; }
    TapBox *gapRuler() const { return gapRuler_; }
    QWidget *workArea() const { return work_; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    enum class Measure { width, height, gap };
    QCoro::Task<> askMeasure(Measure m);
    void deleteSelected();
    void placeStack();
    LabelTemplateDataFields newElement(const QString &type) const;
    void append(LabelTemplateDataFields e, bool selectIt);

    LabelTemplateData t_;
    LabelCanvasSize size_;
    double formWidth_ = 0;
    double formHeight_ = 0;
    std::optional<int> selected_;
    QList<LabelFieldData> fields_;
    int fieldLoads_ = 0;
    QStringList removed_;
    bool saving_ = false;

    ExIconButton *save_ = nullptr;
    ExIconButton *close_ = nullptr;
    QWidget *body_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QWidget *work_ = nullptr;
    QWidget *stack_ = nullptr;
    QWidget *label_ = nullptr;
    TapBox *widthRuler_ = nullptr;
    TapBox *heightRuler_ = nullptr;
    TapBox *gapRuler_ = nullptr;
    ExIconButton *add_ = nullptr;
    ExIconButton *delete_ = nullptr;
    LabelElementPanel *panel_ = nullptr;
    QList<LabelElementItem *> items_;
};
