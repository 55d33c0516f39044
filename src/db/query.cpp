#include "db/query.h"

namespace zubk {

void TQuery::ExecSQL() {
    RowsAffected = 0;
    m_database.Open();
    RowsAffected = m_database.Execute(SQL[0]);
}

}  // namespace zubk
