// The converter window "Tamil Encoding Converter": Unicode Tamil text in, TAM or TACE16 out.
//
// The "Convert" page loads the input from a file (open dialog or a file dropped on the input area) in the
// chosen input file encoding, converts it on the tool frame's worker thread and saves the output area's
// text in the chosen output file encoding under a proposed name. The "Set Fonts" page filters the installed
// fonts and sets the display font of an encoding; the font lasts while the window is open.
//
// The controls are public members named as the handlers know them, so that tests can drive the window
// without a screen; every message, question and file dialog goes through current_prompter().
#pragma once

#include "tamil/tamil_job.h"
#include "ui/common/tool_window.h"

#include <QPlainTextEdit>
#include <QStringList>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace mergix {

class tool_run;

// The input area: takes dropped files of the program's file types and hands the first to `dropped`.
class tamil_text_area : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit tamil_text_area(QWidget* parent = nullptr);
    std::function<void(const QString& file)> dropped;

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};

class converter_window : public tool_window {
    Q_OBJECT
public:
    explicit converter_window(program_settings& settings, QWidget* parent = nullptr);

    // Window properties.
    QString in_file;           // the file last loaded; empty when none
    QStringList encoding_font; // display font of each entry of encoding_list()
    QStringList font_list;     // the installed fonts

    QFrame* Line1;
    QTabWidget* TabPanel1;
    // Convert page.
    QLineEdit* in_filename;
    QCheckBox* infile_name;
    QComboBox* out_file_encoding;
    QPushButton* save_file;
    QComboBox* in_file_encoding;
    QComboBox* in_encode;
    QComboBox* out_encode;
    QPushButton* open_file;
    QLabel* Label3;
    QLineEdit* out_length;
    QLabel* Label2;
    QLineEdit* in_length;
    QLabel* Label1;
    QCheckBox* show_progress;
    QProgressBar* completed;
    QPushButton* convert_button;
    QPlainTextEdit* TextArea2;
    tamil_text_area* TextArea1;
    QCheckBox* replace_hyphen; // hidden: nothing reads it
    // Set Fonts page.
    QComboBox* e_menu;
    QComboBox* font_menu;
    QLineEdit* filter_text;
    QCheckBox* begins;
    QPushButton* PushButton1;

    // Handlers.
    void open_file_Action();
    void load(const QString& file);
    void save_file_Action();
    void convert_button_Action();
    void in_encode_Change();
    void out_encode_Change();
    void out_file_encoding_Change();
    void TextArea1_TextChange();
    void TextArea2_TextChange();
    void filter_text_Return();
    void PushButton1_Action();

    // True while a conversion runs.
    bool converting() const;

signals:
    // A conversion has ended and its text is in the output area.
    void converted();

private:
    void event_open();
    void conversion_finished(const job_result& result);
    // A text area's text with the input file's line ends.
    QString area_text(const QPlainTextEdit* area) const;

    QString line_end_ = QStringLiteral("\n");

    tool_run* run_ = nullptr;
    std::shared_ptr<converted_text> result_;
};

// The window's one instance.
converter_window* converter_instance(program_settings& settings);

} // namespace mergix
