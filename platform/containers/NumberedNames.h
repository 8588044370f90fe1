// NumberedNames: where the platform places a name that may be taken
// already (a manager's key, a sub-node's name): under the name itself when
// it is free, else under the first free of "name#2", "name#3"... Asked of a
// set that its owner keeps, it answers after a few looks at that set however
// many names share the base, where trying each number in turn grows with
// their count.
//
// For each base that was found taken it keeps where the search goes on (a
// number below which every number was taken, or has been given back since)
// and the numbers given back below it. It never holds a name to be free:
// what it offers is looked at in the set first, so names that come into the
// set by other ways (placed under their own name, "a#7" typed by a person)
// need no telling. The owner tells it of every name that leaves the set
// (Released), or, when the set changed in ways it cannot tell, calls
// Forget, after which the next search of each base starts again from 2.
//
// Its owner holds it by value; not thread-safe.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>

namespace geo2d::containers {

class NumberedNames {
public:
    NumberedNames() = default;
    NumberedNames(const NumberedNames&) = delete;
    NumberedNames& operator=(const NumberedNames&) = delete;
    NumberedNames(NumberedNames&&) = default;
    NumberedNames& operator=(NumberedNames&&) = default;

    // The name to place base under: base when isTaken(base) is false, else
    // "base#n" for the least n >= 2 whose name isTaken says is free.
    // isTaken(name) answers for the owner's set as it is now.
    template <class IsTaken>
    std::string FirstFree(const std::string& base, IsTaken isTaken) {
        if (!isTaken(base)) return base;
        Numbers& numbers = m_bases[base];
        while (!numbers.given.empty()) {
            std::string name = Numbered(base, *numbers.given.begin());
            if (!isTaken(name)) return name;
            numbers.given.erase(numbers.given.begin());
        }
        for (;; ++numbers.next) {
            std::string name = Numbered(base, numbers.next);
            if (!isTaken(name)) return name;
        }
    }

    // name has left the owner's set.
    void Released(const std::string& name) {
        std::pair<std::string, unsigned long long> split;
        if (!Split(name, split)) return;
        auto found = m_bases.find(split.first);
        if (found != m_bases.end() && split.second < found->second.next) found->second.given.insert(split.second);
    }

    void Forget() { m_bases.clear(); }

    static std::string Numbered(const std::string& base, unsigned long long n) {
        return base + "#" + std::to_string(n);
    }

private:
    struct Numbers {
        unsigned long long next = 2;
        std::set<unsigned long long> given;
    };

    // The base and number of a name that Numbered could have made:
    // "#" and a decimal number from 2 on without a leading zero at its end.
    static bool Split(const std::string& name, std::pair<std::string, unsigned long long>& split) {
        const size_t hash = name.rfind('#');
        if (hash == std::string::npos || hash + 1 == name.size() || name[hash + 1] == '0') return false;
        if (name.size() - hash - 1 > 19) return false;
        unsigned long long n = 0;
        for (size_t i = hash + 1; i < name.size(); ++i) {
            if (name[i] < '0' || name[i] > '9') return false;
            n = n * 10 + static_cast<unsigned long long>(name[i] - '0');
        }
        if (n < 2) return false;
        split = {name.substr(0, hash), n};
        return true;
    }

    std::map<std::string, Numbers> m_bases;
};

}  // namespace geo2d::containers
