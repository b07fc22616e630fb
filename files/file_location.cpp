#include "files/file_location.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "text/ascii_case.h"

namespace fs = std::filesystem;

namespace {

// The drive a path without one is on. The program never changes drives.
constexpr char kCurrentDrive = 'C';

bool IsDirectory(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// The entry of dir that name stands for: the exact name when it exists,
// else the first (in byte order) that matches regardless of case and is a
// directory when wantDirectory, a non-directory otherwise. Nothing when no
// entry fits, also when dir cannot be read.
std::optional<std::string> MatchEntry(const fs::path& dir, const std::string& name, bool wantDirectory) {
  std::error_code ec;
  if (fs::exists(dir / name, ec) && IsDirectory(dir / name) == wantDirectory) return name;
  std::optional<std::string> best;
  fs::directory_iterator it(dir, ec);
  if (ec) return best;
  for (const fs::directory_entry& entry : it) {
    const std::string candidate = entry.path().filename().string();
    if (!EqualsIgnoringCase(candidate, name) || IsDirectory(entry.path()) != wantDirectory) continue;
    if (!best || candidate < *best) best = candidate;
  }
  return best;
}

// How many levels ".." may climb from the current directory: up to the
// root of the current drive when the current directory is on it, else none.
int LevelsAboveCurrentDirectory() {
  const std::string mapped = DriveDirectory(kCurrentDrive);
  if (mapped.empty()) return 0;
  std::error_code ec;
  const fs::path root = fs::canonical(mapped, ec);
  if (ec) return 0;
  const fs::path here = fs::current_path(ec);
  if (ec) return 0;
  const fs::path below = here.lexically_relative(root);
  if (below.empty() || *below.begin() == "..") return 0;
  int levels = 0;
  for (const fs::path& part : below)
    if (part != ".") ++levels;
  return levels;
}

// The components of a path, with "." and empty ones dropped and ".."
// applied: at the start it stays only levelsUp times.
std::vector<std::string> Components(std::string_view rest, int levelsUp) {
  std::vector<std::string> parts;
  int climbed = 0;
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = rest.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = rest.size();
    const std::string_view part = rest.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part != "..") {
      parts.emplace_back(part);
    } else if (!parts.empty() && parts.back() != "..") {
      parts.pop_back();
    } else if (climbed < levelsUp) {
      parts.emplace_back("..");
      ++climbed;
    }
  }
  return parts;
}

}  // namespace

std::string DriveVariable(char drive) { return std::string("ASKWRITE_DRIVE_") + UpperAscii(drive); }

std::string DefaultDriveC() {
  // Relative values are invalid in these variables and are ignored, as the
  // XDG base directory rules say.
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') return std::string(data) + "/askwrite/C";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') {
    std::string base = home;
    if (base.back() != '/') base += '/';
    return base + ".local/share/askwrite/C";
  }
  return "";
}

std::string DriveDirectory(char drive) {
  const char* mapped = std::getenv(DriveVariable(drive).c_str());
  if (mapped != nullptr && *mapped != '\0') return mapped;
  return UpperAscii(drive) == 'C' ? DefaultDriveC() : std::string();
}

std::string DescribeDriveC() {
  const char* mapped = std::getenv(DriveVariable('C').c_str());
  if (mapped != nullptr && *mapped != '\0') return std::string(mapped) + " (ASKWRITE_DRIVE_C)";
  const std::string drive = DefaultDriveC();
  if (drive.empty()) return "no directory: set ASKWRITE_DRIVE_C or HOME";
  return drive + " (the default; ASKWRITE_DRIVE_C sets another)";
}

std::string PrepareDefaultDriveC(std::string_view dosPath) {
  const bool onC = dosPath.size() >= 2 && dosPath[1] == ':'
                       ? UpperAscii(dosPath[0]) == 'C'
                       : !dosPath.empty() && (dosPath[0] == '\\' || dosPath[0] == '/');
  if (!onC) return "";
  const char* mapped = std::getenv(DriveVariable('C').c_str());
  if (mapped != nullptr && *mapped != '\0') return "";
  const std::string drive = DefaultDriveC();
  std::error_code ec;
  if (drive.empty() || fs::symlink_status(drive, ec).type() != fs::file_type::not_found) return "";
  fs::create_directories(fs::path(drive) / "RA" / "ASKWRITE", ec);
  if (ec) return "cannot make drive C: " + drive + ": " + ec.message();
  return "";
}

Result<HostPath> ResolveDosPath(std::string_view dosPath) {
  HostPath result;
  if (dosPath.find('\0') != std::string_view::npos) return Error{0, "the path holds a NUL byte"};

  // Where the path starts, and whether ".." may leave that place: a drive's
  // directory (a leading separator without a drive means the current
  // drive's root), or the current directory.
  std::string base;
  bool rooted = false;
  std::string_view rest = dosPath;
  char drive = 0;
  if (rest.size() >= 2 && rest[1] == ':') {
    drive = UpperAscii(rest[0]);
    if (drive < 'A' || drive > 'Z') return Error{0, "\"" + std::string(rest.substr(0, 2)) + "\" is not a drive"};
    rest.remove_prefix(2);
  } else if (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) {
    drive = kCurrentDrive;
  }
  if (drive != 0) {
    const std::string variable = DriveVariable(drive);
    const std::string mapped = DriveDirectory(drive);
    if (mapped.empty())  // short enough for a screen line after the path it stands for
      return Error{0, std::string("no directory for drive ") + drive + ": (set " + variable +
                          (drive == 'C' ? " or HOME)" : ")")};
    base = mapped;
    rooted = true;
    result.root = base;
  } else {
    result.root = ".";
  }
  // A path without a drive is on the current one: ".." stops at its root.
  const std::vector<std::string> parts = Components(rest, rooted ? 0 : LevelsAboveCurrentDirectory());
  const bool endsWithSeparator = !rest.empty() && (rest.back() == '\\' || rest.back() == '/');

  fs::path current = base.empty() ? fs::path(".") : fs::path(base);
  std::string out = base;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool isDirectory = i + 1 < parts.size() || endsWithSeparator;
    std::string name = parts[i];
    if (name != "..")
      if (std::optional<std::string> found = MatchEntry(current, name, isDirectory)) name = *found;
    current /= name;
    if (!out.empty() && out.back() != '/') out += '/';
    out += name;
  }
  if (out.empty()) out.push_back('.');
  if (endsWithSeparator && out.back() != '/') out += '/';
  result.path = out;
  return result;
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127 || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}
