// The photo resizer window "RESIZE PHOTOS": the photos of a home folder one at a time on a preview card cut
// to the print's shape, turned, adjusted and touched up, and saved at the print size into a destination.
//
// The photo on show is `photo` (its file) with the one adjustment and the touch-ups made since it was read.
// The card shows a copy decoded small; the picture is read again and given the same changes only where a
// file is written: a save reads no more of it than the print needs, a turn reads it at full size.
#pragma once

#include "photos/photo_crop.h"
#include "photos/photo_jobs.h"
#include "photos/photo_picture.h"
#include "ui/common/tool_window.h"

#include <QImage>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;

namespace mergix {

class tool_run;

namespace photos {
class photo_card;
}

// The one-line prompt "Index Name": Return or the close box ends it; either way the typed text is the
// answer.
QString ask_index_name(QWidget* parent);

class photos_window : public tool_window {
    Q_OBJECT
public:
    explicit photos_window(program_settings& settings, QWidget* parent = nullptr);
    ~photos_window() override;

    // State.
    QStringList photos;
    int photonumber = 0;
    QString photo;    // the file on show; empty until one is taken up
    QSize photo_size; // full size, pixels
    QRect crop;
    int horc = 2;
    int verc = 2;
    int ow = 20;
    int oh = 25;
    QString homefolder;
    QString destinationfolder;
    QString index_name_text;

    // Controls, by the names the tool's users and tests know them.
    QTabWidget* TabPanel1;
    QGroupBox* homebox;
    QPlainTextEdit* home;
    QGroupBox* destbox;
    QPlainTextEdit* dest;
    QFrame* rect;
    QWidget* card; // the preview card
    QCheckBox* invert_iamge;
    QFrame* ccolor;
    QCheckBox* touch;
    QLineEdit* bs;
    QLabel* Label16;
    QLineEdit* dow;
    QLineEdit* doh;
    QLineEdit* o_res;
    QLineEdit* res;
    QLineEdit* depth;
    QRadioButton* rauto;
    QRadioButton* rwidth;
    QRadioButton* rheight;
    QSlider* zoom;
    QSlider* hor;
    QSlider* ver;
    QSlider* bright;
    QSlider* contrast;
    QSlider* red;
    QSlider* green;
    QSlider* blue;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label10;
    QLabel* Label11;
    QLabel* Label12;
    QLabel* Label13;
    QLabel* Label14;
    QLabel* br_value;
    QLabel* cr_value;
    QRadioButton* anchors[3][3]; // [row][column]: tl tc tr / cl cc cr / bl bc br
    QPushButton* PushButton1;    // Change
    QPushButton* PushButton2;    // Restore
    QPushButton* PushButton3;    // Rotate CW
    QPushButton* PushButton4;    // Rotate CCW
    QPushButton* PushButton5;    // Skip
    QPushButton* PushButton6;    // Save
    QLineEdit* rang;
    QCheckBox* indexlist;
    QPushButton* pict_type[3]; // ORG, JPEG, PNG
    QCheckBox* all;
    QLabel* copyright_label;

    // A photo file dropped on the card (the first of a drop).
    void take_dropped(const QString& file);
    // The touch-up colour.
    QColor touch_colour() const { return touch_colour_; }
    // The photo on show decoded at 1/`reduction` (a JPEG, no more of it than `region` needs; anything else
    // whole at full size) with its adjustment and touch-ups.
    mergix::result<photos::decoded_photo> working(int reduction, const QRect& region) const;
    // The window's job runner (the "All" run).
    tool_run* runner() const { return run_; }

protected:
    void closing() override;

private:
    void build();
    void drawphoto();
    mergix::result<void> take_up(const QString& file, bool reset_brightness);
    // Takes up the photo at a place in the list; one that cannot be read leaves the card empty.
    void take_up_place(const QString& file, bool reset_brightness, bool quiet);
    mergix::result<void> load(const QString& file);
    void show_preview();
    void adjust(int which);
    void anchor_chosen(int row, int column);
    void card_clicked(QPoint at);
    void choose_home();
    void choose_destination();
    void change_card();
    void restore();
    void rotate(double sign);
    void skip();
    void save();
    void next_photo();
    void leave_photo();
    void all_finished(bool ok);
    void update_actions();
    photos::save_settings read_save_settings(QString* refusal);
    photos::format_choice chosen_format() const;
    void size_field_edited(QLineEdit* field);

    photos::photo_card* card_ = nullptr;
    struct dab {
        QPoint at; // photo pixels
        int radius;
        QColor colour;
    };
    QImage preview_source_; // as decoded for the card
    QImage preview_;        // with the adjustment and touch-ups
    std::optional<std::array<photos::level_map, 3>> maps_;
    std::vector<dab> dabs_;
    int photo_dpi_ = 72;
    int photo_depth_ = 32;
    photos::photo_backup backup_;
    QString unreadable_; // why the place in the list shows no photo
    QColor touch_colour_ = Qt::white;
    bool index_open_ = false;
    QStringList index_lines_;
    QButtonGroup* format_group_ = nullptr;
    tool_run* run_ = nullptr;
};

} // namespace mergix
