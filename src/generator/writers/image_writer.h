// The writer of "Image" rows.
//
// Columns: X ("x+n,dx,dy" repeats the picture), Y, Align (first letter C/R horizontal, last letter C/T
// vertical), Angle, Width, Height (both empty: the picture's own size; one empty: from the other by the
// picture's proportions), Text (the file name), Pro. ("Y" fits the picture inside Width x Height), Radius
// ("C" circle, "O" ellipse or a corner radius: the clip and outline shape), Outline (colour cell: outline
// colour, its width, the picture's and the outline's opacity).
//
// The file name comes from the record; it names a file directly inside the image folder (the template's
// folder) and nothing else: a name with a folder part, an absolute name, a link and anything but a regular
// file are reported as not found (the last two with why). The file is checked and read through one
// descriptor (pdf::FolderFile). A missing file and a picture the engine cannot place are problem lines.
#pragma once

#include "generator/draw_target.h"
#include "generator/writer_context.h"
#include "pdf/folder_file.h"
#include "pdf/status.h"
#include "pdf/types.h"

#include <functional>
#include <string>

namespace mergix::generator {

// Pixel size and resolution of an image file open for reading; pdf::image_info when none is given.
using image_probe = std::function<pdf::Result<pdf::ImageInfo>(const pdf::FolderFile& file)>;

void write_var_image(draw_target& target, const writer_context& context, const image_probe& probe = {});

// Whether `name` is one file name: not empty, no folder part, not "." nor "..".
bool plain_file_name(const QString& name);

} // namespace mergix::generator
