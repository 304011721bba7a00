// The converter window driven through its own controls: opening state and places, loading, converting,
// saving, the stale-output and encoding refusals, the font page.
#include "base/file_types.h"
#include "support/qt_print.h"
#include "support/test_paths.h"
#include "support/test_scopes.h"
#include "tamil/converter_window.h"
#include "tamil/tamil_tables.h"
#include "tamil/tamil_text_file.h"
#include "tamil/tamil_tool.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

using namespace mergix;

namespace {

// Five UTF-16 units: three consonants, a vowel sign and a virama. Expected values below depend on
// that: an input length of 5, but only 3 characters in TACE.
const QString tamil_word = QString::fromUtf8("தமிழ்");

// `prompts` comes before `prompter`, whose initialiser reads it. Members are set up before the
// test body and outlive the windows declared in it, so the scripted prompter is in force for a
// window's whole life and the earlier one returns after.
class ConverterWindow : public ::testing::Test {
protected:
    mergix_test::scripted_prompts prompts;
    scripted_prompter* prompter = prompts.get();
    program_settings settings;

    // The folder is that of the running test, so two tests may use the same file name without
    // meeting. The folder is made here, the file is not.
    static QString path(const std::string& name) {
        return QString::fromStdString(mergix_test::output_path(name));
    }

    // Opened without the Text flag, so byte-order marks and "\r\n" reach the disk as given. The
    // destructor of `f` closes the file before the caller can load it. A failed open is an EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    static QString write(const std::string& name, const QByteArray& bytes) {
        const QString p = path(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return p;
    }

    static QByteArray read(const QString& p) {
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    // The spy must exist before the click. Its wait() counts only signals that arrive while it
    // runs, so `converted` has to come from the event loop, not from inside the click. A failed
    // ASSERT leaves this helper only; the calling test goes on.
    static void convert(converter_window& w) {
        QSignalSpy done(&w, &converter_window::converted);
        QTest::mouseClick(w.convert_button, Qt::LeftButton);
        ASSERT_TRUE(done.wait(10000));
    }

    // Shows the window and leaves it shown; the short wait lets the event loop lay it out and
    // paint it before the grab.
    static void picture(QWidget& w, const std::string& name) {
        w.show();
        QTest::qWait(20);
        EXPECT_TRUE(w.grab().save(path(name)));
    }
};

// Position relative to the top-level window rather than the parent, so controls nested in tab
// pages compare with the window's own coordinates.
QRect window_rect(QWidget* w) {
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// Rectangles are x, y, width, height in window pixels. The tab panel leaves 20 on every side: 20 +
// 730 + 20 = 770 across and 20 + 467 + 20 = 507 down.
TEST_F(ConverterWindow, OpensAtItsSizeWithItsControlsInPlace) {
    converter_window w(settings);
    w.show();
    EXPECT_EQ(w.windowTitle(), "Tamil Encoding Converter");
    EXPECT_EQ(w.size(), QSize(770, 507));
    EXPECT_EQ(window_rect(w.TabPanel1), QRect(20, 20, 730, 467));
    const std::vector<std::pair<QWidget*, QRect>> convert_page = {
        {w.in_filename, {112, 73, 192, 22}},
        {w.infile_name, {483, 74, 169, 20}},
        {w.out_file_encoding, {572, 106, 124, 19}},
        {w.save_file, {460, 106, 100, 20}},
        {w.in_file_encoding, {180, 107, 124, 19}},
        {w.in_encode, {134, 132, 99, 20}},
        {w.out_encode, {529, 131, 99, 20}},
        {w.open_file, {68, 107, 100, 20}},
        {w.Label3, {38, 74, 62, 20}},
        {w.out_length, {344, 377, 80, 22}},
        {w.Label2, {334, 357, 100, 20}},
        {w.in_length, {344, 323, 80, 22}},
        {w.Label1, {334, 303, 100, 20}},
        {w.show_progress, {326, 218, 119, 20}},
        {w.convert_button, {339, 248, 90, 21}},
        {w.TextArea2, {446, 161, 280, 306}},
        {w.TextArea1, {40, 161, 280, 306}},
    };
    for (const auto& [control, rect] : convert_page) {
        EXPECT_EQ(window_rect(control), rect) << control->metaObject()->className();
    }
    EXPECT_EQ(w.TabPanel1->currentIndex(), 0);
    EXPECT_EQ(w.TabPanel1->tabText(1), "Set Fonts");
    // The second page is made current before it is measured, since a stacked page gets its
    // geometry when it becomes the current one.
    w.TabPanel1->setCurrentIndex(1);
    const std::vector<std::pair<QWidget*, QRect>> fonts_page = {
        {w.e_menu, {160, 132, 102, 20}},      {w.font_menu, {274, 132, 309, 20}},
        {w.filter_text, {426, 100, 123, 22}}, {w.begins, {293, 101, 131, 20}},
        {w.PushButton1, {325, 187, 80, 20}},
    };
    for (const auto& [control, rect] : fonts_page) {
        EXPECT_EQ(window_rect(control), rect) << control->metaObject()->className();
    }
    picture(w, "converter_set_fonts.png");
    // Back to the first page before the state checks: isVisible() is false for anything on a
    // hidden page, whatever the control's own state.
    w.TabPanel1->setCurrentIndex(0);

    EXPECT_EQ(w.in_length->text(), "0");
    EXPECT_EQ(w.out_length->text(), "0");
    EXPECT_FALSE(w.infile_name->isChecked());
    EXPECT_FALSE(w.infile_name->isEnabled());
    EXPECT_FALSE(w.completed->isVisible());
    EXPECT_FALSE(w.convert_button->isEnabled());
    EXPECT_FALSE(w.show_progress->isEnabled());
    EXPECT_FALSE(w.replace_hyphen->isVisible()) << "nothing reads it";
    EXPECT_EQ(w.in_encode->count(), 1);
    EXPECT_EQ(w.in_encode->currentText(), "UNICODE");
    EXPECT_EQ(w.out_encode->count(), 2);
    EXPECT_EQ(w.out_encode->currentText(), "TAM");
    EXPECT_EQ(w.in_file_encoding->currentText(), "UTF16");
    EXPECT_EQ(w.out_file_encoding->currentText(), "MacRoman");
    // Fonts are indexed as in e_menu: 0 TAM, 1 UNICODE, 2 TACE. The input starts as UNICODE and so
    // takes font 1, the output as TAM and so takes font 0. out_encode counts differently: there 1
    // is TACE.
    EXPECT_EQ(w.TextArea1->font().family(), standard_display_fonts().at(1));
    EXPECT_EQ(w.TextArea2->font().family(), standard_display_fonts().at(0));
    EXPECT_EQ(w.e_menu->count(), 3);
    EXPECT_EQ(w.e_menu->currentText(), "TAM");
    EXPECT_EQ(w.font_list, QFontDatabase::families());
    EXPECT_EQ(w.font_menu->count(), w.font_list.size());

    // Choosing an output encoding also chooses its file encoding, so a test that wants another one
    // must set it after out_encode.
    w.out_encode->setCurrentIndex(1);
    EXPECT_EQ(w.out_file_encoding->currentText(), "UTF16");
    w.out_encode->setCurrentIndex(0);
    EXPECT_EQ(w.out_file_encoding->currentText(), "MacRoman");
    w.reject();
}

// The user's road: open a UTF-16 file, convert to TAM, save under the proposed name; then TACE16 as UTF-8.
TEST_F(ConverterWindow, LoadsConvertsAndSavesThroughItsControls) {
    const QString input_text = tamil_word + QString::fromUtf8(" “கொ”\r\n• ஸ்ரீ");
    // utf16() gives units in the machine's byte order, so the mark FF FE fits a little-endian
    // machine. size() counts units, hence twice as many bytes.
    QByteArray utf16("\xFF\xFE");
    utf16.append(reinterpret_cast<const char*>(input_text.utf16()), input_text.size() * 2);
    const QString input = write("Letter.TXT", utf16);

    converter_window w(settings);
    // Answers are queued before the click, because the dialog is asked for and answered while the
    // click is being handled.
    prompter->open_answers.push_back({input});
    QTest::mouseClick(w.open_file, Qt::LeftButton);
    EXPECT_EQ(w.in_filename->text(), "Letter.TXT");
    EXPECT_TRUE(w.infile_name->isChecked());
    EXPECT_TRUE(w.infile_name->isEnabled());
    // The length counts "\r\n" as two and leaves out the byte-order mark.
    EXPECT_EQ(w.in_length->text(), QString::number(input_text.size()));
    EXPECT_TRUE(w.convert_button->isEnabled());

    w.show_progress->setChecked(true);
    convert(w);
    // The vowel of கொ stands on both sides of its consonant: AA, E8 (க), A3. The quotes and the
    // bullet have their MacRoman codes D2, D3 and A5.
    const QByteArray tam("\xEE\x49\x9B \xD2\xAA\xE8\xA3\xD3\r\n\xA5 \xFF");
    // The text area holds line ends as "\n", while out_length counts the converted bytes with
    // "\r\n": 14 here. The saved file must have the "\r\n" again.
    EXPECT_EQ(w.TextArea2->toPlainText(),
              tam_view(tam).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_EQ(w.out_length->text(), QString::number(tam.size()));
    EXPECT_FALSE(w.completed->isVisible());
    EXPECT_TRUE(w.convert_button->isEnabled());
    picture(w, "converter_tam.png");

    const QString tam_file = path("saved_tam.txt");
    prompter->save_answers.push_back(tam_file);
    QTest::mouseClick(w.save_file, Qt::LeftButton);
    EXPECT_EQ(read(tam_file), tam);

    w.out_encode->setCurrentIndex(1); // TACE
    EXPECT_TRUE(w.TextArea2->toPlainText().isEmpty());
    // Set after out_encode, which has just put the file encoding to UTF16, and before the
    // conversion.
    w.out_file_encoding->setCurrentIndex(3); // UTF8
    convert(w);
    const QString tace_file = path("saved_tace.txt");
    prompter->save_answers.push_back(tace_file);
    QTest::mouseClick(w.save_file, Qt::LeftButton);
    // A consonant with its vowel sign or virama becomes one character: த, மி, ழ் are E271, E2A3,
    // E2F0, and கொ is E21A. Quotes, bullet and line end pass through unchanged.
    const QString expected_tace = QString(QChar(0xE271)) + QChar(0xE2A3) + QChar(0xE2F0) +
                                  QString::fromUtf8(" “") + QChar(0xE21A) + QString::fromUtf8("”\r\n• ") +
                                  QChar(0xE38D);
    // toUtf8() adds no byte-order mark, so the file must start with the text itself.
    EXPECT_EQ(read(tace_file), expected_tace.toUtf8());
    EXPECT_TRUE(prompter->messages.isEmpty()) << prompter->messages.join('|').toStdString();
    picture(w, "converter_tace.png");
    w.reject();
}

TEST_F(ConverterWindow, ProposesTheOutputName) {
    converter_window w(settings);
    w.TextArea1->setPlainText(QStringLiteral("a"));
    convert(w);
    prompter->save_answers.push_back(QString()); // cancelled: nothing written
    QTest::mouseClick(w.save_file, Qt::LeftButton);
    // The filter is recorded even though the dialog was cancelled, which shows that the click got
    // as far as asking for a name.
    ASSERT_EQ(prompter->dialog_filters.size(), 1);
    // The scripted prompter records no default name; the rule itself is tested with the logic.
    EXPECT_EQ(prompter->dialog_filters.first(), file_type_text().name_filter());
    w.reject();
}

TEST_F(ConverterWindow, SavesOnlyWhatIsOnScreenAndWhatTheEncodingCarries) {
    converter_window w(settings);
    w.TextArea1->setPlainText(tamil_word);
    convert(w);
    // A new input clears the output: there is nothing stale to save.
    w.TextArea1->setPlainText(QStringLiteral("other"));
    QTest::mouseClick(w.save_file, Qt::LeftButton);
    ASSERT_EQ(prompter->messages, QStringList{"There is no converted text to save."});
    EXPECT_TRUE(prompter->dialog_filters.isEmpty());

    // Changing the file encoding of a TAM result asks for a new conversion (the quote codes differ).
    convert(w);
    EXPECT_FALSE(w.TextArea2->toPlainText().isEmpty());
    w.out_file_encoding->setCurrentIndex(1);
    EXPECT_TRUE(w.TextArea2->toPlainText().isEmpty());

    // TACE16 cannot be written in a one-byte code page: refused before the save dialog.
    w.out_encode->setCurrentIndex(1);
    w.TextArea1->setPlainText(tamil_word);
    convert(w);
    // Chosen after the conversion: unlike a TAM result, a TACE one stays on screen when the file
    // encoding changes, so the save meets text it must refuse. The 3 characters are those of
    // `tamil_word` in TACE.
    w.out_file_encoding->setCurrentIndex(0);
    prompter->messages.clear();
    QTest::mouseClick(w.save_file, Qt::LeftButton);
    EXPECT_EQ(prompter->messages,
              QStringList{"3 characters of the text cannot be written in MacRoman. Nothing was saved."});
    EXPECT_TRUE(prompter->dialog_filters.isEmpty());

    // What the user typed into the output area is what is saved.
    w.out_file_encoding->setCurrentIndex(3);
    w.TextArea2->setPlainText(QStringLiteral("edited"));
    const QString file = path("edited.txt");
    prompter->save_answers.push_back(file);
    QTest::mouseClick(w.save_file, Qt::LeftButton);
    EXPECT_EQ(read(file), QByteArray("edited"));
    w.reject();
}

TEST_F(ConverterWindow, ReportsCharactersTamCannotShowOnce) {
    converter_window w(settings);
    w.TextArea1->setPlainText(QString::fromUtf8("௧௨ ஶ க"));
    convert(w);
    // The two digits and ஶ have no code, க has E8. One message covers all three, and positions
    // count from 1.
    EXPECT_EQ(prompter->messages,
              QStringList{"Characters without a TAM code: 3, written as \"?\" (the first at character 1)."});
    EXPECT_EQ(w.TextArea2->toPlainText(), tam_view(QByteArray("?? ? \xE8")));
    w.reject();
}

TEST_F(ConverterWindow, ALoadedFileInAnotherEncodingIsTold) {
    // A Latin-1 file loaded as UTF-16 (the Unicode input's file encoding) and as UTF-8.
    const QString input = write("latin.txt", QByteArray("Caf\xE9 Tamil"));
    converter_window w(settings);
    w.in_file_encoding->setCurrentText(QStringLiteral("UTF8"));
    prompter->open_answers.push_back({input});
    QTest::mouseClick(w.open_file, Qt::LeftButton);
    EXPECT_EQ(prompter->messages,
              QStringList{QString::fromUtf8("latin.txt holds bytes that are no UTF8 text; they "
                                            "are shown as \uFFFD. Is the file in another "
                                            "encoding?")});
    // E9 opens a three-byte UTF-8 sequence, but a space follows, so that one byte becomes U+FFFD
    // and reading goes on at the space.
    EXPECT_EQ(w.TextArea1->toPlainText(), QString::fromUtf8("Caf\uFFFD Tamil"));
    // The same file read as Windows Latin-1 is whole and says nothing.
    prompter->messages.clear();
    w.in_file_encoding->setCurrentText(QStringLiteral("WindowsLatin1"));
    prompter->open_answers.push_back({input});
    QTest::mouseClick(w.open_file, Qt::LeftButton);
    EXPECT_TRUE(prompter->messages.isEmpty()) << prompter->messages.join('|').toStdString();
    EXPECT_EQ(w.TextArea1->toPlainText(), QString::fromUtf8("Caf\u00E9 Tamil"));
    // Read as UTF-16, every pair of its bytes is a character, of scripts no Tamil text holds: told.
    const QString even = write("latin2.txt", QByteArray("Caf\xE9 Tamil texts"));
    prompter->messages.clear();
    w.in_file_encoding->setCurrentText(QStringLiteral("UTF16"));
    prompter->open_answers.push_back({even});
    QTest::mouseClick(w.open_file, Qt::LeftButton);
    EXPECT_EQ(prompter->messages, QStringList{"latin2.txt does not read as UTF16 text; it may be in another "
                                              "encoding. Choose the file's encoding and open it again."});
    w.reject();
}

TEST_F(ConverterWindow, DroppedFileIsLoadedAndACancelledOpenForgetsIt) {
    const QString first = write("dropped.txt", tamil_word.toUtf8());
    const QString second = write("second.txt", "x");
    converter_window w(settings);
    w.in_file_encoding->setCurrentIndex(3); // UTF8
    w.show();
    // Both events keep a pointer to `mime`, so it must outlive them. They go to the viewport,
    // where a scroll area receives its drags, the enter before the drop as in a real drag.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.TextArea1->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QApplication::sendEvent(w.TextArea1->viewport(), &drop);
    // Of the two dropped files the first is loaded.
    EXPECT_EQ(w.TextArea1->toPlainText(), tamil_word);
    EXPECT_EQ(w.in_filename->text(), "dropped.txt");
    EXPECT_EQ(w.in_length->text(), "5");

    // An empty list stands for a cancelled dialog.
    prompter->open_answers.push_back({});
    QTest::mouseClick(w.open_file, Qt::LeftButton);
    EXPECT_FALSE(w.infile_name->isChecked());
    EXPECT_FALSE(w.infile_name->isEnabled());
    EXPECT_EQ(w.TextArea1->toPlainText(), tamil_word) << "the text stays";

    prompter->open_answers.push_back({path("missing.txt")});
    QTest::mouseClick(w.open_file, Qt::LeftButton);
    ASSERT_EQ(prompter->messages.size(), 1);
    EXPECT_TRUE(prompter->messages.first().startsWith("Unable to open missing.txt"));
    w.reject();
}

TEST_F(ConverterWindow, FiltersAndSetsFonts) {
    converter_window w(settings);
    w.filter_text->setText(QStringLiteral("tamu"));
    EXPECT_EQ(w.font_menu->count(), w.font_list.size()) << "nothing until Return";
    QTest::keyClick(w.filter_text, Qt::Key_Return);
    QStringList shown;
    for (int i = 0; i < w.font_menu->count(); ++i) {
        shown << w.font_menu->itemText(i);
    }
    // Built from the families installed on this machine, in their order, so the comparison holds
    // even when none matches.
    QStringList expected;
    for (const QString& name : std::as_const(w.font_list)) {
        if (name.contains(QStringLiteral("tamu"), Qt::CaseInsensitive)) {
            expected << name;
        }
    }
    EXPECT_EQ(shown, expected);
    // With `begins` checked, the text must start the name, not merely occur in it. The count of 0
    // relies on no installed family starting with "amu".
    w.begins->setChecked(true);
    w.filter_text->setText(QStringLiteral("amu"));
    QTest::keyClick(w.filter_text, Qt::Key_Return);
    EXPECT_EQ(w.font_menu->count(), 0);
    EXPECT_EQ(w.font_menu->currentIndex(), -1);
    w.filter_text->clear();
    QTest::keyClick(w.filter_text, Qt::Key_Return);
    EXPECT_EQ(w.font_menu->count(), w.font_list.size());

    w.e_menu->setCurrentIndex(1); // UNICODE
    // The last family serves as the new font; the check after the refusal needs it to differ from
    // the one the input area already has.
    w.font_menu->setCurrentIndex(w.font_list.size() - 1);
    const QString font = w.font_menu->currentText();
    prompter->yes_no_answers = {false};
    QTest::mouseClick(w.PushButton1, Qt::LeftButton);
    // Yes/no questions are recorded among the messages too, so after a yes the confirmation is
    // looked for as the last one.
    EXPECT_EQ(prompter->messages, QStringList{"Set font for UNICODE to " + font});
    EXPECT_NE(w.TextArea1->font().family(), font);
    prompter->yes_no_answers = {true};
    QTest::mouseClick(w.PushButton1, Qt::LeftButton);
    EXPECT_EQ(prompter->messages.last(), "Font for UNICODE set to " + font);
    EXPECT_EQ(w.TextArea1->font().family(), font);
    EXPECT_EQ(w.encoding_font.at(1), font);

    // A font set for an encoding comes back when that encoding is chosen again.
    w.e_menu->setCurrentIndex(2); // TACE
    prompter->yes_no_answers = {true};
    QTest::mouseClick(w.PushButton1, Qt::LeftButton);
    EXPECT_NE(w.TextArea2->font().family(), font) << "TACE is not shown";
    w.out_encode->setCurrentIndex(1);
    EXPECT_EQ(w.TextArea2->font().family(), font);
    w.reject();
}

} // namespace

namespace {

TEST(ConverterInstance, OneWindowWhileOpenAFreshOneAfter) {
    mergix_test::scripted_prompts prompts;
    program_settings settings;
    // A QPointer turns null when its object is deleted, which is how the test sees the first
    // window go.
    QPointer<QDialog> first = open_converter_tool(settings, nullptr);
    EXPECT_EQ(open_converter_tool(settings, nullptr), first.data());
    auto* w = qobject_cast<converter_window*>(first.data());
    ASSERT_TRUE(w);
    w->TextArea1->setPlainText(QStringLiteral("left over"));
    w->reject();
    // Closing only schedules the deletion, and no event loop runs here to carry it out, so the
    // pending delete events are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    auto* fresh = qobject_cast<converter_window*>(open_converter_tool(settings, nullptr));
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->TextArea1->toPlainText().isEmpty());
    fresh->reject();
    // Deletes the second window while `settings` and `prompts` are still alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

namespace {

// Every TAM code but the line ends survives the trip through the output area into the saved file.
TEST_F(ConverterWindow, EveryTamCodeSurvivesTheOutputArea) {
    QByteArray codes;
    // 0 is left out as well as 10 and 13, which leaves 253 codes.
    for (int b = 1; b < 256; ++b) {
        if (b != 10 && b != 13) {
            codes.append(char(b));
        }
    }
    converter_window w(settings);
    // Put straight into the output area, with no conversion before the save. A Qt text document
    // gives a no-break space back as a plain one, so a code shown as such a character would be
    // saved as another byte; comparing all the bytes catches that.
    w.TextArea2->setPlainText(tam_view(codes));
    const QString file = path("all_codes.txt");
    prompter->save_answers.push_back(file);
    QTest::mouseClick(w.save_file, Qt::LeftButton);
    EXPECT_TRUE(prompter->messages.isEmpty()) << prompter->messages.join('|').toStdString();
    EXPECT_EQ(read(file), codes);
    w.reject();
}

} // namespace
