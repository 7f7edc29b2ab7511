#pragma once

#include <QWidget>

class BM;
class BillHeadProvider;

// The status stamp of a bill's head: the bill type's icon for the bill's
// status, 80 large, grey for a draft, the primary colour after the first
// action, amber after the second; nothing for a bill not yet saved.
class BillHeadStateImage : public QWidget {
    Q_OBJECT
public:
    BillHeadStateImage(const BM &bm, BillHeadProvider &provider, QWidget *parent = nullptr);

    static constexpr int kSize = 80;
    // The code point shown now; 0 when nothing shows.
    int codePoint() const;
    QColor color() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    const BM &bm_;
};
