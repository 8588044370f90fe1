// The filter box's table of names (see NameTable.h).
#include "NameTable.h"

namespace geo2d::desktop {

// Keeps the rows in a dense array with a map from handle to row position; Put, Erase and Clear
// change both together, so an object's entry is always its row's index. Type names are stored once
// and rows refer to them by index, so they are dropped only in Clear, along with the rows.
size_t NameTable::TypeIndex(const std::string& typeName) {
    for (size_t i = 0; i < m_types.size(); ++i)
        if (m_types[i] == typeName) return i;
    m_types.push_back(typeName);
    return m_types.size() - 1;
}

void NameTable::Put(ObjectHandle object, const std::string& displayName, const std::string& alias,
                    const std::string& typeName) {
    Row row{object, displayName, alias == displayName ? std::string() : alias, TypeIndex(typeName)};
    auto found = m_rowOf.find(object);
    if (found != m_rowOf.end()) {
        m_rows[found->second] = std::move(row);
        return;
    }
    // The size before the push is the new row's index.
    m_rowOf.emplace(object, m_rows.size());
    m_rows.push_back(std::move(row));
}

// The last row takes the erased row's place.
void NameTable::Erase(ObjectHandle object) {
    auto found = m_rowOf.find(object);
    if (found == m_rowOf.end()) return;
    const size_t at = found->second;
    m_rowOf.erase(found);
    // Erasing row 1 of 4 moves row 3 there and repoints its map entry; the last row needs no move.
    if (at + 1 < m_rows.size()) {
        m_rows[at] = std::move(m_rows.back());
        m_rowOf[m_rows[at].object] = at;
    }
    m_rows.pop_back();
}

void NameTable::Clear() {
    m_rows.clear();
    m_rowOf.clear();
    m_types.clear();
}

// Each type is matched once, not once per object of it.
std::vector<ObjectHandle> NameTable::Matching(const TextFilter& filter) const {
    std::vector<char> typeMatches(m_types.size());
    for (size_t i = 0; i < m_types.size(); ++i) typeMatches[i] = filter.Contains(m_types[i]);
    std::vector<ObjectHandle> found;
    for (const Row& row : m_rows)
        if (typeMatches[row.type] || filter.Contains(row.displayName) || filter.Contains(row.alias))
            found.push_back(row.object);
    return found;
}

}  // namespace geo2d::desktop
