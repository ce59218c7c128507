#pragma once
// A mistake found in a content file (a material, a clip, a controller, a template), named by the
// file that holds it rather than by the scene that happens to use it.
#include <stdexcept>
#include <string>

namespace eng {

class ContentError : public std::runtime_error {
public:
    ContentError(std::string file, std::string message)
        : std::runtime_error(file + ": " + message), file_(std::move(file)), message_(std::move(message)) {}
    /// Content path of the file that holds the mistake.
    const std::string& file() const { return file_; }
    /// What is wrong in it, without the file's name.
    const std::string& message() const { return message_; }
    /// The files through which it was reached, nearest first ("a.json, used by b.json").
    const std::string& via() const { return via_; }
    /// The same mistake, reached through the file `user`.
    ContentError usedBy(const std::string& user) const {
        ContentError e(file_, message_);
        e.via_ = via_.empty() ? user : via_ + ", used by " + user;
        return e;
    }

private:
    std::string file_;
    std::string message_;
    std::string via_;
};

}  // namespace eng
