#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zubk {

// A statement's text for the records of one shape: text of its own, with bytes of the record
// copied in between. Made while one record's statement is written the long way (see
// StatementWriter::RecordInto), then followed for every record of the same shape.
class StatementPlan {
public:
    void AddText(std::string_view text);
    void AddRecordBytes(std::size_t offset, std::size_t length);
    // The statement for record, which must be of the plan's shape.
    void Write(std::string_view record, std::string& statement) const;

private:
    struct Piece {
        std::size_t TextLength;  // of the own text before the record's bytes
        std::size_t RecordOffset;
        std::size_t RecordLength;
    };
    std::string m_text;
    std::vector<Piece> m_pieces;
    std::size_t m_textSinceLastPiece = 0;
    std::size_t m_length = 0;
};

// record with every byte changed for another of its kind (a digit for a digit, a letter for a
// letter, a blank or control byte for one of those, other printable ASCII for other, never an
// apostrophe): a record of the same shape (RecordShape) that shares no byte with the first.
std::string ProbeRecord(std::string_view record);

// Plans by shape, at most shapes of them, each used only after it has proved itself: on the
// record it was made from, and on that record's probe (ProbeRecord). write(record,
// plan, statement) writes a record's statement the long way, noting it in plan when plan is
// not null; shapeOf(record) is the shape, in 0..shapes-1, of a record that may follow a plan.
// A plan that fails either proof is never used; records of its shape are written the long way.
template <std::size_t shapes>
class PlanCache {
public:
    template <typename Write>
    void Build(std::string_view record, std::size_t shape, Write write, std::string& statement) {
        Entry& entry = m_entries.at(shape);
        switch (entry.State) {
            case PlanState::Usable:
                entry.Plan.Write(record, statement);
                return;
            case PlanState::Unusable:
                write(record, nullptr, statement);
                return;
            case PlanState::NotYetMade:
                break;
        }
        write(record, &entry.Plan, statement);
        entry.State =
            Proves(entry.Plan, record, statement, write) ? PlanState::Usable : PlanState::Unusable;
    }

private:
    enum class PlanState { NotYetMade, Usable, Unusable };
    struct Entry {
        PlanState State = PlanState::NotYetMade;
        StatementPlan Plan;
    };

    // The plan gives the statement of the record it was made from, and that of a record of the
    // same shape whose bytes all differ: text that the writer derived from the record and the
    // plan took for its own (a value converted into a string of its own, say) fails the second,
    // and so does a decision on the record's content that its shape does not hold.
    template <typename Write>
    static bool Proves(const StatementPlan& plan, std::string_view record,
                       const std::string& statement, Write write) {
        std::string fromPlan;
        plan.Write(record, fromPlan);
        if (fromPlan != statement) {
            return false;
        }
        const std::string probe = ProbeRecord(record);
        std::string expected;
        write(probe, nullptr, expected);
        plan.Write(probe, fromPlan);
        return fromPlan == expected;
    }

    std::array<Entry, shapes> m_entries;
};

}  // namespace zubk
