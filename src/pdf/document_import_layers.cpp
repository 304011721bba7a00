// Optional content (layers) of the import files: each layer copied keeps the state its file gives it in
// every configuration, and the output's /OCProperties joins those of all files.
#include "pdf/internal/document_import.h"

#include <algorithm>
#include <functional>
#include <map>

namespace pdf::internal {

namespace {

// Nesting deeper than this in /Order is flattened: no reader shows it, and a hostile file nests without end.
constexpr int max_order_depth = 32;

using Number = std::function<std::optional<int>(QPDFObjectHandle)>;

void append_numbers(std::string& out, const std::vector<int>& numbers) {
    for (const int n : numbers) {
        out += ' ' + std::to_string(n) + " 0 R";
    }
}

// The layers of `list` that are in the output, as references.
std::vector<int> mapped(QPDFObjectHandle list, const Number& number) {
    std::vector<int> out;
    if (list.isArray()) {
        for (auto& item : list.aitems()) {
            if (const auto n = number(item)) {
                out.push_back(*n);
            }
        }
    }
    return out;
}

// The items of an /Order array that lead to layers in the output, nested as the file nests them: a label
// stays at the head of its array; an array without a layer left goes. True in the second member when some
// layer is there.
std::pair<std::string, bool> mapped_order(ObjectCopier& c, QPDFObjectHandle list, const Number& number,
                                          int depth) {
    std::string out;
    bool any = false;
    int index = 0;
    for (auto& item : list.aitems()) {
        if (item.isArray()) {
            auto [inner, found] =
                depth < max_order_depth ? mapped_order(c, item, number, depth + 1) : std::pair{"", false};
            if (found) {
                out += " [" + inner + "]";
                any = true;
            }
        } else if (item.isString() && index == 0 && depth > 0) {
            out += ' ' + c.text(item);
        } else if (const auto n = number(item)) {
            out += ' ' + std::to_string(*n) + " 0 R";
            any = true;
        }
        ++index;
    }
    return {out, any};
}

// Configuration `config` of a file whose layers `layers` are in the output (source id, output number),
// with `base_on` the state of each under the default configuration, for /BaseState /Unchanged.
LayerConfig read_config(ObjectCopier& c, QPDFObjectHandle config, const Number& number,
                        const std::vector<std::pair<QPDFObjGen, int>>& layers,
                        const std::map<QPDFObjGen, bool>& base_on, std::map<QPDFObjGen, bool>& on) {
    LayerConfig out;
    for (const char* key : {"/Name", "/Creator", "/Intent", "/ListMode"}) {
        if (QPDFObjectHandle v = config.getKey(key); !v.isNull() && !v.isIndirect()) {
            out.entries += std::string(" ") + key + ' ' + c.text(v);
        }
    }
    QPDFObjectHandle base = config.getKey("/BaseState");
    for (const auto& [id, n] : layers) {
        const auto was = base_on.find(id);
        on[id] = base.isNameAndEquals("/OFF")         ? false
                 : base.isNameAndEquals("/Unchanged") ? (was == base_on.end() || was->second)
                                                      : true;
    }
    for (const auto& [key, state] : {std::pair{"/ON", true}, std::pair{"/OFF", false}}) {
        if (QPDFObjectHandle list = config.getKey(key); list.isArray()) {
            for (auto& item : list.aitems()) {
                if (item.isIndirect() && on.count(item.getObjGen())) {
                    on[item.getObjGen()] = state;
                }
            }
        }
    }
    for (const auto& [id, n] : layers) {
        if (!on[id]) {
            out.off.push_back(n);
        }
    }
    if (QPDFObjectHandle order = config.getKey("/Order"); order.isArray()) {
        out.order = mapped_order(c, order, number, 0).first;
    } else {
        for (const auto& [id, n] : layers) {
            out.order += ' ' + std::to_string(n) + " 0 R"; // no order given: every layer listed
        }
    }
    if (QPDFObjectHandle groups = config.getKey("/RBGroups"); groups.isArray()) {
        for (auto& group : groups.aitems()) {
            if (const std::vector<int> members = mapped(group, number); !members.empty()) {
                out.rbgroups += " [";
                append_numbers(out.rbgroups, members);
                out.rbgroups += "]";
            }
        }
    }
    append_numbers(out.locked, mapped(config.getKey("/Locked"), number));
    if (QPDFObjectHandle usage = config.getKey("/AS"); usage.isArray()) {
        for (auto& app : usage.aitems()) {
            QPDFObjectHandle event = app.isDictionary() ? app.getKey("/Event") : QPDFObjectHandle();
            QPDFObjectHandle category = app.isDictionary() ? app.getKey("/Category") : QPDFObjectHandle();
            std::vector<int> members =
                app.isDictionary() ? mapped(app.getKey("/OCGs"), number) : std::vector<int>();
            if (event.isName() && category.isArray() && !members.empty()) {
                out.usage.push_back({name_text(event.getName()), c.text(category), std::move(members)});
            }
        }
    }
    return out;
}

// One configuration of the output: that of each file in `parts` joined, under `entries`.
std::string config_text(const std::string& entries, const std::vector<const LayerConfig*>& parts) {
    std::vector<int> off;
    std::string order, rbgroups, locked;
    std::vector<LayerConfig::Usage> usage; // joined by event and categories
    for (const LayerConfig* part : parts) {
        off.insert(off.end(), part->off.begin(), part->off.end());
        order += part->order;
        rbgroups += part->rbgroups;
        locked += part->locked;
        for (const LayerConfig::Usage& u : part->usage) {
            auto it = std::find_if(usage.begin(), usage.end(), [&](const LayerConfig::Usage& have) {
                return have.event == u.event && have.category == u.category;
            });
            if (it == usage.end()) {
                usage.push_back(u);
            } else {
                it->layers.insert(it->layers.end(), u.layers.begin(), u.layers.end());
            }
        }
    }
    std::string out = "<<" + entries + " /BaseState /ON /Order [" + order + "]";
    if (!off.empty()) {
        out += " /OFF [";
        append_numbers(out, off);
        out += "]";
    }
    if (!rbgroups.empty()) {
        out += " /RBGroups [" + rbgroups + "]";
    }
    if (!locked.empty()) {
        out += " /Locked [" + locked + "]";
    }
    if (!usage.empty()) {
        out += " /AS [";
        for (const LayerConfig::Usage& u : usage) {
            out += " << /Event " + u.event + " /Category " + u.category + " /OCGs [";
            append_numbers(out, u.layers);
            out += "] >>";
        }
        out += "]";
    }
    return out + " >>";
}

} // namespace

void Engine::note_layer(int file, QPDFObjectHandle object, int number) {
    doc->ocgs.push_back(number);
    doc->layers[file].copied.emplace_back(object.getObjGen(), number);
}

Status Engine::read_layers(int file) {
    const auto it = doc->layers.find(file);
    if (it == doc->layers.end()) {
        return {};
    }
    FileLayers& layers = it->second;
    ObjectCopier& c = copier(file);
    const Number number = [&c](QPDFObjectHandle item) -> std::optional<int> {
        return item.isIndirect() ? c.number(item.getObjGen()) : std::nullopt;
    };
    QPDFObjectHandle properties = files[file]->qpdf->getRoot().getKey("/OCProperties");
    QPDFObjectHandle base = properties.isDictionary() ? properties.getKey("/D") : QPDFObjectHandle();
    std::map<QPDFObjGen, bool> base_on;
    layers.base = read_config(c, base.isDictionary() ? base : QPDFObjectHandle::newDictionary(), number,
                              layers.copied, {}, base_on);
    layers.others.clear();
    if (QPDFObjectHandle configs =
            properties.isDictionary() ? properties.getKey("/Configs") : QPDFObjectHandle();
        configs.isArray()) {
        for (auto& config : configs.aitems()) {
            if (config.isDictionary()) {
                std::map<QPDFObjGen, bool> on;
                layers.others.push_back(read_config(c, config, number, layers.copied, base_on, on));
            }
        }
    }
    return c.flush(); // what the labels and entries refer to
}

std::string Engine::layer_properties() const {
    if (doc->ocgs.empty()) {
        return {};
    }
    std::string out = " /OCProperties << /OCGs [";
    append_numbers(out, doc->ocgs);
    std::vector<const LayerConfig*> defaults;
    std::string entries;
    for (const auto& [file, layers] : doc->layers) {
        defaults.push_back(&layers.base);
        if (entries.empty()) {
            entries = layers.base.entries;
        }
    }
    out += "] /D " + config_text(entries, defaults);
    // Another file's configuration shows the other files' layers as their defaults show them.
    std::string configs;
    std::size_t index = 0;
    for (const auto& [file, layers] : doc->layers) {
        for (const LayerConfig& config : layers.others) {
            std::vector<const LayerConfig*> parts = defaults;
            parts[index] = &config;
            configs += ' ' + config_text(config.entries, parts);
        }
        ++index;
    }
    if (!configs.empty()) {
        out += " /Configs [" + configs + "]";
    }
    return out + " >>";
}

} // namespace pdf::internal
