// Every column heading of the designer's tables shows whole in the shown window at its designed size: on
// every page, with rows of every element type in the element table, a row selected (a header paints the
// headings of a selected row's sections bold), and the record list showing a data file's field names.
#include "base/scripted_prompter.h"
#include "designer/designer_data_tab.h"
#include "designer/designer_elements_tab.h"
#include "designer/job_test_support.h"
#include "designer/variable_data_window.h"
#include "designer_window_support.h"
#include "support/test_paths.h"
#include "window_places.h"

#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace mergix;

namespace {

// The headings of `table` that do not show whole: each section's text, in the font the header paints it
// with, must fit the label rectangle the style gives the section, inside the part of the header on show.
QStringList cut_headings(const QTableView* table) {
    const QHeaderView* header = table->horizontalHeader();
    if (!header->isVisibleTo(table->window()) || !table->model()) {
        return {};
    }
    QStringList cut;
    for (int c = 0; c < header->count(); ++c) {
        const QString text = table->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        if (header->isSectionHidden(c) || text.trimmed().isEmpty()) {
            continue;
        }
        QStyleOptionHeader option;
        option.initFrom(header);
        option.rect = QRect(header->sectionViewportPosition(c), 0, header->sectionSize(c), header->height());
        option.section = c;
        option.text = text;
        option.orientation = Qt::Horizontal;
        option.textAlignment = header->defaultAlignment();
        QFont font = header->font();
        const QVariant own = table->model()->headerData(c, Qt::Horizontal, Qt::FontRole);
        if (own.canConvert<QFont>()) {
            font = own.value<QFont>();
        }
        if (header->highlightSections() && table->selectionModel() &&
            table->selectionModel()->columnIntersectsSelection(c, table->rootIndex())) {
            option.state |= QStyle::State_On;
            font.setBold(true); // as the style paints the heading of a section of the selection
        }
        const QRect label = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
        const QRect shown = label.intersected(header->viewport()->rect());
        const int width = QFontMetrics(font).horizontalAdvance(text);
        const int left = label.center().x() - width / 2;
        if (width > label.width() || left < shown.left() || left + width - 1 > shown.right()) {
            cut << QStringLiteral("%1 (%2 of %3 px)").arg(text).arg(width).arg(shown.width());
        }
    }
    return cut;
}

} // namespace

TEST(DesignerTables, EveryColumnHeadingShowsWhole) {
    program_settings settings = mergix_test::window_settings(mergix_test::output_path("spot.txt"));
    auto prompter = std::make_unique<scripted_prompter>();
    scripted_prompter* prompts = prompter.get();
    install_prompter(std::move(prompter));
    variable_data w(settings);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    // A data file whose field names are those a print shop's files have.
    const QString data = mergix_test::data_file(
        "headings.txt", "Customer Number\tFirst Name\tSurname\tStreet Address\tPostcode\tCity\tCountry\r\n"
                        "1\tAnn\tLee\tMain Street 1\t12345\tParis\tFrance\r\n");
    prompts->open_answers.push_back({data});
    prompts->yes_no_answers.push_back(true);
    QTest::mouseClick(w.data_tab().data_file->data_button, Qt::LeftButton);

    designer_elements_tab& e = w.elements_tab();
    const QStringList types = [&] {
        QStringList all;
        for (int i = 0; i < e.variable_type->count(); ++i) {
            all << e.variable_type->itemText(i);
        }
        return all;
    }();
    ASSERT_FALSE(types.isEmpty());
    for (int i = 0; i < static_cast<int>(types.size()); ++i) {
        w.TabPanel1->setCurrentIndex(0);
        e.variable_type->setCurrentIndex(i);
        QTest::mouseClick(e.PushButton1, Qt::LeftButton);
        if (QWidget* editor = e.variable_box->viewport()->focusWidget()) {
            QTest::keyClick(editor, Qt::Key_Escape);
        }
        // The headings change with the type of the row clicked: each is checked with its row selected.
        const int row = e.variable_box->rowCount() - 1;
        e.variable_box->scrollToItem(e.variable_box->item(row, 0));
        mergix_test::click_cell(e.variable_box, row, 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(cut_headings(e.variable_box).join("; ").toStdString(), "") << types[i].toStdString();
        EXPECT_EQ(cut_headings(e.gradient_box).join("; ").toStdString(), "") << types[i].toStdString();
        if (types[i] == QStringLiteral("Code 128") || types[i] == QStringLiteral("QR Code")) {
            EXPECT_TRUE(w.grab().save(QString::fromStdString(
                mergix_test::output_path("designer_headings_" + types[i].toStdString() + ".png"))));
        }
    }

    for (int page = 0; page < w.TabPanel1->count(); ++page) {
        w.TabPanel1->setCurrentIndex(page);
        QCoreApplication::processEvents();
        for (QTableWidget* table : w.findChildren<QTableWidget*>()) {
            if (!table->isVisible()) {
                continue;
            }
            if (table->rowCount() > 0) {
                table->selectRow(0);
            }
            EXPECT_EQ(cut_headings(table).join("; ").toStdString(), "")
                << "page " << page << ": " << table->objectName().toStdString();
        }
        EXPECT_TRUE(w.grab().save(QString::fromStdString(
            mergix_test::output_path("designer_headings_page" + std::to_string(page) + ".png"))));
    }
    w.close();
}
