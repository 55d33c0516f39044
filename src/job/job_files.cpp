/*
 * Reads and writes the job's small text files beside the bookings file. The mark tells a later job
 * what a run had got to, and the nights file keeps the counts of nights in a row. Both are
 * key=value lines read through KeyValues. Mark values are escaped so a file name with a line end
 * stays on its own line; night counts are plain numbers. Numbers are read leniently: an absent or
 * bad one becomes zero, or no stamp. A mark without a valid phase and skip_existing, however, is
 * no mark at all.
 */
#include "job/job_files.h"

#include <charconv>
#include <map>

#include "platform/path.h"

namespace zubk::job {

namespace {

// '%' is escaped as well, so a name that really contains "%0A" survives. For example, "a%0A" is
// written as "a%250A" and read back as "a%0A".
std::string Escaped(std::string_view value) {
    std::string text;
    for (const char c : value) {
        if (c == '\n') {
            text += "%0A";
        } else if (c == '\r') {
            text += "%0D";
        } else if (c == '%') {
            text += "%25";
        } else {
            text += c;
        }
    }
    return text;
}

// Each match skips its three characters (i += 2 plus the loop's ++i). A '%' that starts none of
// the three sequences is kept as it stands.
std::string Unescaped(std::string_view value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const std::string_view rest = value.substr(i);
        if (rest.starts_with("%0A")) {
            text += '\n';
            i += 2;
        } else if (rest.starts_with("%0D")) {
            text += '\r';
            i += 2;
        } else if (rest.starts_with("%25")) {
            text += '%';
            i += 2;
        } else {
            text += value[i];
        }
    }
    return text;
}

// A line is split at its first '=', so a value may itself hold '='. Lines that are empty, start
// with '#' or have no '=' are skipped. For a repeated key, emplace keeps the first value.
std::map<std::string, std::string, std::less<>> KeyValues(std::string_view text) {
    std::map<std::string, std::string, std::less<>> values;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // The last line is read even without a line end after it.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::size_t equals = line.find('=');
        if (line.empty() || line.front() == '#' || equals == std::string_view::npos) {
            continue;
        }
        values.emplace(std::string(line.substr(0, equals)), Unescaped(line.substr(equals + 1)));
    }
    return values;
}

// The whole text must be the number: "12x", an empty text and a value out of Number's range all
// give nothing. from_chars also rejects a leading '+' and spaces.
template <typename Number>
std::optional<Number> NumberOf(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// These names are the exact words ParseMark accepts. The return after the switch covers a value
// outside the enum.
std::string_view PhaseName(MarkPhase phase) {
    switch (phase) {
        case MarkPhase::Starting:
            return "starting";
        case MarkPhase::Sending:
            return "sending";
        case MarkPhase::Archiving:
            return "archiving";
    }
    return "sending";
}

}  // namespace

// Each job file is the input path as given plus a fixed ending, so a later run finds it only under
// the same spelling of FILE. A non-empty -a is used as it is; otherwise "archive" is appended to
// the directory part of the input.
JobPaths PathsFor(const std::string& input, const std::string& archiveDir) {
    JobPaths paths;
    paths.Input = input;
    paths.Held = input + ".held";
    paths.Mark = input + ".importing";
    paths.Nights = input + ".nights";
    paths.ArchiveDir =
        archiveDir.empty() ? std::string(platform::DirectoryPart(input)) + "archive" : archiveDir;
    return paths;
}

// The leading lines start with '#', which KeyValues skips.
std::string FormatMark(const Mark& mark) {
    std::string text =
        "# zubkimport --job: a run on this bookings file is under way, or was cut off before\n"
        "# the job could act on its outcome. Leave it: the next job on the file acts on it.\n";
    const auto line = [&text](std::string_view key, std::string_view value) {
        text += key;
        text += '=';
        text += Escaped(value);
        text += '\n';
    };
    // Key order is free, since ParseMark looks keys up in a map.
    line("phase", PhaseName(mark.Phase));
    line("pid", std::to_string(mark.Pid));
    line("started", mark.Started);
    line("input", mark.Input);
    line("skip_existing", mark.SkipExisting ? "yes" : "no");
    line("reject_file", mark.RejectFile);
    // size and modified are written together or not at all. ParseMark restores the stamp only when
    // both parse.
    if (mark.Stamp) {
        line("size", std::to_string(mark.Stamp->Size));
        line("modified", std::to_string(mark.Stamp->ModifiedTicks));
    }
    line("archive", mark.ArchiveTarget);
    return text;
}

// Only phase and skip_existing are required, and each must be one of its exact words. A missing
// pid reads as 0, and a missing text reads as empty.
std::optional<Mark> ParseMark(std::string_view text) {
    const auto values = KeyValues(text);
    const auto value = [&values](std::string_view key) -> std::optional<std::string> {
        const auto found = values.find(key);
        return found == values.end() ? std::nullopt : std::optional(found->second);
    };
    Mark mark;
    const auto phase = value("phase");
    if (!phase) {
        return std::nullopt;
    }
    if (*phase == "starting") {
        mark.Phase = MarkPhase::Starting;
    } else if (*phase == "sending") {
        mark.Phase = MarkPhase::Sending;
    } else if (*phase == "archiving") {
        mark.Phase = MarkPhase::Archiving;
    } else {
        return std::nullopt;
    }
    const auto skip = value("skip_existing");
    if (!skip || (*skip != "yes" && *skip != "no")) {
        return std::nullopt;
    }
    mark.SkipExisting = *skip == "yes";
    mark.Pid = NumberOf<long long>(value("pid").value_or("")).value_or(0);
    mark.Started = value("started").value_or("");
    mark.Input = value("input").value_or("");
    mark.RejectFile = value("reject_file").value_or("");
    mark.ArchiveTarget = value("archive").value_or("");
    const auto size = NumberOf<std::uint64_t>(value("size").value_or(""));
    const auto modified = NumberOf<std::int64_t>(value("modified").value_or(""));
    if (size && modified) {
        mark.Stamp = platform::FileStamp{*size, *modified};
    }
    return mark;
}

// Values are numbers only, so nothing needs escaping.
std::string FormatNights(const NightCounts& nights) {
    return "stopped=" + std::to_string(nights.Stopped) +
           "\nrefused=" + std::to_string(nights.Refused) +
           "\nlast_refused=" + std::to_string(nights.LastRefused) +
           "\nmissing=" + std::to_string(nights.Missing) + "\n";
}

// A missing or unreadable count reads as 0.
NightCounts ParseNights(std::string_view text) {
    const auto values = KeyValues(text);
    const auto count = [&values](std::string_view key) {
        const auto found = values.find(key);
        return found == values.end() ? 0 : NumberOf<int>(found->second).value_or(0);
    };
    NightCounts nights;
    nights.Stopped = count("stopped");
    nights.Refused = count("refused");
    // last_refused is clamped before the cast, so a negative value becomes 0 instead of wrapping
    // round to a huge size.
    nights.LastRefused = static_cast<std::size_t>(std::max(0, count("last_refused")));
    nights.Missing = count("missing");
    // Counts a person may have edited: never below zero.
    nights.Stopped = std::max(0, nights.Stopped);
    nights.Refused = std::max(0, nights.Refused);
    nights.Missing = std::max(0, nights.Missing);
    return nights;
}

}  // namespace zubk::job
