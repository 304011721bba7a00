// A page's copy for the renderer made to show which inks it prints, for the black-and-white check.
//
// Every colour that lays down cyan, magenta, yellow or a spot ink other than black shows as full red however
// faint its tint, and black ink alone, grey and a spot named Black as neutral grey: DeviceCMYK (through the
// page's /DefaultCMYK), ICC-based CMYK, separations and DeviceN, also as the base of an indexed or pattern
// space, in the page's resources and those of its forms, patterns, shadings, images, Type 3 glyphs and
// annotation appearances. RGB, Lab and the like render as they are: their pixels tell. Soft masks are left
// alone, as their colours shape a mask and lay down no ink.
#pragma once

#include <map>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <set>
#include <vector>

namespace pdf::internal {

class PrintInks {
public:
    explicit PrintInks(QPDF& out) : out_(out) {}

    // Rewrites the colour spaces of `page`, a page of `out`, and of everything it draws.
    void show(QPDFObjectHandle page);

    // The functions the rewritten spaces use, one object each, for poppler to keep as read.
    std::vector<QPDFObjectHandle> functions() const;

private:
    QPDFObjectHandle function(const std::vector<bool>& neutral);
    QPDFObjectHandle cmyk();
    QPDFObjectHandle inked(QPDFObjectHandle space, int depth = 0);
    void resources(QPDFObjectHandle dict, int depth);
    void stream_space(QPDFObjectHandle dict);
    void shading(QPDFObjectHandle shading);

    QPDF& out_;
    std::map<std::vector<bool>, QPDFObjectHandle> functions_;
    std::set<QPDFObjGen> seen_;
};

} // namespace pdf::internal
