#include "transfer/statement_block.h"

#include <charconv>

namespace zubk {

namespace {

// In ORACLE mode a VARCHAR variable holds at most 16,383 characters on MariaDB; a block holds
// at most 100 statements, whose entries take a few characters each.
constexpr std::string_view kAnswerSize = "4000";

void AppendOracle(std::span<const std::string> statements, std::string& block) {
    block += "DECLARE r VARCHAR(";
    block += kAnswerSize;
    block += ") := ''; BEGIN ";
    for (const std::string& statement : statements) {
        block += statement;
        block += "; r := r || SQL%ROWCOUNT || ','; ";
    }
    block += "SELECT r; END;";
}

void AppendMySql(std::span<const std::string> statements, std::string& block) {
    block += "BEGIN NOT ATOMIC DECLARE r VARCHAR(";
    block += kAnswerSize;
    block += ") DEFAULT ''; ";
    for (const std::string& statement : statements) {
        block += statement;
        block += "; SET r = CONCAT(r, ROW_COUNT(), ','); ";
    }
    block += "SELECT r; END";
}

// NOCOUNT: the row counts of the statements would come as results of their own before the
// one row. XACT_ABORT ON: a failing statement ends the batch with its error, as it ends the
// other forms; without it, most errors would end only the statement and the batch go on.
void AppendMsSql(std::span<const std::string> statements, std::string& block) {
    block += "SET NOCOUNT ON; SET XACT_ABORT ON; DECLARE @r varchar(";
    block += kAnswerSize;
    block += ") = ''; ";
    for (const std::string& statement : statements) {
        block += statement;
        block += "; SET @r = @r + CAST(@@ROWCOUNT AS varchar(20)) + ','; ";
    }
    block += "SELECT @r;";
}

}  // namespace

std::string BuildStatementBlock(std::span<const std::string> statements, SqlDialect dialect) {
    std::string block;
    std::size_t size = 200;
    for (const std::string& statement : statements) {
        size += statement.size() + 120;
    }
    block.reserve(size);
    switch (dialect) {
        case SqlDialect::Oracle:
            AppendOracle(statements, block);
            break;
        case SqlDialect::MySql:
            AppendMySql(statements, block);
            break;
        case SqlDialect::MsSql:
            AppendMsSql(statements, block);
            break;
    }
    return block;
}

std::optional<std::vector<std::int64_t>> ReadBlockAnswer(std::string_view answer,
                                                         std::size_t statementCount) {
    std::vector<std::int64_t> rows;
    while (!answer.empty()) {
        const std::size_t comma = answer.find(',');
        if (comma == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view entry = answer.substr(0, comma);
        answer.remove_prefix(comma + 1);
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(entry.data(), entry.data() + entry.size(), value);
        if (entry.empty() || error != std::errc() || end != entry.data() + entry.size() ||
            value < 0) {
            return std::nullopt;
        }
        rows.push_back(value);
    }
    if (rows.size() != statementCount) {
        return std::nullopt;
    }
    return rows;
}

}  // namespace zubk
