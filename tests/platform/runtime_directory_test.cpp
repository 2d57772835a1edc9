// The per-user folder the single-instance lock lives in, and why a lock is refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/files.h"
#include "platform/single_instance.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using qor::platform::InstanceLock;
using qor::platform::LockRefusal;
using qortest::TempDir;

// Sets (or, for nullopt, unsets) the variables the folder is chosen by, and puts them back.
class Environment {
  public:
    // Each variable's old value is saved just before it is changed, so the destructor can undo all
    // three. The environment belongs to the whole process, hence the restore.
    Environment(std::optional<std::string> runtime, std::optional<std::string> cache,
                std::optional<std::string> home) {
        Set("XDG_RUNTIME_DIR", runtime);
        Set("XDG_CACHE_HOME", cache);
        Set("HOME", home);
    }
    ~Environment() {
        // A saved nullopt means the variable did not exist. It is unset again rather than set to
        // "", which is a different state.
        for (const auto& [name, value] : m_old) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

  private:
    void Set(const std::string& name, const std::optional<std::string>& value) {
        const char* old = std::getenv(name.c_str());
        // The old value is copied into a string first, because setenv or unsetenv may invalidate
        // the pointer getenv returned.
        m_old.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    // Restored front to back, which is right only while each name is saved once: for a repeated
    // name the later entry, holding the test's own value, would win.
    std::vector<std::pair<std::string, std::optional<std::string>>> m_old;
};

TEST(RuntimeDirectory, PerUserAndNeverTheSharedTemporaryFolder) {
    TempDir d;
    fs::create_directories(d / "run");
    // Only "run" exists beforehand. A missing or relative runtime folder gives way to the cache
    // folder, and an unset, relative or empty cache name to .cache under the home folder.
    const struct Case {
        const char* what;
        std::optional<std::string> runtime, cache, home;
        std::string folder;  // "" when the user has no place for it
    } cases[] = {
        {"the runtime folder", d / "run", d / "cache", d / "home", d / "run"},
        {"a runtime folder that is missing", d / "gone", d / "cache", d / "home", d / "cache/qor"},
        {"no runtime folder", std::nullopt, d / "cache", d / "home", d / "cache/qor"},
        {"relative names are ignored", "run", "cache", d / "home", d / "home/.cache/qor"},
        {"an empty cache name", std::nullopt, "", d / "home2", d / "home2/.cache/qor"},
        {"no home either", std::nullopt, std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        // Lives for one pass of the loop, so the real environment is back before the next case
        // saves it.
        const Environment env(c.runtime, c.cache, c.home);
        EXPECT_EQ(qor::platform::RuntimeDirectory(), c.folder) << c.what;
        // Picks the cases that end in a folder made by the call; the runtime folder is used as it
        // stands, so its mode is not checked. Masking with perms::all leaves the nine permission
        // bits, which must equal 0700.
        if (c.folder.ends_with("/qor")) {
            EXPECT_EQ(fs::status(c.folder).permissions() & fs::perms::all, fs::perms::owner_all)
                << c.what << ": the folder qor makes is the user's alone";
        }
    }
}

TEST(SingleInstance, SaysWhyTheLockIsRefused) {
    TempDir d;
    LockRefusal why = LockRefusal::None;
    // The lock must stay held in this variable while the second attempt runs.
    auto first = InstanceLock::Acquire("lock", d.str(), &why);
    ASSERT_TRUE(first);
    EXPECT_EQ(why, LockRefusal::None);
    // Both attempts come from this one process, so the lock has to exclude a second holder here as
    // well as in another copy.
    EXPECT_FALSE(InstanceLock::Acquire("lock", d.str(), &why));
    EXPECT_EQ(why, LockRefusal::OtherCopyRuns);
    // The empty name is what RuntimeDirectory gives when the user has no place for the folder.
    for (const std::string& folder : {d / "missing", std::string()}) {
        EXPECT_FALSE(InstanceLock::Acquire("lock", folder, &why)) << folder;
        EXPECT_EQ(why, LockRefusal::NoLockFile) << folder;
    }
}

}  // namespace
