/*
 * Checks values parsed by toml++ against an expected type, range, word list or set of field names,
 * and turns a mismatch into one message with its place. Fields drives the walk: it takes a table
 * in file order, builds the dotted key and calls the matching field's read function, which can use
 * the other readers or call Fields again for a nested table. Failures end in Fail, which stores
 * the text in error_; nothing clears it, so one reader serves one load.
 */
#include "app/config_reader.h"

#include <algorithm>

namespace kesto::app {
namespace {

std::string_view TypeName(toml::node_type type) {
    switch (type) {
        case toml::node_type::table: return "a table";
        case toml::node_type::array: return "an array";
        case toml::node_type::string: return "a string";
        case toml::node_type::integer: return "an integer";
        case toml::node_type::floating_point: return "a floating-point number";
        case toml::node_type::boolean: return "true or false";
        case toml::node_type::date: return "a date";
        case toml::node_type::time: return "a time";
        case toml::node_type::date_time: return "a date-time";
        case toml::node_type::none: break;
    }
    return "nothing";
}

}  // namespace

std::vector<TableItem> InFileOrder(const toml::table& table) {
    std::vector<TableItem> items;
    for (auto&& [name, value] : table) items.push_back({&name, &value});
    std::stable_sort(items.begin(), items.end(), [](const TableItem& a, const TableItem& b) {
        const toml::source_position pa = a.name->source().begin;
        const toml::source_position pb = b.name->source().begin;
        // The column decides between keys on one line, as in an inline table.
        return pa.line != pb.line ? pa.line < pb.line : pa.column < pb.column;
    });
    return items;
}

std::string JoinKey(std::string_view path, std::string_view name) {
    // The top-level table has an empty path, and its keys must not start with a dot.
    if (path.empty()) return std::string(name);
    std::string key(path);
    key += '.';
    key += name;
    return key;
}

bool ConfigReader::Fail(const toml::source_region& where, std::string_view key, std::string_view message) {
    // Keeps the first message. The ": " added below makes error_ non-empty even when the other
    // parts are empty, and that is what Failed tests.
    if (Failed()) return false;
    error_ = fileName_;
    if (where.begin.line != 0) error_ += ":" + std::to_string(where.begin.line);
    error_ += ": ";
    if (!key.empty()) {
        error_ += key;
        error_ += ": ";
    }
    error_ += message;
    return false;
}

// Both bounds are allowed values. A float such as 5.0 is refused, not rounded. out changes only on
// success, and Number relies on the range check before it narrows the value to its own type.
bool ConfigReader::Integer(const toml::node& node, std::string_view key, int64_t min, int64_t max, int64_t& out) {
    if (Failed()) return false;
    const auto* value = node.as_integer();
    if (value == nullptr) {
        return Fail(node.source(), key, "expected an integer, found " + std::string(TypeName(node.type())));
    }
    const int64_t v = value->get();
    if (v < min || v > max) {
        return Fail(
            node.source(), key,
            "must be from " + std::to_string(min) + " to " + std::to_string(max) + " (got " + std::to_string(v) + ")");
    }
    out = v;
    return true;
}

bool ConfigReader::Bool(const toml::node& node, std::string_view key, bool& out) {
    if (Failed()) return false;
    const auto* value = node.as_boolean();
    if (value == nullptr) {
        return Fail(node.source(), key, "expected true or false, found " + std::string(TypeName(node.type())));
    }
    out = value->get();
    return true;
}

bool ConfigReader::String(const toml::node& node, std::string_view key, std::string& out) {
    if (Failed()) return false;
    const auto* value = node.as_string();
    if (value == nullptr) {
        return Fail(node.source(), key, "expected a string, found " + std::string(TypeName(node.type())));
    }
    out = value->get();
    return true;
}

// With the words a, b and c, the text b sets out to 1, while x gives: must be "a", "b" or "c" (got
// "x"). The comparison is exact, case included.
bool ConfigReader::Choice(const toml::node& node, std::string_view key, std::initializer_list<std::string_view> words,
                          size_t& out) {
    std::string text;
    if (!String(node, key, text)) return false;
    size_t index = 0;
    std::string list;
    for (const std::string_view word : words) {
        if (text == word) {
            out = index;
            return true;
        }
        // The separator goes before a word: none before the first, "or" before the last, a comma
        // otherwise.
        list += index == 0 ? "" : (index + 1 == words.size() ? " or " : ", ");
        list += '"';
        list += word;
        list += '"';
        ++index;
    }
    return Fail(node.source(), key, "must be " + list + " (got \"" + text + "\")");
}

bool ConfigReader::Table(const toml::node& node, std::string_view key) {
    if (Failed()) return false;
    if (node.is_table()) return true;
    return Fail(node.source(), key, "expected a table, found " + std::string(TypeName(node.type())));
}

bool ConfigReader::Fields(const toml::node& node, std::string_view path, std::span<const Field> fields) {
    // Once this passes, as_table below cannot return null.
    if (!Table(node, path)) return false;
    for (const TableItem& item : InFileOrder(*node.as_table())) {
        const std::string key = JoinKey(path, item.name->str());
        const Field* field = nullptr;
        for (const Field& f : fields) {
            if (f.name == item.name->str()) field = &f;
        }
        // Points at the key, not its value, since the name is what is wrong.
        if (field == nullptr) return Fail(item.name->source(), key, "unknown key");
        if (!field->read(*item.value, key)) return false;
    }
    // A read function may return true after a fault was recorded, so the answer comes from the
    // stored error.
    return !Failed();
}

}  // namespace kesto::app
