// A static object of the start-up module that writes its construction and
// destruction to the journal. Destroyed, it also notes whether the module
// state was still alive (its dialog template still registered), which tells
// whether the state went before it.
#pragma once

#include <string>

#include "StartupJournal.h"

void NoteModuleResourceHandle(const void* instance);
bool ModuleStateAlive();

class StartupRecorder {
public:
    explicit StartupRecorder(const char* name) : m_name(name) { StartupJournalAppend(("+" + m_name).c_str()); }
    ~StartupRecorder() {
        StartupJournalAppend(("-" + m_name + (ModuleStateAlive() ? " (module state alive)" : "")).c_str());
    }
    StartupRecorder(const StartupRecorder&) = delete;
    StartupRecorder& operator=(const StartupRecorder&) = delete;

private:
    std::string m_name;
};
