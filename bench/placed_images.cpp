// A generation run that places a different picture on every record, as a photo per person does: 2,000 and
// then 20,000 distinct small JPEG files (placed_run.h).
#include "placed_run.h"

#include <QBuffer>
#include <QImage>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

// A 48 x 32 photo at 150 dpi, as Qt writes it.
std::string photo_bytes() {
    QImage photo(48, 32, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        for (int x = 0; x < photo.width(); ++x) {
            photo.setPixel(x, y, qRgb(x * 5, y * 7, 128));
        }
    }
    photo.setDotsPerMeterX(5906);
    photo.setDotsPerMeterY(5906);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!photo.save(&buffer, "JPG", 90) || bytes.size() < 4) {
        std::printf("could not write the photo\n");
        std::exit(1);
    }
    return bytes.toStdString();
}

// `count` JPEG files in `folder`, each the photo with a comment of its own after its start, so that no two
// are the same file or hold the same bytes.
void make_files(const std::filesystem::path& folder, long count) {
    const std::string photo = photo_bytes();
    for (long i = 0; i < count; ++i) {
        const std::string note = "photo " + std::to_string(i + 1);
        const std::size_t length = note.size() + 2;
        std::string file = photo.substr(0, 2);
        file += "\xFF\xFE";
        file += static_cast<char>(length >> 8);
        file += static_cast<char>(length & 0xFF);
        file += note;
        file.append(photo, 2);
        std::ofstream((folder / ("p" + std::to_string(i + 1) + ".jpg")).string(), std::ios::binary) << file;
    }
}

} // namespace

int main(int argc, char** argv) {
    return bench::placed::main_of(argc, argv,
                                  {"placed_images",
                                   {"Image", "10", "10", "LB", "0", "", "20", "[file]"},
                                   "jpg",
                                   make_files,
                                   "distinct placed pictures",
                                   "vs 2,000 records"});
}
