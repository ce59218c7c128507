/*
 * Reads linked programs back from files and writes files from programs already linked. Both ways
 * meet in entryPath, which derives one file name from the driver's strings and the two sources,
 * and in EntryHeader, which guards the bytes behind it. The constructor needs a current GL context
 * and decides once whether the cache works; with folder_ left empty, load and store return at
 * once. A load that finds no usable entry gives 0, and the caller compiles.
 */
#include "platform/render/ProgramCache.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include <xxhash.h>

#include "platform/core/AtomicFile.h"
#include "platform/core/RegularFile.h"

namespace eng {

namespace {

// An entry: this header, then the driver's binary.
struct EntryHeader {
    // Written and read as raw bytes: 8 + 4 + 4 + 8 = 24, without padding. A changed layout needs a
    // changed kMagic, or old files would be misread.
    char magic[8];
    uint32_t format;
    uint32_t length;
    uint64_t checksum;  // of the binary
};
constexpr char kMagic[8] = {'R', 'A', 'C', 'E', 'P', 'R', 'G', '1'};
// Far above any program here; a larger length is a damaged entry.
constexpr size_t kMaxBinaryBytes = 16u << 20;

std::string glText(GLenum name) {
    const auto* s = glGetString(name);
    return s ? reinterpret_cast<const char*>(s) : "";
}

// Clears what a refused binary may leave in the error flag, so it is not blamed on a later call.
void clearGlErrors() {
    // Stops after 16 reads, so a context that keeps reporting an error cannot hang the loop.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {}
}

}  // namespace

ProgramCache::ProgramCache(std::string folder) {
    GLint formats = 0;
    if (!folder.empty()) glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    // Also taken for an empty folder, as the query is then skipped and formats stays 0.
    if (formats <= 0) return;
    folder_ = std::move(folder);
    driver_ = glText(GL_VENDOR) + '\n' + glText(GL_RENDERER) + '\n' + glText(GL_VERSION) + '\n';
}

std::string ProgramCache::entryPath(const std::string& vertexSource, const std::string& fragmentSource) const {
    XXH3_state_t* state = XXH3_createState();
    XXH3_128bits_reset(state);
    for (const std::string* part : {&driver_, &vertexSource, &fragmentSource}) {
        // Each part's length goes in too, so no two different triples hash the same text.
        const uint64_t size = part->size();
        // Without the sizes, sources "ab" + "c" and "a" + "bc" would give one name; with them the
        // hash sees 2, 1 against 1, 2.
        XXH3_128bits_update(state, &size, sizeof size);
        XXH3_128bits_update(state, part->data(), part->size());
    }
    const XXH128_hash_t h = XXH3_128bits_digest(state);
    XXH3_freeState(state);
    char name[40];
    // Two 64-bit halves make 32 hex digits, 33 bytes with the terminator.
    std::snprintf(name, sizeof name, "%016llx%016llx", static_cast<unsigned long long>(h.high64),
                  static_cast<unsigned long long>(h.low64));
    return folder_ + "/" + name + ".bin";
}

GLuint ProgramCache::load(const std::string& vertexSource, const std::string& fragmentSource) {
    if (!enabled()) return 0;
    const std::string path = entryPath(vertexSource, fragmentSource);
    std::optional<std::string> bytes;
    try {
        bytes = readRegularFile(path, sizeof(EntryHeader) + kMaxBinaryBytes);
    } catch (const std::exception&) {
        // A read that throws counts as a miss: the file stays and refused_ is not raised.
        bytes.reset();
    }
    if (!bytes) return 0;
    EntryHeader h{};
    bool whole = bytes->size() >= sizeof h;
    if (whole) std::memcpy(&h, bytes->data(), sizeof h);
    const char* binary = bytes->data() + sizeof h;
    // The order matters: the length must match the bytes present before the checksum reads that
    // many.
    whole = whole && std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 && h.length == bytes->size() - sizeof h &&
            XXH3_64bits(binary, h.length) == h.checksum;
    GLuint program = 0;
    if (whole) {
        program = glCreateProgram();
        glProgramBinary(program, h.format, binary, static_cast<GLsizei>(h.length));
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        // The driver may refuse a binary it once wrote, so the link status decides.
        if (!linked) {
            glDeleteProgram(program);
            program = 0;
            clearGlErrors();
        }
    }
    if (!program) {
        ++refused_;
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        return 0;
    }
    ++loaded_;
    return program;
}

void ProgramCache::store(GLuint program, const std::string& vertexSource, const std::string& fragmentSource) {
    if (!enabled()) return;
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    // A length of 0 means the driver offers no binary for this program.
    if (length <= 0 || static_cast<size_t>(length) > kMaxBinaryBytes) return;
    std::vector<char> binary(static_cast<size_t>(length));
    GLsizei written = 0;
    GLenum format = 0;
    glGetProgramBinary(program, length, &written, &format, binary.data());
    if (written <= 0) {
        clearGlErrors();
        return;
    }
    EntryHeader h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.format = format;
    h.length = static_cast<uint32_t>(written);
    h.checksum = XXH3_64bits(binary.data(), h.length);
    std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
    bytes.append(binary.data(), h.length);
    std::error_code ignored;
    std::filesystem::create_directories(folder_, ignored);
    AtomicFile::writeWhole(entryPath(vertexSource, fragmentSource), bytes);
}

}  // namespace eng
