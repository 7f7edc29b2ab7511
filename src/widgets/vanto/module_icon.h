#pragma once

#include "widgets/paint/box_decoration.h"
#include "widgets/button/ex_icon_button.h"
#include "util/text_style.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

struct ModuleData;

// Offers to add a module to the often-used modules of the home page, or to
// take it out of them; publishes "refreshOftenModule" after the call.
QCoro::Task<> toggleOftenModule(ModuleData module);

// The picture of a module: "assets/images/home/" + its new icon, else its icon.
QString modulePicturePath(const ModuleData &module);

struct ModuleIconArgs {
    int id = 0;
    std::optional<Insets> margin;
    bool modol = false; // open the screen as a floating window, not by route name
};

// A round module picture with the name under it; an empty 80-high slot when
// the firm has no module of the id, or on the phone no page of it.
class ModuleIcon : public QWidget {
    Q_OBJECT
public:
    explicit ModuleIcon(ModuleIconArgs args, QWidget *parent = nullptr);
    ExIconButton *button() const { return button_; } // none without the module
    // The route and arguments a press opens.
    static QString routeName(const ModuleData &module, bool desktop);
    QCoro::Task<> open();

private:
    ModuleIconArgs args_;
    ExIconButton *button_ = nullptr;
};

struct ModuleHorzIconArgs {
    int id = 0;
    double iconSize = 30;
    QString description;
    std::optional<Insets> padding;
    TextStyle nameStyle{.fontSize = 13};
};

// A row of module picture, name and a one-line description; takes no room
// when the firm has no module of the id (on the phone: no page of it).
class ModuleHorzIcon : public QWidget {
    Q_OBJECT
public:
    explicit ModuleHorzIcon(ModuleHorzIconArgs args, QWidget *parent = nullptr);
    ExIconButton *button() const { return button_; }

private:
    ExIconButton *button_ = nullptr;
};
