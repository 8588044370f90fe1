// Reading, applying and checking recorded commands; see RecordedSteps.h.
#include "RecordedSteps.h"

namespace geo2d::host {

using nodestore::HistoryRow;
using nodestore::SqliteChangeLog;

// Each function returns an empty string on success and otherwise a sentence built around the
// failing call's own error, so a caller chains them by testing for empty text. The bytes
// ReadRecordedChanges fills in are the ones ApplyRecordedChanges takes, and the workspace check
// then reads the store as those changes left it. The rows, tree and loader it builds stay in the
// caller's CheckedWorkspace.
std::string ReadRecordedChanges(SqliteChangeLog& log, const HistoryRow& row, std::string* changes) {
    if (!log.ReadChanges(row.number, *changes)) return u8"it is damaged (" + log.LastError() + ")";
    const std::string damage = SqliteChangeLog::Damage(*changes);
    return damage.empty() ? damage : u8"it is damaged (" + damage + ")";
}

std::string ApplyRecordedChanges(SqliteChangeLog& log, const HistoryRow& row, const std::string& changes, bool undo) {
    SqliteChangeLog::Applied result = log.Apply(changes, undo);
    if (result == SqliteChangeLog::Applied::Conflict)
        return u8"another program changed what that command changed since (" + log.LastError() + ")";
    // The short circuit moves the history's mark only after the changes went in.
    if (result != SqliteChangeLog::Applied::Done || !log.MarkUndone(row.number, undo)) return log.LastError();
    return std::string();
}

std::string CheckWorkspaceRows(nodestore::NodeStoreBackend& store, const std::string& rootName, CheckedWorkspace* checked) {
    // The loader goes before the tree it borrows, and both before ReadRows refills the rows they
    // point into.
    checked->loader.reset();
    checked->tree.reset();
    if (!store.ReadRows(checked->rows, nodestore::RowProgress()))
        return u8"the workspace cannot be read: " + store.LastError();
    return CheckRowsRead(rootName, checked);
}

std::string CheckRowsRead(const std::string& rootName, CheckedWorkspace* checked) {
    checked->tree = std::make_unique<nodestore::StoreTree>(checked->rows);
    checked->loader = std::make_unique<WorkspaceLoader>(*checked->tree, rootName);
    const std::vector<std::string>& problems = checked->loader->Problems();
    if (problems.empty()) return std::string();
    std::string why = u8"the workspace would not be sound afterwards (" + problems.front();
    // Three problems give the first one's text followed by ", and 2 more problems".
    if (problems.size() > 1) why += u8", and " + std::to_string(problems.size() - 1) + u8" more problems";
    return why + ")";
}

}  // namespace geo2d::host
