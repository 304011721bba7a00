// Handles to things the engine holds: import files, templates, colour spaces, graphics states, shadings,
// fonts and images.
//
// A handle is a small typed id. A default-made handle (id -1) is never valid, and neither is any negative id.
// Which calls make a handle and how long it stays valid is told at those calls in document.h: import files
// and templates live engine-wide, the others only in the output document they were made in.
#pragma once

#include <compare>

namespace pdf {

template <typename Tag>
struct Handle {
    int id = -1;

    bool valid() const { return id >= 0; }
    auto operator<=>(const Handle&) const = default;
};

using ImportFile = Handle<struct ImportFileTag>;
using Template = Handle<struct TemplateTag>;
using ColorSpace = Handle<struct ColorSpaceTag>;
using ExtGState = Handle<struct ExtGStateTag>;
using Shading = Handle<struct ShadingTag>;
using Font = Handle<struct FontTag>;
using Image = Handle<struct ImageTag>;

} // namespace pdf
