// The checks of a workspace file being opened, run on peeks (SqlitePeek.h)
// on threads of their own while the store's rows are read (on peeks of
// their own, SqliteRowReading.h, or on the store's connection): the check of
// the file's pages (SQLite's quick check), and the comparison of each index
// with its table, which the check of the pages leaves out. The node indexes
// are compared with keys the check reads itself: the keys of the table's
// rows in one scan, then each index entry by entry.
//
// The value index is compared with the value rows as a sum of keyed hashes
// (EntryHash, SqliteScan.h): its entries are summed while the store reads
// the rows, and the store gives the rows' sum (GiveValueRows), or the check
// sums the rows itself when none is given by the time the checks are waited
// for. Only an index whose sum or count disagrees with the rows', or that
// holds one key twice, is compared with them entry by entry, which names
// the row where they disagree.
//
// States: idle, running (between Start and Wait), done. The store starts the
// checks once it holds the file's exclusive lock and writes nothing until it
// has waited for them; destroying the checks waits for them too.
//
// Start, GiveValueRows and Wait are called on the store's thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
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
    // Store's thread, running: every value row was read, in the store's
    // reading of the file the checks look at; their number and the sum of
    // their EntryHash (SqliteScan.h). Not given before the checks are
    // waited for, the rows are read by the check itself.
    void GiveValueRows(size_t count, uint64_t hash);

    // What the check of the value index is given of the rows; Take blocks
    // until the store gives them or the checks are waited for.
    class GivenRows {
    public:
        void Give(size_t count, uint64_t hash);
        void Close();
        bool Take(size_t& count, uint64_t& hash);

    private:
        std::mutex m_mutex;
        std::condition_variable m_changed;
        bool m_bGiven = false, m_bClosed = false;
        size_t m_nCount = 0;
        uint64_t m_nHash = 0;
    };

private:
    struct Check {
        std::thread thread;
        std::string problem;
        std::exception_ptr failure;
    };
    void Join();
    std::vector<Check> m_checks;
    GivenRows m_given;
    bool m_bRunning = false;
};

}  // namespace geo2d::nodestore
