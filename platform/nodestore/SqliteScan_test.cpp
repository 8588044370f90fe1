// The keyed hash of a value row's key (EntryHash): taken from the row kept in
// memory, as the checks take it of the rows the store read, it must equal
// the hash of the same columns as SQLite hands them over, as the checks take
// it of the value index's entries; else every sound file would be refused.
#include "platform/nodestore/SqliteScan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/nodestore/SqliteRowReading.h"

namespace geo2d::nodestore {
namespace {

class HashOfColumns : public ScanSink {
public:
    bool Take(sqlite3_value** c) noexcept override {
        hash = EntryHash::Of(c[0], c[1], c[2]);
        return false;
    }
    uint64_t hash = 0;
};

std::string Hex(const std::string& bytes) {
    std::string hex;
    char two[3];
    for (unsigned char byte : bytes) {
        std::snprintf(two, sizeof two, "%02X", byte);
        hex += two;
    }
    return hex;
}

// The hash of (node, name, id) as a scan of db hands them over; name is a
// blob, or SQL of another kind when given as such.
uint64_t HashOnScan(sqlite3* db, const std::string& node, const std::string& name, long long id) {
    ScanFunction function;
    HashOfColumns sink;
    const std::string sql = "SELECT 1 FROM (SELECT " + node + " AS n, " + name + " AS m, " + std::to_string(id) +
                            " AS i) WHERE geo2d_take(n, m, i)";
    EXPECT_EQ(ScanOn(db, function, sql.c_str(), sink), SQLITE_DONE) << sql;
    return sink.hash;
}

class EntryHashTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK); }
    void TearDown() override { sqlite3_close(db); }
    sqlite3* db = nullptr;
};

TEST_F(EntryHashTest, OfARowInMemoryEqualsOfItsColumns) {
    // Names about the word size, where whole words end and the last few
    // bytes begin, and bytes of zero, which the padding must not confuse.
    const std::vector<std::string> names = {"",         "a",         "host:id",         "host:typ",
                                            "host:kind", "host:visible", "0123456789abcdef", "0123456789abcdefg",
                                            std::string("a\0", 2), std::string("\0\0\0\0\0\0\0\0\0", 9)};
    for (const std::string& name : names) {
        const uint64_t kept = EntryHash::OfKey(42, name, 7);
        EXPECT_EQ(kept, HashOnScan(db, "42", "x'" + Hex(name) + "'", 7)) << Hex(name);
        EXPECT_NE(kept, EntryHash::OfKey(42, name + std::string(1, '\0'), 7)) << Hex(name);
        EXPECT_NE(kept, EntryHash::OfKey(43, name, 7)) << Hex(name);
        EXPECT_NE(kept, EntryHash::OfKey(42, name, 8)) << Hex(name);
    }
    // The same digits as text, or a node as text, are another key.
    EXPECT_NE(EntryHash::OfKey(42, "abc", 7), HashOnScan(db, "42", "'abc'", 7));
    EXPECT_NE(EntryHash::OfKey(42, "abc", 7), HashOnScan(db, "'42'", "x'616263'", 7));
}

// The rows' sum adds the sound rows' hashes, from memory, to what the
// reading summed of the others.
TEST_F(EntryHashTest, TheRowsSumAddsTheSoundRowsToTheReadingsSum) {
    std::vector<ValueRow> values(3);
    values[0] = {1, 5, "host:kind", "layer", true};
    values[1] = {2, 5, "host:type", "{X}", true};
    values[2] = {3, 6, "odd", "", false};
    const uint64_t sound = EntryHash::OfKey(5, "host:kind", 1) + EntryHash::OfKey(5, "host:type", 2);
    EXPECT_EQ(ValueRowsHash(values, 0), sound);
    EXPECT_EQ(ValueRowsHash(values, 1234), sound + 1234);
}

}  // namespace
}  // namespace geo2d::nodestore
