/*
 * Holds the launcher's buttons as one literal list of rows. Each row carries a button's number,
 * caption, name, place and height, and ends with the factory that makes the tool's window.
 * Building the list opens nothing: the factories are stored as function objects and run when make
 * is called with the settings and a parent.
 */
#include "shell/tool_table.h"

#include "datatools/data_generator_tool.h"
#include "datatools/vcard_tool.h"
#include "designer/designer_tool.h"
#include "impose/single_tool.h"
#include "impose/ups_tool.h"
#include "pagetools/blank_page_tool.h"
#include "pagetools/combine_tool.h"
#include "pagetools/page_tool.h"
#include "pdfinfo/pdf_info_tool.h"
#include "photos/photos_tool.h"
#include "settings/defaults_tool.h"
#include "tamil/tamil_tool.h"
#include "viewer/pdf_view_tool.h"

namespace mergix {

std::vector<launcher_tool> tool_table() {
    // Values are matched to launcher_tool's fields by position, so the order within a row matters:
    // COMBINE is index 106 at left 100, top 375, height 50, and swapping two of the numbers would
    // still compile. Row order, not the index, gives the order of the buttons.
    return {
        {102, QStringLiteral("PLAXON FOLD && FUSE"), QStringLiteral("ups"), 200, 275, 50, open_ups_tool},
        {115, QStringLiteral("PDF INFO"), QStringLiteral("pdf_info"), 640, 425, 50, open_pdf_info_tool},
        {114, QStringLiteral("ADD BLANKS"), QStringLiteral("blank_page"), 460, 375, 50, open_blank_page_tool},
        {106, QStringLiteral("COMBINE"), QStringLiteral("combine"), 100, 375, 50, open_combine_tool},
        {101, QStringLiteral("SET DEFAULTS"), QStringLiteral("defaults"), 460, 425, 50, open_defaults_tool},
        {121, QStringLiteral("RESIZE PHOTOS"), QStringLiteral("resize_photos"), 100, 473, 50,
         open_photos_tool},
        {123, QStringLiteral("DATA GENERATOR"), QStringLiteral("data_generator"), 275, 425, 50,
         open_data_generator_tool},
        {127, QStringLiteral("VARIABLE DATA"), QStringLiteral("variable_data"), 375, 175, 75,
         open_designer_tool},
        {128, QStringLiteral("BLANK PDF"), QStringLiteral("blank_pdf"), 560, 275, 50, open_blank_pdf_tool},
        {129, QStringLiteral("PLAXON"), QStringLiteral("single_copy"), 375, 275, 50, open_single_copy_tool},
        {130, QStringLiteral("PDF VIEW"), QStringLiteral("pdf_view"), 640, 84, 50, open_pdf_view_tool},
        {131, QStringLiteral("V CARD"), QStringLiteral("vcard"), 275, 473, 50, open_vcard_tool},
        {107, QStringLiteral("PAGE"), QStringLiteral("page"), 275, 375, 50, open_page_tool},
        {132, QStringLiteral("UNICODE - TAM"), QStringLiteral("converter"), 100, 425, 50,
         open_converter_tool},
    };
}

} // namespace mergix
