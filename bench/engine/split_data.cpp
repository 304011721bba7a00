// The data tool's split of a data file into pieces as a user's run takes it (its job, with the output
// writer), its field names kept in each piece, in a program of its own as small as awk, for data_tools to
// start as ours. The folder "Split Files from <input>" beside the input is replaced.
//
//     bench_split_data INPUT RECORDS_PER_PIECE
#include "datatools/split_file.h"

#include <QString>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s INPUT RECORDS_PER_PIECE\n", argv[0]);
        return 2;
    }
    mergix::job_handlers handlers;
    handlers.ask_yes_no = [](const QString&) {
        return true;
    }; // field names kept, the last round's folder goes
    const mergix::job_result r = mergix::run_job(
        mergix::split_job({QString::fromLocal8Bit(argv[2]), false}, QString::fromLocal8Bit(argv[1])),
        handlers);
    if (!r.ok) {
        std::fprintf(stderr, "%s\n", r.message.toUtf8().constData());
        return 1;
    }
    return 0;
}
