// The page tool's split into one file per page as a user's run takes it (its job, with the output writer),
// in a program of its own as small as the peers' command-line tools, for page_tools to start as ours. The
// folder "Pages from <input>" beside the input is replaced.
//
//     bench_split_pages INPUT
#include "pagetools/page_tool_job.h"

#include <QString>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s INPUT\n", argv[0]);
        return 2;
    }
    mergix::page_tool_settings settings;
    settings.option = mergix::page_option::split;
    settings.pages = QStringLiteral("1");
    mergix::job_handlers handlers;
    handlers.ask_yes_no = [](const QString&) { return true; }; // the folder of the last round goes
    const mergix::job_result r =
        mergix::run_job(mergix::page_tool_job(settings, {QString::fromLocal8Bit(argv[1])}), handlers);
    if (!r.ok || r.outputs.isEmpty()) {
        std::fprintf(stderr, "%s\n", r.message.toUtf8().constData());
        return 1;
    }
    return 0;
}
