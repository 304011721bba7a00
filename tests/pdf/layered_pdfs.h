// Fixtures whose pages draw in layers set off and on in every way a file can set them, and a reader of the
// layer settings of an output.
#pragma once

#include "pdf/pdf_tools.h"

#include <map>
#include <qpdf/QPDF.hh>
#include <set>
#include <string>
#include <vector>

namespace pdftest {

// One page 300 x 200 labelled "<label>" at (20, 150) in black, over four squares 100 pt a side along its
// foot, each in a layer:
//   x 0-100    red, "Proof": off, since /BaseState is /OFF and /ON leaves it out;
//   x 100-200  black, "Art": on by /ON, and locked;
//   x 200-300  blue, "Screen": on, but its /Usage says it does not print, and /AS applies that on printing;
// and, above the first square, a red Square annotation that prints, in layer "Proof". /Order nests Proof
// under Art under a label, Art and Proof make a radio-button group, and a second configuration "All" turns
// everything on.
inline std::string base_state_pdf(const std::string& path, const std::string& label) {
    write_raw_pdf(
        path,
        {"<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [5 0 R 6 0 R 7 0 R] /D << /Name (Default) "
         "/BaseState /OFF /ON [6 0 R 7 0 R] /Order [[(Artwork) 6 0 R [5 0 R]] 7 0 R] /RBGroups [[5 0 R 6 0 "
         "R]] "
         "/Locked [6 0 R] /AS [<< /Event /Print /Category [/Print] /OCGs [7 0 R] >>] >> /Configs [<< /Name "
         "(All) /BaseState /ON >>] >> >>",
         "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R /Annots [9 0 R] /Resources << "
         "/Font << /F1 8 0 R >> /Properties << /Proof 5 0 R /Art 6 0 R /Screen 7 0 R >> >> >>",
         stream("/OC /Proof BDC 1 0 0 rg 0 0 100 100 re f EMC /OC /Art BDC 0 g 100 0 100 100 re f EMC "
                "/OC /Screen BDC 0 0 1 rg 200 0 100 100 re f EMC 0 g BT /F1 24 Tf 20 150 Td (" +
                label + ") Tj ET"),
         "<< /Type /OCG /Name (Proof) >>", "<< /Type /OCG /Name (Art) >>",
         "<< /Type /OCG /Name (Screen) /Usage << /Print << /PrintState /OFF >> >> >>",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
         "<< /Type /Annot /Subtype /Square /F 4 /Rect [0 100 100 140] /OC 5 0 R /AP << /N 10 0 R >> >>",
         stream("1 0 0 rg 0 0 100 40 re f", " /Type /XObject /Subtype /Form /BBox [0 0 100 40]")});
    return path;
}

// One page 300 x 200 labelled "<label>": a green square (x 0-100) in layer "Notes", off by /D /OFF, and
// a black one (x 100-200) in layer "Shown", on.
inline std::string off_list_pdf(const std::string& path, const std::string& label) {
    write_raw_pdf(
        path, {"<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [5 0 R 6 0 R] /D << /OFF [5 0 R] >> "
               ">> >>",
               "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R /Resources << /Font "
               "<< /F1 7 0 R >> /Properties << /Notes 5 0 R /Shown 6 0 R >> >> >>",
               stream("/OC /Notes BDC 0 1 0 rg 0 0 100 100 re f EMC /OC /Shown BDC 0 g 100 0 100 100 re f "
                      "EMC 0 g BT /F1 24 Tf 20 150 Td (" +
                      label + ") Tj ET"),
               "<< /Type /OCG /Name (Notes) >>", "<< /Type /OCG /Name (Shown) >>",
               "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
    return path;
}

// The layer settings of a file, by layer name.
struct layer_settings {
    std::set<std::string> layers; // every layer of /OCGs
    std::set<std::string> off;    // off in the default configuration
    std::string order;            // /Order with names for layers: "[(Artwork) Art [Proof]] Screen"
    std::vector<std::set<std::string>> rbgroups;
    std::set<std::string> locked;
    std::map<std::string, std::set<std::string>> usage;   // /AS: event -> layers
    std::map<std::string, std::set<std::string>> configs; // other configurations: name -> layers off
};

inline std::string layer_name(QPDFObjectHandle ocg) {
    return ocg.getKey("/Name").isString() ? ocg.getKey("/Name").getUTF8Value() : "?";
}

inline std::set<std::string> layer_names(QPDFObjectHandle list) {
    std::set<std::string> out;
    if (list.isArray()) {
        for (auto& item : list.aitems()) {
            out.insert(layer_name(item));
        }
    }
    return out;
}

inline std::string order_text(QPDFObjectHandle list) {
    std::string out;
    for (auto& item : list.aitems()) {
        out += out.empty() ? "" : " ";
        out += item.isArray()    ? "[" + order_text(item) + "]"
               : item.isString() ? "(" + item.getUTF8Value() + ")"
                                 : layer_name(item);
    }
    return out;
}

// The layers a configuration turns off.
inline std::set<std::string> layers_off(QPDFObjectHandle config, const std::set<std::string>& all) {
    std::set<std::string> off =
        config.getKey("/BaseState").isNameAndEquals("/OFF") ? all : std::set<std::string>{};
    for (const std::string& on : layer_names(config.getKey("/ON"))) {
        off.erase(on);
    }
    for (const std::string& name : layer_names(config.getKey("/OFF"))) {
        off.insert(name);
    }
    return off;
}

inline layer_settings read_layers(const std::string& path) {
    QPDF q;
    q.processFile(path.c_str());
    layer_settings out;
    QPDFObjectHandle properties = q.getRoot().getKey("/OCProperties");
    if (!properties.isDictionary()) {
        return out;
    }
    out.layers = layer_names(properties.getKey("/OCGs"));
    QPDFObjectHandle d = properties.getKey("/D");
    out.off = layers_off(d, out.layers);
    if (d.getKey("/Order").isArray()) {
        out.order = order_text(d.getKey("/Order"));
    }
    if (d.getKey("/RBGroups").isArray()) {
        for (auto& group : d.getKey("/RBGroups").aitems()) {
            out.rbgroups.push_back(layer_names(group));
        }
    }
    out.locked = layer_names(d.getKey("/Locked"));
    if (d.getKey("/AS").isArray()) {
        for (auto& app : d.getKey("/AS").aitems()) {
            for (const std::string& name : layer_names(app.getKey("/OCGs"))) {
                out.usage[app.getKey("/Event").getName()].insert(name);
            }
        }
    }
    if (properties.getKey("/Configs").isArray()) {
        for (auto& config : properties.getKey("/Configs").aitems()) {
            out.configs[config.getKey("/Name").getUTF8Value()] = layers_off(config, out.layers);
        }
    }
    return out;
}

} // namespace pdftest
