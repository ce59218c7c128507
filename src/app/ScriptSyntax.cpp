/*
 * Walks the JSON text with the library's SAX parser and builds no document. Each object or array
 * opened pushes a Level and each one closed pops it, so the stack is the path to the value being
 * read. The callbacks either return true or throw ScriptError through fail, which turns that path
 * into the place named in the message.
 */
#include "app/ScriptSyntax.h"

#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/InputScript.h"

namespace app {

namespace {

using Json = nlohmann::json;

// The top object, the events list, an event, a stick or tap pair: one more is already wrong.
constexpr size_t kMaxDepth = 4;

class Checker : public nlohmann::json_sax<Json> {
public:
    explicit Checker(const std::string& file) : file_(file) {}

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    bool start_object(std::size_t) override { return open(true); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& k) override {
        Level& top = stack_.back();
        // Set before the duplicate test, so that fail names this key and not the one before it.
        top.key = k;
        if (!top.keys.insert(k).second) fail("the key \"" + k + "\" is given twice");
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        // The library's message without its "[json.exception.parse_error.101] " prefix.
        std::string what = e.what();
        // Cuts after the first "] "; a message without one is kept whole.
        const auto end = what.find("] ");
        fail("bad JSON: " + (end == std::string::npos ? what : what.substr(end + 2)));
        return false;
    }

private:
    struct Level {
        bool object = false;
        std::string key;
        size_t elements = 0;
        std::set<std::string> keys;
    };

    bool value() {
        if (!stack_.empty() && !stack_.back().object) ++stack_.back().elements;
        return true;
    }
    bool open(bool object) {
        // Counted in the parent before the push, so an error inside the third event finds elements
        // at 3 and reports event 2.
        value();
        if (stack_.size() >= kMaxDepth) fail("nested deeper than a script is");
        stack_.push_back({object, {}, 0, {}});
        return true;
    }
    bool close() {
        stack_.pop_back();
        return true;
    }
    // file: event N: "field": why, for the value being read.
    [[noreturn]] void fail(const std::string& why) const {
        std::string where = file_;
        size_t fieldAt = 0;
        // Until a first event begins, the count is 0 and the error is placed at the top object's
        // field instead.
        if (stack_.size() >= 2 && stack_[0].key == "events" && stack_[1].elements > 0) {
            where += ": event " + std::to_string(stack_[1].elements - 1);
            fieldAt = 2;
        }
        // Inside a pair the stack has four levels, but the field named is still the event's own,
        // at index 2.
        if (stack_.size() > fieldAt && stack_[fieldAt].object && !stack_[fieldAt].key.empty())
            where += ": \"" + stack_[fieldAt].key + "\"";
        throw ScriptError(where + ": " + why);
    }

    const std::string& file_;
    std::vector<Level> stack_;
};

}  // namespace

void ScriptSyntax::check(const std::string& text, const std::string& file) {
    Checker checker(file);
    // The result can be ignored: a refusal leaves as an exception.
    Json::sax_parse(text, &checker);
}

}  // namespace app
