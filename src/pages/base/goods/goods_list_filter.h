#pragma once

#include "entity/base/attr_package_entity.h"
#include "util/linked_map.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

struct GoodsListDrawerData;
class DateSelector;
class ExButton;
class ExIconButton;
class QScrollArea;
class ScopeEditor;
class TextController;

// The goods list's filter panel: edits a working copy of the list's filter
// values and writes them back only when applied or cleared, closing with true;
// its close button leaves them untouched and closes without a result.
class GoodsListFilter : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxAttrChoices = 10; // per attribute type

    // `data` belongs to the opener and outlives the panel.
    explicit GoodsListFilter(GoodsListDrawerData *data, QWidget *parent = nullptr);

    struct PriceRange {
        QString name;
        QString levelId;
        TextController *min = nullptr;
        TextController *max = nullptr;
    };

    // Loads the attribute types and takes the given record's choices.
    QCoro::Task<> initFilter();
    void chooseStatus(int value);
    void chooseShelves(int value);
    // Toggles a value of an attribute type; the eleventh of a type is refused.
    void toggleAttr(int typeId, int valueId);
    void setCreatedFrom(const QDate &day);
    void setCreatedTo(const QDate &day);
    // Writes the record and closes with true.
    void doFilter();
    // Clears every value, then applies.
    void clearFilter();

    ExIconButton *closeButton() const { return close_; }
    ExIconButton *clearButton() const { return clear_; }
    ExIconButton *applyButton() const { return apply_; }
    // The select button of a section ("状态", "上架商城" or an attribute type's name) with that text.
    ExButton *tag(const QString &section, const QString &text) const;
    // The range editor titled `title` ("库存范围", a level's name + "范围").
    ScopeEditor *range(const QString &title) const;
    DateSelector *fromSelector() const;
    DateSelector *toSelector() const;
    bool loaded() const { return loaded_; }

    // The working copy (the tests read it).
    TextController *stockFrom() const { return stockFrom_; }
    TextController *stockTo() const { return stockTo_; }
    int statusChoice() const { return statusChoice_; }
    int shelvesChoice() const { return shelvesChoice_; }
    const std::optional<QDate> &createdFrom() const { return createdFrom_; }
    const std::optional<QDate> &createdTo() const { return createdTo_; }
    const QList<AttrPackageData> &attrTypes() const { return attrTypes_; }
    const LinkedMap<QString, QList<std::optional<int>>> &attrChoices() const { return attrChoices_; }
    const QList<PriceRange> &priceRanges() const { return priceRanges_; }

    QSize sizeHint() const override;

private:
    void rebuild();
    QWidget *buildBody();

    GoodsListDrawerData *data_;
    TextController *stockFrom_;
    TextController *stockTo_;
    int statusChoice_ = 2;
    int shelvesChoice_ = 2;
    std::optional<QDate> createdFrom_;
    std::optional<QDate> createdTo_;
    QList<AttrPackageData> attrTypes_;
    LinkedMap<QString, QList<std::optional<int>>> attrChoices_;
    QList<PriceRange> priceRanges_;
    QDate unsetDay_; // what an unset date selector shows
    bool loaded_ = false;
    bool closing_ = false;
    ExIconButton *close_ = nullptr;
    ExIconButton *clear_ = nullptr;
    ExIconButton *apply_ = nullptr;
    QScrollArea *scroll_ = nullptr;
};
