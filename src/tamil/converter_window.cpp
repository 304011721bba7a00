/*
 * Shows Unicode text beside its conversion to a chosen Tamil encoding, and loads and saves both as
 * files. Text typed, dropped or opened lands in TextArea1; convert_button_Action copies it and the
 * menu choices into a request, and run_ works on that until conversion_finished fills TextArea2. A
 * change to the input clears the output, so the two sides stay in step. Loading, counting,
 * converting and saving share line_end_, because the text areas do not keep a file's own line
 * ends. encoding_font is indexed by the rows of encoding_list.
 */
#include "tamil/converter_window.h"

#include "base/file_types.h"
#include "base/prompter.h"
#include "tamil/tamil_tables.h"
#include "tamil/tamil_text_file.h"
#include "tamil/tamil_tool.h"
#include "ui/common/drop_button_widget.h"
#include "ui/common/place.h"
#include "ui/common/tool_run.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTextDocument>

namespace mergix {

namespace {

// Positions are in window coordinates; the tab pages start at the panel's corner plus its tabs.
constexpr QPoint page_origin(22, 46);

bool same(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QFont area_font(const QString& family) {
    QFont font(family);
    font.setPointSize(16);
    return font;
}

QPlainTextEdit* text_area(QPlainTextEdit* area) {
    area->setTabChangesFocus(true);
    area->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setFont(area_font(QString()));
    return area;
}

QLineEdit* counter(QWidget* page) {
    auto* field = new QLineEdit(QStringLiteral("0"), page);
    field->setReadOnly(true);
    field->setAlignment(Qt::AlignCenter);
    return field;
}

QComboBox* file_encoding_menu(QWidget* page) {
    auto* menu = new QComboBox(page);
    menu->addItems(file_encoding_names());
    return menu;
}

QLabel* label(QWidget* page, const char* text, Qt::Alignment align) {
    auto* l = new QLabel(QString::fromUtf8(text), page);
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

// Characters, not UTF-16 units: a surrogate pair counts once; each line end counts as the file has it.
qsizetype character_count(const QString& text, const QString& line_end) {
    // With CRLF line ends, "a", one surrogate pair, a paragraph separator and "b" start as 5
    // units; the pair takes one off and the separator adds one, which gives 5: three characters
    // plus CR and LF. With a one-character line end the separator adds nothing.
    qsizetype count = text.size();
    for (const QChar c : text) {
        if (c.isLowSurrogate()) {
            --count;
        } else if (c == QChar::ParagraphSeparator || c == QLatin1Char('\n')) {
            count += line_end.size() - 1;
        }
    }
    return count;
}

// The line end a file uses (its first one); LF when it has none.
QString line_end_of(const QString& text) {
    const qsizetype at = text.indexOf(QLatin1Char('\n'));
    const qsizetype cr = text.indexOf(QLatin1Char('\r'));
    // The earlier of the two marks decides. In "a\r\nb" the CR at 1 comes before the LF at 2 and
    // is followed by it, so the answer is CRLF; in "a\nb\r" the LF at 1 wins. The size is tested
    // before the next character is read, since a CR may be the last one.
    if (cr >= 0 && (at < 0 || cr < at)) {
        return cr + 1 < text.size() && text.at(cr + 1) == QLatin1Char('\n') ? QStringLiteral("\r\n")
                                                                            : QStringLiteral("\r");
    }
    return QStringLiteral("\n");
}

} // namespace

tamil_text_area::tamil_text_area(QWidget* parent) : QPlainTextEdit(parent) {}

bool tamil_text_area::canInsertFromMimeData(const QMimeData* source) const {
    for (const QString& file : drop_button::local_files(source)) {
        if (matches_any(all_file_types_filter(), file)) {
            return true;
        }
    }
    // Data with URLs but no acceptable file is refused outright; the base class could otherwise
    // insert the URLs as text.
    return source->hasUrls() ? false : QPlainTextEdit::canInsertFromMimeData(source);
}

void tamil_text_area::insertFromMimeData(const QMimeData* source) {
    if (!source->hasUrls()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // The first file of an accepted type is the one handed over and the others are ignored, as the
    // area shows one file at a time. The callback is tested because it is empty until the window
    // sets it.
    for (const QString& file : drop_button::local_files(source)) {
        if (matches_any(all_file_types_filter(), file)) {
            if (dropped) {
                dropped(file);
            }
            return;
        }
    }
}

converter_window::converter_window(program_settings& settings, QWidget* parent)
    : tool_window(settings, parent) {
    setWindowTitle(QStringLiteral("Tamil Encoding Converter"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(770, 507);

    Line1 = new QFrame(this);
    Line1->setFrameShape(QFrame::HLine);
    place(Line1, 99, 949, 730, 1);
    TabPanel1 = place(new QTabWidget(this), 20, 20, 730, 467);
    auto* convert_page = new QWidget;
    auto* fonts_page = new QWidget;
    TabPanel1->addTab(convert_page, QStringLiteral("Convert"));
    TabPanel1->addTab(fonts_page, QStringLiteral("Set Fonts"));

    QWidget* p = convert_page;
    // The page's children are given in window coordinates and need this origin: the panel stands
    // at 20, 20, and the remaining 2 across and 26 down are its frame and tabs. The same origin
    // serves both pages.
    const QPoint o = page_origin;
    in_filename = place(new QLineEdit(p), 112, 73, 192, 22, o);
    infile_name = place(new QCheckBox(QStringLiteral("Include Input File Name"), p), 483, 74, 169, 20, o);
    out_file_encoding = place(file_encoding_menu(p), 572, 106, 124, 19, o);
    save_file = place(new QPushButton(QStringLiteral("Save File"), p), 460, 106, 100, 20, o);
    in_file_encoding = place(file_encoding_menu(p), 180, 107, 124, 19, o);
    in_encode = place(new QComboBox(p), 134, 132, 99, 20, o);
    in_encode->addItem(QStringLiteral("UNICODE"));
    out_encode = place(new QComboBox(p), 529, 131, 99, 20, o);
    out_encode->addItems({QStringLiteral("TAM"), QStringLiteral("TACE")});
    in_encode->setAccessibleName(QStringLiteral("Input Encoding"));
    in_file_encoding->setAccessibleName(QStringLiteral("Input File Encoding"));
    out_file_encoding->setAccessibleName(QStringLiteral("Output File Encoding"));
    out_encode->setAccessibleName(QStringLiteral("Output Encoding"));
    open_file = place(new QPushButton(QStringLiteral("Open File"), p), 68, 107, 100, 20, o);
    Label3 = place(label(p, "Filename", Qt::AlignRight), 38, 74, 62, 20, o);
    out_length = place(counter(p), 344, 377, 80, 22, o);
    Label2 = place(label(p, "Output Length", Qt::AlignHCenter), 334, 357, 100, 20, o);
    in_length = place(counter(p), 344, 323, 80, 22, o);
    Label1 = place(label(p, "Input Length", Qt::AlignHCenter), 334, 303, 100, 20, o);
    show_progress = place(new QCheckBox(QStringLiteral("Show Progress"), p), 326, 218, 119, 20, o);
    completed = place(new QProgressBar(p), 334, 278, 100, 20, o);
    completed->setRange(0, 100);
    completed->setValue(50);
    completed->setTextVisible(false);
    convert_button = place(new QPushButton(QStringLiteral("Convert -->"), p), 339, 248, 90, 21, o);
    TextArea2 = place(text_area(new QPlainTextEdit(p)), 446, 161, 280, 306, o);
    // The cast back is valid because text_area returns the very object it was given, which was
    // made as a tamil_text_area one step earlier.
    TextArea1 = place(static_cast<tamil_text_area*>(text_area(new tamil_text_area(p))), 40, 161, 280, 306, o);
    replace_hyphen = place(new QCheckBox(QStringLiteral("Replace && with -"), p), 245, 133, 129, 20, o);
    replace_hyphen->hide();

    p = fonts_page;
    e_menu = place(new QComboBox(p), 160, 132, 102, 20, o);
    font_menu = place(new QComboBox(p), 274, 132, 309, 20, o);
    e_menu->setAccessibleName(QStringLiteral("Encoding"));
    font_menu->setAccessibleName(QStringLiteral("Font"));
    filter_text = place(new QLineEdit(p), 426, 100, 123, 22, o);
    begins = place(new QCheckBox(QStringLiteral("Filter Begins with"), p), 293, 101, 131, 20, o);
    PushButton1 = place(new QPushButton(QStringLiteral("Set Font"), p), 325, 187, 80, 20, o);

    // In a dialog, Return in a line edit also presses an auto-default button. Return in
    // filter_text has to run the font filter and nothing else.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
    }

    run_ = new tool_run(*this, {.action = convert_button,
                                .progress = completed,
                                .inputs = {open_file, save_file, TextArea1, TextArea2, in_encode, out_encode,
                                           in_file_encoding, out_file_encoding, show_progress, PushButton1}});
    connect(run_, &tool_run::finished, this, &converter_window::conversion_finished);
    connect(save_file, &QPushButton::clicked, this, &converter_window::save_file_Action);
    connect(open_file, &QPushButton::clicked, this, &converter_window::open_file_Action);
    connect(convert_button, &QPushButton::clicked, this, &converter_window::convert_button_Action);
    connect(in_encode, &QComboBox::currentIndexChanged, this, &converter_window::in_encode_Change);
    connect(out_encode, &QComboBox::currentIndexChanged, this, &converter_window::out_encode_Change);
    connect(out_file_encoding, &QComboBox::currentIndexChanged, this,
            &converter_window::out_file_encoding_Change);
    connect(TextArea1, &QPlainTextEdit::textChanged, this, &converter_window::TextArea1_TextChange);
    connect(TextArea2, &QPlainTextEdit::textChanged, this, &converter_window::TextArea2_TextChange);
    connect(filter_text, &QLineEdit::returnPressed, this, &converter_window::filter_text_Return);
    connect(PushButton1, &QPushButton::clicked, this, &converter_window::PushButton1_Action);
    // A dropped file takes the same path as one chosen with Open File, including the check for a
    // running conversion.
    TextArea1->dropped = [this](const QString& file) { load(file); };

    event_open();
}

void converter_window::event_open() {
    // Comes first, since in_encode_Change and out_encode_Change below read encoding_font with
    // at(), which needs the rows to be there.
    encoding_font = standard_display_fonts();
    {
        // Clearing and refilling would send currentIndexChanged for half-filled menus, so the
        // signals are held back and both handlers are called once afterwards, when the choices are
        // final.
        const QSignalBlocker block_in(in_encode);
        const QSignalBlocker block_out(out_encode);
        in_encode->clear();
        out_encode->clear();
        in_encode->addItem(QStringLiteral("UNICODE"));
        out_encode->addItems({QStringLiteral("TAM"), QStringLiteral("TACE")});
        in_encode->setCurrentIndex(0);
        out_encode->setCurrentIndex(0);
    }
    in_encode_Change();
    out_encode_Change();
    infile_name->setChecked(false);
    infile_name->setEnabled(false);
    completed->setValue(0);
    completed->hide();
    e_menu->clear();
    e_menu->addItems(encoding_list());
    // The full list is kept beside the menu, because filter_text_Return rebuilds the menu from it.
    font_list = QFontDatabase::families();
    font_menu->clear();
    font_menu->addItems(font_list);
    font_menu->setCurrentIndex(0);
    e_menu->setCurrentIndex(0);
    // Sets the counter, the check box and the convert button for the empty area directly, whether
    // or not the clearing above sent a change signal.
    TextArea1_TextChange();
}

bool converter_window::converting() const {
    return run_->running();
}

void converter_window::in_encode_Change() {
    in_filename->clear();
    TextArea1->clear();
    if (same(in_encode->currentText(), QStringLiteral("UNICODE"))) {
        TextArea1->setFont(area_font(encoding_font.at(1)));
        in_file_encoding->setCurrentIndex(2);
    }
}

void converter_window::out_encode_Change() {
    TextArea2->clear();
    const QString target = out_encode->currentText();
    // The row found in encoding_list also picks the font, so encoding_font must keep the same
    // order. A target that is not in the list leaves the font and the file encoding as they were.
    const qsizetype row = encoding_list().indexOf(target);
    if (row < 0) {
        return;
    }
    TextArea2->setFont(area_font(encoding_font.at(row)));
    out_file_encoding->setCurrentIndex(same(target, QStringLiteral("TAM")) ? 0 : 2);
}

void converter_window::out_file_encoding_Change() {
    // TAM writes the quotes and the middle dot in the codes of the file's code page: convert again.
    if (same(out_encode->currentText(), QStringLiteral("TAM"))) {
        // For TACE the converted text stays: save_file_Action reads the file encoding when it
        // saves, so a new choice takes effect without another conversion.
        TextArea2->clear();
    }
}

void converter_window::open_file_Action() {
    const QStringList files = current_prompter().open_files(QString(), file_type_text().name_filter(), false);
    if (files.isEmpty()) {
        // Cancelling forgets the earlier file, so a later save no longer proposes a name made from
        // it. The text already shown stays.
        in_file.clear();
        infile_name->setChecked(false);
        infile_name->setEnabled(false);
        return;
    }
    load(files.first());
}

void converter_window::load(const QString& file) {
    // A file dropped during a conversion is ignored: filling TextArea1 would leave the result to
    // come beside an input it was not made from.
    if (converting()) {
        return;
    }
    auto bytes = read_file_bytes(file);
    if (!bytes) {
        current_prompter().message(bytes.message());
        return;
    }
    in_file = file;
    in_filename->setText(QFileInfo(file).fileName());
    infile_name->setChecked(true);
    infile_name->setEnabled(true);
    bool lossy = false;
    const QString text = decode_file_text(*bytes, in_file_encoding->currentText(), &lossy);
    // Must be set before setPlainText, whose change signal runs the counter with it. The document
    // turns line ends into paragraph separators, so this is the one record of the file's own
    // style; a file with mixed line ends comes back with its first style throughout.
    line_end_ = line_end_of(text);
    TextArea1->setPlainText(text);
    TextArea1_TextChange(); // the counter, also when the text equals the one shown
    if (lossy) {
        current_prompter().message(QFileInfo(file).fileName() + QStringLiteral(" holds bytes that are no ") +
                                   in_file_encoding->currentText() +
                                   QStringLiteral(" text; they are shown as \uFFFD. Is the file in another "
                                                  "encoding?"));
    } else if (const QString doubt = encoding_doubt(*bytes, in_file_encoding->currentText());
               !doubt.isEmpty()) {
        // Every byte read, but not as the text it is: a Latin-1 file read as UTF-16 shows other scripts.
        current_prompter().message(QFileInfo(file).fileName() + QStringLiteral(" does not read as ") +
                                   in_file_encoding->currentText() + QStringLiteral(" text") + doubt +
                                   QStringLiteral(". Choose the file's encoding and open it again."));
    }
}

QString converter_window::area_text(const QPlainTextEdit* area) const {
    // toRawText keeps no-break spaces, which toPlainText would turn into plain ones. It marks the
    // line ends with paragraph separators, and those are put back as the loaded file had them.
    QString text = area->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, line_end_);
    return text;
}

void converter_window::TextArea1_TextChange() {
    // The old result no longer belongs to the changed input. Clearing it also makes
    // save_file_Action refuse until the text is converted again.
    TextArea2->clear();
    const QString text = TextArea1->document()->toRawText();
    const bool has_text = !TextArea1->document()->isEmpty();
    show_progress->setEnabled(has_text);
    convert_button->setEnabled(has_text);
    in_length->setText(QString::number(character_count(text, line_end_)));
}

void converter_window::TextArea2_TextChange() {
    out_length->setText(QString::number(character_count(TextArea2->document()->toRawText(), line_end_)));
}

void converter_window::convert_button_Action() {
    if (converting() || TextArea1->document()->isEmpty()) {
        return;
    }
    // Cleared before the run, so a conversion that fails or is stopped does not leave an earlier
    // result on show.
    TextArea2->clear();
    convert_request request;
    // The text and all choices are copied here, so the job works on fixed values and needs no
    // access to the widgets.
    request.input = area_text(TextArea1);
    request.source = in_encode->currentText();
    request.target = out_encode->currentText();
    request.in_file_encoding = in_file_encoding->currentText();
    request.out_file_encoding = out_file_encoding->currentText();
    request.show_progress = show_progress->isChecked();
    // The window and the job share this object: the job fills it and conversion_finished reads it.
    // It is made anew for each run, so nothing from an earlier conversion can show through.
    result_ = std::make_shared<converted_text>();
    run_->start(convert_job(std::move(request), result_));
}

void converter_window::conversion_finished(const job_result& result) {
    // After a failed or stopped run the output stays empty. The text is shown before the report,
    // so the user can see what the message speaks of.
    if (result.ok && result_) {
        TextArea2->setPlainText(result_->screen_text);
        const QString report = conversion_report(*result_);
        if (!report.isEmpty()) {
            current_prompter().message(report);
        }
    }
    // Dropped in either case, so the window does not hold the text twice; converted is sent after
    // failures as well and marks the end of a run, not its success.
    result_.reset();
    emit converted();
}

void converter_window::save_file_Action() {
    if (TextArea2->document()->isEmpty()) {
        current_prompter().message(QStringLiteral("There is no converted text to save."));
        return;
    }
    const QString target = out_encode->currentText();
    const QString encoding = out_file_encoding->currentText();
    // The bytes are made before a name is asked for, so text that cannot be written in the chosen
    // encoding is reported without troubling the user for a path first.
    auto bytes = converted_file_bytes(area_text(TextArea2), target, encoding);
    if (!bytes) {
        current_prompter().message(bytes.message());
        return;
    }
    // An empty name stands for text without a file, or for a user who cleared the check box;
    // proposed_output_name then has just the target and the encoding to work from.
    const QString input = !in_file.isEmpty() && infile_name->isChecked() ? in_file : QString();
    const QString path = current_prompter().save_file(
        QString(), proposed_output_name(input, target, encoding), file_type_text().name_filter());
    if (path.isEmpty()) {
        return;
    }
    if (auto saved = save_file_bytes(path, *bytes); !saved) {
        current_prompter().message(saved.message());
    }
}

void converter_window::filter_text_Return() {
    const QString filter = filter_text->text();
    // The menu is rebuilt from the full font_list, so a wider filter brings back names that a
    // narrower one removed. The filter "ar" finds Arial either way, but Garamond only while
    // "Filter Begins with" is off. An empty filter lists all fonts.
    font_menu->clear();
    for (const QString& name : std::as_const(font_list)) {
        const bool match =
            filter.isEmpty() || (begins->isChecked() ? name.startsWith(filter, Qt::CaseInsensitive)
                                                     : name.contains(filter, Qt::CaseInsensitive));
        if (match) {
            font_menu->addItem(name);
        }
    }
    // With no match the index is -1 and the menu's text is empty, which is what PushButton1_Action
    // tests before it asks anything.
    font_menu->setCurrentIndex(font_menu->count() > 0 ? 0 : -1);
}

void converter_window::PushButton1_Action() {
    const QString encoding = e_menu->currentText();
    const QString font = font_menu->currentText();
    if (font.isEmpty()) {
        current_prompter().message(QStringLiteral("No font matches the filter."));
        return;
    }
    if (!current_prompter().ask_yes_no(QStringLiteral("Set font for ") + encoding + QStringLiteral(" to ") +
                                       font)) {
        return;
    }
    // e_menu was filled from encoding_list, so its row is the row in encoding_font. Storing the
    // font there lets out_encode_Change use it when the user comes back to this encoding; the
    // tests below change the areas that show the encoding at this moment.
    if (const int row = e_menu->currentIndex(); row >= 0 && row < encoding_font.size()) {
        encoding_font[row] = font;
    }
    if (same(in_encode->currentText(), encoding)) {
        TextArea1->setFont(area_font(font));
    }
    if (same(out_encode->currentText(), encoding)) {
        TextArea2->setFont(area_font(font));
    }
    current_prompter().message(QStringLiteral("Font for ") + encoding + QStringLiteral(" set to ") + font);
}

converter_window* converter_instance(program_settings& settings) {
    return single_instance<converter_window>([&settings] { return new converter_window(settings); });
}

// The parent argument is left unnamed because it is not used: the window is made from the settings
// alone and is not tied to the caller's window.
QDialog* open_converter_tool(program_settings& settings, QWidget*) {
    return converter_instance(settings);
}

} // namespace mergix
