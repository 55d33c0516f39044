#include "transfer/record_framing.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>

namespace zubk {

namespace {

constexpr char kEndOfFileMark = '\x1A';
constexpr std::uint64_t kStep = kBookingRecordLength;
// ddmmyyhhmmss at the start of every record.
constexpr std::uint64_t kDateAndTimeLength = 12;
// How many records in a row must begin with a date and time at another offset before the
// stream is read at that offset (fewer where fewer are left).
constexpr std::uint64_t kRecordsThatShowAStep = 3;
// How far around a record without a date and time the step is looked for and weighed: the
// records before it that may already be shifted, and those after it that show the new step.
constexpr std::uint64_t kWeighedBefore = 3 * kStep;
constexpr std::uint64_t kWeighedAfter = 5 * kStep;

std::string_view WithoutEndMarks(std::string_view content) {
    while (!content.empty() && content.back() == '\0') {
        content.remove_suffix(1);
    }
    if (!content.empty() && content.back() == kEndOfFileMark) {
        content.remove_suffix(1);
    }
    return content;
}

std::string_view WithoutFinalLineEnd(std::string_view data) {
    if (!data.empty() && data.back() == '\n') {
        data.remove_suffix(1);
        if (!data.empty() && data.back() == '\r') {
            data.remove_suffix(1);
        }
    }
    return data;
}

// Where a stream lost its step: the record [PieceStart, Resume) is the piece that holds the
// loss, and the records from Resume on keep the new step.
struct StepLoss {
    std::uint64_t PieceStart = 0;
    std::uint64_t Resume = 0;
};

// Which offsets of the data begin with a date and time, each found once: a search for the step
// asks for the same offsets near each other again and again, as do the searches at the records
// after it. Kept for a stretch of offsets around the last one asked for.
class DateMap {
public:
    explicit DateMap(std::string_view data) : m_data(data) {}

    bool Dated(std::uint64_t offset) {
        if (offset < m_base || offset - m_base >= kSpan) {
            m_base = offset - std::min(offset, kBehind);
            m_known.fill(kUnknown);
        }
        std::uint8_t& known = m_known[static_cast<std::size_t>(offset - m_base)];
        if (known == kUnknown) {
            known = StartsWithDateAndTime(m_data, static_cast<std::size_t>(offset)) ? kYes : kNo;
        }
        return known == kYes;
    }

private:
    // A search reaches about three records back and eight ahead of where it starts.
    static constexpr std::size_t kSpan = 512;
    static constexpr std::uint64_t kBehind = 160;
    static constexpr std::uint8_t kUnknown = 0;
    static constexpr std::uint8_t kNo = 1;
    static constexpr std::uint8_t kYes = 2;

    std::string_view m_data;
    std::uint64_t m_base = std::numeric_limits<std::uint64_t>::max();  // nothing asked yet
    std::array<std::uint8_t, kSpan> m_known{};
};

// Looks for where the records go on when the record at the step at `at` has no date and time.
// The stream keeps its step from `from` on, at the records `from` + 33 k. Every other offset
// near `at` whose records show a date and time (ShowsAStep) is weighed against going on at the
// step, over a window of three records before `at` and five after it. Each way of reading the
// bytes counts what it must take for damage or chance:
// - every record it reads that has no date and time, and a short last record it leaves;
// - every date and time it finds where it reads no record start (a coincidence);
// - the piece it refuses, and one more for a piece of digits too short to hold a date and time
//   (a record cut short within its date, or digits that grew the next record at its front,
//   whose date may then look right one byte off).
// A loss of step is read only where it counts strictly fewer than going on at the step. The
// record next to a piece can often take its place at the price of one coincidence (a byte
// missing in a date can leave a date that looks right one byte off): the same piece one record
// earlier or later. So the piece spans every cut to the best offset that counts as little as
// the cheapest, and those that count one more with a piece of the same length, and the records
// next to it are refused with it rather than read with a wrong date. Only a piece that is one
// record saved as UTF-8 is taken as exactly that record.
class StepSearch {
public:
    StepSearch(std::string_view data, DateMap& dates, std::uint64_t from, std::uint64_t at)
        : m_data(data),
          m_dates(dates),
          m_from(from),
          m_at(at),
          m_low(at - std::min(at - from, kWeighedBefore)),
          m_high(std::min<std::uint64_t>(at + kWeighedAfter, data.size())) {}

    // atTheEnd: the records from `at` on are the last of a file that does not end with a
    // whole record at the step. There a cut that explains the bytes only as well as the step
    // does, or two offsets that explain them alike, leave no reading certain, and every record
    // from the first such cut to the end is refused as one piece.
    std::optional<StepLoss> Find(bool atTheEnd) const {
        std::optional<StepLoss> best;
        std::uint64_t bestCost = std::numeric_limits<std::uint64_t>::max();
        bool bestShared = false;
        std::uint64_t sharedStart = std::numeric_limits<std::uint64_t>::max();
        const std::uint64_t first = m_at - std::min<std::uint64_t>(m_at - m_from, kStep - 1);
        const std::uint64_t last = m_at + kStep - 1;
        std::array<bool, kStep> classSeen{};
        std::optional<Starts> kept;
        std::uint64_t stepClass = (first - m_from) % kStep;
        for (std::uint64_t x = first; x <= last;
             ++x, stepClass = stepClass + 1 == kStep ? 0 : stepClass + 1) {
            if (stepClass == 0 || classSeen[stepClass] || !ShowsAStep(x)) {
                continue;
            }
            classSeen[stepClass] = true;
            if (!kept) {
                kept = StartsOf(0);
            }
            Cut cut = BestCut(*kept, stepClass);
            if (!cut.Loss || cut.Cost > cut.Stay || (cut.Cost == cut.Stay && !atTheEnd)) {
                continue;
            }
            if (cut.Cost == cut.Stay) {
                cut.Loss->Resume = m_data.size();
            }
            if (cut.Cost < bestCost) {
                best = cut.Loss;
                bestCost = cut.Cost;
                bestShared = false;
                sharedStart = cut.Loss->PieceStart;
            } else if (cut.Cost == bestCost) {
                bestShared = true;
                sharedStart = std::min(sharedStart, cut.Loss->PieceStart);
            }
        }
        // Two other offsets that explain the bytes alike: neither is certain. In the middle
        // of a file the records stay at the step as they are; at its end they are refused.
        if (bestShared) {
            if (!atTheEnd) {
                return std::nullopt;
            }
            return StepLoss{sharedStart, m_data.size()};
        }
        return best;
    }

private:
    struct Cut {
        std::optional<StepLoss> Loss;  // spanning every cut it takes (see the class)
        std::uint64_t Cost = 0;        // of the cheapest
        std::uint64_t Stay = 0;        // of going on at the step
    };

    bool Dated(std::uint64_t offset) const { return m_dates.Dated(offset); }

    bool AllDigits(std::uint64_t offset, std::uint64_t length) const {
        const std::string_view bytes =
            m_data.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
        return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= '0' && c <= '9'; });
    }

    // Whether the records from x on begin with a date and time, three of them, the first a
    // whole record. Where fewer are left, they must also end with the file: so few dates could
    // be a coincidence.
    bool ShowsAStep(std::uint64_t x) const {
        if (x + kStep > m_data.size()) {
            return false;
        }
        for (std::uint64_t i = 0; i < kRecordsThatShowAStep; ++i) {
            const std::uint64_t start = x + i * kStep;
            if (start + kDateAndTimeLength > m_data.size()) {
                return (m_data.size() - x) % kStep == 0;
            }
            if (!Dated(start)) {
                return false;
            }
        }
        return true;
    }

    // The record starts of a step class in the window, in order (class 0 is the step kept),
    // and whether each begins with a date and time. The window holds nine at most.
    struct Starts {
        std::array<std::uint64_t, 10> Offsets{};
        std::array<bool, 10> Dated{};
        std::size_t Count = 0;
    };
    Starts StartsOf(std::uint64_t stepClass) const {
        Starts starts;
        std::uint64_t start = m_from + stepClass;
        if (start < m_low) {
            start += (m_low - start + kStep - 1) / kStep * kStep;
        }
        for (; start + kDateAndTimeLength <= m_high && starts.Count < starts.Offsets.size();
             start += kStep) {
            starts.Offsets[starts.Count] = start;
            starts.Dated[starts.Count] = Dated(start);
            ++starts.Count;
        }
        return starts;
    }

    // The cheapest cut to the step class, against the records kept at the step.
    Cut BestCut(const Starts& kept, std::uint64_t stepClass) const {
        const Starts other = StartsOf(stepClass);
        const auto count = [](bool counts) -> std::uint64_t { return counts ? 1 : 0; };
        const bool toTheEnd = m_high == m_data.size();
        const auto shortEnd = [&](std::uint64_t start) {
            return count(toTheEnd && (m_data.size() - start) % kStep != 0);
        };
        // How many before index i are undated (kept) or dated (other), for every i.
        std::array<std::uint64_t, 11> keptUndatedBefore{};
        std::array<std::uint64_t, 11> otherDatedBefore{};
        for (std::size_t i = 0; i < kept.Count; ++i) {
            keptUndatedBefore[i + 1] = keptUndatedBefore[i] + count(!kept.Dated[i]);
        }
        for (std::size_t i = 0; i < other.Count; ++i) {
            otherDatedBefore[i + 1] = otherDatedBefore[i] + count(other.Dated[i]);
        }
        const std::uint64_t keptDated = kept.Count - keptUndatedBefore[kept.Count];
        const std::uint64_t otherDated = otherDatedBefore[other.Count];
        Cut cut;
        cut.Stay = shortEnd(m_from) + keptUndatedBefore[kept.Count] + otherDated;

        // Every cut: a piece from a record kept at the step (from g on) to a record of the
        // class (from a on), or, where the window reaches the end of a file that does not end
        // with a whole record at the step, to the end (a == other.Count).
        struct Candidate {
            std::uint64_t PieceStart;
            std::uint64_t Resume;
            std::uint64_t Cost;
        };
        // Left uninitialised: only those written are read.
        std::array<Candidate, std::size_t{10} * 11> candidates;
        std::size_t candidateCount = 0;
        cut.Cost = std::numeric_limits<std::uint64_t>::max();
        for (std::size_t g = 0; g < kept.Count && kept.Offsets[g] <= m_at; ++g) {
            const std::uint64_t pieceStart = kept.Offsets[g];
            // Kept records: undated before the piece, dated after its start.
            const std::uint64_t keptCost =
                keptUndatedBefore[g] + (keptDated - (g + 1 - keptUndatedBefore[g + 1]));
            const bool endsWhole = (m_data.size() - pieceStart) % kStep == 0;
            for (std::size_t a = 0; a <= other.Count; ++a) {
                const std::uint64_t resume = a < other.Count ? other.Offsets[a] : m_data.size();
                if (resume <= pieceStart || (a == other.Count && (!toTheEnd || endsWhole))) {
                    continue;
                }
                // Other records: dated before the resume, undated from it.
                const std::uint64_t otherCost =
                    otherDatedBefore[a] + (other.Count - a) - (otherDated - otherDatedBefore[a]);
                std::uint64_t cost = 1 + shortEnd(resume) + keptCost + otherCost;
                if (resume - pieceStart < kDateAndTimeLength &&
                    AllDigits(pieceStart, resume - pieceStart)) {
                    ++cost;
                }
                candidates[candidateCount++] = {pieceStart, resume, cost};
                cut.Cost = std::min(cut.Cost, cost);
            }
        }
        // The lengths of the cheapest pieces; one of them may be a record saved as UTF-8, which
        // takes two or three bytes for a character beyond ASCII.
        std::array<std::uint64_t, std::size_t{10} * 11> bestLengths;
        std::size_t bestLengthCount = 0;
        for (std::size_t i = 0; i < candidateCount; ++i) {
            const Candidate& candidate = candidates[i];
            if (candidate.Cost != cut.Cost) {
                continue;
            }
            const std::uint64_t length = candidate.Resume - candidate.PieceStart;
            if (length > kStep && length <= 3 * kStep &&
                IsUtf8OfOneRecord(m_data.substr(static_cast<std::size_t>(candidate.PieceStart),
                                                static_cast<std::size_t>(length)))) {
                cut.Loss = StepLoss{candidate.PieceStart, candidate.Resume};
                return cut;
            }
            if (std::find(bestLengths.begin(), bestLengths.begin() + bestLengthCount, length) ==
                bestLengths.begin() + bestLengthCount) {
                bestLengths[bestLengthCount++] = length;
            }
        }
        // The pieces of the cheapest cuts, and of those that count one more with a piece as
        // long, shifted by whole records.
        for (std::size_t i = 0; i < candidateCount; ++i) {
            const Candidate& candidate = candidates[i];
            const std::uint64_t length = candidate.Resume - candidate.PieceStart;
            if (candidate.Cost > cut.Cost + 1 ||
                (candidate.Cost > cut.Cost &&
                 std::find(bestLengths.begin(), bestLengths.begin() + bestLengthCount, length) ==
                     bestLengths.begin() + bestLengthCount)) {
                continue;
            }
            if (!cut.Loss) {
                cut.Loss = StepLoss{candidate.PieceStart, candidate.Resume};
            }
            cut.Loss->PieceStart = std::min(cut.Loss->PieceStart, candidate.PieceStart);
            cut.Loss->Resume = std::max(cut.Loss->Resume, candidate.Resume);
        }
        return cut;
    }

    std::string_view m_data;
    DateMap& m_dates;
    std::uint64_t m_from;
    std::uint64_t m_at;
    std::uint64_t m_low;
    std::uint64_t m_high;
};

// A piece that begins with a date and time begins a record of its own: one cut short or grown.
// Without one it may as well be bytes that slipped into the record before it, near its end,
// whose first 33 bytes then look right with a byte of the slip in its last column: that record
// is refused with the piece.
void TakeInTheRecordBefore(std::string_view body, std::uint64_t from, StepLoss& loss) {
    if (loss.PieceStart >= from + kStep &&
        !StartsWithDateAndTime(body, static_cast<std::size_t>(loss.PieceStart))) {
        loss.PieceStart -= kStep;
    }
}

}  // namespace

bool StartsWithDateAndTime(std::string_view data, std::size_t offset) {
    if (offset > data.size() || data.size() - offset < kDateAndTimeLength) {
        return false;
    }
    const char* digits = data.data() + offset;
    // One pass without an early exit, which the compiler turns into vector instructions.
    unsigned char nonDigits = 0;
    for (std::size_t i = 0; i < kDateAndTimeLength; ++i) {
        nonDigits |= static_cast<unsigned char>(static_cast<unsigned char>(digits[i] - '0') > 9);
    }
    if (nonDigits != 0) {
        return false;
    }
    const auto two = [digits](std::size_t at) {
        return (digits[at] - '0') * 10 + digits[at + 1] - '0';
    };
    const int day = two(0);
    const int month = two(2);
    return day >= 1 && day <= 31 && month >= 1 && month <= 12 && two(6) <= 23 && two(8) <= 59 &&
           two(10) <= 59;
}

InputFileDamaged::InputFileDamaged(std::uint64_t offset)
    : std::runtime_error("NUL-Byte an Byte " + std::to_string(offset) +
                         ", die Datei ist beschaedigt"),
      m_offset(offset) {}

InputRecord FramedRecords::operator[](std::size_t index) const {
    InputRecord record = m_lines ? OnLine(index) : InStream(index);
    record.LastInFile = index + 1 == m_count;
    return record;
}

InputRecord FramedRecords::InStream(std::size_t index) const {
    // Nearly every stream is one run.
    auto run = m_runs.begin();
    if (m_runs.size() > 1) {
        run = std::upper_bound(m_runs.begin(), m_runs.end(), index,
                               [](std::size_t i, const StreamRun& r) { return i < r.FirstIndex; }) -
              1;
    }
    const std::uint64_t end = run + 1 != m_runs.end() ? (run + 1)->Offset : m_data.size();
    std::size_t step = index - run->FirstIndex;
    if (run->Step > run->Offset) {
        if (step == 0) {
            return InputRecord{m_data.substr(run->Offset, run->Step - run->Offset), index + 1,
                               run->Offset, true};
        }
        --step;
    }
    const std::uint64_t start = run->Step + step * kStep;
    return InputRecord{m_data.substr(start, std::min(kStep, end - start)), index + 1, start};
}

std::uint64_t FramedRecords::LineStart(std::size_t index) const {
    const std::uint64_t wraps = static_cast<std::uint64_t>(
        std::upper_bound(m_lineStartWraps.begin(), m_lineStartWraps.end(), index) -
        m_lineStartWraps.begin());
    return (wraps << 32) | m_lineStarts[index];
}

InputRecord FramedRecords::OnLine(std::size_t index) const {
    const std::uint64_t start = LineStart(index);
    std::size_t end = m_data.find('\n', start);
    if (end == std::string_view::npos) {
        end = m_data.size();
    }
    std::string_view line = m_data.substr(start, end - start);
    if (line.back() == '\r') {
        line.remove_suffix(1);
    }
    return InputRecord{line, index + 1, start};
}

FramedRecords FrameRecords(std::string_view content) {
    const std::string_view data = WithoutEndMarks(content);
    if (const auto nul = data.find('\0'); nul != std::string_view::npos) {
        throw InputFileDamaged(nul);
    }
    FramedRecords records;
    const std::string_view body = WithoutFinalLineEnd(data);
    if (body.find('\n') != std::string_view::npos) {
        records.m_data = data;
        records.m_lines = true;
        // Room for every line at once: growing by doubling would hold up to three times the
        // index for a moment.
        records.m_lineStarts.reserve(
            static_cast<std::size_t>(std::count(data.begin(), data.end(), '\n')) + 1);
        std::uint64_t wrap = 0;
        std::size_t start = 0;
        while (start < data.size()) {
            std::size_t end = data.find('\n', start);
            if (end == std::string_view::npos) {
                end = data.size();
            }
            // Not empty, and not a CR alone.
            if (end - start > 1 || (end - start == 1 && data[start] != '\r')) {
                while ((static_cast<std::uint64_t>(start) >> 32) > wrap) {
                    records.m_lineStartWraps.push_back(records.m_lineStarts.size());
                    ++wrap;
                }
                records.m_lineStarts.push_back(static_cast<std::uint32_t>(start));
            }
            start = end + 1;
        }
        records.m_count = records.m_lineStarts.size();
        return records;
    }

    records.m_data = body;
    DateMap dates(body);
    std::uint64_t from = 0;
    std::uint64_t pieceStart = 0;
    std::uint64_t at = 0;
    std::size_t count = 0;
    const auto addRun = [&](std::uint64_t end) {
        records.m_runs.push_back({count, pieceStart, from});
        count += (from > pieceStart ? 1 : 0) +
                 static_cast<std::size_t>((end - from + kStep - 1) / kStep);
    };
    while (at + kDateAndTimeLength <= body.size()) {
        if (StartsWithDateAndTime(body, static_cast<std::size_t>(at))) {
            at += kStep;
            continue;
        }
        const bool last = at + kStep > body.size();
        std::optional<StepLoss> loss = StepSearch(body, dates, from, at).Find(last);
        if (!loss && last && at >= from + kStep) {
            // A short last piece that could show a date but has none, and no step that
            // explains it: no record cut short at the end of the file, but bytes too many in the
            // record before it or garbage after it; the two are refused as one.
            loss = StepLoss{at - kStep, body.size()};
        }
        if (!loss) {
            // A record without a date that keeps the step: read as it is.
            at += kStep;
            continue;
        }
        TakeInTheRecordBefore(body, from, *loss);
        if (loss->PieceStart > pieceStart) {
            addRun(loss->PieceStart);
        }
        pieceStart = loss->PieceStart;
        from = at = loss->Resume;
    }
    // A file that does not end with a whole record at the step: another step may end it
    // whole. Without one, a piece too short to show a date (or one with a date) is taken for a
    // record cut short at the end of the file, as always; but where the record before it is a
    // record of 33 characters saved as UTF-8, the two are that record.
    if (const std::uint64_t tail = (body.size() - from) % kStep;
        tail != 0 && body.size() - from > kStep) {
        const std::uint64_t last = body.size() - tail - kStep;
        std::optional<StepLoss> loss = StepSearch(body, dates, from, body.size() - tail).Find(true);
        if (!loss && tail < kDateAndTimeLength &&
            IsUtf8OfOneRecord(body.substr(static_cast<std::size_t>(last)))) {
            loss = StepLoss{last, body.size()};
        }
        if (loss) {
            TakeInTheRecordBefore(body, from, *loss);
            if (loss->PieceStart > pieceStart) {
                addRun(loss->PieceStart);
            }
            pieceStart = loss->PieceStart;
            from = loss->Resume;
        }
    }
    if (!body.empty()) {
        addRun(body.size());
    }
    records.m_count = count;
    return records;
}

}  // namespace zubk
