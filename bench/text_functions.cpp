// Cost of the text function language beside the run it serves: evaluations per second of a text with three
// nested calls, and the records per second of a whole generation run (one page per record, a text row that
// holds the same calls over the record's field). The language must stay far above the run's rate, so that
// it never decides how long a run takes.
#include "job/text_functions.h"

#include "base/process_start.h"
#include "bench_job.h"
#include "bench_util.h"
#include "generator/generation_run.h"
#include "pdf/document.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>

namespace {

const QString nested = QStringLiteral("@@upper{@@left{@@replace{%1~Customer~client }~12}}");

mergix::job_snapshot bench_job(long records) {
    mergix::job_snapshot m = bench::page_per_record_job(records);
    m.m_var.push_back(mergix::make_element_row(
        {"Text", "5", "45", "L", "0", "", "", nested.arg("[name]"), "DejaVu Sans", "11", "0 0 0 1"}));
    m.v_count = 0;
    m.records.field_names = {"name"};
    for (long i = 0; i < records; ++i) {
        m.records.rows.push_back({QStringLiteral("Customer %1").arg(i + 1)});
    }
    return m;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    mergix::keep_numbers_locale_free();
    const long records = argc > 1 ? std::stol(argv[1]) : 10000;

    mergix::function_context context;
    std::mt19937_64 random{1};
    context.random = &random;
    const int evaluations = 200000;
    long long characters = 0;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < evaluations; ++i) {
        characters += mergix::call_function(nested.arg(QStringLiteral("Customer %1").arg(i)), context).size();
    }
    const double eval_seconds = bench::seconds_since(start);

    const std::string tpl = bench::card_template("bench_text_functions");
    const mergix::job_snapshot job = bench_job(records);
    mergix::run_status status;
    status.start();
    start = std::chrono::steady_clock::now();
    mergix::generator::create_variable_run({job, QString::fromStdString(tpl), QString()}, status);
    const double run_seconds = bench::seconds_since(start);
    if (status.read().job_status != "END") {
        std::printf("run failed: %s\n", status.read().m_message.toUtf8().constData());
        return 1;
    }

    const double per_second = evaluations / eval_seconds;
    const double run_rate = records / run_seconds;
    std::printf("text functions (three nested calls: upper, left, replace; %lld characters written)\n",
                characters);
    std::printf("  %9.0f evaluations/s\n", per_second);
    std::printf("  %9.0f records/s of a run drawing that text once per record (%ld records)\n", run_rate,
                records);
    std::printf("  %9.1f evaluations per record drawn\n", per_second / run_rate);
    return 0;
}
