// The photo resizer's work on files: the backup copy beside a photo that is rewritten in place, rewriting a
// photo, and saving prints one by one or all at once.
//
// No photo of the user is lost: a backup is a new file under a free name (an existing file of that name is
// never taken for one, nor replaced), it is verified by its content before it is put back, putting it back
// is one rename over the photo, and every file is written to a temporary file renamed when complete.
#pragma once

#include "base/result.h"
#include "photos/photo_crop.h"
#include "photos/photo_file.h"
#include "print/job_runner.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace mergix::photos {

// A backup copy of a photo, as this window made it.
struct photo_backup {
    QString photo;      // the photo file
    QString backup;     // the copy beside it
    QByteArray digest;  // of the photo's bytes when the copy was made
    QByteArray written; // of the bytes this window last wrote over the photo (a turn); empty when none
    bool exists() const { return !backup.isEmpty(); }
};

// The name of the backup of `photo_name`: "Copy of " and the name, or "Copy (n) of " and the name for the
// n-th try when that name is taken.
QString backup_name(const QString& photo_name, int attempt = 1);

// Copies `photo` to a backup beside it under the first free backup name.
result<photo_backup> make_backup(const QString& photo);

// Puts `b` back: when the photo still holds its bytes from the copy, the copy is removed; when it holds what
// this window wrote over it (a turn), the copy is renamed over the photo in one step. A photo changed or
// removed by another program is left as that program left it, with the copy beside it and a message. A
// copy that is gone leaves the photo as it is; a copy whose bytes are no longer the ones copied is not
// taken for the backup and both files stay, with a message.
result<void> put_back(const photo_backup& b);

// Removes the copy of `b` when the photo still holds the bytes it was copied from, so that nothing is lost;
// otherwise both files stay.
void drop_unneeded_backup(const photo_backup& b);

// Writes `image` over `photo` in the photo's own format at `dpi`, through a temporary file renamed over it,
// and keeps in `b` what it wrote. Refused unless `b` is a backup of that photo whose copy still holds the
// photo's former bytes, and the photo holds those bytes or the ones this window wrote last.
result<void> rewrite_photo(photo_backup& b, const QImage& image, int dpi);

enum class format_choice { original, jpeg, png, none };

// The output's format: "ORG" follows the photo's extension (JPEG and TIFF photos give JPEG, PNG photos and
// anything else PNG), "JPEG" and "PNG" are themselves, no choice gives PNG.
photo_format output_format(format_choice choice, const QString& photo);

// "<photo name without its extension>.jpg" or ".png".
QString output_name(const QString& photo, photo_format format);

struct save_settings {
    QString destination;
    double width_mm = 20;
    double height_mm = 25;
    int resolution = 300;
    format_choice format = format_choice::original;
    // The crop of an All run: the anchor's crop with zoom and positions at 0 for each photo.
    crop_settings crop;
    // The index list: its file name in the destination, empty for none, and the lines written before.
    QString index_name;
    QStringList index_lines;
    // Files no output may replace: every photo of the list and its backup.
    QStringList keep;
    // Bytes that the photos an All run decodes at once may take; 0 for photo_memory_budget().
    qint64 memory_budget = 0;
};

// Checks what a save reads from the fields: the output size, the index list's name.
result<QSize> check_save(const save_settings& s);

// Saves `working` (the photo on show, `photo`, with its changes, decoded at whatever size) through `crop`
// (in the pixels of `working`) into the destination; with an index list, adds the photo's name to it. The
// job's message is empty.
job save_one_job(const save_settings& s, const QString& photo, const QImage& working, const QRectF& crop);

// The memory an All run lets its photos take at once: a quarter of what the process may take (the
// machine's memory, a container's limit, the address-space limit: usable_memory), and at most 384 MB, so
// that a machine of many cores decodes no more photos at once than a print shop's desktop holds.
qint64 photo_memory_budget();

// Whether an All run starts decoding the next photo, which takes `next` bytes, while `running` photos that
// take `in_flight` bytes are at work: always when none is, else while fewer than `cores` are and all of
// them fit in `budget`.
bool may_start_photo(int running, qint64 in_flight, qint64 next, qint64 budget, int cores);

// The photo on show as its card shows it: the working picture with its adjustments and touch-ups (decoded at
// whatever size), and the crop in its pixels.
struct shown_photo {
    QString photo;
    QImage image;
    QRectF crop;
};

// Saves every photo of `photos`, each read again from its file and decoded no larger than its print needs,
// as many at once as the cores and the memory budget allow; then "Job completed.". The photo `shown` is
// printed as it is shown instead, where it is the first of the list. A photo that cannot be
// read is left out and named in the closing message; a run that saves none of them fails with "No photo
// was saved." ("None of the 3 photos was saved.") and the reasons. A failure to write ends the run with its
// message, the prints finished before it stay.
job save_all_job(const save_settings& s, const QStringList& photos, const shown_photo& shown = {});

} // namespace mergix::photos
