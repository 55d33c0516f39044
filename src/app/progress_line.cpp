/*
 * Draws a progress line on the terminal that is redrawn in place. Advance limits redraws to one
 * per kRedrawInterval and builds the text with Text. It returns to the line's start with a
 * carriage return and pads with blanks over longer earlier text. m_shownWidth is the widest line
 * drawn so far and is shared by Advance and Clear. Clear blanks that width and resets it.
 */
#include "app/progress_line.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace zubk {

ProgressLine::ProgressLine(std::function<void(std::string_view)> write,
                           std::function<Clock::time_point()> now)
    : m_write(std::move(write)), m_now(std::move(now)), m_start(m_now()), m_lastDraw(m_start) {}

void ProgressLine::Advance(std::size_t recordsDone, std::size_t recordsTotal) {
    const Clock::time_point now = m_now();
    // Calls closer together than kRedrawInterval (250 ms) are dropped without drawing.
    if (now - m_lastDraw < kRedrawInterval) {
        return;
    }
    m_lastDraw = now;
    const std::string text = Text(recordsDone, recordsTotal, now - m_start);
    // The carriage return puts the cursor back at the line's start, so the new text overwrites the
    // old.
    std::string line = "\r" + text;
    // Blanks over what is left of a longer line drawn before.
    if (m_shownWidth > text.size()) {
        // If a 40-column line was drawn before and the new text has 35 columns, 5 blanks cover the
        // rest.
        line.append(m_shownWidth - text.size(), ' ');
    }
    m_shownWidth = std::max(m_shownWidth, text.size());
    m_write(line);
}

namespace {

// "57 s", "12 min 03 s", "2 h 05 min".
std::string TimeLeftText(std::uint64_t seconds) {
    char text[48];
    if (seconds < 60) {
        // Under a minute gives seconds only; under an hour gives minutes and zero-padded seconds,
        // so 723 gives "12 min 03 s". From an hour on, seconds are dropped: 7500 gives "2 h 05
        // min".
        std::snprintf(text, sizeof text, "%llu s", static_cast<unsigned long long>(seconds));
    } else if (seconds < 3600) {
        std::snprintf(text, sizeof text, "%llu min %02llu s",
                      static_cast<unsigned long long>(seconds / 60),
                      static_cast<unsigned long long>(seconds % 60));
    } else {
        std::snprintf(text, sizeof text, "%llu h %02llu min",
                      static_cast<unsigned long long>(seconds / 3600),
                      static_cast<unsigned long long>(seconds % 3600 / 60));
    }
    return text;
}

}  // namespace

std::string ProgressLine::Text(std::size_t recordsDone, std::size_t recordsTotal,
                               std::chrono::duration<double> elapsed) {
    const double seconds = elapsed.count();
    // With no time elapsed the rate is 0, which also suppresses the time left below.
    const double rate = seconds > 0 ? static_cast<double>(recordsDone) / seconds : 0.0;
    // The percentage is truncated: 1200 of 50000 is 2.4, shown as 2. A total of 0 shows 100.
    const std::size_t percent =
        recordsTotal == 0 ? 100
                          : static_cast<std::size_t>(100.0 * static_cast<double>(recordsDone) /
                                                     static_cast<double>(recordsTotal));
    char text[128];
    std::snprintf(text, sizeof text, "%zu von %zu Saetzen (%zu %%), %.0f Saetze/s", recordsDone,
                  recordsTotal, percent, rate);
    std::string line = text;
    // Without a record done yet there is no rate to tell the time left by.
    if (rate > 0 && recordsDone <= recordsTotal) {
        // For example, 48800 records left at 850 records/s is 57.4 s, rounded to "noch 57 s".
        const double left = static_cast<double>(recordsTotal - recordsDone) / rate;
        line += ", noch " + TimeLeftText(static_cast<std::uint64_t>(std::llround(left)));
    }
    return line;
}

void ProgressLine::Clear() {
    // Nothing was drawn, so there is nothing to wipe and nothing is written.
    if (m_shownWidth == 0) {
        return;
    }
    // m_shownWidth blanks framed by carriage returns: back to the start, overwrite the widest
    // text, then back to the start for the next output.
    std::string blank(m_shownWidth + 2, ' ');
    blank.front() = '\r';
    blank.back() = '\r';
    m_write(blank);
    m_shownWidth = 0;
}

}  // namespace zubk
