/*
 * Parses the status table text into a map keyed by id and hands records to the installed callback
 * under one lock. install replaces the table and the callback together. report and reportLink look
 * up the id, complete the record and call the callback while still holding the lock.
 */
#include "forwarding/util/StatusTable.h"

#include <cstdlib>

namespace morvex {

namespace {

int32_t atoiOf(std::string_view field) {
    // A string_view carries no terminating zero, so atoi gets a copy.
    return std::atoi(std::string(field).c_str());
}

void addLine(std::map<int32_t, StatusRecord>& records, std::string_view line) {
    const size_t first = line.find('|');
    if (first == std::string_view::npos) return;
    const size_t second = line.find('|', first + 1);
    if (second == std::string_view::npos) return;
    StatusRecord record;
    record.text = std::string(line.substr(first + 1, second - first - 1));
    record.code = atoiOf(line.substr(second + 1));
    // Example: "12|Hello|150" stores id 12 with text "Hello" and code 150; a later line with the
    // same id replaces it.
    records[atoiOf(line.substr(0, first))] = std::move(record);
}

}  // namespace

StatusTable::StatusTable(std::string_view plainText) {
    while (!plainText.empty()) {
        const size_t end = plainText.find('\n');
        std::string_view line = plainText.substr(0, end);
        // Stripping one CR accepts both CR LF and LF lines; a last line without LF is still read.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        addLine(records_, line);
        plainText = end == std::string_view::npos ? std::string_view{} : plainText.substr(end + 1);
    }
}

StatusRecord StatusTable::lookup(int32_t id) const {
    const auto it = records_.find(id);
    return it == records_.end() ? StatusRecord{} : it->second;
}

void StatusReporter::install(StatusTable table, Callback callback) {
    std::lock_guard lock(statusLock_);
    table_ = std::move(table);
    callback_ = std::move(callback);
}

void StatusReporter::report(int32_t id, std::string detail, std::string extra) {
    std::lock_guard lock(statusLock_);
    StatusRecord record = table_.lookup(id);
    record.detail = std::move(detail);
    record.extra = std::move(extra);
    if (callback_) callback_(record);
}

void StatusReporter::reportLink(int32_t id, int32_t linkIndex) {
    std::lock_guard lock(statusLock_);
    StatusRecord record = table_.lookup(id);
    // Example: the text "Link A01 up" with linkIndex 3 becomes "Link 3 up"; detail and extra stay
    // empty.
    if (const size_t at = record.text.find("A01"); at != std::string::npos)
        record.text.replace(at, 3, std::to_string(linkIndex));
    if (callback_) callback_(record);
}

StatusReporter& statusReporter() {
    static StatusReporter* reporter = new StatusReporter();  // outlives the library's threads
    return *reporter;
}

}  // namespace morvex
