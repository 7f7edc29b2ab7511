#include "widgets/ex_icon.h"

#include "util/theme.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QSet>
#include <cmath>

namespace {
// The app's code points and the Material Icons glyph drawn for each.
// One table for the whole program: add a line when a screen needs a new one.
constexpr struct {
    int codePoint;
    char16_t glyph;
} kGlyphs[] = {
    {57677, 0xe14d}, // copy to the clipboard: content_copy
    {57896, 0xe228}, // a table with every border: border_all
    {57898, 0xe22a}, // a table without borders: border_clear
    {57900, 0xe22c}, // a table with row lines: border_horizontal
    {57903, 0xe22f}, // a table with its outline and head: border_outer
    {57911, 0xe000}, // a video that cannot play: error
    {57944, 0xe258}, // a column below its line: vertical_align_bottom
    {57946, 0xe25a}, // a column above its line: vertical_align_top
    {58059, 0xe5d0}, // full screen: fullscreen
    {58060, 0xe5d1}, // leave full screen: fullscreen_exit
    {58492, 0xe034}, // pause a video: pause
    {58571, 0xe037}, // play a video on: play_arrow
    {58883, 0xe15d}, // decrease: remove_circle_outline
    {58887, 0xe8ff}, // widen a field: zoom_in
    {58888, 0xe900}, // narrow a field: zoom_out
    {58889, 0xe240}, // double height: format_line_spacing
    {58890, 0xe245}, // double width: format_size
    {58891, 0xe3c3}, // landscape paper: crop_landscape
    {58900, 0xe88f}, // "other" row: info_outline
    {58905, 0xe5cf}, // a folded group: expand_more
    {58906, 0xe5ca}, // confirm, check mark: check
    {58909, 0xe5ce}, // an unfolded group: expand_less
    {58912, 0xe5cd}, // cancel: close
    {58914, 0xe148}, // add (outlined): add_circle_outline
    {58916, 0xe945}, // splitter handle: drag_indicator
    {58920, 0xe5c5}, // menu button: arrow_drop_down
    {58923, 0xe0cd}, // telephone: phone
    {58928, 0xe5d2}, // menu, bill history: menu
    {58934, 0xe850}, // other account: account_balance_wallet
    {58936, 0xe835}, // unchecked: check_box_outline_blank
    {58938, 0xe84f}, // bank account: account_balance
    {58941, 0xe042}, // reset: replay
    {58945, 0xe3c9}, // edit: edit
    {58946, 0xe5d8}, // move towards the start: arrow_upward
    {58947, 0xe5db}, // move towards the end: arrow_downward
    {58949, 0xf206}, // scan: qr_code_scanner
    {58950, 0xe870}, // card account: credit_card
    {58951, 0xe5cf}, // paper choice: expand_more
    {58952, 0xe039}, // play a video: play_circle_outline
    {58959, 0xebb8}, // warehouse menu: warehouse
    {58970, 0xe263}, // money module group: monetization_on
    {58980, 0xe264}, // show or hide a header: title
    {58988, 0xe889}, // history: history
    {58991, 0xe24b}, // chart decoration: insert_chart
    {58994, 0xe3f4}, // picture: image
    {58995, 0xef6b}, // QR code: qr_code
    {58998, 0xe25b}, // wrap long text: wrap_text
    {58999, 0xe14e}, // cut long text: content_cut
    {59003, 0xe24d}, // the Excel import steps' buttons: insert_drive_file
    {59007, 0xe7fb}, // staff: people
    {59010, 0xe151}, // bill stamp, draft: drafts
    {59011, 0xe168}, // bill stamp, into stock: move_to_inbox
    {59012, 0xe169}, // bill stamp, out of stock: unarchive
    {59013, 0xe862}, // bill stamp, ordered: assignment_turned_in
    {59014, 0xe558}, // bill stamp, shipped: local_shipping
    {59015, 0xe86c}, // bill stamp, done: check_circle
    {59016, 0xe8b8}, // system settings: settings
    {59019, 0xe5d9}, // flow mark, right end: subdirectory_arrow_left
    {59020, 0xe8b0}, // view bill: receipt
    {59022, 0xe854}, // purchase group: add_shopping_cart
    {59023, 0xe5c8}, // flow mark: arrow_forward
    {59025, 0xea12}, // sales group: storefront
    {59026, 0xe5da}, // flow mark, left end: subdirectory_arrow_right
    {59034, 0xe941}, // flow mark: arrow_right_alt
    {59038, 0xe8a1}, // any other account: payment
    {59040, 0xe53b}, // quantity mark: layers
    {59045, 0xe0b7}, // share to a chat: chat
    {59049, 0xe02e}, // dotted add tile: library_add
    {59051, 0xe863}, // initialise: autorenew
    {59065, 0xe25a}, // move to the front: vertical_align_top
    {59078, 0xe89c}, // go on with a new bill: note_add
    {59080, 0xe03b}, // add several in a row: playlist_add
    {59088, 0xe0b7}, // customer service chat: chat
    {59089, 0xe8fd}, // help centre: help_outline
    {59093, 0xe8ad}, // print: print
    {59094, 0xe879}, // log out, switch account: exit_to_app
    {59097, 0xe88a}, // home: home
    {59098, 0xe8b0}, // bills: receipt
    {59099, 0xe85c}, // statistics: assessment
    {59102, 0xe8d1}, // mall: store
    {59104, 0xe145}, // add: add
    {59105, 0xe147}, // plus: add_circle
    {59109, 0xe7fd}, // partner: person
    {59123, 0xe5cd}, // close, delete a line: close
    {59136, 0xe5c9}, // clear a field: cancel
    {59146, 0xe872}, // clear recent searches: delete
    {59148, 0xe5cc}, // chevron: chevron_right
    {59149, 0xe146}, // plus in spec mode: add_box
    {59189, 0xe164}, // menu button: sort
    {59192, 0xe15c}, // minus: remove_circle
    {59195, 0xe0ee}, // bill centre: list_alt
    {59201, 0xe039}, // play: play_circle_outline
    {59205, 0xe87f}, // feedback: feedback
    {59212, 0xe5d5}, // refresh: refresh
    {59224, 0xe429}, // bill settings: tune
    {59241, 0xe873}, // bills group: description
    {59249, 0xe872}, // delete: delete
    {59257, 0xe2c7}, // master data group: folder
    {59260, 0xe8b6}, // search: search
    {59263, 0xe54c}, // mall group: local_mall
    {59265, 0xe5ce}, // expanded: expand_less
    {59266, 0xe5cf}, // drop-down, collapsed: expand_more
    {59268, 0xe227}, // cash account: attach_money
    {59277, 0xe156}, // empty list: inbox
    {59285, 0xe237}, // align right: format_align_right
    {59286, 0xe236}, // align left: format_align_left
    {59287, 0xe234}, // align centre: format_align_center
    {59289, 0xe3f4}, // share as a picture: image
    {59294, 0xe864}, // backup: backup
    {59297, 0xe5d2}, // drawer: menu
    {59301, 0xe80d}, // share: share
    {59309, 0xe8b8}, // settings: settings
    {59310, 0xe3c5}, // portrait paper: crop_portrait
    {59311, 0xe415}, // print to PDF: picture_as_pdf
    {59312, 0xe408}, // previous bill: navigate_before
    {59313, 0xe409}, // next bill: navigate_next
    {59314, 0xe7fd}, // me: person
    {59315, 0xe311}, // customer service: headset_mic
    {59322, 0xe5cd}, // close: close
    {59324, 0xe3ab}, // theme switch: brightness_6
    {59325, 0xe149}, // stock group: archive
    {59326, 0xe14d}, // copy as new: content_copy
    {59327, 0xe2c8}, // pick a font file: folder_open
    {59328, 0xe0b8}, // close all: clear_all
    {59359, 0xe88e}, // about: info
    {59377, 0xe5d8}, // ascending: arrow_upward
    {59378, 0xe5db}, // descending, measure: arrow_downward
    {59604, 0xe8d4}, // a column laid out across: swap_horiz
    {59632, 0xe8f0}, // category page, classes on top: view_module
    {59721, 0xe949}, // category page, classes at the left: vertical_split
    {58835, 0xe5d3}, // more actions: more_horiz
};

const QHash<int, char16_t> &table() {
    static const QHash<int, char16_t> t = [] {
        QHash<int, char16_t> h;
        for (const auto &g : kGlyphs)
            h.insert(g.codePoint, g.glyph);
        return h;
    }();
    return t;
}

QSet<int> &unknown() {
    static QSet<int> s;
    return s;
}

// The font's family under a name of its own. The system may hold the family
// in other files as well (a woff2 that is unpacked at every start, costing
// the first frame ten milliseconds): under its own name only our copy matches.
// Names of the same length keep every offset of the font's tables.
QByteArray ownFamily(QByteArray font) {
    // The name table stores the family as big-endian UTF-16.
    const auto utf16be = [](QStringView name) {
        QByteArray out;
        for (QChar c : name)
            out.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
        return out;
    };
    return font.replace(utf16be(u"Material Icons"), utf16be(u"Kelvo IconFont"));
}

// Embedded at build time where the font was found; else the system's copy.
QString loadFont() {
    static const QString family = [] {
        int id = -1;
        for (const char *path : {":/fonts/MaterialIcons-Regular.ttf",
                                 "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"}) {
            QFile file(QString::fromLatin1(path));
            if (file.open(QIODevice::ReadOnly)) {
                id = QFontDatabase::addApplicationFontFromData(ownFamily(file.readAll()));
                if (id >= 0)
                    break;
            }
        }
        return id >= 0 ? QFontDatabase::applicationFontFamilies(id).value(0) : QString();
    }();
    return family;
}

QVariant themeValue(const QWidget *w, const char *name) {
    for (; w; w = w->parentWidget()) {
        const QVariant v = w->property(name);
        if (v.isValid())
            return v;
    }
    return {};
}
} // namespace

ExIcon::ExIcon(int codePoint, ExIconArgs args, QWidget *parent)
    : QWidget(parent), codePoint_(codePoint), args_(std::move(args)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QColor ExIcon::effectiveColor() const {
    if (args_.color)
        return *args_.color;
    const QVariant v = themeValue(this, "kelvoIconColor");
    return v.isValid() ? v.value<QColor>() : ThemeColor::text();
}

double ExIcon::effectiveSize() const {
    if (args_.size)
        return *args_.size;
    const QVariant v = themeValue(this, "kelvoIconSize");
    return v.isValid() ? v.toDouble() : 24.0;
}

QSize ExIcon::sizeHint() const {
    const int s = int(std::ceil(effectiveSize()));
    return QSize(s, s);
}

QString ExIcon::glyph(int codePoint) {
    const auto it = table().constFind(codePoint);
    return it == table().constEnd() ? QString() : QString(QChar(*it));
}

QList<int> ExIcon::knownCodePoints() {
    QList<int> out;
    for (const auto &g : kGlyphs)
        out.append(g.codePoint);
    return out;
}

QList<int> ExIcon::unknownSeen() {
    QList<int> out(unknown().begin(), unknown().end());
    std::sort(out.begin(), out.end());
    return out;
}

QString ExIcon::fontFamily() { return loadFont(); }

void ExIcon::paint(QPainter &p, const QRectF &box, int codePoint, const QColor &color, double size) {
    const QString g = glyph(codePoint);
    const QRectF r(box.center().x() - size / 2, box.center().y() - size / 2, size, size);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (g.isNull() || loadFont().isEmpty()) {
        unknown().insert(codePoint);
        // A crossed box: plainly a missing icon, not a blank.
        p.setPen(QPen(color, std::max(1.0, size / 12)));
        p.setBrush(Qt::NoBrush);
        const QRectF in = r.adjusted(size * 0.15, size * 0.15, -size * 0.15, -size * 0.15);
        p.drawRect(in);
        p.drawLine(in.topLeft(), in.bottomRight());
        p.drawLine(in.topRight(), in.bottomLeft());
    } else {
        QFont f(loadFont());
        setFontPx(f, size, false);
        f.setStyleStrategy(QFont::NoFontMerging);
        p.setFont(f);
        p.setPen(color);
        p.drawText(r, Qt::AlignCenter, g);
    }
    p.restore();
}

void ExIcon::setIconTheme(QWidget *w, std::optional<QColor> color, std::optional<double> size) {
    w->setProperty("kelvoIconColor", color ? QVariant(*color) : QVariant());
    w->setProperty("kelvoIconSize", size ? QVariant(*size) : QVariant());
}

void ExIcon::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paint(p, QRectF(rect()), codePoint_, effectiveColor(), effectiveSize());
}
