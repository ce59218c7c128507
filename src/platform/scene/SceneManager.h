#pragma once
// The build list and scene loading. Loads requested during a frame happen at its end; a scene
// that fails to load leaves the running one untouched.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace eng {

class SceneHost;
class ScenePrototype;

struct BuildEntry {
    std::string name;
    std::string path;
};

class SceneManager {
public:
    explicit SceneManager(SceneHost& engine);
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    /// Reads the build list (content path, default "build.json"); throws std::runtime_error.
    void loadBuildList(const std::string& contentPath = "build.json");
    void setBuildList(std::vector<BuildEntry> list) {
        build_ = std::move(list);
        buildListName_ = "the build list";
    }
    const std::vector<BuildEntry>& buildList() const { return build_; }
    /// Names the build list in messages: its content path, or "the build list" for one set in code.
    const std::string& buildListName() const { return buildListName_; }

    /// Requests a load at the end of the frame, by build name (or a content path ending in .json).
    void loadScene(std::string_view nameOrPath);
    void loadScene(int buildIndex);
    /// Loads the current scene again by its build index.
    void reload();

    /// Loads at once; false (with the problems in the log) when the scene cannot be built.
    bool loadNow(std::string_view nameOrPath);
    bool loadNowIndex(int buildIndex);

    int currentIndex() const { return currentIndex_; }
    const std::string& currentName() const { return currentName_; }
    const std::string& currentPath() const { return currentPath_; }
    /// Problems of the last load that failed.
    const std::vector<std::string>& lastErrors() const { return lastErrors_; }
    int loadCount() const { return loadCount_; }
    /// Loads asked for during frames (reloads, the menu's start) that failed.
    int failedLoads() const { return failedLoads_; }

    /// Engine use: runs the pending load (end of frame).
    void applyPendingLoad();
    /// Frees the scenes kept built since their first load; the next load of each reads its file.
    void dropPrototypes();

private:
    bool loadEntry(int index, const std::string& name, const std::string& path);
    std::optional<int> indexOf(std::string_view name) const;
    /// The scene at path, built on its first load and copied by every load; throws SceneLoadError.
    const ScenePrototype& prototype(const std::string& path);

    SceneHost& engine_;
    std::vector<BuildEntry> build_;
    /// Names the list in messages: its content path, or "the build list" for one set in code.
    std::string buildListName_ = "the build list";
    std::variant<std::monostate, std::string, int> pending_;
    int currentIndex_ = -1;
    std::string currentName_;
    std::string currentPath_;
    std::vector<std::string> lastErrors_;
    int loadCount_ = 0;
    int failedLoads_ = 0;
    std::map<std::string, std::unique_ptr<ScenePrototype>> prototypes_;
};

}  // namespace eng
