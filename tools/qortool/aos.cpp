// qortool aos: create, list and extract .AOS archives.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/files.h"
#include "qortool/aos_writer.h"
#include "qortool/commands.h"
#include "resources/arc.h"

namespace qortool {

namespace {

// Turns the command's arguments into one of three operations on an archive. Creating reads every
// input into memory, has BuildAos lay out the bytes and writes them in one go; listing and
// extracting open the archive with the engine's own reader. Errors go to standard error, and the
// value each operation returns becomes the exit code. This limit caps one input file at 4 GiB.
constexpr size_t kMaxInput = size_t(1) << 32;

int Usage() {
    std::fprintf(stderr,
                 "usage: qortool aos create OUT.AOS FILE...\n"
                 "       qortool aos list A.AOS\n"
                 "       qortool aos extract A.AOS DIR [NAME...]\n");
    return 2;
}

// The output is written last, so an unreadable input or a refused entry leaves an existing archive
// as it was.
int Create(const std::string& out, const std::vector<std::string>& files) {
    std::vector<AosInput> entries;
    for (const std::string& f : files) {
        auto data = qor::platform::ReadWholeFile(f, kMaxInput);
        if (!data) {
            std::fprintf(stderr, "qortool aos: cannot read %s\n", f.c_str());
            return 1;
        }
        // Folders are dropped: "in/ROUTE.SCR" is stored as "ROUTE.SCR". Equal file names from two
        // folders therefore clash, and BuildAos refuses them.
        entries.push_back({std::filesystem::path(f).filename().string(), std::move(*data)});
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!BuildAos(std::move(entries), std::filesystem::path(out).filename().string(), bytes,
                  error)) {
        std::fprintf(stderr, "qortool aos: %s\n", error.c_str());
        return 1;
    }
    if (!qor::platform::WriteFileAtomic(out, bytes)) {
        std::fprintf(stderr, "qortool aos: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

bool OpenArchive(qor::CArc& arc, const std::string& path) {
    if (arc.Open(path, 0)) return true;
    std::fprintf(stderr, "qortool aos: %s is missing or not a readable archive\n", path.c_str());
    return false;
}

int List(const std::string& path) {
    qor::CArc arc;
    if (!OpenArchive(arc, path)) return 1;
    for (uint32_t i = 0; i < arc.EntryCount(); ++i) {
        const qor::ArcEntry e = arc.EntryAt(i);
        std::printf("%s\t%u\t%u\n", e.name.c_str(), e.offset, e.size);
    }
    return 0;
}

// Entry names become file names here, so one that names a folder or another place is refused.
bool IsPlainFileName(const std::string& name) {
    // "." and ".." contain no separator, so they need their own tests. The backslash counts as a
    // separator on Windows.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

int Extract(const std::string& path, const std::string& dir, std::vector<std::string> names) {
    qor::CArc arc;
    if (!OpenArchive(arc, path)) return 1;
    // No names given means everything, in directory order.
    if (names.empty()) {
        for (uint32_t i = 0; i < arc.EntryCount(); ++i) names.push_back(arc.EntryAt(i).name);
    }
    if (!qor::platform::MakeDirectories(dir)) {
        std::fprintf(stderr, "qortool aos: cannot create %s\n", dir.c_str());
        return 1;
    }
    // One bad entry does not stop the others; the failure is remembered and returned at the end.
    int status = 0;
    for (const std::string& name : names) {
        const int64_t index = arc.Find(name);
        if (index < 0) {
            std::fprintf(stderr, "qortool aos: %s: no such entry\n", name.c_str());
            status = 1;
            continue;
        }
        // From here on the stored name is used, not the one asked for, so the check applies to the
        // very name that becomes the file.
        const qor::ArcEntry e = arc.EntryAt(uint32_t(index));
        if (!IsPlainFileName(e.name)) {
            std::fprintf(stderr, "qortool aos: %s: not a plain file name, skipped\n",
                         e.name.c_str());
            status = 1;
            continue;
        }
        std::vector<uint8_t> data(e.size);
        // An empty entry skips the read, which could not succeed for it, and becomes an empty
        // file. For the rest, a count other than the full size is a failure and nothing is
        // written.
        if (e.size > 0 && arc.ReadEntry(e.name, data) != int64_t(e.size)) {
            std::fprintf(stderr, "qortool aos: %s: entry lies outside the archive\n",
                         e.name.c_str());
            status = 1;
            continue;
        }
        const std::string target = qor::platform::JoinPath(dir, e.name);
        if (!qor::platform::WriteFileAtomic(target, data)) {
            std::fprintf(stderr, "qortool aos: cannot write %s\n", target.c_str());
            status = 1;
        }
    }
    return status;
}

}  // namespace

int RunAos(const std::vector<std::string>& args) {
    // Create needs at least one input file, while extract with just an archive and a folder passes
    // an empty name list, which means all entries.
    if (args.size() >= 3 && args[0] == "create")
        return Create(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
    if (args.size() == 2 && args[0] == "list") return List(args[1]);
    if (args.size() >= 3 && args[0] == "extract")
        return Extract(args[1], args[2], std::vector<std::string>(args.begin() + 3, args.end()));
    return Usage();
}

}  // namespace qortool
