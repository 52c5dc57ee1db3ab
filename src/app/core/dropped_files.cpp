/*
 * Expands a drop into file paths. FilesOfDrop keeps each dropped non-folder path as it is and
 * hands each dropped folder to one FolderWalk. The walk goes depth-first, sorting each folder's
 * entries with NameOrderLess and keeping names whose lowercased extension is in SourceExtensions.
 * One set of visited (device, inode) pairs serves the whole drop, so a folder reached twice, by a
 * link or by being dropped twice, is listed once. The walk checks the scan's Cancelled flag before
 * each folder and entry and adds one to Found for each file kept.
 */
#include "app/core/dropped_files.h"

#include "app/core/source_filters.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <utility>

namespace tarnwick::app {
namespace {

namespace fs = std::filesystem;

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// ".avi", ".mp4", ... from the first filter's "*.AVI" patterns.
const std::set<std::string>& SourceExtensions() {
    // Built once, on the first call. substr(1) drops the leading "*", so "*.AVI" becomes ".avi".
    static const std::set<std::string> extensions = [] {
        std::set<std::string> lowered;
        for (const std::string& pattern : SourceFileFilters().front().Patterns)
            lowered.insert(Lower(pattern.substr(1)));
        return lowered;
    }();
    return extensions;
}

bool IsSourceFileName(const std::string& name) {
    // The extension runs from the last dot, so "clip.tar.MP4" is checked as ".mp4". A name without
    // a dot never counts as a source.
    const size_t dot = name.rfind('.');
    return dot != std::string::npos && SourceExtensions().count(Lower(name.substr(dot)));
}

using FolderId = std::pair<dev_t, ino_t>;

class FolderWalk {
public:
    FolderWalk(TFolderScan& scan, std::vector<std::string>& files) : scan_(scan), files_(files) {}

    // Lists the folder's source files and descends into its folders, once per folder.
    void Enter(const std::string& folder) {
        struct stat status {};
        if (scan_.Cancelled || stat(folder.c_str(), &status) != 0) return;
        // A folder is known by its device and inode rather than its path, so a link or another
        // spelling of an entered folder fails the insert and is skipped.
        if (!entered_.insert({status.st_dev, status.st_ino}).second) return;
        std::vector<std::string> names;
        std::error_code error;
        // A listing error ends the loop quietly and keeps the names read before it.
        for (fs::directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            std::string name = it->path().filename().string();
            if (name.front() != '.') names.push_back(std::move(name));
        }
        std::sort(names.begin(), names.end(), NameOrderLess);
        // Avoids a doubled slash when the folder was given with a trailing "/".
        const std::string prefix = folder.back() == '/' ? folder : folder + "/";
        for (const std::string& name : names) {
            if (scan_.Cancelled) return;
            const std::string path = prefix + name;
            // is_directory follows links, so a link to a folder is entered; the identity check in
            // Enter stops it from going round a loop.
            if (fs::is_directory(path, error)) {
                Enter(path);
            } else if (IsSourceFileName(name)) {
                files_.push_back(path);
                ++scan_.Found;
            }
        }
    }

private:
    TFolderScan& scan_;
    std::vector<std::string>& files_;
    std::set<FolderId> entered_;
};

} // namespace

std::vector<std::string> FilesOfDrop(const std::vector<std::string>& dropped, TFolderScan& scan) {
    std::vector<std::string> files;
    FolderWalk walk(scan, files);
    for (const std::string& path : dropped) {
        std::error_code error;
        if (fs::is_directory(path, error)) {
            walk.Enter(path);
        } else {
            // Not checked here: a file, a vanished path or anything else goes on for the add loop
            // to judge.
            files.push_back(path);
            ++scan.Found;
        }
    }
    return files;
}

bool NameOrderLess(const std::string& left, const std::string& right) {
    const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    size_t i = 0, j = 0;
    while (i < left.size() && j < right.size()) {
        if (digit(left[i]) && digit(right[j])) {
            // Compare the numbers: without leading zeros, the longer is larger; else by digits.
            size_t iEnd = i, jEnd = j;
            while (iEnd < left.size() && digit(left[iEnd]))
                ++iEnd;
            while (jEnd < right.size() && digit(right[jEnd]))
                ++jEnd;
            size_t iStart = i, jStart = j;
            // At least one digit is kept, so "000" trims to "0".
            while (iStart + 1 < iEnd && left[iStart] == '0')
                ++iStart;
            while (jStart + 1 < jEnd && right[jStart] == '0')
                ++jStart;
            // Example: for "clip007" and "clip10" the runs trim to "7" and "10"; length 1 < 2, so
            // "clip007" sorts first. Runs of equal length compare by their digits, which matches
            // numeric order.
            if (iEnd - iStart != jEnd - jStart) return iEnd - iStart < jEnd - jStart;
            const int order = left.compare(iStart, iEnd - iStart, right, jStart, jEnd - jStart);
            if (order != 0) return order < 0;
            // The numbers are equal (say "01" and "1"), so comparison goes on after both runs.
            i = iEnd;
            j = jEnd;
            continue;
        }
        const int a = std::tolower(static_cast<unsigned char>(left[i]));
        const int b = std::tolower(static_cast<unsigned char>(right[j]));
        if (a != b) return a < b;
        ++i;
        ++j;
    }
    // One is the start of the other: the shorter goes first.
    if (i == left.size() && j < right.size()) return true;
    if (j == right.size() && i < left.size()) return false;
    // Reached when every compared part was equal, e.g. "A1" against "a01"; byte order then
    // decides, and 'A' < 'a' puts "A1" first.
    return left < right;
}

} // namespace tarnwick::app
