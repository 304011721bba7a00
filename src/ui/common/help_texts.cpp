/*
 * Maps a help_kind to three strings: a short name, a title and the full help text. The three
 * functions are separate switches over the same ten values and share no state, so they can be
 * called in any order, and a new kind needs a case in each of them. None of the switches has a
 * default: a value that matches no case drops to the return after the switch and gives a null
 * string.
 */
#include "ui/common/help_texts.h"

namespace mergix {

// Each name is help_ followed by the enumerator's own spelling, so help_kind::pdf_info gives
// help_pdf_info. The names are typed by hand, so renaming an enumerator leaves its string as it
// was. QStringLiteral builds the string data at compile time, so a call allocates nothing; a
// caller that changes its copy detaches from the shared data first.
QString help_name(help_kind kind) {
    switch (kind) {
    case help_kind::page:
        return QStringLiteral("help_page");
    case help_kind::data_generator:
        return QStringLiteral("help_data_generator");
    case help_kind::single:
        return QStringLiteral("help_single");
    case help_kind::ups:
        return QStringLiteral("help_ups");
    case help_kind::blank:
        return QStringLiteral("help_blank");
    case help_kind::combine:
        return QStringLiteral("help_combine");
    case help_kind::pdf_info:
        return QStringLiteral("help_pdf_info");
    case help_kind::defaults:
        return QStringLiteral("help_defaults");
    case help_kind::variable_data:
        return QStringLiteral("help_variable_data");
    case help_kind::blank_pdf:
        return QStringLiteral("help_blank_pdf");
    }
    // Reached only by a value outside the listed cases, such as an integer cast to help_kind. The
    // {} makes a default QString, for which isNull() and isEmpty() are both true. No listed kind
    // has an empty name, so a caller can test for this result.
    return {};
}

// Each title is a phrase in capitals followed by " - Help". The phrase is not derived from the
// enumerator or from help_name: ups has the name help_ups but the title MULTIPLE COPIES - Help.
// Changing one of the strings leaves the other alone.
QString help_title(help_kind kind) {
    switch (kind) {
    case help_kind::page:
        return QStringLiteral("PAGES - Help");
    case help_kind::data_generator:
        return QStringLiteral("DATA GENERATOR - Help");
    case help_kind::single:
        return QStringLiteral("SINGLE COPY - Help");
    case help_kind::ups:
        return QStringLiteral("MULTIPLE COPIES - Help");
    case help_kind::blank:
        return QStringLiteral("BLANK PAGE - Help");
    // The text for help_kind::page sends readers to "the COMBINE tool" by this word, so a new
    // title here calls for the same change there.
    case help_kind::combine:
        return QStringLiteral("COMBINE - Help");
    case help_kind::pdf_info:
        return QStringLiteral("HELP PDF INFO - Help");
    case help_kind::defaults:
        return QStringLiteral("DEFAULTS - Help");
    case help_kind::variable_data:
        return QStringLiteral("VARIABLE DATA - Help");
    case help_kind::blank_pdf:
        return QStringLiteral("BLANK PDF - Help");
    }
    return {};
}

// The texts are kept exactly as they show: raw literals, every line as it stands in the window.
QString help_text(help_kind kind) {
    // The literals are raw, so quotes and backslashes need no escape, but line breaks and leading
    // spaces are part of the text: indenting a text to match the code would shift it in the
    // window. A raw literal ends at the first closing parenthesis directly followed by a double
    // quote, so a text that needs that pair must use a delimiter, as in R"x(...)x". The first word
    // stands right after the opening parenthesis and the last full stop right before the closing
    // one, which keeps blank lines off both ends.
    switch (kind) {
    // The layout rests on line breaks and runs of spaces. Shown as HTML, both would fold into
    // single spaces, so the text keeps its shape only as plain text, and its columns line up
    // exactly only in a fixed-width font.
    case help_kind::page:
        // The numbers in the examples belong together: 1,5-7,10 lists 1, 5, 6, 7 and 10, which is
        // five pages. In the split form 1-20,35-60,70-80 the three files hold 20, 26 and 11 pages,
        // and pages 21 to 34 and 61 to 69 go into none of them. Recount when changing an example.
        return QStringLiteral(R"(USES :

 1. Extracting the required pages from a PDF file, or reordering its pages.

 2. Deleting pages from a PDF file. Pages are inserted into a PDF file, or replaced,
    with the COMBINE tool.

 3. Splitting a PDF file into two or more PDF files.

HOW TO

 1. Select the desired option:
      a) "Even Pages" extracts all the even pages.
      b) "Odd Pages" extracts all the odd pages.
      c) "Reverse Pages" reverses the order of the pages, which is useful when imposing
         books in Arabic.
      d) "Interleave" puts the last page after every other page ("Last Page" ticked),
         or interleaves the pages after dividing them into the given number of
         "Sections". For example, with 2 sections the pages are interleaved as odd and
         even pages; with 3 sections three pages are interleaved instead of two.
      e) "Select Pages" extracts only the listed pages: "1,5-7,10" extracts five pages
         (1, 5 to 7 and 10). With the "Include Back" box ticked, the back of each
         selected page is selected as well. Listing pages in another order reorders
         them: "1,3,2,4" reorders pages 1 to 4.
      f) "Delete Pages" deletes only the listed pages.
      g) "Split into N files" writes separate PDF files with the given number of pages
         each. The pages are given in one of three forms:
         1. "30" writes files of 30 pages each.
         2. "1-20,35-60,70-80" writes three files, one for each range.
         3. "Sn" splits a file that was interleaved from n files back into n files:
            "S2" splits it into its odd and even pages, "S3" splits a file interleaved
            from three files.

 2. Drag and drop one or more PDF files onto the "Extract PDF" button, or click the
    "Extract PDF" button to browse for PDF files and select them.

 3. The output PDF file is named after the input file, with a suffix that names the
    operation.)");
    // The skip example repeats every five numbers: three are kept and two left out, so 3 is
    // followed by 6 and 8 by 11. With the two figures swapped (skip 3 after 2) the row would run
    // 1,2,6,7,11, so the sentence and its row of numbers must be changed together.
    case help_kind::data_generator:
        return QStringLiteral(R"(USES :

 1. Generating continuous (sequential) numbers, skip numbers, random numbers and random
    alphanumeric codes.

 2. Collating existing data for "Cut & Stack" printing.

 3. Combining two data files row by row, or appending one data file to another.

HOW TO

 1. Enter the starting number for sequential and random numbers.

 2. Enter the number of digits; the number is filled up with leading zeros.

 3. For skip numbering, enter in "Skip" how many numbers are left out each time, and in
    "after" how many numbers come between the gaps. For example, skip 2 after 3 gives
    1,2,3,6,7,8,11,12,13 and so on.

 4. Enter the text to appear before and after the sequential number.

 5. Enter the count of numbers to generate.

 6. Tick "Random" or "Random Alpha" if required; to have no value twice, tick "Unique"
    as well.

 7. To have the generated data collated for cut and stack, enter the number of cards
    per page and the number of pages per set.

 8. To collate existing data for cut-and-stack printing, enter the number of cards per
    page and of pages per set, click "COLLATE DATA" and select the input file and the
    output file.

 9. To add the data as a new column of an existing file, tick "Add Column"; to append
    it to an existing file as new rows, tick "Add Rows".

10. Click "GENERATE DATA" and choose the name of the output file.

11. The required data is generated, or added to the existing file.

12. To create a new file that combines the rows of two data files, click "ROW WISE" and
    select the two input files and the output file.

13. To create a new data file by appending the data of one file to another, click
    "APPEND FILES" and select the two files and the output file.)");
    // The names of buttons and boxes in quotes are typed here by hand. Nothing ties them to the
    // controls, so renaming a control means searching these texts for its old name.
    case help_kind::single:
        // In the manual layout examples the first letter is the direction and not an entry, so C
        // L6 L6 P4 has three entries, one for each column, and places 6 + 6 + 4 = 16 pages. R P6
        // P6 L4 places 16 as well, in three rows.
        return QStringLiteral(R"(USES :

 1. Imposing pages to print a single copy of a perfect-bound book, of a saddle-stitched
    (centre-pinned) book, or as facing pages.
    To print a single copy of a saddle-stitched book, first voroza its pages for saddle
    stitching with the "Plaxon" module, then use the vorozad file in this "Single Copy"
    module.
    Likewise for a section-sewn (perfect-bound) book: voroza its pages with the
    "Plaxon" module first, then use the vorozad file here.

 2. Printing a single copy of all the pages of a PDF file, repeating pages if
    necessary.

HOW TO

 1. Select or enter the required sheet and print sizes. Values are taken in the
    selected unit; to give a value in another unit, type "mm", "cm" or "in" after the
    number.

 2. Enter the size and the colour of the cut marks; for fold marks, enter the number of
    folds in "Folds H" (horizontal) and "V" (vertical).

 3. Choose how pages are repeated in the pop-up menu: "Repeat Off" leaves blank cells
    on the last sheet (after asking), "Repeat On" fills them with pages from page 1
    again, "Page Wise" fills one sheet with repeats of each page of a file shorter than
    a sheet, and "Column Wise" and "Row Wise" give each page a whole column or row.

 4. Untick the "Cut & Stack" box if it is not required.

 5. Enter the required number of columns and rows, or leave them blank to get as many
    columns and rows as fit.

 6. A manual layout ("Manual Layout") gives a mixed layout. Its first character sets
    the direction, "C" column-wise or "R" row-wise; each following entry describes one
    column (or row) by an orientation letter, L for landscape or P for portrait, and a
    number of pages. For example:
        "C L6 L6 P4": six landscape pages in the first column, six landscape pages in
        the second column and four portrait pages in the third column.
        "R P6 P6 L4": six portrait pages in the first row, six portrait pages in the
        second row and four landscape pages in the third row.

 7. Enter the left and bottom margins ("Margin Left" and "Bottom") and the X and Y
    gutters.

 8. Tick "Center Individual page" for equal margins; tick "Equal Margins" for equal
    horizontal and vertical gutters.

 9. Tick "Duplex" if needed: odd pages are then the fronts and even pages their backs.
    Tick "Flip Back" to turn the backs by 180 degrees.

10. Tick "Auto Rotate" to turn the pages so that the most columns and rows fit; untick
    it to avoid rotation.

11. Tick "Cut Marks" to place cut marks automatically.

12. Drag and drop one or more PDF files onto the "Voroza Single Copy" button, or click
    the button to browse for PDF files and select them.

13. The output PDF file is named after the input file with "_single" added.)");
    // The bracketed words [filename], [page], [pageof] and [date] are plain characters to this
    // function, which returns them as they stand. They show the reader what to type, so code that
    // replaces such words must not be run over this text.
    case help_kind::ups:
        return QStringLiteral(R"(USES :

 1. Laying out several copies of each page of a PDF file.

 2. Imposing several copies of a perfect-bound book.

HOW TO

 1. Pick or type the sheet size and the print size. Values are taken in the chosen
    unit; to give a value in millimetres, centimetres or inches instead, type "mm",
    "cm" or "in" after it.

 2. Give the size and the colour of the cut marks; for fold marks, type the number of
    folds in "Folds H" (horizontal) and "V" (vertical).

 3. Give the numbers of columns and rows, or leave them empty to get as many as fit.

 4. Give the left and bottom margins ("Margin Left" and "Bottom") and the X and Y
    gutters; margins left empty centre the layout.

 5. Tick "Center Individual page" for equal margins; tick "Equal Margins" for the same
    gutter across and down.

 6. Tick "Mixed Layout" to let pages be placed both upright and sideways, so that more
    copies fit.

 7. Tick "Duplex" when the odd pages are fronts and the even pages their backs; the
    backs are laid out in mirror order, so that each one backs up its front. Tick
    "Flip Back Side" to turn the backs by 180 degrees.

 8. Tick "Auto Rotate" to let the pages be turned so that more columns and rows fit;
    clear it to keep the pages unturned.

 9. Tick "Head-Head" to turn every other row or column by 180 degrees, so that a single
    cut is possible.

10. Tick "Work & Turn" or "Work & Tumble" when the PDF holds fronts and backs by turns
    and each front is to go on one sheet with its back.

11. For Work & Turn or Work & Tumble, give the centre gap between the two halves of the
    sheet in "C", beside the gutters.

12. Tick "Cut Marks" to have cut marks placed automatically.

13. Type a job description in "Job" (click "Job" for a larger editor) and its text size
    beside it, to have it printed on every sheet; [filename], [page], [pageof] and
    [date] are replaced.

14. Drop one or more PDF files on the "Voroza Pages" button, or click the button to
    browse for PDF files and select them.

15. The output PDF file is named after the input file with "_ups" added.)");
    // The suffix _blank, like _single, _ups, _Combined and _variable in other texts, is typed into
    // the literal and not taken from a shared constant. The text and the code that names the
    // output file have to be changed together.
    case help_kind::blank:
        return QStringLiteral(R"(USES :

 1. Putting blank pages into a PDF file at chosen places.

HOW TO

 1. Type how many blank pages to insert in each of the options that are wanted.

 2. Drop one or more PDF files on the "Add Blank Pages" button, or click the button to
    browse for PDF files and select them.

 3. The output PDF file is named after the input file with "_blank" added.)");
    // Steps 4 and 5 use the same "Interleave Files" box for two results; the answer Yes to
    // repeating pages is what tells them apart, so step 5 has to mention both.
    case help_kind::combine:
        return QStringLiteral(R"(USES :

 1. Merging two or more PDF files into a single file.

 2. Merging two PDF files so that one gives the odd pages and the other the even pages.

 3. Putting a page of the second PDF file after every page of the first.

 4. Merging each selected PDF file with the last one.

 5. Repeating one PDF file several times in one file, to get that many copies.

HOW TO

 1. Drop the PDF files to be combined on the "Files to combine" list, or choose them
    with "Select files to combine". A file may be listed more than once, to repeat it.

 2. Put the files in order with the "^" and "v" buttons; the "-" button removes the
    selected file and "C" empties the list.

 3. Tick "Sort by File name" to have the list sorted by file name whenever files are
    added.

 4. Tick "Interleave Files" to combine two files as odd and even pages.

 5. To put the page of a one-page second PDF after every page of the first PDF file,
    tick "Interleave Files" too, and answer Yes when asked to repeat pages.

 6. Tick "Combine each PDF with last PDF" to combine each listed file with the last
    file.

 7. Click the "Combine PDF" button; the output PDF file is named after the first listed
    file with "_Combined" added.)");
    // Sub-items c to e each open with a condition, since they are shown only for files whose pages
    // differ. A new entry that is not shown for every file needs one too, or readers will look for
    // it in vain.
    case help_kind::pdf_info:
        return QStringLiteral(R"(USES :

 1. Reading facts about a PDF file, such as its number of pages and its page sizes.

 2. Checking the media, crop, art, trim and bleed boxes of the pages of a PDF file.

HOW TO

 1. Drop the PDF file on the "Analyze PDF" box, or click "Select" and choose the file.

 2. The window then shows:
      a) the page count;
      b) the page size and its rotation;
      c) when pages are turned differently, "Different Page Orientation";
      d) when the pages differ in size, the smallest and the largest size and the size
         of every page;
      e) when the pages differ in rotation, the rotation of every page.

 3. Click "Bounding Box" to list the media, crop, art, trim and bleed boxes of the page
    whose number stands in the box below it, or of every page when that box is empty,
    in the chosen unit; click "View Page" to see the summary again.)");
    // Steps 9 and 11 describe two stages, a change held for the time being and a change stored for
    // good. Without the second sentence of step 9 a reader could stop there and take the change as
    // saved.
    case help_kind::defaults:
        return QStringLiteral(R"(USES :

 1. Making paper sizes of one's own (named paper-size settings).

HOW TO

 1. Type a name for the paper-size setting.

 2. Pick the unit (mm/cm/in).

 3. Type the width and height of the paper.

 4. Type the width and height of the print size.

 5. Type the default bleed.

 6. Type the length of the cut mark.

 7. Type the offset of the cut mark.

 8. Pick the colour of the cut mark.

 9. Click the "Add/Update Setting" button. The changes hold for the time being, until
    the "Save Defaults" button is clicked.

10. Any setting can be picked in the list box on the left; its values then fill the
    fields, where they can be changed.

11. Click the "Save Defaults" button to store all changes for good.)");
    // The two example lines in step 6 are padded with spaces so that both explanations start in
    // the same column; a longer example means padding the other line again.
    case help_kind::variable_data:
        // Three kinds of position are told apart: an empty one centres the element, a negative one
        // counts from the right or top edge, and C with a number counts from the centre, so C5 is
        // 5 to the right of or above the centre and not 5 from an edge.
        return QStringLiteral(R"(USES :

 1. Adding bar codes, texts or images that carry sequential numbers with a prefix and a
    suffix.

 2. Adding bar codes, texts or images filled from an external data file (Mergix).

HOW TO

 1. Type the first value of the sequential number for the bar code. When the data is to
    come from an external tab-delimited file, click "Select Data File", pick that file,
    then pick the field number.

 2. Type the number of digits; the number is filled up with leading zeros.

 3. Type the texts that stand before and after the sequential number.

 4. Pick the kind of element (bar code, text or JPEG image) in the bar-code type menu,
    then click the first cell of the chosen row to give the row that kind. Give the
    position of the element: an empty X centres it across the page, an empty Y centres
    it up and down the page, and a negative value counts from the right or the top
    edge. Pick the alignment in the "Align" menu and click the align cell of the row,
    then fill in the remaining parameters.

 5. For each further location of the bar code, click the "+" button and give that
    location's details in the same way; to remove a location, select it and click the
    "-" button.

 6. When each location needs its own bar code or text, type it in the text column; once
    a data file is chosen, the text may also hold variable data:
        e.g. Name [2]   gives the word Name followed by the value of field 2
             [2]        gives the value of field 2
    A field is named by its heading: [2] works for a file read without a heading line
    (its fields are then named 1, 2, 3 ...); with a heading line write the heading,
    e.g. [City]. A run refuses a name the data file does not have and lists its fields.
    An empty X or Y centres the element; a copy of it made with "++" and a step is
    measured from the centre, e.g. C5 stands 5 to the right of (or above) the centre.

 7. Choose whether the bar code goes on all pages, odd pages, even pages or chosen
    pages.

 8. When a single page is chosen and a quantity is given, that page is repeated as many
    times as the quantity says, each with the bar code, and all other pages are left
    out.

 9. The page choices "Right,Left" and "Bottom,Top" select every page, as "All" does:
    the bar code goes at the given location on every page.

10. Give the opacity for the text.

11. Drop the PDF file on the "Variable Data" box, or select the file.

12. The output PDF file is named after the input file with "_variable" added.)");
    // No input file is involved here, so the text names no suffix: the reader chooses the output
    // name and place in step 3.
    case help_kind::blank_pdf:
        return QStringLiteral(R"(USES :

 1. Making a PDF file of a chosen page size with the needed number of blank pages.

HOW TO

 1. Type the "Width" and "Height" of each page.

 2. Type how many blank pages are needed.

 3. Click the "Create BLANK PDF" button and choose the name and place of the output
    file.

 4. The output PDF file is then written.)");
    }
    // A kind that has a name and a title but no case above ends here, and its help text comes back
    // empty with no error.
    return {};
}

} // namespace mergix
