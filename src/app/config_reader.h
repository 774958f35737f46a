// Typed reads of configuration values with messages that name the file, the
// line and the key. The first fault is kept; every read returns false once
// there is one, so a loader stops at the first fault.
#pragma once

#include <toml++/toml.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kesto::app {

class ConfigReader {
public:
    explicit ConfigReader(std::string_view fileName) : fileName_(fileName) {}

    bool Failed() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }

    // Records "FILE:LINE: KEY: MESSAGE" (without the line when it is unknown,
    // without the key when there is none) and returns false.
    bool Fail(const toml::source_region& where, std::string_view key, std::string_view message);

    bool Integer(const toml::node& node, std::string_view key, int64_t min, int64_t max, int64_t& out);
    template <typename T>
    bool Number(const toml::node& node, std::string_view key, T min, T max, T& out) {
        int64_t value = 0;
        if (!Integer(node, key, int64_t(min), int64_t(max), value)) return false;
        out = static_cast<T>(value);
        return true;
    }
    bool Bool(const toml::node& node, std::string_view key, bool& out);
    bool String(const toml::node& node, std::string_view key, std::string& out);
    // One of the given words; its index goes to out.
    bool Choice(const toml::node& node, std::string_view key, std::initializer_list<std::string_view> words,
                size_t& out);
    bool Table(const toml::node& node, std::string_view key);

    // One setting of a table: its name and how to read it.
    struct Field {
        std::string_view name;
        std::function<bool(const toml::node& node, const std::string& key)> read;
    };
    // Reads the table's settings by their fields; a name without a field is
    // an unknown key.
    bool Fields(const toml::node& node, std::string_view path, std::span<const Field> fields);

private:
    std::string fileName_;
    std::string error_;
};

// A table's keys in the order the file gives them, so that the first fault
// reported is the first in the file.
struct TableItem {
    const toml::key* name;
    const toml::node* value;
};
std::vector<TableItem> InFileOrder(const toml::table& table);

// "drives.C" and the like.
std::string JoinKey(std::string_view path, std::string_view name);

}  // namespace kesto::app
