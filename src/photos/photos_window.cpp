/*
 * Runs the photo resizer's window: it shows one photo at a time on a card, lets the user crop,
 * adjust, touch up and turn it, and saves prints while stepping through a folder's list.
 * Adjustments and dabs are kept as data (maps_ and dabs_) and applied to a small preview for the
 * card and again to a fresh decode when a file is written. Sliders and anchors lead to drawphoto,
 * which works out the crop shared by the card and the saves. A turn is different: it rewrites the
 * photo's own file, so a backup must exist first, and leave_photo puts the former bytes back
 * before the window moves on. Many setters here emit signals that run other methods at once, so
 * the order of assignments matters.
 */
#include "photos/photos_window.h"

#include "base/file_types.h"
#include "base/logo_pictures.h"
#include "base/number_text.h"
#include "base/product.h"
#include "base/prompter.h"
#include "base/user_folders.h"
#include "photos/photo_file.h"
#include "photos/photo_picture.h"
#include "photos/photos_tool.h"
#include "ui/common/place.h"
#include "ui/common/tool_run.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <cmath>

namespace mergix {

namespace photos {

// The preview card: paints the crop of the photo over its whole area, takes clicks and dropped photos.
class photo_card : public QWidget {
public:
    explicit photo_card(QWidget* parent) : QWidget(parent) {
        setAcceptDrops(true);
        setFocusPolicy(Qt::NoFocus);
    }

    // Not owned: the window points it at its own preview_ once, and later changes to that image
    // show at the next repaint.
    const QImage* picture = nullptr; // the preview copy of the photo
    double scale = 1;                // preview pixels per photo pixel
    QRect crop;                      // in photo pixels
    std::function<void(QPoint)> clicked;
    std::function<void(const QString&)> dropped;

protected:
    // Works in three spaces: the crop in photo pixels is multiplied by scale into preview pixels,
    // then stretched over the card. A crop 400 wide at scale 0.25 covers 100 preview pixels, which
    // a card 200 wide shows at sx = 2.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        if (picture && !picture->isNull() && !crop.isEmpty()) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            const QRectF source(crop.x() * scale, crop.y() * scale, crop.width() * scale,
                                crop.height() * scale);
            // Only the part of the crop that lies on the photo is drawn; the rest of the card stays white.
            const QRectF on_photo = source.intersected(QRectF(picture->rect()));
            if (!on_photo.isEmpty()) {
                // source can't be empty here, since its overlap with the picture isn't, so the
                // divisions hold.
                const double sx = width() / source.width();
                const double sy = height() / source.height();
                const QRectF target((on_photo.x() - source.x()) * sx, (on_photo.y() - source.y()) * sy,
                                    on_photo.width() * sx, on_photo.height() * sy);
                p.drawImage(target, *picture, on_photo);
            }
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (clicked && e->button() == Qt::LeftButton) {
            clicked(e->position().toPoint());
        }
    }
    // Qt delivers the drop only if the drag was accepted on entering, so the file is tested here
    // and again in dropEvent.
    void dragEnterEvent(QDragEnterEvent* e) override {
        if (first_photo(e->mimeData()).isEmpty()) {
            e->ignore();
        } else {
            e->acceptProposedAction();
        }
    }
    void dropEvent(QDropEvent* e) override {
        const QString file = first_photo(e->mimeData());
        if (!file.isEmpty() && dropped) {
            e->acceptProposedAction();
            dropped(file);
        }
    }

private:
    // Only the first URL counts, so a drag of several files is taken or refused by that one alone.
    // toLocalFile gives an empty path for a URL that is not a local file.
    static QString first_photo(const QMimeData* data) {
        if (!data || !data->hasUrls() || data->urls().isEmpty()) {
            return {};
        }
        const QString file = data->urls().first().toLocalFile();
        return matches_any(image_types_filter(), file) ? file : QString();
    }
};

} // namespace photos

namespace {

using photos::format_choice;

// A label or group box whose press runs `pressed` (the caption clicks that reset a slider, the folder boxes).
template <class Base>
class pressable : public Base {
public:
    using Base::Base;
    // A plain callback and not a Qt signal, since moc doesn't support class templates. It may stay
    // unset, and the press is then handled by Base alone.
    std::function<void()> pressed;

protected:
    void mousePressEvent(QMouseEvent* e) override {
        Base::mousePressEvent(e);
        if (pressed && e->button() == Qt::LeftButton) {
            pressed();
        }
    }
};

// Zero counts as positive and reads "+0".
QString signed_text(int value) {
    return (value >= 0 ? QStringLiteral("+") : QString()) + QString::number(value);
}

// Names a folder by its last two levels: /home/ann/Desktop gives "Desktop on ann". A folder
// directly under the root has no parent name and stands alone, and the root itself, which has no
// name, is shown as its path.
QString folder_text(const QString& folder) {
    const QFileInfo info(folder);
    const QString parent = QFileInfo(info.absolutePath()).fileName();
    const QString name = info.fileName().isEmpty() ? QDir::toNativeSeparators(folder) : info.fileName();
    return parent.isEmpty() ? name : name + QStringLiteral(" on ") + parent;
}

// The largest touch-up radius, in photo pixels. The work of a dab grows with the square of its
// radius, and each dab is painted again whenever the preview is rebuilt or the photo is decoded
// for a file.
constexpr int max_brush = 500;

QSlider* slider(QWidget* page, int min, int max, int page_step) {
    auto* s = new QSlider(Qt::Horizontal, page);
    s->setRange(min, max);
    s->setSingleStep(1);
    s->setPageStep(page_step);
    // With tracking on, valueChanged comes during the drag, so the card follows the handle.
    s->setTracking(true);
    return s;
}

} // namespace

// Blocks until the prompt closes. The result of exec is not looked at, so closing the prompt by
// its title bar also returns the text typed so far. An empty name is let through here and refused
// in read_save_settings.
QString ask_index_name(QWidget* parent) {
    QDialog prompt(parent);
    prompt.setWindowTitle(QStringLiteral("Index Name"));
    prompt.setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    prompt.resize(442, 88);
    auto* field = place(new QLineEdit(&prompt), 37, 33, 368, 22);
    QObject::connect(field, &QLineEdit::returnPressed, &prompt, &QDialog::accept);
    prompt.exec();
    return field->text();
}

photos_window::photos_window(program_settings& settings, QWidget* parent) : tool_window(settings, parent) {
    // First, because the rest of the constructor writes to the widgets made there.
    build();
    // The state the window opens in.
    copyright_label->setText(copyright_text());
    homefolder = desktop_folder();
    home->setPlainText(QFileInfo(homefolder).fileName());
    destinationfolder = QDir(homefolder).filePath(QStringLiteral("Edited Pictures"));
    dest->setPlainText(folder_text(destinationfolder));
    // Checking the button emits toggled, which runs anchor_chosen(2, 2) and so sets horc and verc
    // to the centre. The sliders it resets exist by now.
    anchors[1][1]->setChecked(true);
    pict_type[0]->setChecked(true);
    update_actions();
}

photos_window::~photos_window() = default;

void photos_window::build() {
    setWindowTitle(QStringLiteral("RESIZE PHOTOS"));
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    resize(900, 600);
    setMinimumSize(64, 64);
    TabPanel1 = place(new QTabWidget(this), 10, 10, 880, 560);
    auto* page = new QWidget;
    TabPanel1->addTab(page, QStringLiteral("RESIZE PHOTOS"));

    // Left half: home folder, preview, touch-up, print size.
    auto* hb = place(new pressable<QGroupBox>(QStringLiteral("Home folder"), page), 10, 5, 420, 58);
    hb->pressed = [this] { choose_home(); };
    homebox = hb;
    home = place(new QPlainTextEdit(page), 20, 25, 400, 30);
    home->setEnabled(false);
    home->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    home->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    invert_iamge = place(new QCheckBox(QStringLiteral("Invert Image"), page), 10, 72, 105, 20);
    // The frame lies 2 pixels outside the card on each side (204 x 254 around 200 x 250).
    // change_card keeps that margin by adding 4 to both sizes.
    rect = place(new QFrame(page), 123, 70, 204, 254);
    rect->setFrameShape(QFrame::Box);
    rect->setLineWidth(1);
    rect->setAutoFillBackground(true);
    rect->setStyleSheet(QStringLiteral("background: white; border: 1px solid black;"));
    card_ = place(new photos::photo_card(page), 125, 72, 200, 250);
    card = card_;
    card_->picture = &preview_;
    card_->clicked = [this](QPoint at) { card_clicked(at); };
    card_->dropped = [this](const QString& file) { take_dropped(file); };
    ccolor = place(new QFrame(page), 125, 334, 25, 25);
    ccolor->setStyleSheet(QStringLiteral("background: white; border: 1px solid black;"));
    touch = place(new QCheckBox(QStringLiteral("Touch Up"), page), 160, 336, 90, 20);
    bs = place(new QLineEdit(QStringLiteral("5"), page), 255, 335, 40, 22);
    Label16 = place(new QLabel(QStringLiteral("To enter a value in inches or cm e.g. .8in or 2cm"), page), 10,
                    368, 420, 18);
    Label16->setAlignment(Qt::AlignCenter);
    QFont hint = Label16->font();
    hint.setPointSize(10);
    Label16->setFont(hint);
    place_caption(page, QStringLiteral("Width"), 30, 392, 55);
    dow = place(new QLineEdit(QStringLiteral("20"), page), 90, 392, 70, 22);
    dow->setAlignment(Qt::AlignRight);
    place_caption(page, QStringLiteral("mm"), 165, 392, 30, {}, Qt::AlignCenter);
    doh = place(new QLineEdit(QStringLiteral("25"), page), 200, 392, 70, 22);
    doh->setAlignment(Qt::AlignRight);
    place_caption(page, QStringLiteral("Height"), 275, 392, 55, {}, Qt::AlignLeft | Qt::AlignVCenter);
    connect(dow, &QLineEdit::textChanged, this, [this] { size_field_edited(dow); });
    connect(doh, &QLineEdit::textChanged, this, [this] { size_field_edited(doh); });
    PushButton1 = place(new QPushButton(QStringLiteral("Change"), page), 10, 490, 90, 28);
    connect(PushButton1, &QPushButton::clicked, this, [this] { change_card(); });

    // Right half: resize mode, sliders, colour block, anchor grid and rotation, destination, output.
    place(new QGroupBox(QStringLiteral("Resize"), page), 450, 5, 290, 50);
    // The resize modes and the anchor grid are radio buttons on the same parent, where Qt would
    // make them all exclude one another. A group for each set keeps the two choices apart.
    auto* resize_group = new QButtonGroup(this);
    rauto = place(new QRadioButton(QStringLiteral("Auto"), page), 462, 27, 80, 20);
    rwidth = place(new QRadioButton(QStringLiteral("Width"), page), 552, 27, 80, 20);
    rheight = place(new QRadioButton(QStringLiteral("Height"), page), 642, 27, 80, 20);
    for (QRadioButton* b : {rauto, rwidth, rheight}) {
        resize_group->addButton(b);
    }
    // Checked before toggled is connected: the handler runs anchor_chosen, which uses hor and ver,
    // and these sliders are only made further down.
    rauto->setChecked(true);
    // The resize modes move the anchor too: Auto to top left, Width to centre left, Height to bottom left.
    connect(rauto, &QRadioButton::toggled, this, [this](bool on) {
        // toggled also fires for the button that is being switched off, so only the one switched
        // on may set the anchor.
        if (on) {
            anchor_chosen(1, 1);
        }
    });
    connect(rwidth, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            anchor_chosen(2, 1);
        }
    });
    connect(rheight, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            anchor_chosen(3, 1);
        }
    });
    if (const QImage* logo = logo_picture()) {
        auto* Canvas1 = place(new QLabel(page), 820, 5, 50, 50);
        Canvas1->setPixmap(
            QPixmap::fromImage(logo->scaled(50, 50, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }

    // Returns the pressable type, so the handlers below are attached through these local pointers.
    const auto caption = [page](const QString& text, int left, int top, int width,
                                Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
        auto* l = place(new pressable<QLabel>(text, page), left, top, width, 22);
        l->setAlignment(align);
        return l;
    };
    zoom = place(slider(page, photos::min_zoom, photos::max_zoom, 1), 450, 65, 160, 22);
    // A provisional range: load replaces it with limits on both sides of 0 that depend on the
    // photo's size.
    hor = place(slider(page, 0, 100, 20), 450, 92, 160, 22);
    ver = place(slider(page, 0, 100, 20), 450, 119, 160, 22);
    bright = place(slider(page, -255, 255, 1), 450, 146, 160, 22);
    contrast = place(slider(page, -255, 255, 1), 450, 173, 160, 22);
    auto* l3 = caption(QStringLiteral("Zoom"), 615, 65, 70);
    auto* l4 = caption(QStringLiteral("Horizontal"), 615, 92, 70);
    auto* l5 = caption(QStringLiteral("Vertical"), 615, 119, 70);
    auto* l6 = caption(QStringLiteral("Brightness"), 615, 146, 70);
    auto* l10 = caption(QStringLiteral("Contrast"), 615, 173, 70);
    Label3 = l3;
    Label4 = l4;
    Label5 = l5;
    Label6 = l6;
    Label10 = l10;
    br_value = place(new QLabel(QStringLiteral("0"), page), 690, 146, 40, 22);
    cr_value = place(new QLabel(QStringLiteral("0"), page), 690, 173, 40, 22);
    auto* l11 = caption(QStringLiteral("Adjust RGB"), 740, 65, 130, Qt::AlignCenter);
    auto* l12 = caption(QStringLiteral("R"), 740, 92, 15, Qt::AlignRight | Qt::AlignVCenter);
    auto* l13 = caption(QStringLiteral("G"), 740, 119, 15, Qt::AlignRight | Qt::AlignVCenter);
    auto* l14 = caption(QStringLiteral("B"), 740, 146, 15, Qt::AlignRight | Qt::AlignVCenter);
    Label11 = l11;
    Label12 = l12;
    Label13 = l13;
    Label14 = l14;
    l12->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    l13->setStyleSheet(QStringLiteral("color: rgb(0, 161, 0);"));
    l14->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255);"));
    red = place(slider(page, -255, 255, 1), 760, 92, 110, 22);
    green = place(slider(page, -255, 255, 1), 760, 119, 110, 22);
    blue = place(slider(page, -255, 255, 1), 760, 146, 110, 22);

    for (QSlider* s : {zoom, hor, ver}) {
        connect(s, &QSlider::valueChanged, this, [this] { drawphoto(); });
    }
    connect(bright, &QSlider::valueChanged, this, [this](int v) {
        br_value->setText(signed_text(v));
        adjust(0);
    });
    connect(contrast, &QSlider::valueChanged, this, [this](int v) {
        cr_value->setText(signed_text(v));
        adjust(1);
    });
    for (QSlider* s : {red, green, blue}) {
        connect(s, &QSlider::valueChanged, this, [this] { adjust(2); });
    }
    connect(invert_iamge, &QCheckBox::toggled, this, [this] { adjust(3); });
    // setValue emits valueChanged only when the value changes, so the explicit drawphoto covers
    // sliders that already stand at 0.
    l3->pressed = [this] {
        zoom->setValue(0);
        hor->setValue(0);
        ver->setValue(0);
        drawphoto();
    };
    l4->pressed = [this] {
        hor->setValue(0);
        drawphoto();
    };
    l11->pressed = l4->pressed;
    l5->pressed = [this] {
        ver->setValue(0);
        drawphoto();
    };
    // adjust runs even if the slider is at 0 already, so a press on the caption also replaces
    // another adjustment, such as contrast, by a brightness of 0 and drops the touch-ups.
    l6->pressed = [this] {
        bright->setValue(0);
        adjust(0);
    };
    l10->pressed = [this] {
        contrast->setValue(0);
        adjust(1);
    };
    // When the slider moves, its signal runs adjust(2) and rebuilds the maps from all three colour
    // sliders. If it stands at 0 already, the card is only redrawn and the current maps stay.
    l12->pressed = [this] {
        red->setValue(0);
        drawphoto();
    };
    l13->pressed = [this] {
        green->setValue(0);
        drawphoto();
    };
    l14->pressed = [this] {
        blue->setValue(0);
        drawphoto();
    };

    // This local hides the member crop, the rectangle, for the rest of the method.
    const auto* crop = place(new QGroupBox(QStringLiteral("Crop"), page), 450, 205, 115, 105);
    auto* anchor_group = new QButtonGroup(this);
    const QString rows[] = {QStringLiteral("Top"), QStringLiteral("Centre"), QStringLiteral("Bottom")};
    const QString columns[] = {QStringLiteral("Left"), QStringLiteral("Centre"), QStringLiteral("Right")};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            anchors[r][c] = place(new QRadioButton(page), 467 + 30 * c, 228 + 25 * r, 20, 20);
            anchors[r][c]->setAccessibleName(crop->title() + QLatin1Char(' ') + rows[r] + QLatin1Char(' ') +
                                             columns[c]);
            anchor_group->addButton(anchors[r][c]);
            // r and c are captured by value, as the loops move on before a click comes. The
            // anchor's rows and columns count from 1, hence the + 1.
            connect(anchors[r][c], &QRadioButton::toggled, this, [this, r, c](bool on) {
                if (on) {
                    anchor_chosen(r + 1, c + 1);
                }
            });
        }
    }
    PushButton3 = place(new QPushButton(QStringLiteral("Rotate CW"), page), 580, 215, 100, 26);
    PushButton4 = place(new QPushButton(QStringLiteral("Rotate CCW"), page), 580, 275, 100, 26);
    rang = place(new QLineEdit(QStringLiteral("90"), page), 690, 246, 38, 22);
    rang->setAccessibleName(QStringLiteral("Rotate by Degrees"));
    connect(PushButton3, &QPushButton::clicked, this, [this] { rotate(1); });
    connect(PushButton4, &QPushButton::clicked, this, [this] { rotate(-1); });

    auto* db = place(new pressable<QGroupBox>(QStringLiteral("Destination folder"), page), 450, 318, 420, 58);
    db->pressed = [this] { choose_destination(); };
    destbox = db;
    dest = place(new QPlainTextEdit(page), 460, 338, 400, 30);
    dest->setEnabled(false);
    dest->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dest->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    indexlist = place(new QCheckBox(QStringLiteral("Index"), page), 450, 388, 70, 22);
    // The name is asked for the moment the box is ticked. Unticking keeps it, but
    // read_save_settings uses it only while the box is ticked.
    connect(indexlist, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            index_name_text = ask_index_name(this);
            // A name given anew starts a new list: the lines of the list before belong to that one.
            index_open_ = false;
            index_lines_.clear();
        }
    });
    // The ids 0, 1 and 2 given here are the ones chosen_format turns into formats, so the order of
    // the captions and that switch must agree.
    format_group_ = new QButtonGroup(this);
    const QString formats[] = {QStringLiteral("ORG"), QStringLiteral("JPEG"), QStringLiteral("PNG")};
    for (int i = 0; i < 3; ++i) {
        pict_type[i] = place(new QPushButton(formats[i], page), 530 + 43 * i, 387, 43, 24);
        pict_type[i]->setCheckable(true);
        format_group_->addButton(pict_type[i], i);
    }
    place_caption(page, QStringLiteral("Original"), 450, 420, 60, {}, Qt::AlignLeft | Qt::AlignVCenter);
    o_res = place(new QLineEdit(page), 520, 420, 60, 22);
    o_res->setReadOnly(true);
    o_res->setStyleSheet(QStringLiteral("color: rgb(153, 153, 153); background: white;"));
    place_caption(page, QStringLiteral("Resolution"), 450, 450, 65, {}, Qt::AlignLeft | Qt::AlignVCenter);
    res = place(new QLineEdit(QStringLiteral("300"), page), 520, 450, 60, 22);
    place_caption(page, QStringLiteral("Depth"), 590, 450, 40, {}, Qt::AlignLeft | Qt::AlignVCenter);
    depth = place(new QLineEdit(QStringLiteral("8"), page), 635, 450, 40, 22);
    depth->setEnabled(false);
    all = place(new QCheckBox(QStringLiteral("All"), page), 690, 450, 60, 22);

    PushButton2 = place(new QPushButton(QStringLiteral("Restore"), page), 450, 490, 90, 28);
    PushButton5 = place(new QPushButton(QStringLiteral("Skip"), page), 560, 490, 90, 28);
    PushButton6 = place(new QPushButton(QStringLiteral("Save"), page), 670, 490, 90, 28);
    connect(PushButton2, &QPushButton::clicked, this, [this] { restore(); });
    connect(PushButton5, &QPushButton::clicked, this, [this] { skip(); });
    connect(PushButton6, &QPushButton::clicked, this, [this] { save(); });

    copyright_label = place(new QLabel(this), 10, 574, 880, 20);
    copyright_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Made last, because it is handed the pointers of widgets created above.
    run_ = new tool_run(*this, {.action = PushButton6,
                                .inputs = {card, PushButton2, PushButton3, PushButton4, PushButton5, homebox,
                                           destbox, all, indexlist}});
    connect(run_, &tool_run::finished, this, [this](const job_result& r) { all_finished(r.ok); });
}

// Depends on photo and the photos list, so it has to be called after either of them changes. A
// dropped photo enables Skip and Save even with an empty list.
void photos_window::update_actions() {
    const bool have = !photo.isEmpty();
    for (QPushButton* b : {PushButton2, PushButton3, PushButton4}) {
        b->setEnabled(have);
    }
    // Skip and Save go on along the list past a photo that cannot be read.
    for (QPushButton* b : {PushButton5, PushButton6}) {
        b->setEnabled(have || !photos.isEmpty());
    }
}

// Works out the crop from the photo's size, the sliders, the mode and the anchor, and hands it to
// the card. It touches no pixels, so it is cheap enough to run on every slider step. Signals can
// call it before a photo is loaded, hence the early return.
void photos_window::drawphoto() {
    if (photo.isEmpty()) {
        return;
    }
    photos::crop_settings s;
    s.photo = photo_size;
    s.card = card->size();
    s.print_width = ow;
    s.print_height = oh;
    // read_save_settings chooses the mode with the same expression. The two must stay alike, or an
    // All run would crop its photos differently from the card.
    s.mode = rheight->isChecked() ? photos::fit_mode::height
             : rauto->isChecked() ? photos::fit_mode::automatic
                                  : photos::fit_mode::width;
    s.zoom = zoom->value();
    s.hor = hor->value();
    s.ver = ver->value();
    s.row = horc;
    s.column = verc;
    const QRect next = photos::crop_rect(s);
    if (next != crop || card_->crop != next) {
        crop = next;
        card_->crop = next;
    }
    // Repaints even when the crop is the same, because the preview's pixels may have changed.
    card->update();
}

// Rebuilds the preview from the untouched copy, so adjustments never pile up on one another. The
// maps come before the dabs, so that a dab keeps the colour that was picked; working must keep the
// same order for the print to match the card. At scale 0.25, a dab of radius 20 at (400, 200) is
// painted with radius 5 at (100, 50).
void photos_window::show_preview() {
    preview_ = preview_source_.copy();
    if (maps_) {
        photos::apply_maps(preview_, (*maps_)[0], (*maps_)[1], (*maps_)[2]);
    }
    const double scale = photo_size.width() > 0 ? double(preview_.width()) / photo_size.width() : 1;
    card_->scale = scale;
    for (const dab& d : dabs_) {
        photos::paint_dab(preview_, QPoint(int(d.at.x() * scale), int(d.at.y() * scale)),
                          int(d.radius * scale), d.colour);
    }
}

// Decodes the photo's file anew and repeats on it what the preview shows, without changing the
// window's own state. rotate uses it for the full picture, save for the part a print needs.
mergix::result<photos::decoded_photo> photos_window::working(int reduction, const QRect& region) const {
    auto picture = photos::read_photo_reduced(photo, reduction, region);
    if (!picture) {
        return picture;
    }
    QImage& image = picture.value().image;
    if (maps_) {
        photos::apply_maps(image, (*maps_)[0], (*maps_)[1], (*maps_)[2]);
    }
    // Taken from the result and not from the argument, since the dabs must fit the picture as it
    // was really decoded. With origin (100, 100) and r = 2, a dab at (300, 200) of radius 10 lands
    // on (100, 50) with radius 5. A radius that divides to 0 still paints one pixel.
    const int r = picture->reduction;
    for (const dab& d : dabs_) {
        const QPoint at = d.at - picture->origin;
        photos::paint_dab(image, QPoint(at.x() / r, at.y() / r), d.radius / r, d.colour);
    }
    return picture;
}

// Both reads come before the first assignment, so on failure the photo shown before stays whole,
// with its adjustments and its backup. It makes no backup itself; take_up does that.
mergix::result<void> photos_window::load(const QString& file) {
    // Large photos are decoded small for the card; the full size is read only where a file is written.
    auto picture = photos::read_photo(file, QSize(1000, 1000));
    QSize size = photos::photo_size(file);
    if (!picture || !size.isValid()) {
        return mergix::failure(picture ? QStringLiteral("Unable to read the photo ") +
                                             QFileInfo(file).fileName() + QStringLiteral(".")
                                       : picture.message());
    }
    // photo and photo_size are set before the sliders below, whose signals run drawphoto at once
    // and would otherwise compute a crop for the former photo.
    photo = file;
    photo_size = size;
    photo_dpi_ = photos::resolution_of(picture.value());
    photo_depth_ = picture->depth();
    // Moves the image out of picture, so the resolution and depth have to be read from it first.
    preview_source_ = std::move(picture).value();
    maps_.reset();
    dabs_.clear();
    show_preview();
    const int w = photos::position_limit(photo_size.width());
    const int h = photos::position_limit(photo_size.height());
    hor->setRange(-w, w);
    hor->setValue(0);
    ver->setRange(-h, h);
    ver->setValue(0);
    zoom->setValue(0);
    update_actions();
    return {};
}

// Loads first and touches the backups only once that has worked, so a file that can't be read
// costs the photo on show nothing.
mergix::result<void> photos_window::take_up(const QString& file, bool reset_brightness) {
    // A photo left for another keeps its file as it is now; a copy that holds the same bytes is not needed.
    const photos::photo_backup left = backup_;
    if (auto l = load(file); !l) {
        return l;
    }
    // Done before the new copy is made: when the same unchanged photo is taken up again, its old
    // copy is out of the way and the name is free.
    photos::drop_unneeded_backup(left);
    auto b = photos::make_backup(file);
    // A failed backup is not reported here and leaves backup_ empty. Viewing and saving go on
    // without one; rotate tries again and refuses to turn the photo if it fails there too.
    backup_ = b ? b.value() : photos::photo_backup{};
    if (reset_brightness) {
        // If the slider moves, its signal runs adjust(0) on the photo on show, so this has to
        // follow load.
        bright->setValue(0);
    }
    drawphoto();
    return {};
}

// Takes up the photo at a place of the list. Unlike a failed drop, a failure here empties the
// card, because the window has already moved to that place. With quiet set, the message is only
// kept in unreadable_, which save shows if asked to save this place.
void photos_window::take_up_place(const QString& file, bool reset_brightness, bool quiet) {
    auto t = take_up(file, reset_brightness);
    if (t) {
        return;
    }
    if (!quiet) {
        current_prompter().message(t.message());
    }
    // The place in the list holds a photo that cannot be read: the card shows nothing, so that neither
    // it nor a Save takes the photo shown before for this one.
    photos::drop_unneeded_backup(backup_);
    backup_ = {};
    unreadable_ = t.message();
    photo.clear();
    photo_size = {};
    preview_source_ = {};
    // The card still points at preview_ and checks it for null before painting.
    preview_ = {};
    maps_.reset();
    dabs_.clear();
    crop = {};
    card_->crop = {};
    card->update();
    update_actions();
}

// Replaces the photo on show but neither the list nor photonumber, so Save and Skip go on from the
// list's old place. If the file can't be read, the former photo stays on show.
void photos_window::take_dropped(const QString& file) {
    if (run_->running()) {
        return;
    }
    if (auto t = take_up(file, true); !t) {
        current_prompter().message(t.message());
    }
    if (photo == file) {
        o_res->setText(QString::number(photo_dpi_));
    }
}

// which names the control that moved: 0 brightness, 1 contrast, 2 the colour sliders, 3 invert.
// The new maps replace the old ones: brightness at +40 followed by contrast at +20 shows the
// contrast alone.
void photos_window::adjust(int which) {
    if (photo.isEmpty()) {
        return;
    }
    // One adjustment at a time, always from the photo as read: touch-ups made before are dropped.
    const auto same = [](const photos::level_map& m) { return std::array{m, m, m}; };
    switch (which) {
    case 0:
        maps_ = same(photos::brightness_map(bright->value()));
        break;
    case 1:
        maps_ = same(photos::contrast_map(contrast->value()));
        break;
    case 2:
        maps_ = std::array{photos::offset_map(red->value()), photos::offset_map(green->value()),
                           photos::offset_map(blue->value())};
        break;
    default:
        if (invert_iamge->isChecked()) {
            maps_ = same(photos::invert_map());
        } else {
            // Unticking invert returns to the photo as read, not to an adjustment made before it.
            maps_.reset();
        }
        break;
    }
    // Cleared before show_preview, which would paint the old dabs again.
    dabs_.clear();
    show_preview();
    drawphoto();
}

// horc holds the row and verc the column, both from 1 to 3. The crop is computed from these two
// and not from the grid's buttons, since the resize modes set them as well. They are assigned
// before the sliders are reset, because setValue may draw at once; the last call draws when both
// sliders were at 0 already.
void photos_window::anchor_chosen(int row, int column) {
    horc = row;
    verc = column;
    hor->setValue(0);
    ver->setValue(0);
    drawphoto();
}

// Without Touch Up a click picks a colour, with it a click paints one.
void photos_window::card_clicked(QPoint at) {
    if (photo.isEmpty() || crop.isEmpty()) {
        return;
    }
    // Turns a point on the card into a photo pixel. On a 200 x 250 card with an 800 x 1000 crop
    // starting at (100, 0), a click at (50, 125) gives (300, 500). The pixel may lie outside the
    // photo where the crop reaches over its edge.
    const QPoint pixel(int(std::trunc(double(at.x()) / card->width() * crop.width() + crop.left())),
                       int(std::trunc(double(at.y()) / card->height() * crop.height() + crop.top())));
    if (!touch->isChecked()) {
        if (QRect(QPoint(), photo_size).contains(pixel)) {
            const double scale = card_->scale;
            // scale comes from the widths alone, so rounding in the preview's height can put the
            // last row one too far; min holds the point inside. The colour is read from the
            // preview, so adjustments and earlier dabs count.
            const QPoint at(std::min(int(pixel.x() * scale), preview_.width() - 1),
                            std::min(int(pixel.y() * scale), preview_.height() - 1));
            touch_colour_ = preview_.pixelColor(at);
            ccolor->setStyleSheet(
                QStringLiteral("background: %1; border: 1px solid black;").arg(touch_colour_.name()));
        }
        return;
    }
    const int radius = whole_number(bs->text());
    if (radius > max_brush) {
        current_prompter().message(
            QStringLiteral("The brush size must be at most %1 pixels.").arg(max_brush));
        return;
    }
    // Kept in photo pixels, so that working can repeat the dab at whatever reduction a print uses.
    dabs_.push_back({pixel, radius, touch_colour_});
    const double scale = card_->scale;
    // Painting just the new dab gives what show_preview would, as it is the last one in the list.
    // A radius of 2 at scale 0.25 becomes 0 and marks a single preview pixel.
    photos::paint_dab(preview_, QPoint(int(pixel.x() * scale), int(pixel.y() * scale)), int(radius * scale),
                      touch_colour_);
    drawphoto();
}

void photos_window::choose_home() {
    if (run_->running()) {
        return;
    }
    const QString folder = current_prompter().choose_folder(
        QStringLiteral("Home Folder Selection"), QStringLiteral("Select as Home Folder"), desktop_folder());
    if (folder.isEmpty()) {
        return;
    }
    homefolder = folder;
    // A copy of the photo on show that no change needs is not listed as a photo of its own.
    photos::drop_unneeded_backup(backup_);
    home->setPlainText(folder_text(folder));
    destinationfolder = QDir(folder).filePath(QStringLiteral("Edited Pictures"));
    dest->setPlainText(QStringLiteral("Edited Pictures on ") + QFileInfo(folder).fileName());
    const photos::folder_photos listed = photos::list_folder_photos(folder);
    // Here photos is the window's list, while photos:: in front of a name is the namespace, since
    // a lookup before :: passes over variables.
    photos = listed.photos;
    QString available = QString::number(photos.size()) + QStringLiteral(" pictures available.");
    if (!listed.unnamed.isEmpty()) {
        available += QLatin1Char('\n') + photos::left_out_text(listed.unnamed);
    }
    current_prompter().message(available);
    update_actions();
    if (photos.isEmpty()) {
        return;
    }
    photonumber = 0;
    take_up_place(photos.first(), false, false);
    // Holds only if the first photo could be read; otherwise photo is empty and the resolution
    // field keeps its text.
    if (photo == photos.first()) {
        o_res->setText(QString::number(photo_dpi_));
    }
}

void photos_window::choose_destination() {
    if (run_->running()) {
        return;
    }
    const QString folder =
        current_prompter().choose_folder(QStringLiteral("Destination Folder Selection"),
                                         QStringLiteral("Select as Destination Folder"), desktop_folder());
    if (folder.isEmpty()) {
        return;
    }
    destinationfolder = folder;
    dest->setPlainText(folder_text(folder));
}

// setText emits textChanged and enters this method again. The comparison ends that, provided
// print_size_text returns its own result unchanged.
void photos_window::size_field_edited(QLineEdit* field) {
    const QString text = photos::print_size_text(field->text());
    if (text != field->text()) {
        field->setText(text);
    }
}

// The crop works with ow and oh, which follow the fields only when Change is pressed. A size that
// card_size refuses leaves them, the card and the frame as they were.
void photos_window::change_card() {
    const int w = whole_number(dow->text());
    const int h = whole_number(doh->text());
    const auto size = photos::card_size(w, h);
    if (!size) {
        current_prompter().message(size.message());
        return;
    }
    ow = w;
    oh = h;
    card->resize(size.value());
    rect->resize(size->width() + 4, size->height() + 4);
    drawphoto();
}

// Undoes a turn in the photo's file or removes a copy that isn't needed. A failure is only
// reported and the backup is forgotten all the same, so the window can go on; restore stops
// instead and keeps it.
void photos_window::leave_photo() {
    if (auto r = photos::put_back(backup_); !r) {
        current_prompter().message(r.message());
    }
    backup_ = {};
}

void photos_window::restore() {
    if (photo.isEmpty()) {
        return;
    }
    if (auto r = photos::put_back(backup_); !r) {
        current_prompter().message(r.message());
        return;
    }
    // The copy was used up by put_back; take_up_place below makes a fresh one for the photo as
    // restored.
    backup_ = {};
    // A copy of the path, because taking up the photo assigns or clears photo while the argument
    // is still in use.
    const QString file = photo;
    const int keep_res = o_res->text().toInt();
    take_up_place(file, true, false);
    o_res->setText(QString::number(keep_res));
}

// Each turn starts from the file as it stands, so two turns of 90 degrees add up to 180. The
// backup is made once and kept through them, which lets Restore undo them all together.
void photos_window::rotate(double sign) {
    if (photo.isEmpty()) {
        return;
    }
    // The file is tested as well as the record: choose_home may have removed a copy that was not
    // needed while backup_ still names it.
    if (!backup_.exists() || !QFileInfo::exists(backup_.backup)) {
        auto b = photos::make_backup(photo);
        if (!b) {
            current_prompter().message(b.message());
            return;
        }
        backup_ = b.value();
    }
    // Decoded at reduction 1, since the result replaces the photo itself. The adjustments and dabs
    // are in these pixels and so are written into the file with the turn.
    const auto full = working(1, {});
    if (!full) {
        current_prompter().message(full.message());
        return;
    }
    const QImage turned = photos::turned(full->image, sign * read_number(rang->text()));
    if (turned.isNull()) {
        current_prompter().message(QStringLiteral("Unable to turn the photo ") + QFileInfo(photo).fileName() +
                                   QStringLiteral(": not enough memory."));
        return;
    }
    if (auto w = photos::rewrite_photo(backup_, turned, photo_dpi_); !w) {
        current_prompter().message(w.message());
        return;
    }
    // Reads the rewritten file back for its new size and preview. It also clears maps_ and dabs_,
    // which would otherwise be applied a second time.
    if (auto l = load(photo); !l) {
        current_prompter().message(l.message());
        return;
    }
    bright->setValue(0);
    drawphoto();
}

// The caller must have checked that a further place exists, as at() does not allow an index past
// the end. It must also have called leave_photo, so that a turn of the former photo is already
// undone.
void photos_window::next_photo() {
    ++photonumber;
    take_up_place(photos.at(photonumber), true, false);
    depth->setText(QString::number(photo_depth_));
}

void photos_window::skip() {
    if (photo.isEmpty() && photos.isEmpty()) {
        return;
    }
    // Comes before the end test, so that the last photo of the list is put back too.
    leave_photo();
    // size() is signed, so an empty list gives -1 and a photo dropped without a list ends the job
    // here. In a list of 3, place 2 is the last.
    if (photonumber >= photos.size() - 1) {
        current_prompter().message(QStringLiteral("Job completed."));
        return;
    }
    next_photo();
}

photos::format_choice photos_window::chosen_format() const {
    switch (format_group_->checkedId()) {
    case 0:
        return format_choice::original;
    case 1:
        return format_choice::jpeg;
    case 2:
        return format_choice::png;
    // checkedId is -1 when no button is checked.
    default:
        return format_choice::none;
    }
}

// Collects the fields into a copy, so later edits in the window don't reach a save under way.
// refusal must point to an empty string; the first reason found stays in it. The settings are
// returned even when refused, so the caller has to look at refusal before using them.
photos::save_settings photos_window::read_save_settings(QString* refusal) {
    photos::save_settings s;
    s.destination = destinationfolder;
    s.width_mm = read_number_with_exponent(dow->text());
    s.height_mm = read_number_with_exponent(doh->text());
    s.resolution = whole_number(res->text());
    s.format = chosen_format();
    // Zoom and positions are left at their defaults, as they belong to the photo on show and an
    // All run crops the other photos by the anchor alone.
    s.crop.card = card->size();
    s.crop.print_width = ow;
    s.crop.print_height = oh;
    s.crop.mode = rheight->isChecked() ? photos::fit_mode::height
                  : rauto->isChecked() ? photos::fit_mode::automatic
                                       : photos::fit_mode::width;
    s.crop.row = horc;
    s.crop.column = verc;
    if (indexlist->isChecked()) {
        s.index_name = index_name_text;
        if (s.index_name.isEmpty()) {
            *refusal = QStringLiteral("Enter a name for the index list: untick and tick Index.");
        }
    }
    for (const QString& p : photos) {
        // Protects the first backup name of each listed photo, whether or not such a copy exists.
        s.keep << p << QFileInfo(p).dir().filePath(photos::backup_name(QFileInfo(p).fileName()));
    }
    if (backup_.exists()) {
        // The copy in use may have a numbered name, or belong to a dropped photo that is not in
        // the list.
        s.keep << backup_.backup;
    }
    if (auto size = photos::check_save(s); !size && refusal->isEmpty()) {
        *refusal = size.message();
    }
    return s;
}

// Saves the photo on show and moves on to the next, or with All ticked starts a run over the rest
// of the list and returns; all_finished then takes over. Each refusal or failure returns before
// leave_photo, so the photo stays on show with its changes and the save can be repeated.
void photos_window::save() {
    if ((photo.isEmpty() && photos.isEmpty()) || run_->running()) {
        return;
    }
    QString refusal;
    photos::save_settings s = read_save_settings(&refusal);
    if (!refusal.isEmpty()) {
        current_prompter().message(refusal);
        return;
    }
    if (all->isChecked()) {
        // The list is started afresh by a run over all photos.
        index_open_ = false;
        index_lines_.clear();
        s.index_lines.clear();
        // Starts at the current place: with photonumber 2 in a list of 5, the last three photos
        // are saved.
        const QStringList rest = photos.mid(photonumber);
        // The photo on show prints as its card shows it: adjusted, touched up, zoomed and moved.
        photos::shown_photo shown;
        // A dropped photo may be on show in place of the listed one. Then shown stays empty and
        // the run reads the listed photo from its file.
        if (!photo.isEmpty() && !rest.isEmpty() && rest.first() == photo) {
            // value() may be taken without a test, because read_save_settings has already refused
            // sizes that check_save turns down.
            const QSize print = photos::output_size(s.width_mm, s.height_mm, s.resolution).value();
            const auto picture = working(photos::print_reduction(crop.size(), print), crop);
            if (!picture) {
                current_prompter().message(picture.message());
                return;
            }
            shown = {photo, picture->image, picture->on_image(crop)};
        }
        run_->start(photos::save_all_job(s, rest, shown));
        return;
    }
    if (photo.isEmpty()) {
        // The photo at this place could not be read: there is nothing to save.
        current_prompter().message(unreadable_);
        return;
    }
    // While no list is open, index_lines stays empty and the save starts a new list with this
    // photo.
    if (indexlist->isChecked() && index_open_) {
        s.index_lines = index_lines_;
    }
    const QSize print = photos::output_size(s.width_mm, s.height_mm, s.resolution).value();
    // Decodes only the crop, reduced as far as the print's size allows. on_image then converts the
    // crop from photo pixels into those of the decoded part.
    const auto picture = working(photos::print_reduction(crop.size(), print), crop);
    if (!picture) {
        current_prompter().message(picture.message());
        return;
    }
    const job_result r = run_job(photos::save_one_job(s, photo, picture->image, picture->on_image(crop)));
    if (!r.ok) {
        current_prompter().message(r.message);
        return;
    }
    // The name is noted only after the save has worked, so a failed save that is repeated doesn't
    // list the photo twice.
    if (indexlist->isChecked()) {
        if (!index_open_) {
            index_lines_.clear();
            index_open_ = true;
        }
        index_lines_ << QFileInfo(photo).fileName();
    }
    leave_photo();
    if (photonumber >= photos.size() - 1) {
        // The end of the list closes the index too, so a later save begins a new one.
        index_open_ = false;
        index_lines_.clear();
        current_prompter().message(QStringLiteral("Job completed."));
        return;
    }
    next_photo();
}

// Runs when the All run ends. After a failure nothing moves, so the photo, its place and its
// backup are as before and the run can be started again.
void photos_window::all_finished(bool ok) {
    if (!ok || photos.isEmpty()) {
        return;
    }
    leave_photo();
    // One past the last place, so that Save for a single photo and Skip end with "Job completed."
    // and don't call next_photo. In a list of 3 it becomes 3, while the card shows the photo at
    // place 2.
    photonumber = int(photos.size());
    // The closing message named a photo that cannot be read already.
    take_up_place(photos.last(), true, true);
    depth->setText(QString::number(photo_depth_));
    o_res->setText(QString::number(photo_dpi_));
}

// Closing counts as leaving the photo: a turn that is still in its file is undone.
void photos_window::closing() {
    leave_photo();
}

namespace {

photos_window* photos_instance(program_settings& settings) {
    // settings is used only if a window has to be made; one already open keeps the settings it was
    // made with.
    return single_instance<photos_window>([&settings] { return new photos_window(settings); });
}

} // namespace

// The parent is not used, so the window doesn't depend on the caller's widget for its lifetime.
QDialog* open_photos_tool(program_settings& settings, QWidget*) {
    return photos_instance(settings);
}

} // namespace mergix
