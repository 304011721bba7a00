// Spot colours for the output of a generation run: the spot colours of the user's colour list (spot.txt)
// registered as colour spaces of the output document, found by name when an element is drawn "S-" + name.
//
// Colour spaces belong to one document. The registry is therefore emptied for every new output document,
// registers each spot colour once per document and never hands out a handle of an earlier document.
#pragma once

#include "print/pdf_drawing.h" // tint_function, which the registration hands to the engine

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace mergix {

// One line of the colour list "name|flag-c m y k"; flag "0" marks a process colour.
struct spot_color {
    QString name;
    bool is_spot = true;
    QString cmyk_text; // the values as the line writes them (".35 0 0 0")
    double c = 0, m = 0, y = 0, k = 0;
};

// A line of the list read as every reader of the list reads it (settings/spot_file.h).
spot_color spot_color_from_line(const QString& line);

// Every line of the file that reads as written (read_spot_lines, which tells the others in `faults`); an
// absent or unreadable file gives none.
std::vector<spot_color> read_spot_colors(const QString& path, QStringList* faults = nullptr);

// A CMYK fraction as the engine's 0..255 component: times 255, truncated, limited to 0..255.
int cmyk_component(double fraction);

// Four CMYK fractions as the engine's packed colour (pdf::pack_cmyk of their components).
std::uint32_t packed_cmyk(const std::array<double, 4>& fractions);

// The engine calls that make one spot colour a colour space of the current output document (a DeviceN space
// of one colorant with a DeviceCMYK alternate and the tint function, with its Separation attached). Returns
// the colour-space handle, negative when the engine refuses.
using spot_space_maker = std::function<int(const spot_color& color, const QString& tint)>;

} // namespace mergix

namespace pdf {
class Document;
}

namespace mergix {

// The maker that registers spot colours in the open output document of `document`: a DeviceN space of the
// one colorant with the tint function and a DeviceCMYK alternate, and a Separation space of the same
// colorant (the CMYK values as 0..255 components) attached to it.
spot_space_maker pdf_spot_maker(pdf::Document& document);

class spot_registry {
public:
    // Forgets every handle: call when a new output document begins.
    void begin_document();

    // Registers the spot colours of `colors` that this document does not hold yet (process colours are
    // skipped). Returns the names the engine refused; they are not recorded, so a later page tries again.
    QStringList register_colors(const std::vector<spot_color>& colors, const spot_space_maker& make);

    // The handle of the colour space registered under `name` (the text after "S-") in this document; none
    // when the document has no such colour. Names match without letter case; the first line of a name wins.
    std::optional<int> handle(const QString& name) const;

    int size() const { return static_cast<int>(handles_.size()); }

private:
    std::map<QString, int> handles_;
};

} // namespace mergix
