// The checks of a workspace file being opened, run on peeks (SqlitePeek.h)
// on threads of their own while the store's rows are read (on a peek of
// their own, SqliteRowReading.h, or on the store's connection): the check of the file's pages (SQLite's quick check), and the
// comparison of each index with its table, which the check of the pages
// leaves out. Each peek reads what it compares itself: the keys of a
// table's rows in one scan, then its index entry by entry.
//
// States: idle, running (between Start and Wait), done. The store starts the
// checks once it holds the file's exclusive lock and writes nothing until it
// has waited for them; destroying the checks waits for them too.
//
// Start and Wait are called on the store's thread.
#pragma once

#include <exception>
#include <string>
#include <thread>
#include <vector>

namespace geo2d::nodestore {

class OpeningChecks {
public:
    OpeningChecks() = default;
    ~OpeningChecks();
    OpeningChecks(const OpeningChecks&) = delete;
    OpeningChecks& operator=(const OpeningChecks&) = delete;

    // Starts every check of the file SQLite opens by name. False, with
    // nothing left running, when they cannot run beside the store (no
    // threads, a SQLite for one thread, a file not in write-ahead-log
    // mode): the store then checks on its own connection.
    bool Start(const std::string& name);
    bool Running() const { return m_bRunning; }
    // Blocks until every check is over; one line per problem found, the
    // pages first, then each index ("the file is corrupt (...)"). An
    // exception thrown in a check (out of memory) is thrown again here.
    std::vector<std::string> Wait();
    // Blocks until every check is over; true only when each ran to its end
    // and found nothing. For a store closed before it waited: a file not
    // known to be sound is left as it is.
    bool Passed();

private:
    struct Check {
        std::thread thread;
        std::string problem;
        std::exception_ptr failure;
    };
    void Join();
    std::vector<Check> m_checks;
    bool m_bRunning = false;
};

}  // namespace geo2d::nodestore
