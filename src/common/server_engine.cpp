/*
 * Maps a driver's product name to a ServerEngine by its prefix; any other name gives Other.
 */
#include "common/server_engine.h"

namespace zubk {

ServerEngine EngineFromProductName(std::string_view dbmsName) {
    const auto starts = [&](std::string_view prefix) {
        // substr clamps to the name's length, so a shorter name compares unequal instead of
        // throwing.
        return dbmsName.substr(0, prefix.size()) == prefix;
    };
    if (starts("MariaDB")) {
        return ServerEngine::MariaDb;
    }
    if (starts("MySQL")) {
        return ServerEngine::MySql;
    }
    if (starts("Oracle")) {
        return ServerEngine::Oracle;
    }
    if (starts("Microsoft SQL Server")) {
        return ServerEngine::SqlServer;
    }
    return ServerEngine::Other;
}

}  // namespace zubk
