#include "files/safe_file.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

namespace quelm {
namespace fs = std::filesystem;

namespace {

// A name beside `target` that no file has yet.
bool FreeTemporaryName(const fs::path& target, fs::path& temporary) {
    // Fresh random tags, so two saves at the same instant (two threads) pick different names.
    std::random_device source;
    const auto stamp = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned long long tag = (stamp ^ source()) & 0xFFFFFFFFull;
        fs::path candidate = target;
        candidate += ".~" + std::to_string(tag) + ".tmp";
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(candidate, ec))) {
            if (ec && ec != std::errc::no_such_file_or_directory) return false;
            temporary = candidate;
            return true;
        }
    }
    return false;
}

}  // namespace

bool ReplaceFileContent(const std::string& path, const std::string& content) {
    if (path.empty()) return false;
    std::error_code ec;
    fs::path target(path);
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        fs::path resolved = fs::canonical(target, ec);
        if (ec) return false;  // a dangling link: its target folder is unknown
        target = resolved;
    }
    fs::file_status existing = fs::status(target, ec);
    if (fs::exists(existing) && !fs::is_regular_file(existing)) return false;

    fs::path temporary;
    if (!FreeTemporaryName(target, temporary)) return false;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.flush();
        if (!out) {
            out.close();
            fs::remove(temporary, ec);
            return false;
        }
    }
    if (fs::exists(existing)) fs::permissions(temporary, existing.permissions(), ec);
    fs::rename(temporary, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return false;
    }
    return true;
}

}  // namespace quelm
