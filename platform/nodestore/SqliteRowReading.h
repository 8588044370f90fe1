// The sinks that take every node row and value row of a workspace file into
// StoreRows where SQLite reads them (SqliteScan.h), and what the reading
// checks of each row. Internal to the node stores.
#pragma once

#include <cstdint>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/nodestore/SqliteScan.h"
#include "platform/nodestore/StoreRows.h"

namespace geo2d::nodestore {

// Each row is filled where it stays: a row moved in would copy its short
// texts once more. Damaged rows are described in rows.problems.
class NodeRowSink : public FillingSink {
public:
    explicit NodeRowSink(StoreRows& rows) : m_rows(rows) {}

private:
    void Fill(sqlite3_value** columns) override;
    StoreRows& m_rows;
};

// The value rows, with damaged ones described in problems, appended to
// values.
class ValueRowSink : public FillingSink {
public:
    ValueRowSink(std::vector<ValueRow>& values, std::vector<std::string>& problems,
                 const RowProgress& progress = RowProgress(), size_t nodes = 0, size_t total = 0)
        : m_values(values), m_problems(problems), m_progress(progress), m_nNodes(nodes), m_nTotal(total) {}
    // The sum of the EntryHash of the rows that are not sound; the sound
    // rows' are taken from memory by the checks (ValueRowsHash).
    uint64_t Hash() const { return m_nHash; }

private:
    void Fill(sqlite3_value** columns) override;
    std::vector<ValueRow>& m_values;
    std::vector<std::string>& m_problems;
    const RowProgress m_progress;
    size_t m_nNodes, m_nTotal;
    uint64_t m_nHash = 0;
};

// The sum of every value row's EntryHash, for the check of the value index:
// the sound rows' taken from memory, added to unsoundHash, the sum the
// reading took of the others (ValueRowSink::Hash). Any thread, while the
// rows stay unchanged.
uint64_t ValueRowsHash(const std::vector<ValueRow>& values, uint64_t unsoundHash);

// Beyond these many nodes, or values per node, a table's highest id is
// checked against its number of rows.
constexpr size_t kPlausibleNodes = size_t(1) << 22;
constexpr size_t kPlausibleValuesPerNode = 64;
// How often a long read tells how far it has come.
constexpr size_t kProgressEvery = 1 << 14;

}  // namespace geo2d::nodestore
