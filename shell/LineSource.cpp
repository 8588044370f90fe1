// Script input; see LineSource.h.
#include "LineSource.h"

namespace geo2d::shell {

ScriptSource::ScriptSource(std::FILE* file, std::string name) : m_pFile(file), m_strName(std::move(name)) {}

bool ScriptSource::ReadLine(const std::string&, std::string* line) {
    line->clear();
    // An int, so that EOF stays distinct from the byte 0xFF.
    int c;
    bool any = false;
    while ((c = std::fgetc(m_pFile)) != EOF) {
        any = true;
        if (c == '\n') break;
        *line += static_cast<char>(c);
    }
    // False only if nothing was read: a blank line and a last line without a newline both count.
    if (!any) return false;
    if (!line->empty() && line->back() == '\r') line->pop_back();
    ++m_nLine;
    return true;
}

}  // namespace geo2d::shell
