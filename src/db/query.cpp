/*
 * Executes SQL's first line; RowsAffected is cleared first, so a failure leaves it empty.
 */
#include "db/query.h"

namespace zubk {

void TQuery::ExecSQL() {
    RowsAffected.reset();
    m_database.Open();
    RowsAffected = m_database.Execute(SQL[0]);
}

}  // namespace zubk
