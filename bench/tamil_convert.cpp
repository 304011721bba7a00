// Converting Tamil text of 1 MB and 10 MB to TAM and to TACE16: the second should take about ten times the
// first (the conversion is one pass).
#include "tamil/tamil_convert.h"

#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

QString tamil_text(qsizetype bytes) {
    // A couplet with conjuncts, grantha letters and two-part signs.
    const QString line =
        QString::fromUtf8("அகர முதல எழுத்தெல்லாம் ஆதி பகவன் முதற்றே உலகு க்ஷேத்திரம் ஸ்ரீ ஜோதி கௌரவம்\n");
    return line.repeated(bytes / line.toUtf8().size());
}

// The best of five runs, so that a cold first run does not count.
template <typename F>
double seconds(F&& f) {
    double best = 1e300;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        f();
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

} // namespace

int main() {
    double tam[2] = {};
    double tace[2] = {};
    const qsizetype sizes[2] = {1 << 20, 10 << 20};
    for (int i = 0; i < 2; ++i) {
        const QString text = tamil_text(sizes[i]);
        qsizetype tam_bytes = 0;
        qsizetype tace_units = 0;
        tam[i] = seconds([&] {
            tam_bytes = mergix::tau_tam(text, false, mergix::tam_punctuation::mac_roman).bytes.size();
        });
        tace[i] = seconds([&] { tace_units = mergix::tau_tac(text, false).size(); });
        std::printf("%2lld MB of UTF-8 (%lld characters): TAM %.3f s (%lld bytes), TACE16 %.3f s (%lld "
                    "characters)\n",
                    static_cast<long long>(sizes[i] >> 20), static_cast<long long>(text.size()), tam[i],
                    static_cast<long long>(tam_bytes), tace[i], static_cast<long long>(tace_units));
    }
    std::printf("10 MB / 1 MB: TAM %.1f, TACE16 %.1f\n", tam[1] / tam[0], tace[1] / tace[0]);
    return 0;
}
