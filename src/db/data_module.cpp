/*
 * Fills the connection component's stored settings: the alias and the parameter lines, of which
 * only USER NAME and PASSWORD are read when opening, and both are left empty here.
 */
#include "db/data_module.h"

namespace zubk {

Tdm1::Tdm1(ServerConnector& connector) : KESTRAVON(connector) {
    KESTRAVON.AliasName = "KESTRAVON";
    KESTRAVON.Params = {
        "DATABASE NAME=",
        "USER NAME=",
        "ODBC DSN=kestravon",
        "OPEN MODE=READ/WRITE",
        "SCHEMA CACHE SIZE=8",
        "SQLQRYMODE=",
        "LANGDRIVER=",
        "SQLPASSTHRU MODE=SHARED AUTOCOMMIT",
        "SCHEMA CACHE TIME=-1",
        "MAX ROWS=-1",
        "BATCH COUNT=200",
        "ENABLE SCHEMA CACHE=FALSE",
        "SCHEMA CACHE DIR=",
        "ENABLE BCD=FALSE",
        "ROWSET SIZE=20",
        "BLOBS TO CACHE=64",
        "PASSWORD=",
    };
}

}  // namespace zubk
