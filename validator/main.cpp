// geo2d-validate: checks a module of layer and element types the way the
// host will use it, each check in a child process of its own, and reports
// what it found: a human-readable report, or JSON with --json. Exit status 0
// only when every check run passed; 1 when one failed; 2 for a file that is
// not a module or a wrong command line.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "ModuleChecks.h"
#include "ShellSystem.h"

namespace {

// The report, written at once when it is complete (as UTF-16 at a Windows
// console, see WriteText).
std::string g_report;

// Appends to g_report and writes nothing itself; main sends the whole text out at its end. Short
// pieces are formatted once in the stack buffer, longer ones a second time in a string of the
// exact size.
void Print(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    char buffer[4096];
    const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    // A negative length is a formatting error: that piece is left out of the report and the rest
    // goes on.
    if (length < 0) return;
    // The length does not count the terminating zero, so 4095 bytes still fit here, while 4096
    // would have lost their last byte and take the longer way below.
    if (static_cast<size_t>(length) < sizeof buffer) {
        g_report.append(buffer, static_cast<size_t>(length));
        return;
    }
    // One byte more than the text, because vsnprintf also writes a terminating zero; pop_back
    // takes it off again, or the report would hold a zero byte.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    // The first vsnprintf used up the argument list, so it must be started anew before it is read
    // again.
    va_start(arguments, format);
    std::vsnprintf(&text[0], text.size(), format, arguments);
    va_end(arguments);
    text.pop_back();
    g_report += text;
}

const char* const kUsage =
    u8R"(usage: geo2d-validate [--level 1|2|3] [--json] MODULE

Checks a module of layer and element types as the host will use it. Each
check runs in a child process, so that a crash is a finding and not the end.
  level 1  loads, version handshake, exported entries, registration, names
  level 2  + creating every type, every menu item with OK/Cancel/Yes/No, no
           object removed but by the delete items
  level 3  + every path of every dialog (Esc, close box, each refusal), save
           and reopen (the default)
Every finding names the module, the type and its GUID, and the check.
Exit status: 0 every check passed, 1 a check failed, 2 not a module.
)";

// Answers the text with its quotes, so callers put a bare %s in their formats. Bytes from 0x80 up
// pass unchanged, which keeps UTF-8 whole.
std::string JsonText(const std::string& text) {
    std::string out = "\"";
    // Must be unsigned: as a signed char, a UTF-8 byte such as 0xE5 would be negative, fall below
    // 0x20 and be escaped as a control character.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string Subject(const geo2d::validate::Validation& v, const geo2d::validate::Finding& f) {
    std::string subject = v.module;
    // A finding about the module as a whole has neither type nor GUID and is named by the file
    // alone; otherwise the form is "module: type guid".
    if (!f.type.empty() || !f.guid.empty()) subject += ": " + f.type + " " + f.guid;
    return subject;
}

void PrintHuman(const geo2d::validate::Validation& v) {
    Print(u8"geo2d-validate: %s (%s), level %d\n", v.module.c_str(), v.path.c_str(), v.level);
    // Each check raises exactly one of these, so the three add up to the number of checks in the
    // last line.
    int passed = 0, failed = 0, skipped = 0;
    for (const auto& check : v.checks) {
        // run is asked first, because Passed() is false for a skipped check too and would mark it
        // FAIL.
        const char* mark = !check.run ? "skip" : check.Passed() ? "pass" : "FAIL";
        // The id is padded to 12 columns to line up the titles: "loads" gets seven blanks and then
        // the one in the format.
        Print("  %s  %-12s %s\n", mark, check.id.c_str(), check.title.c_str());
        if (!check.run) Print(u8"        not run: %s\n", check.skippedBecause.c_str());
        for (const auto& finding : check.findings)
            Print("        %s: %s: %s\n", Subject(v, finding).c_str(), check.id.c_str(), finding.message.c_str());
        (!check.run ? skipped : check.Passed() ? passed : failed)++;
    }
    Print(u8"%zu checks: %d passed, %d failed, %d not run\n", v.checks.size(), passed, failed, skipped);
}

void PrintJson(const geo2d::validate::Validation& v) {
    Print("{\"module\": %s, \"path\": %s, \"level\": %d, \"passed\": %s, \"checks\": [", JsonText(v.module).c_str(),
                JsonText(v.path).c_str(), v.level, v.Passed() ? "true" : "false");
    for (size_t i = 0; i < v.checks.size(); ++i) {
        const auto& check = v.checks[i];
        // One of three fixed words, so it is quoted in the format and needs no escaping. The
        // reason for a skip is written only by PrintHuman.
        const char* status = !check.run ? "skipped" : check.Passed() ? "passed" : "failed";
        // The comma goes before each entry but the first, so none is left hanging before the
        // closing bracket.
        Print("%s\n  {\"id\": %s, \"title\": %s, \"status\": \"%s\", \"findings\": [", i ? "," : "",
                    JsonText(check.id).c_str(), JsonText(check.title).c_str(), status);
        for (size_t k = 0; k < check.findings.size(); ++k) {
            const auto& f = check.findings[k];
            Print("%s{\"module\": %s, \"type\": %s, \"guid\": %s, \"check\": %s, \"message\": %s}", k ? ", " : "",
                        JsonText(v.module).c_str(), JsonText(f.type).c_str(), JsonText(f.guid).c_str(),
                        JsonText(check.id).c_str(), JsonText(f.message).c_str());
        }
        Print("]}");
    }
    Print("\n]}\n");
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments = geo2d::shell::Utf8Arguments(argc, argv);
    std::vector<std::string> task;
    int reportFd = -1;
    // Comes before the options are read: a child started afresh enters through this same main, and
    // its task words are not options of the command line. Its exit status is the task's own.
    if (geo2d::validate::ChildTaskOf(arguments, &task, &reportFd)) return geo2d::validate::RunChildTask(task, reportFd);
    geo2d::shell::PrepareTerminal();
    int level = 3;
    bool json = false;
    std::string module;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--json") {
            json = true;
        } else if (arg == "--level" && i + 1 < arguments.size() && arguments[i + 1].size() == 1 &&
                   arguments[i + 1][0] >= '1' && arguments[i + 1][0] <= '3') {
            // The increment steps over the value, which would otherwise be taken for the module on
            // the next round. The digit is known to be 1 to 3 here, so '2' - '0' gives 2.
            level = arguments[++i][0] - '0';
        } else if (module.empty() && arg.compare(0, 2, "--") != 0) {
            // Only a leading "--" marks an option here, so a word like "-x" is taken as a file
            // name.
            module = arg;
        } else {
            // Also reached by a second file name, and by --level when its value is missing or is
            // not a single digit from 1 to 3.
            std::fprintf(stderr, u8"geo2d-validate: unknown or incomplete argument %s (--help lists them)\n", arg.c_str());
            return 2;
        }
    }
    if (module.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string why;
    // Asked before any check, so that a file that is no module ends with status 2 and an empty
    // standard output, apart from the 1 of a failed check.
    if (!geo2d::validate::IsModule(module, &why)) {
        geo2d::shell::WriteText(stderr, u8"geo2d-validate: " + module + u8" is not a module of the layer tree: " + why + "\n");
        return 2;
    }
    geo2d::validate::Validation validation = geo2d::validate::Validate(module, level);
    if (json)
        PrintJson(validation);
    else
        PrintHuman(validation);
    geo2d::shell::WriteText(stdout, g_report);
    return validation.Passed() ? 0 : 1;
}
