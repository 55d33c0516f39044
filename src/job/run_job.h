#pragma once

namespace zubk::job {

// Whether the command line asks for the scheduled job: "--job" first.
bool IsJobCall(int argc, const char* const argv[]);

// zubkimport --job [OPTION...] FILE: the scheduled job of one bookings file. Looks at what the
// last job left (a held file, the mark of a run that was cut off), marks the run, runs the
// import in this process, then archives the file, leaves it for the next run or holds it, and
// alerts where a person must act; the mark goes only when that is done. Returns the exit code:
// the import's, 2 for a held file, 3 when the job could not do its part.
int RunJob(int argc, const char* const argv[]);

}  // namespace zubk::job
