// Every caption of every tool window is shown whole: the text of each visible label, push button, check box,
// radio button and group box title, measured with its font, fits the rectangle its style draws it in, on
// every page of every tab panel, at the window's designed size.
#include "base/program_face.h"
#include "base/program_settings.h"
#include "shell/tool_table.h"
#include "support/test_paths.h"
#include "support/test_scopes.h"
#include "support/window_picture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <memory>

using namespace mergix;

namespace {

// A button's caption as it shows: "&&" is one "&", a single "&" marks the mnemonic and shows nothing.
QString shown_caption(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skipping the ampersand and appending whatever follows handles both cases: "A && &B"
        // becomes "A & B". An ampersand at the very end has nothing to mark and is kept.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
        }
        out += text[i];
    }
    return out;
}

// The widest line of `text`, and how many lines it has.
int widest_line(const QFontMetrics& fm, const QString& text) {
    // Each line is measured alone because horizontalAdvance does not break at newlines. Empty text
    // splits into one empty line and gives 0.
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        widest = std::max(widest, fm.horizontalAdvance(line));
    }
    return widest;
}

// Names the widget by class and, if set, object name, in the form: QLabel title "Width".
QString describe(const QWidget* w, const QString& text) {
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty()) {
        name += QLatin1Char(' ') + w->objectName();
    }
    return name + QStringLiteral(" \"") + text + QLatin1Char('"');
}

QString too_small(const QWidget* w, const QString& text, QSize need, QSize room) {
    // The arg calls bind to the literal alone, before the concatenation, so a caption that itself
    // contains "%1" is left as it is.
    return describe(w, text) + QStringLiteral(" needs %1 x %2, has %3 x %4")
                                   .arg(need.width())
                                   .arg(need.height())
                                   .arg(room.width())
                                   .arg(room.height());
}

// The rectangle a label draws its text in: its contents less its margin and indent.
QRect label_room(const QLabel& label) {
    QRect r = label.contentsRect().adjusted(label.margin(), label.margin(), -label.margin(), -label.margin());
    int indent = label.indent();
    // A negative indent means QLabel picks one itself: half the width of an "x" when it has a
    // frame, so 3 pixels for an "x" of 7. Without a frame the value stays negative and nothing is
    // taken off below.
    if (indent < 0 && label.frameWidth() > 0) {
        indent = QFontMetrics(label.font()).horizontalAdvance(QLatin1Char('x')) / 2;
    }
    if (indent > 0) {
        const Qt::Alignment a = label.alignment();
        // The indent applies only at an edge the text is aligned to, so centred text loses
        // nothing. Callers use just the size of the result, so the rectangle is narrowed without
        // moving its left edge.
        if (a & (Qt::AlignLeft | Qt::AlignRight)) {
            r.setWidth(r.width() - indent);
        }
        if (a & (Qt::AlignTop | Qt::AlignBottom)) {
            r.setHeight(r.height() - indent);
        }
    }
    return r;
}

// Why the caption of `w` is not whole, or nothing when it is (or `w` shows no caption).
std::optional<QString> cut_caption(QWidget* w) {
    const QFontMetrics fm(w->font());
    QStyle* style = w->style();
    if (auto* label = qobject_cast<QLabel*>(w)) {
        const QString text = label->text();
        // A null pixmap has cache key 0; any other key means the label shows a picture in place of
        // text.
        if (text.isEmpty() || label->pixmap().cacheKey() != 0) {
            return std::nullopt;
        }
        const QRect room = label_room(*label);
        QSize need;
        // Under AutoText the label itself decides by mightBeRichText, so the same test is used
        // here. Measuring markup as plain text would count its tags.
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        if (rich) {
            QTextDocument doc;
            doc.setDefaultFont(label->font());
            // A text document has a margin of its own by default, which would inflate the needed
            // size on all sides.
            doc.setDocumentMargin(0);
            doc.setHtml(text);
            // Fixing the width makes the document wrap as the label does, so a lack of room shows
            // up as too much height.
            if (label->wordWrap()) {
                doc.setTextWidth(room.width());
            }
            need = doc.size().toSize();
        } else if (label->wordWrap()) {
            // The height of 100000 is in effect unlimited, so the result tells the height the
            // wrapped text needs. A single word wider than the room still shows up as too much
            // width.
            need = fm.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, text).size();
        } else {
            need = {widest_line(fm, text), static_cast<int>(text.count(QLatin1Char('\n')) + 1) * fm.height()};
        }
        if (need.width() > room.width() || need.height() > room.height()) {
            return too_small(w, text, need, room.size());
        }
        return std::nullopt;
    }
    if (auto* box = qobject_cast<QGroupBox*>(w)) {
        if (box->title().isEmpty()) {
            return std::nullopt;
        }
        // The style places the title from this option alone, so it must match how the box is
        // painted. A missing check box part, for instance, would give the title room that the
        // check box takes up.
        QStyleOptionGroupBox opt;
        opt.initFrom(box);
        opt.text = box->title();
        opt.lineWidth = 1;
        opt.midLineWidth = 0;
        opt.textAlignment = box->alignment();
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (box->isCheckable()) {
            opt.subControls |= QStyle::SC_GroupBoxCheckBox;
        }
        if (box->isFlat()) {
            opt.features |= QStyleOptionFrame::Flat;
        }
        const QRect label = style->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
        const QString text = shown_caption(box->title());
        const QSize need(fm.horizontalAdvance(text), fm.height());
        // The title rectangle can run past the box, so only the part inside counts as room. In a
        // box 100 wide, a title rectangle from 9 to 118 leaves pixels 9 to 99, which is 91, and a
        // title of 110 is reported.
        const QRect room = label.intersected(box->rect());
        if (need.width() > room.width() || label.right() > box->rect().right()) {
            return too_small(w, box->title(), need, room.size());
        }
        return std::nullopt;
    }
    // Widgets that are neither labels, group boxes nor buttons end here, as do buttons without
    // text.
    auto* button = qobject_cast<QAbstractButton*>(w);
    if (!button || button->text().isEmpty()) {
        return std::nullopt;
    }
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.text = button->text();
    opt.icon = button->icon();
    opt.iconSize = button->iconSize();
    QRect room;
    int icon = 0;
    if (qobject_cast<QCheckBox*>(button)) {
        room = style->subElementRect(QStyle::SE_CheckBoxContents, &opt, button);
    } else if (qobject_cast<QRadioButton*>(button)) {
        room = style->subElementRect(QStyle::SE_RadioButtonContents, &opt, button);
    } else if (auto* push = qobject_cast<QPushButton*>(button)) {
        // These features can change the contents rectangle the style returns, so they are set
        // before it is asked for.
        if (push->isFlat()) {
            opt.features |= QStyleOptionButton::Flat;
        }
        if (push->autoDefault()) {
            opt.features |= QStyleOptionButton::AutoDefaultButton;
        }
        if (push->menu()) {
            opt.features |= QStyleOptionButton::HasMenu;
        }
        room = style->subElementRect(QStyle::SE_PushButtonContents, &opt, button);
        // The style keeps a margin between the caption and the button's frame.
        const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, &opt, button) / 2;
        room.adjust(margin, 0, -margin, 0);
        // The icon shares the contents with the text: one 16 wide adds 20 to the needed width,
        // counting a gap of 4. For check boxes and radio buttons `icon` stays 0.
        if (!opt.icon.isNull()) {
            icon = opt.iconSize.width() + 4;
        }
    } else {
        // Other kinds of button, such as tool buttons, are not measured.
        return std::nullopt;
    }
    const QString text = shown_caption(button->text());
    const QSize need(widest_line(fm, text) + icon,
                     static_cast<int>(text.count(QLatin1Char('\n')) + 1) * fm.height());
    if (need.width() > room.width() || need.height() > room.height()) {
        return too_small(w, button->text(), need, room.size());
    }
    return std::nullopt;
}

// The captions of `window` shown now that are cut.
QStringList cut_captions(QWidget& window) {
    QStringList cut;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        // findChildren descends into child windows too, and the window() test drops their widgets.
        // Pages behind the current tab are not visible, so one call covers only the pages now in
        // front.
        if (!w->isVisible() || w->window() != &window) {
            continue;
        }
        if (const auto why = cut_caption(w)) {
            cut << *why;
        }
    }
    return cut;
}

// Shows every tool window and expects each caption on each of its pages whole; `pictures` names its pictures.
void expect_every_caption_whole(const std::string& pictures) {
    mergix_test::scripted_prompts prompts;
    // Declared outside the loop, so it outlives every window made from it.
    program_settings settings;
    settings.pref_unit = QStringLiteral("mm");
    for (const launcher_tool& tool : tool_table()) {
        // A failed assertion leaves this function, so the tools after it in the table go
        // unchecked.
        ASSERT_TRUE(tool.make) << tool.name.toStdString();
        std::unique_ptr<QDialog> window(tool.make(settings, nullptr));
        // Read before show(), so that the comparison below notices a window resized on being
        // shown; the captions are to be judged at this size.
        const QSize designed = window->size();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get())) << tool.name.toStdString();
        EXPECT_EQ(window->size(), designed) << tool.name.toStdString();
        const std::string base = "shell/" + pictures + "_" + tool.name.toStdString();
        mergix_test::save_window_picture(*window, base + ".png");
        QStringList cut = cut_captions(*window);
        for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
            const int shown = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                // The page in front was covered by the first pass, and a hidden tab can't be
                // reached by the user.
                if (!tabs->isTabVisible(i) || i == shown) {
                    continue;
                }
                tabs->setCurrentIndex(i);
                // Lets pending layout and show events run, so the new page has its final geometry
                // before it is measured.
                QApplication::processEvents();
                mergix_test::save_window_picture(*window, base + "_" + std::to_string(i + 1) + ".png");
                for (const QString& c : cut_captions(*window)) {
                    // Widgets outside the tab panel stay visible on every page. Those already
                    // reported by the first pass are in `cut` without a prefix, so they match here
                    // and are not listed again.
                    if (!cut.contains(c)) {
                        cut << tabs->tabText(i) + QStringLiteral(": ") + c;
                    }
                }
            }
            // Puts the first page back, so the next tab panel is examined with the window as it
            // opened.
            tabs->setCurrentIndex(shown);
        }
        EXPECT_TRUE(cut.isEmpty()) << tool.name.toStdString() << ":\n  " << cut.join("\n  ").toStdString();
        window->close();
    }
}

} // namespace

TEST(ToolWindows, EveryCaptionIsShownWhole) {
    expect_every_caption_whole("captions");
}

// A platform theme sets its font (qt6ct: 11 or 16 points) as the application font once the program runs: the
// program's face comes back, and every caption stays whole.
TEST(ToolWindows, EveryCaptionIsShownWholeUnderAThemesFont) {
    for (const int points : {11, 16}) {
        // The helper's failures carry the point size, since both rounds run the same checks.
        SCOPED_TRACE(points);
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), points));
        // The program's face is put back while events are processed, so the comparison below has
        // to come after this call.
        QApplication::processEvents();
        EXPECT_EQ(QApplication::font(), program_face());
        expect_every_caption_whole("captions_theme_" + std::to_string(points) + "pt");
    }
    // The application font is shared by the whole process, so it is restored for the tests that
    // follow.
    QApplication::setFont(program_face());
}
