#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class ExIconButton;
class OverlayEntrySheet;
class QPropertyAnimation;
class QVariantAnimation;

// One entry of a menu panel: a firm module (shown only when the firm has it,
// floating or as a tab), a bill list of one type, or a fixed page.
struct MenuEntry {
    enum Kind { module, bill, fixedPage } kind = module;
    int id = 0;            // module id, or bill type id (0: every type)
    bool floating = false; // a module opened as a floating window
    const char16_t *page = nullptr; // the text of a fixed page
};

struct MenuArea {
    const char16_t *label;
    int glyph;
    int panelWidth;
    QList<QList<MenuEntry>> columns;
};

// The collapsible menu along the main window's left edge: nine areas of work
// whose panels open on hover, and the logo and version at the bottom.
class LeftMenuWidget : public QWidget {
    Q_OBJECT
public:
    explicit LeftMenuWidget(QWidget *parent = nullptr);
    ~LeftMenuWidget() override;

    static const QList<MenuArea> &areas();

    bool expanded() const { return expanded_; }
    int currentWidth() const { return width_; }
    ExIconButton *toggleButton() const { return toggle_; }
    QList<ExIconButton *> menuButtons() const { return buttons_; }
    QWidget *bottomArea() const { return bottom_; }
    // The panel shown, or none.
    QWidget *openPanel() const;

    void toggle();
    void showMenu(int area);
    void closeMenu();

    // The entry's view, or none when the firm lacks the module.
    QWidget *menuText(int id, bool floating);
    QWidget *billText(int typeId);

protected:
    void paintEvent(QPaintEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relabel();
    QWidget *buildPanel(int area);
    void openModule(int id, bool floating);
    void offerOften(int id);

    bool expanded_ = true;
    int width_ = 115;
    ExIconButton *toggle_ = nullptr;
    QList<ExIconButton *> buttons_;
    QWidget *bottom_ = nullptr;
    OverlayEntrySheet *overlay_ = nullptr;
    QPointer<QWidget> panel_;
    QPropertyAnimation *widthAnim_ = nullptr;
    QVariantAnimation *iconAnim_ = nullptr;
};
