// The SQLite store's side of its checks: waiting for the opening's checks
// (or running them here), taking what they found, and the file-level checks
// of a store open only to be checked.
#include <sqlite3.h>

#include "platform/nodestore/SqliteOpeningChecks.h"
#include "platform/nodestore/SqliteSchema.h"
#include "platform/nodestore/SqliteScan.h"
#include "platform/nodestore/SqliteSql.h"
#include "platform/nodestore/SqliteStoreStatements.h"

namespace geo2d::nodestore {

namespace {


std::string ColumnBytes(sqlite3_stmt* statement, int column) {
    const void* data = sqlite3_column_blob(statement, column);
    return data ? std::string(static_cast<const char*>(data), static_cast<size_t>(sqlite3_column_bytes(statement, column)))
                : std::string();
}

}  // namespace

// The checks may have been waited for already, by a change asked for while
// the rows came: what they found is then the failure kept for every change.
// rows, when given and read, are what the checks share and where their
// problems go.
bool SqliteNodeStore::TakeOpeningChecks(StoreRows* rows, bool read, uint64_t valueHash) {
    if (m_opening == Opening::OnlyChecking && rows && read) {
        const std::vector<std::string> problems = CompareIndexesWithRows(m_pDb, *m_pScanFunction, *rows, valueHash);
        rows->problems.insert(rows->problems.end(), problems.begin(), problems.end());
    }
    if (m_opening == Opening::CheckingBeside || m_opening == Opening::CheckingHere) {
        const std::vector<std::string> problems = RunChecks(rows && read ? rows : nullptr, valueHash);
        if (problems.empty()) OpenGate();
        else Refuse(problems);
        AssertInvariants();
        if (!problems.empty() && rows && read) {
            rows->problems.insert(rows->problems.end(), problems.begin(), problems.end());
            return true;
        }
    } else if (m_opening == Opening::Refused && rows && read) {
        rows->problems.push_back(m_strCheckFailure);
        return true;
    }
    return m_opening == Opening::Refused ? Fail(m_strCheckFailure) : read;
}

// Beside: waited for. Here: run on the store's connection, with the rows
// read, when there are any.
std::vector<std::string> SqliteNodeStore::RunChecks(const StoreRows* rows, uint64_t valueHash) {
    if (m_pChecks) {
        const std::unique_ptr<OpeningChecks> checks = std::move(m_pChecks);
        return checks->Wait();
    }
    GivenRows given;
    if (rows) {
        given.GiveNodes(rows->nodes);
        given.GiveValues(rows->values, valueHash);
    }
    given.Close();
    return CheckOpenedFile(m_pDb, *m_pScanFunction, given);
}

void SqliteNodeStore::Refuse(const std::vector<std::string>& problems) {
    KeepFileAsItIs();
    m_strCheckFailure = problems.front();
    m_opening = Opening::Refused;
}

std::vector<std::string> SqliteNodeStore::FileProblems(int limit) {
    std::vector<std::string> problems = ForeignSchemaObjects(m_pDb);
    const std::string sql = sql::kIntegrityCheckOf + std::to_string(limit) + ")";
    Statement statement;
    if (nodestore::Prepare(m_pDb, sql.c_str(), statement) != SQLITE_OK) {
        problems.push_back(std::string("the integrity check cannot run: ") + sqlite3_errmsg(m_pDb));
        return problems;
    }
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        std::string line = ColumnBytes(statement.get(), 0);
        if (line != "ok") problems.push_back("the integrity check: " + OneLine(line));
    }
    if (rc != SQLITE_DONE) problems.push_back(std::string("the integrity check failed: ") + sqlite3_errmsg(m_pDb));
    return problems;
}

}  // namespace geo2d::nodestore
