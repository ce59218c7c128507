#pragma once
// A first pass over an input script's JSON, before anything is built from it: nesting deeper than
// a script has, a key given twice in one object, a number too large for a double, or any other
// syntax error is refused with the place where it is, `file: event N: "field": reason` (or
// `file: "field": reason` outside the events). It reads the text once and keeps only the path to
// the value being read, so a hostile file costs no more than its length.
#include <string>

namespace app {

class ScriptSyntax {
public:
    /// Throws ScriptError for the first problem of `text`.
    static void check(const std::string& text, const std::string& file);
};

}  // namespace app
