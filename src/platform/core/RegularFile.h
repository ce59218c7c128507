#pragma once
// Reads a whole file that must be a plain one of bounded size: it is opened without blocking and
// looked at before a byte is read, so that a FIFO with no writer, a device without an end
// (/dev/zero) or a folder is refused at once, and a file larger than the limit is never read.
#include <cstddef>
#include <optional>
#include <string>

namespace eng {

/// The file's bytes, or nothing when there is no such file. Throws std::runtime_error ("not a
/// regular file", "larger than the limit of N MB", "cannot open: ...", "cannot read: ...").
std::optional<std::string> readRegularFile(const std::string& path, size_t maxBytes);

}  // namespace eng
