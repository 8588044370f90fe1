// The names the filter box looks through, one row per object: its display
// name, its alias where it differs, and its type among the workspace's few
// types, kept in one array so that a filter is one pass over it rather
// than a walk of the tree through every object's node and factory.
//
// The table holds handles as keys only; its owner puts and erases rows as
// commands add, change and remove objects. Plain types; one thread.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "DesktopWorkspace.h"
#include "TextFilter.h"

namespace geo2d::desktop {

class NameTable {
public:
    NameTable() = default;
    NameTable(const NameTable&) = delete;
    NameTable& operator=(const NameTable&) = delete;

    // Adds the object's row, or replaces it. Texts are CP936.
    void Put(ObjectHandle object, const std::string& displayName, const std::string& alias,
             const std::string& typeName);
    void Erase(ObjectHandle object);
    void Clear();
    size_t Size() const { return m_rows.size(); }

    // The objects whose display name, alias or type name the filter
    // matches, in no particular order.
    std::vector<ObjectHandle> Matching(const TextFilter& filter) const;

private:
    struct Row {
        ObjectHandle object;
        std::string displayName;
        std::string alias;  // "" when it is the display name
        size_t type;        // in m_types
    };

    size_t TypeIndex(const std::string& typeName);

    std::vector<Row> m_rows;
    std::unordered_map<ObjectHandle, size_t> m_rowOf;
    std::vector<std::string> m_types;
};

}  // namespace geo2d::desktop
