// The journal of a test module's start-up and tear-down: a shared library of
// its own, linked by the module and by the test, so that it is there before
// the module's first constructor runs and still there after its unload.
#pragma once

#if defined(_WIN32)
#if defined(GEO2D_STARTUP_JOURNAL_BUILDING)
#define STARTUP_JOURNAL_API __declspec(dllexport)
#else
#define STARTUP_JOURNAL_API __declspec(dllimport)
#endif
#else
#define STARTUP_JOURNAL_API __attribute__((visibility("default")))
#endif

// Appends one event; events are short texts ("+theApp", "InitInstance").
extern "C" STARTUP_JOURNAL_API void StartupJournalAppend(const char* event);
// The events so far, each followed by '\n'; valid until the next call.
extern "C" STARTUP_JOURNAL_API const char* StartupJournalText();
extern "C" STARTUP_JOURNAL_API void StartupJournalClear();
