// What is looked at before a workspace file is opened (its path, its first
// bytes, its permissions), how SQLite is to name it, and how a new one is
// made whole before it is linked in. Internal to the SQLite store.
#pragma once

#include <string>

namespace geo2d::nodestore {

// Why nothing may be opened at path, or "" when an existing file may be
// looked at (exists) or a new one created there; a read-only file is
// refused unless readOnlyAllowed.
std::string CheckPath(const std::string& path, bool& exists, bool readOnlyAllowed = false);
// A path that looks like a URI is still a plain file name.
std::string SqliteFileName(const std::string& path);
// The URI that opens path read-only and as it is: no lock, no log, no file
// made beside it.
std::string AsItIsUri(const std::string& path);
// A file that may not be written, or that lies where no log beside it can
// be made, is only ever read as it is.
bool MayNotBeWritten(const std::string& path);
// The statements that make a fresh workspace in an empty database, in one
// transaction.
std::string FreshWorkspaceSql();
// Makes a whole workspace at path, where nothing is; "" when done, else why
// not.
std::string MakeFreshFile(const std::string& path);

}  // namespace geo2d::nodestore
