// What a host says when an exception comes out of the library or a module at
// one of its boundaries (a menu pick, a module's entry point, a hook it
// calls): the exception's type and message, in one phrase.
#pragma once

#include <string>

namespace geo2d::host {

// Describes the exception being handled, as `std::runtime_error ("what")`,
// or `an exception of type T` when it carries no message. Call it inside a
// catch block only. CP936 (HostText.h), with the message's bytes passed on as they are.
std::string DescribeCurrentException();

}  // namespace geo2d::host
