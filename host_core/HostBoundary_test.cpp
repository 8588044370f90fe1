// What the host says of an exception caught at its boundary.
#include "HostBoundary.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace geo2d::host {
namespace {

// Checks both shapes of the phrase: Described throws and catches on the spot, so that
// DescribeCurrentException runs inside a handler, as it must.
struct ModulesOwnError {};

template <class Throw>
std::string Described(Throw raise) {
    try {
        raise();
    } catch (...) {
        return DescribeCurrentException();
    }
    // Reached only when raise throws nothing; the empty text then fails the comparison.
    return std::string();
}

TEST(HostBoundaryTest, NamesTheExceptionsTypeAndMessage) {
    EXPECT_EQ(Described([] { throw std::runtime_error("the data source is gone"); }),
              "std::runtime_error (\"the data source is gone\")");
    EXPECT_EQ(Described([] { throw std::bad_alloc(); }), "std::bad_alloc (\"std::bad_alloc\")");
    // An int has no what(), so the phrase falls back to the type.
    EXPECT_EQ(Described([] { throw 42; }), "an exception of type int");
    EXPECT_EQ(Described([] { throw ModulesOwnError(); }),
              "an exception of type geo2d::host::(anonymous namespace)::ModulesOwnError");
}

}  // namespace
}  // namespace geo2d::host
