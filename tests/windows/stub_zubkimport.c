/* A stand-in for zubkimport.exe that plays one chosen outcome, for the tests of
   examples/zubkimport-job.cmd under wine: it takes "--report FILE SECTION TERMINAL INPUT" as
   zubkimport does, writes the report that the STUB_* environment variables describe (as
   tests/examples/stub-zubkimport does on Linux) and ends with STUB_EXIT. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char* Setting(const char* name, const char* fallback) {
    const char* value = getenv(name);
    return value != NULL && *value != '\0' ? value : fallback;
}

int main(int argc, char** argv) {
    const char* report = NULL;
    int first = 1;
    if (argc > 2 && strcmp(argv[1], "--report") == 0) {
        report = argv[2];
        first = 3;
    }
    if (argc - first != 3) {
        fputs("stub-zubkimport: expected SECTION TERMINAL INPUT\n", stderr);
        return 1;
    }
    const char* input = argv[first + 2];
    printf("stub-zubkimport %s %s\n", argv[first], argv[first + 1]);
    if (report != NULL && strcmp(Setting("STUB_REPORT", "written"), "none") != 0) {
        FILE* file = fopen(report, "wb");
        if (file == NULL) {
            return 70;
        }
        fprintf(file,
                "exit_code=%s\ninput_file=%s\nrecords=2\nstatements=%s\nrows_inserted=0\n"
                "inserted_nothing=0\nrefused=%s\nmalformed=0\nnot_attempted=0\nin_doubt=0\n"
                "skip_existing=%s\nreject_file=%s\nreject_records=0\nreject_file_ok=yes\n"
                "input_changed=%s\nstop_reason=%s\n",
                Setting("STUB_EXIT", "0"), input, Setting("STUB_STATEMENTS", "2"),
                Setting("STUB_REFUSED", "0"), Setting("STUB_SKIP_EXISTING", "no"),
                Setting("STUB_REJECT_FILE", ""), Setting("STUB_INPUT_CHANGED", "no"),
                Setting("STUB_STOP_REASON", "none"));
        fclose(file);
    }
    return atoi(Setting("STUB_EXIT", "0"));
}
