// Helpers of the generation run tests: a job with plain defaults, a synchronous run, and a reader of the
// written pages (qpdf) that gives each page's size, where its form XObjects land and its painted paths in
// page coordinates, and whether its graphics states pair up.
#pragma once

#include "base/text_helpers.h"
#include "designer/designer_run.h"
#include "generator/generation_run.h"
#include "job/job_snapshot.h"
#include "pdf/folder_file.h"
#include "pdf/geometry.h"
#include "pdf/pdf_tools.h"
#include "support/other_user.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <string>
#include <unistd.h>
#include <vector>

namespace runtest {

// A job in points: one card per record on pages of their own, the template placed, no marks.
inline mergix::job_snapshot plain_job() {
    mergix::job_snapshot m;
    m.pref_unit = QStringLiteral("pt");
    m.m_num_start = QStringLiteral("1");
    m.m_digits = QStringLiteral("1");
    m.m_skip = QStringLiteral("1");
    m.m_pg_qty = QStringLiteral("1");
    m.m_multiples = QStringLiteral("1");
    m.m_use_as_template = true;
    m.m_place_template = true;
    m.m_pg_no = QStringLiteral("1");
    m.m_start = QStringLiteral("BL");
    m.m_colrow = QStringLiteral("Row Wise");
    m.m_cols = QStringLiteral("1");
    m.m_rows = QStringLiteral("1");
    m.m_reg_mark = QStringLiteral("None");
    m.m_rm_stroke = 1;
    m.m_var_start = QStringLiteral("[");
    m.m_var_end = QStringLiteral("]");
    return m;
}

inline void add_row(mergix::job_snapshot& m, const QStringList& cells) {
    m.m_var.push_back(mergix::make_element_row(cells));
    m.v_count = static_cast<int>(m.m_var.size()) - 1;
}

// A text row in the Helvetica-free default font at (x, y), 10 pt.
inline QStringList text_row(const QString& x, const QString& y, const QString& text) {
    return {"Text", x, y, "L", "0", "", "", text, "DejaVu Sans", "10", "0 0 0 1"};
}

// A template of pages w x h, each showing "P<n>".
inline std::string template_pdf(const std::string& name, const std::vector<pdf::Size>& sizes) {
    std::vector<pdftest::PageSpec> pages;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        pdftest::PageSpec p;
        p.media = "[0 0 " + std::to_string(sizes[i].w) + " " + std::to_string(sizes[i].h) + "]";
        p.content = "0 0 1 0 k 0 0 " + std::to_string(sizes[i].w) + " " + std::to_string(sizes[i].h) +
                    " re f BT /F1 8 Tf 2 2 Td (P" + std::to_string(i + 1) + ") Tj ET";
        pages.push_back(p);
    }
    return pdftest::pages_pdf(name, pages);
}

struct run_outcome {
    mergix::run_status::values status;
    QString message; // what the window's timer shows at the end
};

inline run_outcome run_job(const mergix::job_snapshot& job, const std::string& template_path,
                           const QString& data_file = {}, int threads = 1,
                           std::optional<std::uint32_t> seed = std::nullopt) {
    mergix::run_status status;
    status.start();
    mergix::generator::create_variable_run(
        {job, QString::fromStdString(template_path), data_file, threads, seed}, status);
    run_outcome out;
    out.status = status.read();
    out.message = mergix::thread_timer_tick(status).message;
    return out;
}

// run_job as the designer's window ends it: a clean run's error.txt is deleted when it is still the run's.
inline run_outcome run_as_the_window(const mergix::job_snapshot& job, const std::string& template_path) {
    mergix::run_status status;
    status.start();
    mergix::generator::create_variable_run({job, QString::fromStdString(template_path), {}, 1, std::nullopt},
                                           status);
    run_outcome out;
    out.status = status.read();
    const mergix::tick_action tick = mergix::thread_timer_tick(status);
    mergix::delete_run_log(tick);
    out.message = tick.message;
    return out;
}

inline QString folder_of(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).absolutePath();
}

inline std::string in_folder(const std::string& file_in_it, const QString& name) {
    return (folder_of(file_in_it) + QStringLiteral("/") + name).toStdString();
}

inline bool exists(const std::string& path) {
    return QFileInfo::exists(QString::fromStdString(path));
}

inline QStringList lines_of(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return mergix::split_lines(QString::fromUtf8(f.readAll()), mergix::final_line_end::ends_last_line);
}

// A form XObject placed on a page: the box it covers in page coordinates.
struct placement {
    pdf::Rect box;
};

// A painted or stroked path: its points in page coordinates.
struct painted_path {
    std::string op; // the painting operator
    std::vector<std::pair<double, double>> points;
};

struct page_facts {
    double width = 0, height = 0;
    std::vector<placement> forms;
    std::vector<painted_path> paths;
    int text_shows = 0;   // text-showing operators (Tj, TJ, ' and ")
    bool balanced = true; // every Q has its q and every q its Q
};

inline std::pair<double, double> apply(const pdf::Matrix& m, double x, double y) {
    return {m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f};
}

inline pdf::Matrix matrix_of(QPDFObjectHandle array) {
    pdf::Matrix m;
    if (array.isArray() && array.getArrayNItems() == 6) {
        m = {array.getArrayItem(0).getNumericValue(), array.getArrayItem(1).getNumericValue(),
             array.getArrayItem(2).getNumericValue(), array.getArrayItem(3).getNumericValue(),
             array.getArrayItem(4).getNumericValue(), array.getArrayItem(5).getNumericValue()};
    }
    return m;
}

class page_reader : public QPDFObjectHandle::ParserCallbacks {
public:
    page_reader(QPDFPageObjectHelper page, page_facts& facts) : page_(page), f_(facts) {}

    void handleObject(QPDFObjectHandle obj) override {
        if (!obj.isOperator()) {
            operands_.push_back(obj);
            return;
        }
        const std::string op = obj.getOperatorValue();
        const auto num = [&](std::size_t i) {
            return i < operands_.size() && operands_[i].isNumber() ? operands_[i].getNumericValue() : 0.0;
        };
        if (op == "q") {
            stack_.push_back(ctm_);
        } else if (op == "Q") {
            if (stack_.empty()) {
                f_.balanced = false;
            } else {
                ctm_ = stack_.back();
                stack_.pop_back();
            }
        } else if (op == "cm") {
            ctm_ = pdf::Matrix{num(0), num(1), num(2), num(3), num(4), num(5)} * ctm_;
        } else if (op == "m" || op == "l") {
            path_.push_back(apply(ctm_, num(0), num(1)));
        } else if (op == "re") {
            const double x = num(0), y = num(1), w = num(2), h = num(3);
            for (const auto& [px, py] : {std::pair{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}) {
                path_.push_back(apply(ctm_, px, py));
            }
        } else if (op == "c") {
            path_.push_back(apply(ctm_, num(4), num(5)));
        } else if (op == "S" || op == "s" || op == "f" || op == "F" || op == "f*" || op == "B" || op == "b" ||
                   op == "B*" || op == "b*") {
            f_.paths.push_back({op, path_});
            path_.clear();
        } else if (op == "n") {
            path_.clear();
        } else if (op == "Tj" || op == "TJ" || op == "'" || op == "\"") {
            ++f_.text_shows;
        } else if (op == "Do" && !operands_.empty()) {
            QPDFObjectHandle xobj = page_.getObjectHandle()
                                        .getKey("/Resources")
                                        .getKey("/XObject")
                                        .getKey(operands_.back().getName());
            if (xobj.isStream() && xobj.getDict().getKey("/Subtype").getName() == "/Form") {
                const pdf::Matrix m = matrix_of(xobj.getDict().getKey("/Matrix")) * ctm_;
                QPDFObjectHandle b = xobj.getDict().getKey("/BBox");
                const double x0 = b.getArrayItem(0).getNumericValue(),
                             y0 = b.getArrayItem(1).getNumericValue();
                const double x1 = b.getArrayItem(2).getNumericValue(),
                             y1 = b.getArrayItem(3).getNumericValue();
                pdf::Rect r{1e9, 1e9, -1e9, -1e9};
                for (const auto& [px, py] :
                     {apply(m, x0, y0), apply(m, x1, y0), apply(m, x1, y1), apply(m, x0, y1)}) {
                    r = {std::min(r.left, px), std::min(r.bottom, py), std::max(r.right, px),
                         std::max(r.top, py)};
                }
                f_.forms.push_back({r});
            }
        }
        operands_.clear();
    }
    void handleEOF() override {
        if (!stack_.empty()) {
            f_.balanced = false;
        }
    }

private:
    QPDFPageObjectHelper page_;
    page_facts& f_;
    std::vector<QPDFObjectHandle> operands_;
    pdf::Matrix ctm_;
    std::vector<pdf::Matrix> stack_;
    std::vector<std::pair<double, double>> path_;
};

inline std::vector<page_facts> read_pages(const std::string& path) {
    QPDF pdf;
    pdf.processFile(path.c_str());
    std::vector<page_facts> out;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        page_facts f;
        QPDFObjectHandle media = page.getAttribute("/MediaBox", false);
        f.width = media.getArrayItem(2).getNumericValue() - media.getArrayItem(0).getNumericValue();
        f.height = media.getArrayItem(3).getNumericValue() - media.getArrayItem(1).getNumericValue();
        page_reader reader(page, f);
        page.parseContents(&reader);
        out.push_back(std::move(f));
    }
    return out;
}

inline bool near(double a, double b, double tolerance = 0.011) {
    return std::fabs(a - b) <= tolerance;
}

// Once the run has checked the file `name` (and before it reads it), the other user of the machine moves it
// aside and puts a link to `secret` at its name, once; `swapped` says whether that was done. The caller
// takes the hook away (pdf::on_folder_file_checked({})) once the run is over.
inline void swap_for_link_once_checked(const std::string& name, const std::string& secret, bool& swapped) {
    swapped = false;
    pdf::on_folder_file_checked([name, secret, &swapped](const std::string& path) {
        if (!swapped && path == name) {
            swapped = mergix_test::as_other_user([&] {
                return std::rename(name.c_str(), (name + ".taken").c_str()) == 0 &&
                       ::symlink(secret.c_str(), name.c_str()) == 0;
            });
        }
    });
}

} // namespace runtest
