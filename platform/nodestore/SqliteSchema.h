// What a workspace file may hold besides its rows: the tables and indexes
// this program makes, each exactly as it makes them. A table, index,
// trigger or view of another program (or one of ours it changed) would act
// inside the workspace's own transactions (a trigger fires on our writes, a
// changed index is read one way and written another), so the opening
// refuses the file, and a check lists each such object by name.
//
// Called on the store's thread, inside its read transaction.
#pragma once

#include <string>
#include <vector>

struct sqlite3;

namespace geo2d::nodestore {

// One line per object of db's main schema that is not the workspace's own
// as this program makes it, or of ours that is missing; none for a file
// that holds only its own. A schema that cannot be read is one line too,
// and readable is then false.
std::vector<std::string> ForeignSchemaObjects(sqlite3* db, bool* readable = nullptr);

}  // namespace geo2d::nodestore
