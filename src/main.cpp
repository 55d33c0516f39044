/*
 * Sends a command line whose first argument is --job to the scheduled job, and any other to the
 * ordinary run, which prints to standard output.
 */
#include "app/run.h"
#include "app/stdout_console.h"
#include "job/run_job.h"
#include "platform/command_line.h"

int main(int argc, char* argv[]) {
    const zubk::platform::CommandLine arguments(argc, argv);
    if (zubk::job::IsJobCall(arguments.Count(), arguments.Values())) {
        return zubk::job::RunJob(arguments.Count(), arguments.Values());
    }
    zubk::StdoutConsole console;
    return zubk::Run(arguments.Count(), arguments.Values(), console);
}
