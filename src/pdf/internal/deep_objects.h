// Copies of foreign pages that no chain of objects below them can make overflow the stack.
#pragma once

#include <map>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

namespace pdf::internal {

// qpdf copies a foreign page by following its references recursively, one call deeper for every object of
// a chain: a chain of 100,000 objects under the page (under /PieceInfo, a property list, a key of an
// annotation of its own) overflows the stack. Before such a page goes into `out`, the objects of its long
// chains are copied from the bottom up, one in every `step` levels, so that the page's own copy stops at
// them within a few levels. Pages with no long chain (nearly all) copy as they are.
class ChainedObjects {
public:
    explicit ChainedObjects(QPDF& out) : out_(out) {}

    // Copies into `out` what foreign page `page` needs copied first; call it before its addPage.
    void prepare(QPDFObjectHandle page);

    static constexpr int step = 1000;

private:
    QPDF& out_;
    // The objects walked already, with the levels below each that a copy of it would still follow.
    std::map<QPDFObjGen, int> levels_;
};

} // namespace pdf::internal
