// The journal's one text, kept for the life of the process.
#include "StartupJournal.h"

#include <string>

namespace {

std::string& Journal() {
    static std::string* journal = new std::string();
    return *journal;
}

}  // namespace

void StartupJournalAppend(const char* event) { Journal().append(event).push_back('\n'); }

const char* StartupJournalText() { return Journal().c_str(); }

void StartupJournalClear() { Journal().clear(); }
