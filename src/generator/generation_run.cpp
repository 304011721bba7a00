#include "generator/generation_run.h"

#include "base/error_words.h"
#include "base/measure_text.h"
#include "base/message_text.h"
#include "base/number_text.h"
#include "base/output_target.h"
#include "base/page_list.h"
#include "base/text_helpers.h"
#include "base/text_lines.h"
#include "base/units.h"
#include "generator/barcode_look_ahead.h"
#include "generator/pdf_draw_target.h"
#include "generator/run_layout.h"
#include "generator/run_settings.h"
#include "generator/run_start.h"
#include "generator/run_threads.h"
#include "generator/writer_registry.h"
#include "generator/writers/barcode_writer.h"
#include "generator/writers/clip_writer.h"
#include "generator/writers/image_writer.h"
#include "generator/writers/text_para.h"
#include "generator/writers/writer_cells.h"
#include "job/condition_filter.h"
#include "job/data_check.h"
#include "job/element_kinds.h"
#include "job/element_table.h"
#include "job/text_functions.h"
#include "job/variable_references.h"
#include "pdf/document.h"
#include "pdf/file_stamp.h"
#include "pdf/folder_file.h"
#include "pdf/memory_watch.h"
#include "pdf/temporary_files.h"
#include "print/failure_words.h"
#include "print/font_note.h"
#include "print/marks.h"
#include "print/output_writer.h"
#include "print/repair_note.h"
#include "print/spot_colors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <QThread>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <random>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace mergix::generator {

namespace {

// The problem logs that runs of this process left with lines in them, each held open under a shared lock
// until the next run in its folder begins, or the program ends: a run of another copy of the program that
// begins meanwhile finds it held, the log that another message points to, and leaves it in place.
class held_logs {
public:
    static void hold(const std::string& path, int fd) {
        const std::lock_guard lock(mutex());
        if (const auto [it, added] = logs().try_emplace(path, fd); !added) {
            ::close(it->second);
            it->second = fd;
        }
    }
    static void release(const std::string& path) {
        const std::lock_guard lock(mutex());
        if (const auto it = logs().find(path); it != logs().end()) {
            ::close(it->second);
            logs().erase(it);
        }
    }

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::map<std::string, int>& logs() {
        static std::map<std::string, int> held;
        return held;
    }
};

// A failure that ends the run; its text is the message the window shows.
class run_failure : public std::runtime_error {
public:
    explicit run_failure(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The stop the window asked for (run_status::request_stop), met at a record.
class run_stopped {};

// A refusal before anything is written.
class run_refusal : public std::runtime_error {
public:
    explicit run_refusal(const QString& message) : std::runtime_error(message.toStdString()) {}
};

std::string path_text(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString file_name(const QString& path) {
    return QFileInfo(path).fileName();
}

// The job's numbering with `pg_qty` as its page quantity (the run counts a template's pages itself when it
// does not use the template for every card).
numbering_settings numbering_of(const job_snapshot& m, const QString& pg_qty) {
    return {m.m_cut_stack, pg_qty,   m.m_pg_set, m.m_rows,        m.m_cols,
            m.m_num_start, m.m_skip, m.m_digits, m.m_prefix_text, m.m_suffix_text};
}

// A page placed into the output document: its form, placed again by its handle, and its size.
struct placed_form {
    pdf::Template tmpl;
    pdf::Size size;
};

// One entry of the placed-PDF cache.
struct placed_pdf {
    QString key;  // the Text cell as written
    QString file; // the file's name in it
    int page = 1;
    pdf::FolderFile opened; // the file its page was imported from
    pdf::Template tmpl;
    pdf::Size size;
};

// An element row as the passes draw it, made once per run: its type, what the registry does with it, its
// cells and the writer's context, which each card only brings up to date.
struct run_row {
    QString type; // as the pass dispatches it: a sheet-level row's without its "H_"
    bool header = false;
    const registry_entry* entry = nullptr;
    bool page_row = false;
    std::optional<step_repeat> repeat; // a card row's copies, which the run draws
    bool copies_cut = false;           // a sheet-level row's own copies, which its writer draws, were cut
    bool centred = false;              // its X or Y is measured from the page's centre ("C5")
    bool clip_type = false;            // a "Clip" row
    bool text_clip_type = false;       // a "Text Clip" row
    writer_context context;            // its row: the cells
};

// The rows one pass draws, the clips its "Start Clip" rows left open and the outlines of "Clip" rows
// waiting for a "Set Clip".
struct pass_state {
    bool sheet_level = false;
    int open_clips = 0;
    clip_outline clip;
    bool clip_waits = false; // the older form: a "Start Clip" waits for the row it clips
};

// What the older form of the run does not know: rows of these types draw nothing there.
bool unknown_to_older_run(const QString& type) {
    for (const char* name : {"End Clip", "Text Fit", "Tick", "VERTEX", "Q_Paper"}) {
        if (same_text(type, QLatin1String(name))) {
            return true;
        }
    }
    return false;
}

// Whether a field of the record holds a NUL character, which no text or bar code prints.
bool holds_nul(const record_view& record) {
    for (qsizetype k = 0; k < record.size(); ++k) {
        const bool nul = record.chars(k).visit([](auto chars) {
            using unit = std::remove_cvref_t<decltype(*chars.data())>;
            return std::find(chars.data(), chars.data() + chars.size(), unit{}) !=
                   chars.data() + chars.size();
        });
        if (nul) {
            return true;
        }
    }
    return false;
}

class generation_run {
public:
    // `memory` watches the whole run: a run during which memory ran out does not end as done.
    generation_run(const run_request& request, run_status& status, bool older, const pdf::MemoryWatch* memory)
        : r_(request), m_(request.job), s_(make_run_settings(m_)), status_(status), target_(run_target_),
          older_(older), memory_(memory) {}
    // The pass that looks ahead of a run for its bar codes: the same job with the same random draws, on a
    // document in memory whose writers only measure, writing no file and reporting nothing.
    generation_run(const run_request& request, run_status& status, std::uint32_t seed,
                   barcode_look_ahead& look_ahead, bool older)
        : r_(request), m_(request.job), s_(make_run_settings(m_)), status_(status), target_(pass_target_),
          older_(older), seed_(seed), random_(seed), pass_(true), look_ahead_(&look_ahead),
          barcodes_(&look_ahead.pass_source()) {}
    ~generation_run() {
        end_look_ahead();
        close_log();
    }

    void run();
    // After a failure: the unfinished output discarded, error.txt closed.
    void abandon();
    // After a stop: as abandon, and error.txt goes when the run wrote no line into it.
    void abandon_stopped();
    // The output files the run finished before it failed, which stay.
    const QStringList& finished_files() const { return finished_; }

private:
    // Closes error.txt; the errno of a failed close, 0 when it closed well or was not open.
    int close_log();
    // "Unable to <what> <error.txt's path> : <why>.", the reason as failure_words.h words it.
    QString log_failure(const char* what, int error) const;
    // Several threads (run_threads.h): the pass and the pool that encode the bar codes ahead, and the
    // compression threads.
    void start_look_ahead();
    void end_look_ahead();
    bool has_barcodes() const;

    // Set-up.
    void check_job();
    void check_references() const;
    void open_log();
    // Takes the shared lock on the open log that tells another copy's run it is this run's.
    void hold_log();
    void open_output();
    void build_cache_keys();
    void prepare_rows();
    void import_cache();
    void open_template();
    void import_template_pages();
    void prepare_numbering();
    void check_number_range() const;
    void check_split_names();

    // Records and cards.
    void record(int cv);
    void copy();
    void new_sheet();
    void outer_cut();
    void sheet_pass();
    void card_origin_and_marks();
    void registration_marks(double to_row);
    void card_row_pass();
    void draw_row(run_row& row, pass_state& pass);
    void repetition(run_row& row, pass_state& pass);
    void dispatch(run_row& row, pass_state& pass);
    void close_clips(pass_state& pass);
    void lift_waiting_clip(pass_state& pass);
    void next_page(const QStringList& cells);
    void add_pages(const QStringList& cells);
    void card_end();
    void record_end(int cv);
    void split(int cv);
    void run_end();

    // Pages and the engine.
    void append_page(double w, double h);
    void end_page();
    void save();
    void restore();
    void need(const pdf::Status& s);
    void need_import(const pdf::Status& s, const QString& path);
    void need_sound_reads();
    pdf::Size template_page_size(int page);
    pdf::Template import_template_page(int page);
    void create_spot();
    std::optional<placed_page> placed_pdf_page(const pdf::FolderFile& file, int page);
    pdf::Result<pdf::FolderFile> folder_file(const std::string& folder, const std::string& name);
    pdf::Result<pdf::ImageInfo> image_header(const pdf::FolderFile& file);

    // error.txt.
    void log_line(const QString& line);
    void drawn(const writer_context& row, const pdf::Status& s);
    void take_resolver_problems();
    QString resolve(const QString& text);
    // The text functions of a text drawn for element row `row` (-1: the record filter or a condition).
    QString call_functions(const QString& text, int row);

    QString output_failure(const pdf::Status& s) const;
    // The files of an earlier run that follow this run's last in its series; empty when there are none.
    QString earlier_files() const;
    // Why a run made no page at all.
    QString no_output_reason() const;

    const run_request& r_;
    const job_snapshot& m_;
    const run_settings s_;
    run_status& status_;
    pdf::Document doc_;
    pdf_draw_target run_target_{doc_};
    measuring_target pass_target_{doc_};
    draw_target& target_; // what the writers draw on
    const bool older_;    // the older form of the run
    const pdf::MemoryWatch* memory_ = nullptr;

    int log_ = -1;           // error.txt, written line by line as the run meets its problems
    int log_hold_ = -1;      // the log once more, which holds its lock after log_ is closed
    std::string log_beside_; // the log's own file beside another copy's error.txt; empty when at its name
    QString fe_;
    QString template_folder_; // error.txt, placed PDFs and images are looked up beside the template
    int error_count_ = 0;

    int file_qty_ = 0;
    int file_no_ = 1;
    int files_written_ = 0;
    QStringList finished_;      // the files written, in order
    int cards_passed_ = 0;      // records that passed the record filter
    long long copies_made_ = 0; // copies of them begun
    QString out_file_, pdf_out_;
    bool doc_open_ = false;
    int header_rows_ = 0;

    std::vector<placed_pdf> cache_;
    // Pages that "PDF" rows placed into the output document, by the file's path and stamp and the page:
    // their forms are placed again without the file; a file changed during the run, or another put at its
    // name, is imported anew. Files that could not be imported are kept (an invalid handle), so that a bad
    // file is read once; of the others only the last one placed stays open, so that a run placing a
    // different file on every record holds one file's pages, not every file's.
    using placed_file_key = std::pair<std::string, pdf::FileStamp>;
    std::map<std::pair<placed_file_key, int>, placed_form> placed_pages_;
    std::map<placed_file_key, pdf::ImportFile> placed_files_;
    // The header facts of the image files "Image" rows placed, by path and the file's stamp: a file is read
    // once, a file changed during the run, or another put at its name, again. A run that places a different
    // picture on every record would keep one entry a record: past max_image_headers the facts kept are let
    // go, and a picture placed again after that is read once more.
    static constexpr std::size_t max_image_headers = 4096;
    // The files "Image" and "PDF" rows placed, open, by folder and name: a file placed on every card is
    // opened once while its name names the same file. Past max_open_files they are closed, so that a run
    // placing a different file on every card keeps few descriptors.
    static constexpr std::size_t max_open_files = 64;
    std::map<std::pair<std::string, std::string>, pdf::FolderFile> folder_files_;
    std::map<std::pair<std::string, pdf::FileStamp>, pdf::Result<pdf::ImageInfo>> image_headers_;
    std::optional<placed_file_key> open_placed_file_;
    // The template, opened once for the run: every output document imports its pages from that open file.
    pdf::FolderFile template_;
    pdf::ImportFile template_file_;
    int template_page_count_ = 0;
    std::vector<pdf::Template> template_pages_;
    std::vector<int> template_page_numbers_; // the page of each entry of template_pages_
    pdf::Template page_template_;
    QSet<int> selected_pages_;
    int reference_page_ = 1;

    numbering numbers_;
    int sides_ = 0;
    std::optional<text_resolver> resolver_;
    run_counters counters_;
    record_view record_; // the card's record in the job's records; empty without one
    std::uint32_t seed_ = r_.seed ? *r_.seed : std::random_device{}();
    std::mt19937_64 random_{seed_};
    std::vector<spot_color> spot_list_;
    QStringList spot_faults_; // the lines of spot.txt left out, as the last output file read them
    spot_registry spots_;

    double pw_ = 0, ph_ = 0;
    int page_rotation_ = 0;
    card_position pos_;
    int card_no_ = 1;
    int tpl_index_ = 0;
    bool page_open_ = false;
    int depth_ = 0; // states saved on the open page
    int cv_ = 0;
    QSet<QString> unavailable_reported_; // once per run
    QSet<quint64> off_sheet_reported_;   // card positions reaching past the sheet, once per run
    QSet<int> marked_rows_;              // the rows of the open sheet whose registration marks are drawn

    bool pass_ = false; // this is the look-ahead pass
    barcode_look_ahead* look_ahead_ = nullptr;
    barcode_source* barcodes_ = nullptr;   // what the bar code writer gets
    std::unique_ptr<run_threads> threads_; // the run's own helpers; none in the pass
    std::vector<run_row> rows_;            // the element table, in its order
};

void generation_run::run() {
    check_job();
    open_output();
    build_cache_keys();
    import_cache();
    open_template();
    prepare_numbering();
    check_split_names();
    // error.txt is begun once the run is sure to start (or with a line a failing start writes): a run
    // refused before then leaves the last run's as it was.
    open_log();
    for (const QString& fault : spot_faults_) {
        log_line(fault + QStringLiteral(": that color was left out."));
    }
    start_look_ahead();
    prepare_rows();

    for (int cv = 1; cv <= sides_; ++cv) {
        if (!pass_ && status_.stop_requested()) {
            throw run_stopped();
        }
        record(cv);
    }
    if (!pass_) {
        run_end();
    }
}

bool generation_run::has_barcodes() const {
    return std::any_of(m_.m_var.begin(), m_.m_var.end(), [](const element_row& row) {
        return barcode_symbology(type_proper(row[col_type])) != 0;
    });
}

void generation_run::start_look_ahead() {
    if (pass_ || !threads_) {
        return;
    }
    threads_->start([this](barcode_look_ahead& ahead) {
        run_status ignored;
        generation_run pass(r_, ignored, seed_, ahead, older_);
        pass.template_ = template_; // the file this run reads, whatever is at its name by now
        pass.run();
    });
    look_ahead_ = threads_->look_ahead();
    if (look_ahead_) {
        barcodes_ = &look_ahead_->run_source();
        threads_->serve(doc_);
    }
}

void generation_run::end_look_ahead() {
    if (!threads_ || !look_ahead_) {
        return;
    }
    threads_->end(&doc_);
    barcodes_ = nullptr;
    look_ahead_ = nullptr;
}

// ---------------------------------------------------------------- set-up

void generation_run::check_job() {
    if (s_.layout) {
        for (const element_row& row : m_.m_var) {
            if (same_text(row[col_type], QLatin1String("Next Page"))) {
                throw run_refusal(QStringLiteral("Next Page type not allowed in Layout Generation"));
            }
        }
    }
    // A count past the range of numbers would otherwise read as none at all.
    const std::pair<const char*, const QString*> counts[] = {{"Qty", &m_.m_pg_qty},
                                                             {"Qty / File", &m_.m_qty_per_file},
                                                             {"Multiples of", &m_.m_multiples},
                                                             {"Skip", &m_.m_skip}};
    for (const auto& [name, text] : counts) {
        if (!std::isfinite(read_number(*text))) {
            throw run_refusal(QStringLiteral("%1 is beyond the range of numbers.").arg(QLatin1String(name)));
        }
    }
    if (s_.use_as_template && s_.pg_qty < 1) {
        throw run_refusal(QStringLiteral("Quantity not specified."));
    }
    if (older_ && r_.data_file.isEmpty()) {
        // The older form refuses by itself a job whose texts need data; the job's constants count as known.
        data_check_input check;
        for (const element_row& row : m_.m_var) {
            check.texts << row[col_text];
        }
        check.var_start = m_.m_var_start;
        check.var_end = m_.m_var_end;
        for (const auto& [key, k] : m_.konstant) {
            check.constant_names << k.name;
        }
        check.older_names = true;
        if (first_text_needing_data(check) >= 0) {
            throw run_refusal(QStringLiteral("Please select Data file."));
        }
    }
    if (s_.use_as_template && m_.m_pg_no.trimmed().isEmpty()) {
        throw run_refusal(QStringLiteral("Template pages not specified."));
    }
    if (s_.layout) {
        // A length or count that is no number would be read as 0 and lay the sheet out wrongly, and a
        // length out of range could lay out nothing: each is refused by its name before anything is written.
        const std::pair<const char*, const QString*> counts[] = {{"Columns", &m_.m_cols},
                                                                 {"Rows", &m_.m_rows}};
        for (const auto& [name, text] : counts) {
            if (!text->trimmed().isEmpty() && !starts_with_number(*text)) {
                throw run_refusal(
                    QStringLiteral("%1 \"%2\" is not a number.").arg(QLatin1String(name), *text));
            }
        }
        const std::pair<const char*, const QString*> lengths[] = {
            {"Sheet width", &m_.m_sheetx},  {"Sheet height", &m_.m_sheety}, {"Print width", &m_.m_printx},
            {"Print height", &m_.m_printy}, {"Card width", &m_.m_cardx},    {"Card height", &m_.m_cardy},
            {"Gutter X", &m_.m_gutterx},    {"Gutter Y", &m_.m_guttery},    {"Margin L", &m_.m_marginl},
            {"Margin B", &m_.m_marginb},    {"Bleed", &m_.m_bleed}};
        const std::pair<const char*, const QString*> mark_lengths[] = {{"Mark width", &m_.m_rm_width},
                                                                       {"Mark height", &m_.m_rm_height},
                                                                       {"Mark offset", &m_.m_rm_offset}};
        std::vector<std::pair<const char*, const QString*>> checked(std::begin(lengths), std::end(lengths));
        if (s_.marks != sheet_marks::none) {
            checked.insert(checked.end(), std::begin(mark_lengths), std::end(mark_lengths));
        }
        for (const auto& [name, text] : checked) {
            if (const QString refusal = length_refusal(QLatin1String(name), *text, s_.unit);
                !refusal.isEmpty()) {
                throw run_refusal(refusal);
            }
        }
    }
    // A position typed past what any length can be would be drawn at the digits it begins with.
    for (std::size_t row = 0; row < m_.m_var.size(); ++row) {
        const QStringList cells =
            cells_in_unit(QStringList(m_.m_var[row].begin(), m_.m_var[row].end()), s_.unit);
        const element_kind* kind = find_element_kind(writer_type(cells[col_type]));
        if (kind == nullptr) {
            continue;
        }
        for (int col = 1; col < kind->captions.size() && col < static_cast<int>(cells.size()); ++col) {
            const QString& caption = kind->captions[col];
            if (!caption.endsWith(QLatin1String(" (u)")) ||
                read_length_text(cells[col], s_.unit).state != length_reading::kind::out_of_range) {
                continue;
            }
            throw run_refusal(length_refusal(
                QStringLiteral("Line %1 %2").arg(row + 1).arg(caption.chopped(4)), cells[col], s_.unit));
        }
    }
    if (s_.layout && (s_.sheet_w <= 0 || s_.sheet_h <= 0)) {
        throw run_refusal(QStringLiteral("Sheet size not specified."));
    }
    if (s_.marks == sheet_marks::outer_cut) {
        if (const QString refusal =
                card_places_refusal(m_.m_cols, m_.m_rows, QStringLiteral("Outer Cut marks are drawn for"));
            !refusal.isEmpty()) {
            throw run_refusal(refusal);
        }
    }
    if (const QString refusal = numbering_refusal(numbering_of(m_, m_.m_pg_qty)); !refusal.isEmpty()) {
        throw run_refusal(refusal);
    }
    // A data file of its heading alone would make one blank card.
    if (!older_ && !r_.data_file.isEmpty() && m_.records.rows.empty()) {
        throw run_refusal(file_name(r_.data_file) + QStringLiteral(" holds no records."));
    }
    if (!older_ && !r_.data_file.isEmpty()) {
        check_references();
    }
    // Opened once, inside its folder and without following a link at its name, and read through that open
    // file alone for the whole run (and its look-ahead pass, which is given it): what is put at the name
    // meanwhile changes nothing of the cards.
    if (!template_.is_open()) {
        QString not_found;
        const pdf::Result<pdf::FolderFile> opened = open_template_pdf(r_.template_pdf, not_found);
        if (!not_found.isEmpty()) {
            throw run_refusal(not_found);
        }
        if (!opened.ok()) {
            throw run_refusal(QStringLiteral("Unable to read ") + r_.template_pdf + QStringLiteral(" : ") +
                              status_words(opened.status) + QLatin1Char('.'));
        }
        template_ = opened.value;
    }

    for (const element_row& row : m_.m_var) {
        if (is_header_type(row[col_type])) {
            ++header_rows_;
        }
    }
    file_no_ = 1;
    file_qty_ = whole_int(s_.qty_per_file);
    out_file_ = output_file_name(r_.template_pdf, r_.data_file, s_.reverse, file_qty_, file_no_);
    pdf_out_ = out_file_;
    counters_.outfile_name = file_name(out_file_);

    template_folder_ = QFileInfo(r_.template_pdf).absolutePath();
    fe_ = QDir(template_folder_).filePath(QStringLiteral("error.txt"));
}

// A name that the filter or a row refers to and that nothing holds would cost every card an error, and a
// Qty Field the data lacks would make no copies: it is told once, with the fields the data file has.
void generation_run::check_references() const {
    QStringList known = m_.records.field_names;
    for (const auto& [key, k] : m_.konstant) {
        known << k.name;
    }
    QStringList texts{m_.m_filter};
    for (const element_row& row : m_.m_var) {
        if (same_text(type_proper(row[col_type]), QLatin1String("Variable"))) {
            known << row[col_x];
        }
        texts << row[col_text] << row[col_if];
    }
    const QStringList& fields = m_.records.field_names;
    const auto fields_told = [&] {
        return QStringLiteral(" Its fields are: ") + names_and_more(fields, 20) +
               QStringLiteral(". A file read without a heading line names its fields 1, 2, 3 ...");
    };
    // The quantity of every card would read as none.
    if (s_.quantity_field_named && s_.quantity_field < 0) {
        throw run_refusal(QStringLiteral("The Qty Field names ") + m_.m_qty_field_name +
                          QStringLiteral(", which is no field of ") + file_name(r_.data_file) +
                          QLatin1Char('.') + fields_told());
    }
    const std::optional<unknown_reference> unknown =
        first_unknown_reference(texts, m_.m_var_start, m_.m_var_end, known);
    if (!unknown) {
        return;
    }
    const QString where = unknown->text == 0 ? QStringLiteral("The Data Filter")
                                             : QStringLiteral("Line %1").arg((unknown->text - 1) / 2 + 1);
    throw run_refusal(where + QStringLiteral(" refers to ") + m_.m_var_start + unknown->name + m_.m_var_end +
                      QStringLiteral(", which is no field of ") + file_name(r_.data_file) +
                      QStringLiteral(" nor a constant or Variable row.") + fields_told());
}

void generation_run::open_log() {
    if (pass_ || log_ >= 0) {
        return;
    }
    const std::string path = path_text(fe_);
    // The last run of this process in the folder, whose message pointed to its log, is over.
    held_logs::release(path);
    const auto cannot_delete = [this](const QString& why) {
        throw run_failure(QStringLiteral("Unable to delete existing ") + file_name(fe_) +
                          QStringLiteral(" : ") + why + QLatin1Char('.'));
    };
    // The last run's log goes, unless another copy of the program holds it: its run's message points to
    // it, and this run's log is written beside it until it has lines to show. A link of that name goes
    // too (not the file it leads to): the log is never written through a link. What is neither is no
    // log: nothing opened here waits on a pipe or a device.
    bool held_elsewhere = false;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISREG(st.st_mode)) {
            const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (fd >= 0) {
                const bool file = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
                held_elsewhere = file && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
                ::close(fd);
                if (!file) {
                    cannot_delete(not_a_file_words());
                }
            }
        } else if (S_ISDIR(st.st_mode)) {
            cannot_delete(error_words(EISDIR));
        } else if (!S_ISLNK(st.st_mode)) {
            cannot_delete(not_a_file_words());
        }
        if (!held_elsewhere && ::unlink(path.c_str()) != 0 && errno != ENOENT) {
            cannot_delete(error_words(errno));
        }
    }
    if (!held_elsewhere) {
        log_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        // A log another copy's run made there since is left to it, as one found there.
        if (log_ < 0 && errno != EEXIST) {
            throw run_failure(log_failure("create", errno));
        }
    }
    if (log_ < 0) {
        // A temporary of the program's shape, which the folder's lock keeps from a clean-up until its own
        // lock is taken.
        const std::string folder = std::filesystem::path(path).parent_path().string();
        const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const auto unlock = qScopeGuard([folder_fd] {
            if (folder_fd >= 0) {
                ::close(folder_fd);
            }
        });
        if (folder_fd >= 0) {
            static_cast<void>(pdf::lock_folder_shared(folder_fd));
        }
        std::random_device source;
        static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        for (int attempt = 0; attempt < 100 && log_ < 0; ++attempt) {
            std::string tail(6, 'a');
            for (char& c : tail) {
                c = letters[source() % (sizeof letters - 1)];
            }
            log_beside_ = (std::filesystem::path(path).parent_path() /
                           pdf::temporary_name(std::filesystem::path(path).filename().string(), tail))
                              .string();
            log_ = ::open(log_beside_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (log_ < 0 && errno != EEXIST) {
                throw run_failure(log_failure("create", errno));
            }
        }
        if (log_ < 0) {
            throw run_failure(log_failure("create", EEXIST));
        }
        hold_log();
    }
    hold_log();
}

void generation_run::hold_log() {
    if (log_hold_ < 0) {
        // Held while the run goes on, and after it while its message points to the log: another copy's run
        // leaves it. The lock lives on in a second descriptor of the log once the first is closed.
        static_cast<void>(::flock(log_, LOCK_SH | LOCK_NB));
        log_hold_ = ::fcntl(log_, F_DUPFD_CLOEXEC, 0);
    }
}

void generation_run::open_output() {
    if (!pass_) {
        doc_.set_stop_flag(&status_.stop_flag());
    }
    doc_.set_import_flags(pdf::import_everything | pdf::import_as_page);
    doc_.set_import_flags2(4);
    doc_.set_use_global_import_files(true);
    doc_.set_save_new_image_format(true);
    doc_.set_gstate_flags(8, true);
    doc_.set_gstate_flags(1024, false);
    doc_.set_use_transparency(false);
    spot_faults_.clear();
    spot_list_ = read_spot_colors(m_.spot_file, &spot_faults_);
    if (!pass_ && r_.threads > 1) {
        if (!threads_) {
            threads_ = std::make_unique<run_threads>(r_.threads, has_barcodes());
        }
        doc_.set_compression_threads(threads_->compression_threads());
    }

    // Renaming the finished file over a link would break it, and over a read-only file would replace what
    // its owner keeps: the run writes over neither.
    if (!pass_) {
        if (const QString why = output_refusal(out_file_); !why.isEmpty()) {
            throw run_failure(QStringLiteral("Unable to create ") + out_file_ + QStringLiteral(" : ") + why +
                              QLatin1Char('.'));
        }
    }
    const pdf::Status s = pass_ ? doc_.create_new_pdf() : doc_.create_new_pdf(path_text(out_file_));
    if (!s.ok()) {
        throw run_failure(QStringLiteral("Unable to create ") + out_file_ + QStringLiteral(" : ") +
                          status_words(s) + QLatin1Char('.'));
    }
    doc_open_ = true;
    // The output document before this one closed every import file as it went: the placed pages come into
    // this one from their files opened anew.
    placed_pages_.clear();
    placed_files_.clear();
    open_placed_file_.reset();
    if (threads_ && look_ahead_) {
        threads_->serve(doc_);
    }
    spots_.begin_document();
    counters_.outfile_name = file_name(out_file_);
}

void generation_run::build_cache_keys() {
    for (const element_row& row : m_.m_var) {
        if (!same_text(type_proper(row[col_type]), QLatin1String("PDF Function"))) {
            continue;
        }
        const QString& key = row[col_text];
        const bool known = std::any_of(cache_.begin(), cache_.end(),
                                       [&](const placed_pdf& e) { return same_text(e.key, key); });
        if (!known) {
            const placed_pdf_key k = parse_placed_pdf_key(key);
            cache_.push_back({key, k.file, k.page, {}, {}, {}});
        }
    }
}

// A run split into files writes each when it is full: a name among them that may not be written over is
// refused before the first is begun, so that the run never stops with some files of this run and the rest
// of an earlier one. Files without a page give their names to the next, so the run writes at most these.
void generation_run::check_split_names() {
    if (pass_ || file_qty_ < 1 || sides_ <= file_qty_) {
        return;
    }
    const int files = static_cast<int>((static_cast<long long>(sides_) + file_qty_ - 1) / file_qty_);
    for (int n = 2; n <= files; ++n) {
        const QString name = output_file_name(r_.template_pdf, r_.data_file, s_.reverse, file_qty_, n);
        // A later file's number may take its name past the file system's limit where the first one's fits.
        if (const QString why = output_name_refusal(name); !why.isEmpty()) {
            throw run_failure(QStringLiteral("Unable to create ") + name + QStringLiteral(" : ") + why +
                              QLatin1Char('.'));
        }
    }
}

// Imports every cached page into the open output document (again after each split).
// Each file is opened inside the template's folder, without following a link, and read through that open
// file alone (folder_file), which the rows that place it on the cards find again.
void generation_run::import_cache() {
    for (placed_pdf& e : cache_) {
        const pdf::Result<pdf::FolderFile> opened =
            plain_file_name(e.file) ? folder_file(QFile::encodeName(template_folder_).toStdString(),
                                                  QFile::encodeName(e.file).toStdString())
                                    : pdf::Result<pdf::FolderFile>(pdf::Status(pdf::Code::file_not_found));
        const QString path = QString::fromStdString(opened.value.path());
        if (opened.status.code == pdf::Code::file_not_found) {
            const QString reason =
                QString::fromStdString(pdf::image_failure_reason(opened.status, opened.value.path()));
            const QString what =
                QStringLiteral("PDF ") + e.file + QStringLiteral(" not found") +
                (reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + QLatin1Char(')'));
            log_line(QStringLiteral("Card ") + QString::number(cv_) + QStringLiteral(" : ") + what);
            --error_count_; // the line of a run that cannot start is not counted
            throw run_failure(what);
        }
        need_import(opened.status, path);
        e.opened = opened.value;
        const pdf::Result<pdf::ImportFile> f = doc_.open_import_file(e.opened);
        need_import(f.status, path);
        const pdf::Result<pdf::Template> t = doc_.import_page(e.page);
        if (!t.ok()) {
            throw run_failure(QStringLiteral("Page ") + QString::number(e.page) + QStringLiteral(" of ") +
                              e.file + QStringLiteral(" not found"));
        }
        e.tmpl = t.value;
        // The size of the page that was imported.
        const pdf::Result<pdf::Size> size = doc_.displayed_page_size(e.page);
        need_import(size.status, path);
        e.size = size.value;
    }
}

void generation_run::open_template() {
    const pdf::Result<pdf::ImportFile> f = doc_.open_import_file(template_);
    need_import(f.status, r_.template_pdf);
    template_file_ = f.value;
    const pdf::Result<int> count = doc_.import_page_count();
    need_import(count.status, r_.template_pdf);
    template_page_count_ = count.value;
    import_template_pages();
}

void generation_run::import_template_pages() {
    template_pages_.clear();
    template_page_numbers_.clear();
    if (s_.use_as_template) {
        const QStringList entries =
            expand_page_list(m_.m_pg_no, template_page_count_).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString& entry : entries) {
            const int page = whole_int(read_number(entry));
            template_pages_.push_back(import_template_page(page));
            template_page_numbers_.push_back(page);
        }
        if (template_pages_.empty()) {
            throw run_failure(QStringLiteral("Template pages not specified."));
        }
        reference_page_ = template_page_numbers_.front();
    } else {
        page_template_ = import_template_page(1);
        reference_page_ = 1;
    }
}

pdf::Template generation_run::import_template_page(int page) {
    if (page < 1 || page > template_page_count_) {
        throw run_failure(QStringLiteral("Page ") + QString::number(page) + QStringLiteral(" of ") +
                          file_name(r_.template_pdf) + QStringLiteral(" not found"));
    }
    need_import(doc_.reopen_import_file(template_file_), r_.template_pdf);
    const pdf::Result<pdf::Template> t = doc_.import_page(page);
    need_import(t.status, r_.template_pdf);
    return t.value;
}

pdf::Size generation_run::template_page_size(int page) {
    need_import(doc_.reopen_import_file(template_file_), r_.template_pdf);
    const pdf::Result<std::optional<pdf::Rect>> crop = doc_.import_page_box(page, pdf::Box::crop);
    const pdf::Result<std::optional<pdf::Rect>> media = doc_.import_page_box(page, pdf::Box::media);
    const pdf::Result<int> rotation = doc_.import_page_rotation(page);
    need_import(media.status, r_.template_pdf);
    page_rotation_ = rotation.value;
    // In points: a page drawn in user units of 2 pt is twice the size its box numbers give.
    const pdf::Result<double> unit = doc_.import_page_user_unit(page);
    pdf::Size size = measured_page_size(crop.ok() ? crop.value : std::nullopt, media.value, rotation.value);
    if (unit.ok()) {
        size.w *= unit.value;
        size.h *= unit.value;
    }
    // Every page of the run takes this size: a template page of none (or one stored with its corners
    // swapped) has none to give.
    if (!(size.w > 0 && size.h > 0)) {
        throw run_failure(QStringLiteral("Page ") + QString::number(page) + QStringLiteral(" of ") +
                          file_name(r_.template_pdf) + QStringLiteral(" has no size."));
    }
    return size;
}

// A running number past the largest one the numbering holds would print that largest number instead, card
// after card: a start or a run that reaches past it is refused before the run.
void generation_run::check_number_range() const {
    const double limit = double(running_number_limit);
    const double start = read_number(m_.m_num_start);
    // The number steps on every card, or with "numbered selected pages" only on the pages selected.
    const qsizetype steps = s_.number_selected && !s_.use_as_template ? selected_pages_.size() : sides_;
    const double last = start + double(std::max<qsizetype>(0, steps - 1)) * s_.skip;
    if (std::abs(start) > limit) {
        throw run_refusal(QStringLiteral("Start %1 is past the largest number the numbering holds, %2.")
                              .arg(m_.m_num_start.trimmed(), plain_qtext(limit)));
    }
    if (std::abs(last) > limit) {
        throw run_refusal(
            QStringLiteral("The numbers from Start %1 by Skip %2 reach %3, past the largest "
                           "number the numbering holds, %4.")
                .arg(m_.m_num_start.trimmed(), m_.m_skip.trimmed(), plain_qtext(last), plain_qtext(limit)));
    }
}

void generation_run::prepare_numbering() {
    const pdf::Size size = template_page_size(reference_page_);
    pw_ = size.w;
    ph_ = size.h;

    QString pg_qty = m_.m_pg_qty;
    if (!s_.use_as_template) {
        QStringList pages = expand_page_list(m_.m_pg_no, template_page_count_).split(QLatin1Char(','));
        for (const QString& page : pages) {
            bool ok = false;
            const int n = page.toInt(&ok);
            if (ok) {
                selected_pages_.insert(n);
            }
        }
        pg_qty = QString::number(template_page_count_);
    }
    numbers_ = make_numbering(numbering_of(m_, pg_qty));
    sides_ = numbers_.sides;
    check_number_range();

    if (const std::optional<card_position> corner = start_corner(s_.start, s_.cols, s_.rows)) {
        pos_ = *corner;
    }
    counters_.page_no = numbers_.page_no;
    counters_.sheet_no = 0;
    counters_.counter = 0;

    resolve_settings rs;
    rs.v_start = m_.m_var_start;
    rs.v_end = m_.m_var_end;
    rs.field_names = m_.records.field_names;
    rs.digits = m_.m_digits;
    rs.skip = m_.m_skip;
    rs.of_pages = m_.m_of_pages;
    rs.pg_qty = numbers_.pg_qty;
    rs.prefix_text = m_.m_prefix_text;
    rs.suffix_text = m_.m_suffix_text;
    rs.start = m_.m_start;
    rs.rows = m_.m_rows;
    rs.cols = m_.m_cols;
    rs.infile_name = file_name(r_.template_pdf);
    rs.datafile_name = r_.data_file.isEmpty() ? QString() : file_name(r_.data_file);
    name_map constants;
    for (const auto& entry : m_.konstant) {
        constants.set(entry.second.name, entry.second.value);
    }
    resolver_.emplace(rs, constants);
    resolver_->call_function = [this](const QString& text) { return call_functions(text, -1); };
}

void generation_run::prepare_rows() {
    rows_.reserve(m_.m_var.size());
    for (int index = 0; index < static_cast<int>(m_.m_var.size()); ++index) {
        const element_row& cells = m_.m_var[index];
        run_row& row = rows_.emplace_back();
        row.header = is_header_type(cells[col_type]);
        row.type = row.header ? type_proper(cells[col_type]) : cells[col_type];
        row.entry = older_ && unknown_to_older_run(row.type) ? nullptr : find_writer(row.type);
        const element_kind* kind = find_element_kind(row.type);
        row.page_row = kind && kind->has(page_row);
        row.clip_type = same_text(row.type, QLatin1String("Clip"));
        row.text_clip_type = same_text(row.type, QLatin1String("Text Clip"));
        writer_context& c = row.context;
        c.row = cells_in_unit(QStringList(cells.begin(), cells.end()), s_.unit);
        c.row_index = index;
        if (row.header) {
            row.copies_cut = row.entry && row.entry->repeats_itself && repeat_count_cut(c.row[col_x]);
        } else {
            row.repeat = parse_step_repeat(c.row[col_x], max_copies);
        }
        row.centred = centre_offset(c.row[col_x]) || centre_offset(c.row[col_y]);
        c.unit = s_.unit;
        c.resolve_variables = [this](const QString& text) { return resolve(text); };
        c.call_function = [this, index](const QString& text) { return call_functions(text, index); };
        c.resolve_known_variables = [this](const QString& text) {
            return resolver_->get_known_text(text, record_, counters_);
        };
        c.resolution_stopped = [this] { return resolver_->last_stop() != text_resolver::stop::none; };
        c.variable_start = m_.m_var_start;
        c.variable_end = m_.m_var_end;
        c.spot_color = [this](const QString& name) -> std::optional<pdf::ColorSpace> {
            const std::optional<int> h = spots_.handle(name);
            return h ? std::optional<pdf::ColorSpace>(pdf::ColorSpace{*h}) : std::nullopt;
        };
        c.image_folder = template_folder_;
        c.report = [this](const QString& line) { log_line(line); };
        c.random = &random_;
        c.placed_pdf_page = [this](const pdf::FolderFile& file, int page) {
            return placed_pdf_page(file, page);
        };
        c.folder_file = [this](const std::string& folder, const std::string& name) {
            return folder_file(folder, name);
        };
        c.image_header = [this](const pdf::FolderFile& file) { return image_header(file); };
        c.card_layout = s_.layout;
        c.sheet_width = s_.sheet_w;
        c.sheet_height = s_.sheet_h;
        c.print_width = pt(m_.m_printx, s_.unit);
        c.print_height = pt(m_.m_printy, s_.unit);
        c.has_records = !m_.records.rows.empty();
        c.missing_glyph = m_.m_missing_glyph;
        c.ignore_linebreak = m_.m_ignore_linebreak;
        if (row.entry && row.entry->prepare) {
            c.prepared = row.entry->prepare(c);
        }
    }
}

// ---------------------------------------------------------------- records

void generation_run::record(int cv) {
    cv_ = cv;
    counters_.cv = cv;
    status_.set_card(cv);
    if (look_ahead_) {
        if (pass_) {
            look_ahead_->pass_card(cv);
        } else {
            look_ahead_->run_card(cv);
        }
    }

    const std::optional<numbered_card> card = numbers_.card(cv - 1);
    counters_.stack_number = card ? card->number : QString();
    record_ = {};
    const record_table& rows = m_.records.rows;
    if (!rows.empty()) {
        const long long index = !s_.cut_stack ? cv - 1 : card ? card->record : -1;
        if (index >= 0 && index < static_cast<long long>(rows.size())) {
            record_ = rows[static_cast<qsizetype>(index)];
        }
    }
    if (!s_.number_selected) {
        counters_.page_no = running_number(double(counters_.page_no) + s_.skip);
    }
    if (s_.save_number) {
        counters_.saved_page_number = counters_.page_no;
    }
    if (!m_.m_filter.isEmpty()) {
        const bool pass = get_filter(*resolver_, m_.m_filter, record_, counters_);
        take_resolver_problems();
        if (!pass) {
            return;
        }
    }
    if (!s_.use_as_template) {
        if (cv <= template_page_count_) {
            page_template_ = import_template_page(cv);
            const pdf::Size size = template_page_size(cv);
            pw_ = size.w;
            ph_ = size.h;
        } else {
            page_template_ = {};
            log_line(QStringLiteral("Card ") + QString::number(cv) + QStringLiteral(" : Page : ") +
                     QString::number(cv) + QStringLiteral(" of PDF ") + file_name(r_.template_pdf) +
                     QStringLiteral(" not found"));
        }
    }

    ++cards_passed_;
    if (holds_nul(record_)) {
        log_line(QStringLiteral("Card %1 : the record holds NUL characters, which are not printed").arg(cv));
    }
    const QString quantity = s_.quantity_field >= 0 ? record_.value(s_.quantity_field) : QString();
    const int copies = copy_count(s_.quantity_field_named, quantity, s_.multiples);
    copies_made_ += copies;
    for (int copy_no = 1; copy_no <= copies; ++copy_no) {
        copy();
    }
    record_end(cv);
}

void generation_run::copy() {
    const double saved_pw = pw_, saved_ph = ph_;
    const int saved_rotation = page_rotation_;
    tpl_index_ = 0;

    // A card is never drawn without a page: one whose position is not a start corner (a grid of fractional
    // size) still begins a sheet when none is open.
    if (at_start_corner(pos_, s_.start, s_.cols, s_.rows) || !page_open_) {
        new_sheet();
    }

    // Card start.
    counters_.shc = pos_.shc;
    counters_.shr = pos_.shr;
    save();
    if (!older_) {
        counters_.u_array.clear(); // the older form keeps unique values unique for the whole run
    }
    if (s_.layout) {
        card_origin_and_marks();
    }
    if (s_.layout && s_.place_template) {
        save();
        need(doc_.rectangle(0, 0, pw_, ph_, pdf::fill_mode::none));
        need(doc_.clip_path(pdf::ClipRule::nonzero, pdf::fill_mode::none));
    }
    if (s_.place_template) {
        const pdf::Template h = s_.use_as_template ? template_pages_.at(tpl_index_) : page_template_;
        if (h.valid()) {
            need(doc_.place_template(h, 0, 0, pw_, ph_, pdf::Carry::printed));
        }
    }
    if (s_.use_as_template || selected_pages_.contains(cv_)) {
        if (s_.number_selected) {
            counters_.page_no = running_number(double(counters_.page_no) + s_.skip);
        }
        card_row_pass();
    }
    card_end();

    pw_ = saved_pw;
    ph_ = saved_ph;
    page_rotation_ = saved_rotation;
}

void generation_run::new_sheet() {
    card_no_ = 1;
    marked_rows_.clear();
    // "$page" is the number of the sheet, with sheet-level rows or without; the older form counts only the
    // sheets its sheet-level rows are drawn on.
    if (!older_) {
        ++counters_.sheet_no;
    }
    if (s_.layout) {
        append_page(s_.sheet_w, s_.sheet_h);
    } else {
        append_page(pw_, ph_);
    }
    if (s_.marks == sheet_marks::outer_cut) {
        outer_cut();
    }
    if (header_rows_ > 0) {
        save();
        const double kept_pw = pw_, kept_ph = ph_;
        // Without the card layout the sheet is the page just begun, whatever the sheet fields hold.
        if (s_.layout) {
            pw_ = s_.sheet_w;
            ph_ = s_.sheet_h;
        }
        sheet_pass();
        pw_ = kept_pw;
        ph_ = kept_ph;
        restore();
    }
}

void generation_run::outer_cut() {
    need(doc_.set_line_width(std::max(0.0, s_.mark_stroke)));
    save();
    need(doc_.translate(s_.margin_l, s_.margin_b));
    const double cols = s_.cols, rows = s_.rows;
    for (int row = 1; row <= rows; ++row) {
        save();
        for (int col = 1; col <= cols; ++col) {
            need(cut_marks(doc_, 0, 0, s_.card_w, s_.card_h, s_.bleed, s_.mark_offset_signed, s_.mark_w, col,
                           row, cols, rows));
            need(doc_.translate(s_.card_w + s_.gutter_x, 0));
        }
        restore();
        need(doc_.translate(0, s_.card_h + s_.gutter_y));
    }
    restore();
    need(doc_.set_line_width(1.0));
}

void generation_run::sheet_pass() {
    counters_.vars.clear();
    if (older_) {
        ++counters_.sheet_no;
    }
    pass_state pass{true, 0, {}};
    for (run_row& row : rows_) {
        if (row.header) {
            draw_row(row, pass);
        }
    }
    close_clips(pass);
}

void generation_run::card_origin_and_marks() {
    const double x0 = s_.margin_l + (pos_.shc - 1) * (s_.gutter_x + pw_);
    const double y0 = s_.margin_b + (pos_.shr - 1) * (s_.gutter_y + ph_);
    const int a = card_no_ - 1 < static_cast<int>(m_.m_orient.size()) ? m_.m_orient[card_no_ - 1] : 0;
    const bool across = a == 90 || a == 270;
    const double w = across ? ph_ : pw_, h = across ? pw_ : ph_;
    if (x0 >= s_.sheet_w || y0 >= s_.sheet_h || x0 + w <= 0 || y0 + h <= 0) {
        throw run_failure(
            QStringLiteral("The card in column %1, row %2 lies outside the sheet: check Columns, "
                           "Rows, the margins and gutters, and the sheet and card sizes. No "
                           "output was written.")
                .arg(pos_.shc)
                .arg(pos_.shr));
    }
    // A card cut off by the sheet's edge is printed in part: said once for each place on the sheet. A
    // hundredth of a point is the rounding of sizes typed in another unit.
    constexpr double rounding = 0.01;
    if (x0 < -rounding || y0 < -rounding || x0 + w > s_.sheet_w + rounding ||
        y0 + h > s_.sheet_h + rounding) {
        const quint64 place =
            (static_cast<quint64>(static_cast<quint32>(pos_.shc)) << 32) | static_cast<quint32>(pos_.shr);
        if (!off_sheet_reported_.contains(place)) {
            off_sheet_reported_.insert(place);
            log_line(
                QStringLiteral("Card %1 : The card in column %2, row %3 reaches past the edge of the sheet: "
                               "check Columns, Rows, the margins and gutters, and the sheet and card sizes.")
                    .arg(cv_)
                    .arg(pos_.shc)
                    .arg(pos_.shr));
        }
    }
    need(doc_.translate(x0, y0));
    // The row's marks belong to the row of cards, not to the turn of its first card: drawn before the turn.
    // They are drawn with the first card the row gets on its sheet, wherever it stands: a row that a sheet
    // left partly filled from a start corner on the right has no card in its first column, and still has to
    // be cut by its marks.
    if (!marked_rows_.contains(pos_.shr)) {
        marked_rows_.insert(pos_.shr);
        registration_marks(s_.margin_l - x0);
    }
    if (a == 90) {
        need(doc_.rotate(90, ph_, 0));
    } else if (a == 180) {
        need(doc_.rotate(180, pw_, ph_));
    } else if (a == 270) {
        need(doc_.rotate(270, 0, pw_));
    }
}

// The marks of the card's row, its first column `to_row` points to the left of the card's origin.
void generation_run::registration_marks(double to_row) {
    const double R = s_.row_width;
    const double H = s_.card_h;
    const double b = s_.bleed;
    const double w = s_.mark_w;
    const double h = s_.mark_h;
    const double L = s_.mark_reach;
    const double C = s_.mark_centre;
    const double G = s_.mark_offset;
    const double V = s_.mark_half_height;

    double line = 0;
    bool top = false;
    switch (s_.marks_at) {
    case mark_line::die_top:
        line = H - b;
        top = true;
        break;
    case mark_line::design_top:
        line = H;
        top = true;
        break;
    case mark_line::die_bottom:
        line = b;
        break;
    case mark_line::design_bottom:
        line = 0;
        break;
    case mark_line::none:
        return;
    }
    const double x = to_row;
    if (s_.marks == sheet_marks::rectangle) {
        const double y = top ? line - h : line;
        need(doc_.rectangle(x - L, y, w, h, pdf::fill_mode::fill));
        need(doc_.rectangle(x + G + R, y, w, h, pdf::fill_mode::fill));
    } else if (s_.marks == sheet_marks::circle) {
        const double y = top ? line - V : line + V;
        need(doc_.chord(x - C, y, w, h, 0, 360, pdf::fill_mode::fill));
        need(doc_.chord(x + C + R, y, w, h, 0, 360, pdf::fill_mode::fill));
    } else if (s_.marks == sheet_marks::cross_hair) {
        need(cross_hair(doc_, x - C, line, w, h));
        need(cross_hair(doc_, x + C + R, line, w, h));
    }
}

void generation_run::card_row_pass() {
    counters_.vars.clear();
    pass_state pass{false, 0, {}};
    for (run_row& row : rows_) {
        if (row.header) {
            continue;
        }
        if (const QString& condition = row.context.row[col_if]; !condition.isEmpty()) {
            resolver_->line = row.context.row_index;
            const bool holds = get_filter(*resolver_, condition, record_, counters_);
            resolver_->line = -1;
            take_resolver_problems();
            if (!holds) {
                continue;
            }
        }
        draw_row(row, pass);
    }
    close_clips(pass);
}

// A card row with "+" in its X cell is drawn once per repetition, its cells moved by the signed steps in
// between; a sheet-level row reaches its writer as written, and the writers that repeat draw its copies.
void generation_run::draw_row(run_row& row, pass_state& pass) {
    // A position measured from the centre is the plain position it stands for on this page, for every
    // reader of the cells.
    if (row.centred) {
        QStringList& list = row.context.row;
        const QString cell_x = list[col_x], cell_y = list[col_y];
        list[col_x] = from_centre(cell_x, pw_, s_.unit);
        list[col_y] = from_centre(cell_y, ph_, s_.unit);
        row.centred = false;
        const auto back = qScopeGuard([&] {
            list[col_x] = cell_x;
            list[col_y] = cell_y;
            row.centred = true;
        });
        draw_row(row, pass);
        return;
    }
    const std::optional<step_repeat>& sr = row.repeat;
    if (row.copies_cut || (sr && sr->cut)) {
        row.context.card = cv_;
        row.context.problem(QStringLiteral("Copies cut to ") + QString::number(max_copies));
    }
    if (!sr || pass.sheet_level) {
        repetition(row, pass);
        return;
    }
    QStringList& list = row.context.row;
    const QString cell_x = list[col_x], cell_y = list[col_y];
    const auto complete = [&](QString& cell, double size) {
        cell = from_centre(cell, size, s_.unit);
        if (cell.isEmpty()) {
            cell = points_to_unit_text(size / 2, s_.unit);
        }
        if (value_of(cell) < 0) {
            cell = plain_qtext(value_of(cell) + points_to_unit(size, s_.unit));
        }
    };
    list[col_x] = sr->base;
    complete(list[col_x], pw_);
    complete(list[col_y], ph_);
    for (int g = 0; g < sr->count; ++g) {
        repetition(row, pass);
        list[col_x] = plain_qtext(value_of(list[col_x]) + sr->dx);
        list[col_y] = plain_qtext(value_of(list[col_y]) + sr->dy);
    }
    list[col_x] = cell_x;
    list[col_y] = cell_y;
}

void generation_run::repetition(run_row& row, pass_state& pass) {
    if (!pass.sheet_level && row.page_row) {
        if (!s_.layout) {
            pass.open_clips = 0; // the page's states end with it
            pass.clip_waits = false;
            if (same_text(row.type, QLatin1String("Next Page"))) {
                next_page(row.context.row);
            } else {
                add_pages(row.context.row);
            }
        } else {
            lift_waiting_clip(pass); // a page row the card layout ignores is still a row after the clip
        }
    } else {
        dispatch(row, pass);
    }
}

void generation_run::dispatch(run_row& row, pass_state& pass) {
    const registry_entry* entry = row.entry;
    // The older form lifts a waiting clip after the row it clips: any row but the clip rows, one of a type
    // it does not know included; a card's "Text Clip" rows join the clip rather than end it.
    const bool clip_row =
        entry && (entry->step == row_step::start_clip || entry->step == row_step::set_clip || row.clip_type ||
                  (!pass.sheet_level && row.text_clip_type));
    if (!entry) {
        lift_waiting_clip(pass);
        return;
    }
    writer_context& c = row.context;
    // The resolver's problem lines name the row.
    resolver_->line = c.row_index;
    const auto no_line = qScopeGuard([this] { resolver_->line = -1; });
    switch (entry->step) {
    case row_step::write: {
        c.card = cv_;
        c.page_width = pw_;
        c.page_height = ph_;
        c.barcodes = barcodes_;
        c.pending_clip = &pass.clip;
        entry->writer(target_, c);
        take_resolver_problems();
        drawn(c, target_.take_status());
        if (!pass_) {
            for (const pdf::FontNote& f : run_target_.take_missing_fonts()) {
                c.problem(stand_in_words(f));
            }
            const std::u32string missing = run_target_.take_missing_glyphs();
            if (!missing.empty()) {
                for (const QString& line :
                     missing_glyph_problems(missing, font_cell_name(c.cell(col_font)))) {
                    c.problem(line);
                }
            }
        }
        break;
    }
    case row_step::variable:
        if (!older_) {
            counters_.vars.set(c.row.value(col_x),
                               call_functions(resolve(c.row.value(col_text)), c.row_index));
        }
        break;
    case row_step::start_clip:
        save();
        ++pass.open_clips;
        pass.clip_waits = older_;
        break;
    case row_step::set_clip:
        build_path(target_, pass.clip);
        need(target_.take_status());
        pass.clip = {};
        // Without a shape in the path there is nothing to clip to.
        if (!doc_.clip_path(pdf::ClipRule::even_odd, pdf::fill_mode::none).ok()) {
            need(doc_.discard_path());
        }
        break;
    case row_step::end_clip:
        pass.clip = {};
        if (pass.open_clips > 0) {
            restore();
            --pass.open_clips;
        }
        break;
    case row_step::unavailable:
        if (!unavailable_reported_.contains(entry->name)) {
            unavailable_reported_.insert(entry->name);
            log_line(QStringLiteral("Card ") + QString::number(cv_) + QStringLiteral(" : ") + entry->name +
                     QStringLiteral(" not available"));
        }
        break;
    }
    if (!clip_row) {
        lift_waiting_clip(pass);
    }
}

void generation_run::lift_waiting_clip(pass_state& pass) {
    if (pass.clip_waits) {
        pass.clip_waits = false;
        if (pass.open_clips > 0) {
            restore();
            --pass.open_clips;
        }
    }
}

void generation_run::close_clips(pass_state& pass) {
    for (; pass.open_clips > 0; --pass.open_clips) {
        restore();
    }
}

void generation_run::next_page(const QStringList& cells) {
    const int entries = static_cast<int>(template_pages_.size());
    const int index = next_template_index(cells.value(col_text), tpl_index_, entries);
    if (index < 0) {
        log_line(QStringLiteral("Card ") + QString::number(cv_) + QStringLiteral(" : Page : ") +
                 plain_qtext(read_number(cells.value(col_text))) + QStringLiteral(" of PDF ") +
                 file_name(r_.template_pdf) + QStringLiteral(" not found"));
        return;
    }
    end_page();
    tpl_index_ = index;
    // The page takes the size of the template page placed on it.
    const bool listed = s_.use_as_template && index < entries;
    const pdf::Template h = listed ? template_pages_[index] : page_template_;
    const int size_page = listed ? template_page_numbers_[index] : (s_.use_as_template ? 1 : cv_);
    const pdf::Size size =
        size_page <= template_page_count_ ? template_page_size(size_page) : pdf::Size{pw_, ph_};
    pw_ = size.w;
    ph_ = size.h;
    append_page(pw_, ph_);
    if (s_.place_template && h.valid()) {
        need(doc_.place_template(h, 0, 0, pw_, ph_, pdf::Carry::printed));
    }
}

void generation_run::add_pages(const QStringList& cells) {
    const page_range range = parse_add_pages(cells.value(col_text), template_page_count_);
    end_page();
    const auto not_found = [&](const QString& pages) {
        log_line(QStringLiteral("Card ") + QString::number(cv_) + pages + QStringLiteral(" of PDF ") +
                 file_name(r_.template_pdf) + QStringLiteral(" not found"));
    };
    // The pages past the template's last are one line: a range typed as "1-99999999" names no page to add
    // after the last, and telling each would fill the disk with error.txt before the run could end.
    const int last = std::min(range.last, template_page_count_ - 1);
    for (int i = std::max(range.first, -1); i <= last; ++i) {
        if (i < 0) {
            not_found(QStringLiteral(" : Page : ") + QString::number(i + 1));
            continue;
        }
        const pdf::Size size = template_page_size(i + 1);
        pw_ = size.w;
        ph_ = size.h;
        append_page(pw_, ph_);
        // The appended page is the template's page i + 1 itself, with "Place Template" or without it: these
        // are the fixed pages that follow the personalised ones.
        need(doc_.place_template(import_template_page(i + 1), 0, 0, pw_, ph_, pdf::Carry::printed));
    }
    const qint64 first_missing = std::max<qint64>(range.first, template_page_count_) + 1;
    const qint64 last_missing = qint64(range.last) + 1;
    if (first_missing == last_missing) {
        not_found(QStringLiteral(" : Page : ") + QString::number(first_missing));
    } else if (first_missing < last_missing) {
        not_found(QStringLiteral(" : Pages : ") + QString::number(first_missing) + QStringLiteral(" to ") +
                  QString::number(last_missing));
    }
}

void generation_run::card_end() {
    if (s_.layout && s_.place_template) {
        restore();
    }
    if (s_.marks == sheet_marks::cut_marks && page_open_) {
        need(doc_.set_line_width(std::max(0.0, s_.mark_stroke)));
        need(cut_marks(doc_, 0, 0, s_.card_w, s_.card_h, s_.bleed, s_.mark_offset_signed, s_.mark_w, 0, 0,
                       s_.cols, s_.rows));
        need(doc_.set_line_width(1.0));
    }
    restore();
    if (s_.layout) {
        ++card_no_;
        if (advance_card(pos_, s_.order, s_.start, s_.cols, s_.rows)) {
            end_page();
        }
    } else {
        end_page();
    }
}

void generation_run::record_end(int cv) {
    if (s_.save_number) {
        counters_.page_no = counters_.saved_page_number;
    }
    if (file_qty_ >= 1 && cv % file_qty_ == 0) {
        split(cv);
    }
}

void generation_run::split(int cv) {
    // A sheet the split falls in is finished in this file; the next file begins a sheet of its own.
    if (s_.layout && page_open_) {
        end_page();
        if (const std::optional<card_position> corner = start_corner(s_.start, s_.cols, s_.rows)) {
            pos_ = *corner;
        }
        card_no_ = 1;
    }
    end_page();
    // A file without a page is not written: its name goes to the next file.
    if (doc_.page_count() > 0) {
        need_sound_reads();
        const pdf::Status closed = doc_.close_file();
        if (!closed.ok()) {
            throw run_failure(output_failure(closed));
        }
        ++files_written_;
        finished_ << out_file_;
        ++file_no_;
    }
    need(doc_.free_pdf()); // also closes the import files: the next document imports its pages anew
    doc_open_ = false;
    out_file_ = output_file_name(r_.template_pdf, r_.data_file, s_.reverse, file_qty_, file_no_);
    if (cv < sides_) {
        open_output();
        import_cache();
        open_template();
    }
}

void generation_run::run_end() {
    end_look_ahead();
    if (memory_ && memory_->ran_out()) {
        throw std::bad_alloc(); // what was read while memory ran out may be missing from the output
    }
    // Another run of the template (another copy of the program) may put its own error.txt in place of this
    // run's, before or after this run ends: that one is not this run's to delete, its run's message may point
    // to it. The window deletes only the file this run wrote.
    const std::optional<run_status::log_identity> log_id = run_status::identity_of(log_);
    if (const int error = close_log(); error != 0) {
        throw run_failure(log_failure("write", error));
    }
    if (doc_open_) {
        end_page();
        if (doc_.page_count() > 0) {
            need_sound_reads();
            const pdf::Status closed = doc_.close_file();
            if (!closed.ok()) {
                throw run_failure(output_failure(closed));
            }
            ++files_written_;
        }
        need(doc_.free_pdf());
        doc_open_ = false;
    }
    if (files_written_ == 0) {
        throw run_failure(no_output_reason());
    }
    need_import(doc_.close_import_file(), r_.template_pdf);
    status_.end(pdf_out_, fe_, error_count_, repair_sentence(doc_.take_repairs()), earlier_files(), log_id);
}

// A run split into fewer files than an earlier run of the job leaves that run's later files beside its own,
// under names of the same series, where they would be printed with them; so does a run split where the
// earlier one was not, or the other way round. They are not removed (they may be all that is left of the
// earlier run), but told.
QString generation_run::earlier_files() const {
    const auto name = [this](int qty, int n) {
        return output_file_name(r_.template_pdf, r_.data_file, s_.reverse, qty, n);
    };
    QStringList parts;
    int count = 0;
    if (file_qty_ >= 1 && QFileInfo::exists(name(0, 1))) {
        parts << file_name(name(0, 1));
        ++count;
    }
    // The series of split files: after this run's last, or all of them after a run that was not split.
    const int qty = std::max(file_qty_, 1);
    const int first = file_qty_ >= 1 ? files_written_ + 1 : 1;
    int last = first - 1;
    while (last < std::numeric_limits<int>::max() && QFileInfo::exists(name(qty, last + 1))) {
        ++last;
    }
    if (last >= first) {
        parts << (last == first
                      ? file_name(name(qty, first))
                      : file_name(name(qty, first)) + QStringLiteral(" to ") + file_name(name(qty, last)));
        count += last - first + 1;
    }
    if (count == 0) {
        return {};
    }
    return parts.join(QStringLiteral(" and ")) +
           (count == 1 ? QStringLiteral(" of an earlier run is still in its folder.")
                       : QStringLiteral(" of an earlier run are still in their folder."));
}

void generation_run::abandon() {
    end_look_ahead();
    static_cast<void>(doc_.free_pdf()); // the run has failed already; freeing cannot fail
    doc_open_ = false;
    close_log();
}

void generation_run::abandon_stopped() {
    struct stat st {};
    const bool empty = log_ >= 0 && ::fstat(log_, &st) == 0 && st.st_size == 0;
    const std::optional<run_status::log_identity> log_id = run_status::identity_of(log_);
    abandon();
    // Only the file this run wrote: another copy of the program may have put its own at the name since.
    if (empty && log_id && run_status::identity_at(fe_) == log_id) {
        QFile::remove(fe_);
    }
}

int generation_run::close_log() {
    if (log_ < 0) {
        return 0;
    }
    // The log is told to the user as written: it is on the disk before the run says so.
    int error = ::fsync(log_) == 0 ? 0 : errno;
    if (::close(log_) != 0 && error == 0) {
        error = errno;
    }
    log_ = -1;
    // A log written beside another copy's takes its place once it has lines to show, and goes otherwise.
    if (!log_beside_.empty()) {
        const std::string path = path_text(fe_);
        if (error_count_ == 0) {
            ::unlink(log_beside_.c_str());
        } else if (::rename(log_beside_.c_str(), path.c_str()) != 0) {
            error = errno;
            ::unlink(log_beside_.c_str());
        }
        log_beside_.clear();
    }
    if (log_hold_ >= 0) {
        if (error_count_ > 0 && error == 0) {
            held_logs::hold(path_text(fe_), log_hold_);
        } else {
            ::close(log_hold_);
        }
        log_hold_ = -1;
    }
    return error;
}

QString generation_run::log_failure(const char* what, int error) const {
    return QStringLiteral("Unable to ") + QLatin1String(what) + QLatin1Char(' ') + fe_ +
           QStringLiteral(" : ") + error_words(error) + QLatin1Char('.');
}

// ---------------------------------------------------------------- pages and the engine

void generation_run::append_page(double w, double h) {
    need(doc_.append_page());
    page_open_ = true;
    depth_ = 0;
    need(doc_.set_color_space(1));
    create_spot();
    need(doc_.set_page_width(w));
    need(doc_.set_page_height(h));
}

void generation_run::end_page() {
    if (page_open_) {
        need(doc_.end_page());
        page_open_ = false;
    }
    depth_ = 0;
}

void generation_run::save() {
    if (page_open_) {
        need(doc_.save_graphic_state());
        ++depth_;
    }
}

// Restores only what this page saved: a card whose page rows began new pages restores nothing on them.
void generation_run::restore() {
    if (page_open_ && depth_ > 0) {
        need(doc_.restore_graphic_state());
        --depth_;
    }
}

// A failed call changes nothing in the document. One that the row's own cells caused (a size, a font, an
// image, a page the template lacks) costs that element and is a problem line, so that one bad row cannot
// end a long run; a failure of the output itself, or a writer's fault, ends the run.
void generation_run::drawn(const writer_context& row, const pdf::Status& s) {
    switch (s.code) {
    case pdf::Code::write_failed:
    case pdf::Code::no_document:
    case pdf::Code::document_open:
    case pdf::Code::invalid_handle:
    case pdf::Code::stack_empty:
        need(s);
        return;
    default:
        if (!s.ok()) {
            row.problem(QStringLiteral("Not drawn as set: ") + status_words(s));
        }
    }
}

void generation_run::need(const pdf::Status& s) {
    if (!s.ok()) {
        throw run_failure(output_failure(s));
    }
}

// A read of a PDF the run placed or took its template from that failed ends the run, whatever the call that
// met it made of it: what was made of the bytes the disk did not give is in no output.
void generation_run::need_sound_reads() {
    if (const std::string failed = doc_.take_failed_read(); !failed.empty()) {
        throw run_failure(output_failure(pdf::Status(pdf::Code::read_failed, failed)));
    }
}

void generation_run::need_import(const pdf::Status& s, const QString& path) {
    if (!s.ok()) {
        throw run_failure(QStringLiteral("Unable to read ") + path + QStringLiteral(" : ") + status_words(s) +
                          QLatin1Char('.'));
    }
}

QString generation_run::no_output_reason() const {
    if (cards_passed_ == 0 && !m_.m_filter.isEmpty()) {
        return QStringLiteral("No card passes the filter: no output was written.");
    }
    if (copies_made_ == 0) {
        return !s_.quantity_field_named && s_.multiples < 1
                   ? QStringLiteral("Multiples is below 1: no copies to make. No output was written.")
                   : QStringLiteral("No card has a copy to make: no output was written.");
    }
    return QStringLiteral("No page to write: no output was written.");
}

QString generation_run::output_failure(const pdf::Status& s) const {
    // An input whose read failed as the output took its pages is named, not the output.
    if (s.code == pdf::Code::read_failed) {
        return QStringLiteral("Unable to read ") + QString::fromStdString(s.detail) + QStringLiteral(" : ") +
               status_words(s) + QLatin1Char('.');
    }
    return QStringLiteral("Unable to write ") + out_file_ + QStringLiteral(" : ") + status_words(s) +
           QLatin1Char('.');
}

void generation_run::create_spot() {
    spots_.register_colors(spot_list_, [this](const spot_color& color, const QString& tint) {
        const std::string name = color.name.toStdString();
        const pdf::Result<pdf::ColorSpace> devicen =
            doc_.create_devicen_color_space({name}, tint.toStdString(), pdf::Alternate::cmyk);
        if (!devicen.ok()) {
            return -1;
        }
        const pdf::Result<pdf::ColorSpace> separation = doc_.create_separation_color_space(
            name, pdf::Alternate::cmyk,
            pdf::pack_cmyk(cmyk_component(color.c), cmyk_component(color.m), cmyk_component(color.y),
                           cmyk_component(color.k)));
        // The separation only helps viewers preview the ink; the DeviceN space works without it.
        if (separation.ok()) {
            static_cast<void>(doc_.attach_separations(devicen.value, {name}, {separation.value}));
        }
        return devicen.value.id;
    });
}

// ---------------------------------------------------------------- error.txt

pdf::Result<pdf::FolderFile> generation_run::folder_file(const std::string& folder, const std::string& name) {
    std::pair key{folder, name};
    const auto known = folder_files_.find(key);
    pdf::Result<pdf::FolderFile> opened =
        pdf::FolderFile::open(folder, name, known != folder_files_.end() ? known->second : pdf::FolderFile{});
    if (known != folder_files_.end()) {
        folder_files_.erase(known);
    }
    if (opened.ok()) {
        if (folder_files_.size() >= max_open_files) {
            folder_files_.clear();
        }
        folder_files_.emplace(std::move(key), opened.value);
    }
    return opened;
}

pdf::Result<pdf::ImageInfo> generation_run::image_header(const pdf::FolderFile& file) {
    std::pair key{file.path(), file.stamp()};
    auto known = image_headers_.find(key);
    if (known == image_headers_.end()) {
        pdf::Result<pdf::ImageInfo> info = pdf::image_info(file);
        if (image_headers_.size() >= max_image_headers) {
            image_headers_.clear();
        }
        known = image_headers_.emplace(std::move(key), std::move(info)).first;
    }
    return known->second;
}

std::optional<placed_page> generation_run::placed_pdf_page(const pdf::FolderFile& opened, int page) {
    for (const placed_pdf& e : cache_) {
        if (e.opened.path() == opened.path() && e.opened.stamp() == opened.stamp() && e.page == page &&
            e.tmpl.valid()) {
            return placed_page{e.tmpl, e.size.w, e.size.h};
        }
    }
    placed_file_key file_key{opened.path(), opened.stamp()};
    auto known = placed_pages_.find({file_key, page});
    if (known == placed_pages_.end()) {
        placed_form entry;
        auto file = placed_files_.find(file_key);
        if (file == placed_files_.end()) {
            if (open_placed_file_) {
                if (const auto open = placed_files_.find(*open_placed_file_); open != placed_files_.end()) {
                    // Closing writes what the output still owes the file's pages.
                    if (const pdf::Status closed = doc_.close_import_file(open->second); !closed.ok()) {
                        throw run_failure(output_failure(closed));
                    }
                    placed_files_.erase(open);
                }
            }
            const pdf::Result<pdf::ImportFile> f = doc_.open_import_file(opened);
            file = placed_files_.emplace(file_key, f.ok() ? f.value : pdf::ImportFile{}).first;
            if (f.ok()) {
                open_placed_file_ = file_key;
            }
        }
        if (file->second.valid() && doc_.reopen_import_file(file->second).ok()) {
            const pdf::Result<pdf::Template> t = doc_.import_page(page);
            const pdf::Result<pdf::Size> size = doc_.displayed_page_size(page);
            if (t.ok() && size.ok()) {
                entry.tmpl = t.value;
                entry.size = size.value;
            }
        }
        known = placed_pages_.emplace(std::pair{std::move(file_key), page}, entry).first;
    }
    if (!known->second.tmpl.valid()) {
        return std::nullopt;
    }
    return placed_page{known->second.tmpl, known->second.size.w, known->second.size.h};
}

void generation_run::log_line(const QString& line) {
    if (pass_) {
        return;
    }
    open_log();
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    if (const int error = write_whole(log_, bytes); error != 0) {
        throw run_failure(log_failure("write", error));
    }
    ++error_count_;
}

void generation_run::take_resolver_problems() {
    if (resolver_ && !resolver_->problems.isEmpty()) {
        const QStringList lines = std::move(resolver_->problems);
        resolver_->problems.clear();
        for (const QString& line : lines) {
            log_line(line);
        }
    }
}

QString generation_run::resolve(const QString& text) {
    return resolver_->get_text(text, record_, counters_);
}

QString generation_run::call_functions(const QString& text, int row) {
    function_context f;
    f.data = &m_.records;
    f.issued = &counters_.u_array;
    f.random = &random_;
    f.problem = [this, row](const QString& problem) {
        log_line(row < 0 ? QStringLiteral("Card %1 : %2").arg(cv_).arg(problem)
                         : QStringLiteral("Card %1 Line %2 : %3").arg(cv_).arg(row + 1).arg(problem));
    };
    QString called = call_function(text, f);
    // A text may pass the limit while its references are filled in, but not as it is printed.
    if (called.size() > text_resolver::max_text_length) {
        f.problem(QStringLiteral("Not drawn as set: the text would pass 1,048,576 characters"));
        return {};
    }
    return called;
}

} // namespace

int all_cores() {
    return std::max(1, QThread::idealThreadCount());
}

namespace {

// A failure after some files of a split run were written names those files, which stay: they are of this
// run, and the files after them are not.
QString with_finished(const QString& message, const QStringList& finished) {
    if (finished.isEmpty()) {
        return message;
    }
    QStringList names;
    for (const QString& file : finished) {
        names << file_name(file);
    }
    return followed_by(message, QStringLiteral("The files it finished stay: ") + names_and_more(names, 10) +
                                    QLatin1Char('.'));
}

void run_in_form(const run_request& request, run_status& status, bool older) {
    // The PDF reader takes memory that ran out for damage in a file: a run that failed so, or read a page
    // as empty for it, ran out of memory, whatever it met.
    const pdf::MemoryWatch memory;
    const QString no_memory = QStringLiteral("The run of ") + file_name(request.template_pdf) +
                              QStringLiteral(" stopped : there is not enough memory.");
    generation_run run(request, status, older, &memory);
    // A run asked to stop ends as stopped, whatever its last step met: an opening the stop cut short fails.
    const auto end_stopped = [&] {
        run.abandon_stopped();
        status.fail(
            with_finished(QStringLiteral("The run of ") + file_name(request.template_pdf) +
                              QStringLiteral(" was stopped and what it had not finished was discarded."),
                          run.finished_files()));
    };
    try {
        run.run();
    } catch (const run_stopped&) {
        end_stopped();
    } catch (const run_refusal& refusal) {
        status.fail(memory.ran_out() ? no_memory : QString::fromStdString(refusal.what()));
    } catch (const run_failure& failure) {
        if (status.stop_requested()) {
            end_stopped();
            return;
        }
        run.abandon();
        status.fail(with_finished(memory.ran_out() ? no_memory : QString::fromStdString(failure.what()),
                                  run.finished_files()));
    } catch (const std::exception& e) {
        // A thread that could not start had no room for its stack: memory, as a failed allocation is.
        run.abandon();
        status.fail(with_finished(is_memory_shortage(e)
                                      ? no_memory
                                      : QStringLiteral("The run of ") + file_name(request.template_pdf) +
                                            QStringLiteral(" stopped : ") + QString::fromUtf8(e.what()),
                                  run.finished_files()));
    } catch (...) {
        run.abandon();
        status.fail(with_finished(QStringLiteral("The run of ") + file_name(request.template_pdf) +
                                      QStringLiteral(" stopped on an unexpected error."),
                                  run.finished_files()));
    }
}

} // namespace

void create_variable_run(const run_request& request, run_status& status) {
    run_in_form(request, status, false);
}

void old_run(const run_request& request, run_status& status) {
    run_in_form(request, status, true);
}

} // namespace mergix::generator
