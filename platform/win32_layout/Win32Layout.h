// The layout and values of Win32 declarations as plain texts, so that two
// translation units that cannot see each other's headers (the real
// <windows.h> and <commctrl.h> in one, our declarations in the other) can be
// compared entry by entry: "LVITEMA::iItem" -> "offset 4 size 4",
// "LVM_HITTEST" -> "4114 (4 bytes, unsigned)".
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

namespace geo2d::win32_layout {

struct Entry {
    std::string name;
    std::string description;  // "not declared" when the headers lack it
};

// Everything our declarations declare, described by the real headers.
std::vector<Entry> RealLayout();
// The same, described by our declarations.
std::vector<Entry> StandInLayout();

constexpr char kNotDeclared[] = "not declared";

template <class T>
std::string DescribeType() {
    std::string text = "size " + std::to_string(sizeof(T)) + " align " + std::to_string(alignof(T));
    if constexpr (std::is_pointer_v<T>) text += ", pointer";
    if constexpr (std::is_integral_v<T>) text += std::is_signed_v<T> ? ", signed" : ", unsigned";
    return text;
}

template <class T>
std::string DescribeValue(T value) {
    if constexpr (std::is_pointer_v<T>) {
        return std::string("\"") + value + "\"";
    } else {
        using Wide = std::conditional_t<std::is_signed_v<T>, long long, unsigned long long>;
        return std::to_string(static_cast<Wide>(value)) + " (" + std::to_string(sizeof(T)) + " bytes, " +
               (std::is_signed_v<T> ? "signed" : "unsigned") + ")";
    }
}

}  // namespace geo2d::win32_layout

// The expansion of the generated list and of the samples, the same in both
// translation units.
#define GEO2D_TYPE(name) entries.push_back({"type " #name, ::geo2d::win32_layout::DescribeType<name>()});
#define GEO2D_STRUCT(name) entries.push_back({"struct " #name, ::geo2d::win32_layout::DescribeType<name>()});
#define GEO2D_MEMBER(type, member)                                                          \
    entries.push_back({#type "::" #member, "offset " + std::to_string(offsetof(type, member)) + \
                                               " size " + std::to_string(sizeof(type::member))});
#define GEO2D_CONSTANT(name) entries.push_back({#name, ::geo2d::win32_layout::DescribeValue(name)});
#define GEO2D_MISSING(name) entries.push_back({#name, ::geo2d::win32_layout::kNotDeclared});
#define GEO2D_FUNCTION_MACRO(name) entries.push_back({"macro " #name, "function-like"});
#define GEO2D_SAMPLE(expression) entries.push_back({#expression, ::geo2d::win32_layout::DescribeValue(expression)});
