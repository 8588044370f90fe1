// How the host core writes what it tells a person: every text it makes
// (errors, warnings, reports, history labels) is CP936, as the library's own
// texts are, so that names of objects and types pass through it unchanged;
// a front end converts it for its user once, at its own edge.
//
// Paths reach the core in UTF-8 on every platform: SQLite opens UTF-8 paths
// on both, and the core turns a module's path into the system's wide path on
// Windows. So do the operating system's own messages (a loader's reason).
// Where the core names them in a text it makes, it writes them through the
// front end's SystemText.
#pragma once

#include <functional>
#include <string>

namespace geo2d::host {

// Converts a UTF-8 text of the system (a path, a file name, a loader's
// message) to CP936 for a message. Empty: the bytes are taken as they are.
using SystemText = std::function<std::string(const std::string& systemText)>;

// The text through the converter, or as it is when there is none.
inline std::string InMessage(const SystemText& convert, const std::string& systemText) {
    return convert ? convert(systemText) : systemText;
}

}  // namespace geo2d::host
