// The description of an exception caught at the host's boundary.
#include "HostBoundary.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

namespace geo2d::host {
namespace {

// Turns the exception being handled into one phrase: the C++ ABI gives the type, which is
// demangled here, and DescribeCurrentException then throws the exception again to read its
// message.
std::string Demangled(const std::type_info* type) {
    if (type == nullptr) return u8"unknown type";
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type->name());
}

}  // namespace

std::string DescribeCurrentException() {
    std::string type = Demangled(abi::__cxa_current_exception_type());
    try {
        // With no exception being handled, this bare throw would end the process through
        // std::terminate.
        throw;
    } catch (const std::exception& e) {
        return type + " (\"" + e.what() + "\")";
    } catch (...) {
        return u8"an exception of type " + type;
    }
}

}  // namespace geo2d::host
