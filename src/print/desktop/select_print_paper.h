#pragma once

#include <QWidget>
#include <functional>

class SliderBarVert;
class ExIconButton;

struct SelectPrintPaperArgs {
    int pageIndex = 0; // the shared entry of PAGE_TYPES shown and changed
    std::function<void(int pageIndex)> onChanged;
};

// Paper kind, margins, height division and orientation of a print form. It
// changes the shared paper entry itself, then tells the form.
class SelectPrintPaper : public QWidget {
    Q_OBJECT
public:
    explicit SelectPrintPaper(SelectPrintPaperArgs args, QWidget *parent = nullptr);
    // Shows the entry again (after the form changed it or chose another).
    void setPageIndex(int index);
    int pageIndex() const { return args_.pageIndex; }

    ExIconButton *paperButton() const { return paperButton_; }
    SliderBarVert *marginSlider() const { return lr_; }
    SliderBarVert *topSlider() const { return tb_; }
    SliderBarVert *divisionSlider() const { return div_; }
    ExIconButton *portraitButton() const { return portrait_; }
    ExIconButton *landscapeButton() const { return landscape_; }

    // Ranges of the sliders of a paper kind.
    static double marginMax(int index);
    static double topMax(int index);

private:
    void rebuild();
    void choosePaper();
    void setLandscape(bool value);
    void changed();
    SelectPrintPaperArgs args_;
    QWidget *body_ = nullptr;
    ExIconButton *paperButton_ = nullptr;
    SliderBarVert *lr_ = nullptr;
    SliderBarVert *tb_ = nullptr;
    SliderBarVert *div_ = nullptr;
    ExIconButton *portrait_ = nullptr;
    ExIconButton *landscape_ = nullptr;
};
