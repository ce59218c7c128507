#pragma once
// Linked shader programs kept between runs in the data folder, as the driver's own binaries
// (glGetProgramBinary), so a run draws its first frame without compiling what an earlier run
// compiled. An entry is named by a hash of the driver (vendor, renderer, version) and the two
// sources, so another driver or a changed shader never finds it; an entry that is damaged, or that
// the driver refuses (an update changed its binaries), is dropped and the program compiled again.
#include <string>

#include <GLES3/gl3.h>

namespace eng {

class ProgramCache {
public:
    /// Entries live in `folder` (made when the first is stored); an empty folder, or a driver with
    /// no binary format, keeps nothing. Reads the driver's identity from the current context.
    explicit ProgramCache(std::string folder);

    bool enabled() const { return !folder_.empty(); }
    /// A linked program made from the entry for these sources, or 0 (compile them).
    GLuint load(const std::string& vertexSource, const std::string& fragmentSource);
    /// Keeps a linked program for the next run. Best effort: a folder that cannot be written only
    /// means compiling next time.
    void store(GLuint program, const std::string& vertexSource, const std::string& fragmentSource);

    /// Programs made from entries, and entries that were there but refused or damaged.
    int loaded() const { return loaded_; }
    int refused() const { return refused_; }
    /// The entry's file for these sources.
    std::string entryPath(const std::string& vertexSource, const std::string& fragmentSource) const;

private:
    std::string folder_;
    std::string driver_;
    int loaded_ = 0;
    int refused_ = 0;
};

}  // namespace eng
